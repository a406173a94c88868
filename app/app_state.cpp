/*
 * Defines the state the commands share and draws the empty entry window they fill in. Drawing only
 * puts it on the screen; its image in entry_template has to be saved separately. Restoring that
 * image wipes an earlier entry without redrawing frame and labels.
 */
#include "app/app_state.h"

#include "platform/graphics.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/toolkit.h"

FilePair current_pair;
int menu_selection = 1;
int page_tracker = 1;
std::vector<uint8_t> entry_template;

constexpr ScriptText kFieldLabels[3] = {utf8_text(" ศัพท์ "), utf8_text(" แปล "), utf8_text("อธิบาย")};
static_assert(counted_cells(kFieldLabels[0]) == 5);
static_assert(counted_cells(kFieldLabels[1]) == 5);
static_assert(counted_cells(kFieldLabels[2]) == 5);

// Starting from 1, the first call gives 0.
void toggle_page() {
  page_tracker += 1;
  if (page_tracker > 1) page_tracker = 0;
}

void draw_entry_template() {
  ridged_panel(kEntryWindow.x1, kEntryWindow.y1, kEntryWindow.x2, kEntryWindow.y2, 2, 10, 0, 1);
  hint_bar(7, 1, ScriptText{}, kEntryTitleBar);
  set_ui_colour(7);
  draw_frame(152, 148, 488, 234);
  // Colour 7 current: each label is drawn highlighted.
  set_ui_colour(7);
  label_field(5, 155, 150, 205, 176, kFieldLabels[0]);
  label_field(5, 155, 178, 205, 204, kFieldLabels[1]);
  label_field(5, 155, 206, 205, 232, kFieldLabels[2]);
  hint_bar(7, 1, ScriptText{});
}

void restore_entry_template() {
  // Until an image is saved the vector is empty and the screen stays as it is.
  if (!entry_template.empty())
    gfx_restore_image(kEntryWindow.x1, kEntryWindow.y1, entry_template.data());
}
