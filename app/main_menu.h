// The main menu: its drawing, the date lines and the status line, and the menu loop.
#pragma once
#include <cstdint>

#include "text/script_text.h"

// Returns the menu choice: '1' to '5', or ';' for help.
char run_main_menu();
void draw_main_menu();
struct DateLines {
  ScriptText date_line;  // day, month name, Buddhist-era year
  ScriptText weekday_line;
};
// month 1 to 12, day_of_week 0 (Sunday) to 6.
DateLines format_date_lines(uint16_t year, uint8_t month, uint8_t day, uint8_t day_of_week);
void draw_status_line(int kind);
// The exit confirmation; true when the user confirmed.
bool confirm_exit();

// Left and right edges of the five menu buttons.
constexpr int16_t kMenuButtonLeft[5] = {0, 125, 255, 395, 536};
constexpr int16_t kMenuButtonRight[5] = {95, 225, 370, 512, 639};
