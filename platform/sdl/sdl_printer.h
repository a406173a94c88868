// The printer beside LPT1.PRN: the bytes the program sends are also printed on paper, and every
// sheet that comes out is written to printouts/ in the current directory as a PDF and a PNG.
// Times are the backend's clock in milliseconds.
#pragma once
#include <cstdint>

// One byte sent to LPT1.
void paper_printer_feed(uint8_t byte, int64_t now_ms);
// Called now and then: after a pause of 5 seconds without bytes, the printed sheets come out.
void paper_printer_tick(int64_t now_ms);
// How long a wait may last before paper_printer_tick is due, at most longest_ms.
int paper_printer_wait_ms(int64_t now_ms, int longest_ms);
// The program ends: whatever is printed comes out.
void paper_printer_end();
