// The seven-segment clock of the main menu's top bar.
#pragma once
#include <cstdint>
#include <string>

// Draws HH:MM:SS at (x0, y0) and keeps it current until a key is waiting (not read).
void run_clock(std::string& time_text, int16_t x0, int16_t y0);
void draw_clock_text(int16_t x, int16_t y, const std::string& text);
void draw_clock_char(char character, int16_t x, int16_t y);
