// Makes sure the printer can take output before anything is printed.
#pragma once
#include <cstdint>

// True when the printer is ready, false when the user gave up with Esc.
bool check_printer_ready(uint8_t printer);
