// The page's printer paper (web_printer.cpp). Times are the page's clock in milliseconds.
#pragma once
#include <cstdint>

// One byte sent to LPT1.
void web_paper_feed(uint8_t byte, double now_ms);
// Called at every wait: after a pause of 5 seconds without bytes, the printed sheets come out.
void web_paper_tick(double now_ms);
// Milliseconds until the sheets are due to come out; -1 when nothing is being printed.
double web_paper_due_ms(double now_ms);
// The program ends: whatever is printed comes out.
void web_paper_end();
