// Printing an entry: the entry is drawn as a small card on the graphics page that is not shown,
// and that page goes to the dot-matrix printer on LPT1 as 120-dpi bit-image bands (Epson ESC/P),
// eight pixel rows to a band.
#pragma once
#include <cstdint>

#include "dict/dict_files.h"

// Columns in every band: the whole screen width, 640 on the colour screen, 720 on the monochrome
// one.
int print_width();
// Draws the card of the record out of sight and prints it; the shown page does not change.
void print_card(const DictRecord& record);
// Sends bands first_band to (350 - bottom_rows) / 8 of the drawing page; bottom_rows 0 to 350.
// A print that leaves rows at the bottom ends with a reverse feed, so that the next one follows
// closely.
void print_screen_bands(int first_band, int bottom_rows);
void send_band(int band);
// The column byte of column x in the band: bit 7 the top row; a pixel of any colour but 0 is a dot.
uint8_t pack_column(int x, int band);

// Ctrl-P on a shown entry: the printer check, the status bar put back under its message, then the
// card when the printer is ready.
void print_after_check(const DictRecord& record);
