// The credits box in the middle of the main menu.
#pragma once

void draw_about_box();
