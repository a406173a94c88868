// The screen toolkit: frames, filled bars, bevelled buttons, ridged dialog panels, labelled
// fields and key caps, each with a variant for the monochrome screen. Each routine leaves the
// current colour and fill as the program's screens rely on.
#pragma once
#include <cstdint>

#include "text/script_text.h"

// Turns any nonzero colour into 15 on the monochrome screen.
void set_ui_colour(uint8_t colour);
void draw_hline(int16_t x1, int16_t x2, int16_t y);
void draw_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void double_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void filled_panel(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void cleared_double_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void screen_frame();
void raised_button(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t face, uint8_t light,
                   uint8_t dark);
void ridged_panel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t band1, uint8_t band2,
                  uint8_t band3, uint8_t face);
void framed_label(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScriptText text);
void text_box(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScriptText text);
void label_field(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScriptText text);
constexpr int kNoOutline = -1;
void draw_key_cap(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScriptText label,
                  int outline_colour, uint8_t label_colour);
