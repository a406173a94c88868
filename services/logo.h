// The start picture LOGO.PIC: a grid of 8 by 8 tiles, each a fill pattern in one colour.
#pragma once
#include <cstdint>
#include <string>

constexpr int kLogoFileSize = 9008;
// 0 when LOGO.PIC is exactly 9008 bytes long, 9 otherwise.
void check_logo_file(int16_t& result);
void draw_logo(int16_t x, int16_t y, const std::string& file_name, uint8_t colour);
// Where a data file beside the program is read from: the current directory, else the installed
// data folder.
std::string data_file_path(const std::string& name);
