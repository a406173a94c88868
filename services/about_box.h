// The credits box in the middle of the main menu.
#pragma once
#include "text/script_text.h"

void draw_about_box();

// The three credit lines as the program holds them. draw_about_box checks them against the
// checksum built into the program and ends the program when one has been altered.
extern ScriptText about_credit_lines[3];
