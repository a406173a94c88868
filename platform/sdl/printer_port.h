// LPT1 as the window has it: every byte sent is appended to the capture file LPT1.PRN in the
// current directory and printed on paper (sdl_printer.h). No SDL here.
#pragma once
#include <cstdint>

constexpr const char* kPrinterCapture = "LPT1.PRN";

// One byte to the printer, at the backend's time in milliseconds. A line feed (the end of a band
// of bit image or of a line of text) lets it reach the file at once.
void printer_port_send(uint8_t byte, int64_t now_ms);
// 0x90 (selected, ready) while the capture file can be written, else 0x08 (I/O error). A capture
// file that was removed or replaced meanwhile is opened anew at the next byte, so that the next
// card is not written into a file nobody can see.
uint8_t printer_port_status();
// Lets what was sent reach the file. The program calls it whenever it waits, so that the file
// holds every card whole while the program runs.
void printer_port_flush();
void printer_port_close();
