/*
 * Shows a box described by a Dialog and reports which of its answers was typed. run_dialog saves
 * the screen beneath if asked, has the box drawn, waits, and puts the screen back. The answers
 * themselves decide how keys are read: one given by scan code switches the wait to the reader that
 * reports scan codes.
 */
#include "ui/dialog.h"

#include <vector>

#include "platform/graphics.h"
#include "platform/services.h"
#include "text/draw_text.h"
#include "ui/keys.h"
#include "ui/timed_wait.h"
#include "ui/toolkit.h"

namespace {

// Unused slots of the answers array have both fields 0 and do not count.
bool answered_by_scan(const Dialog& dialog) {
  for (const DialogAnswer& answer : dialog.answers)
    if (answer.character == 0 && answer.scan != 0) return true;
  return false;
}

// Gives the first answer that fits, or -1. An unused slot matches no key, because its scan of 0 is
// ruled out. A lone answer with more keys waiting is passed over, and the search goes on to the
// later ones.
int matching_answer(const Dialog& dialog, uint8_t character, uint8_t scan) {
  for (int i = 0; i < static_cast<int>(dialog.answers.size()); ++i) {
    const DialogAnswer& answer = dialog.answers[i];
    const bool match = answer.character != 0
                           ? character == answer.character
                           : answer.scan != 0 && character == 0 && scan == answer.scan;
    if (match && (!answer.lone || key_came_alone())) return i;
  }
  return -1;
}

// Extended keys are swallowed whole unless the box is answered by one.
int read_answer(const Dialog& dialog) {
  const bool by_scan = answered_by_scan(dialog);
  for (;;) {
    uint8_t character = 0, scan = 0;
    if (by_scan) {
      const PcKey key = next_key_with_scan();
      // An extended key is given character 0, the form in which matching_answer compares scan
      // codes.
      character = is_extended_key(key.character) ? 0 : key.character;
      scan = key.scan;
    } else {
      character = next_plain_key();
      if (character == 0) continue;
    }
    const int answer = matching_answer(dialog, character, scan);
    // Any other key is used up without a sound and the wait goes on.
    if (answer >= 0) return answer;
  }
}

void draw_dialog(const Dialog& dialog) {
  for (int i = 0; i < dialog.beeps; ++i) error_beep();
  if (dialog.colour_before != kKeepColour)
    set_ui_colour(static_cast<uint8_t>(dialog.colour_before));
  const Rect& p = dialog.panel;
  ridged_panel(p.x1, p.y1, p.x2, p.y2, dialog.bands[0], dialog.bands[1], dialog.bands[2],
               dialog.bands[3]);
  if (dialog.bar.cells > 0)
    hint_bar(dialog.bar.colour, dialog.bar.cells, dialog.bar.text, dialog.bar.place);
  for (const DialogKeyCap& cap : dialog.caps) {
    if (cap.label.length == 0) break;
    draw_key_cap(cap.place.x1, cap.place.y1, cap.place.x2, cap.place.y2, cap.label, cap.outline,
                 cap.label_colour);
  }
  // Drawn last, so that the last line's colour stays current when colour_after is kKeepColour.
  for (const DialogLine& line : dialog.lines) {
    if (line.text.length == 0) break;
    set_ui_colour(line.colour);
    draw_text(line.x == kCentred ? centre_x(line.text) : line.x, line.y, line.text);
  }
  if (dialog.colour_after != kKeepColour) set_ui_colour(static_cast<uint8_t>(dialog.colour_after));
}

}  // namespace

void hint_bar(uint8_t colour, int cells, const ScriptText& text, Rect place) {
  set_ui_colour(colour);
  text_box(cells, place.x1, place.y1, place.x2, place.y2, text);
}

int run_dialog(const Dialog& dialog) {
  std::vector<uint8_t> under;
  const Rect& p = dialog.panel;
  const auto grown = [](int16_t value, int by) { return static_cast<int16_t>(value + by); };
  // The saved area reaches 3 pixels past the panel on each side: a panel of 140, 108, 500, 275
  // saves 137, 105, 503, 278.
  const Rect kept = {grown(p.x1, -3), grown(p.y1, -3), grown(p.x2, 3), grown(p.y2, 3)};
  if (dialog.keeps_under) {
    under.resize(gfx_image_size(kept.x1, kept.y1, kept.x2, kept.y2));
    gfx_save_image(kept.x1, kept.y1, kept.x2, kept.y2, under.data());
  }
  draw_dialog(dialog);
  int answer = -1;
  if (dialog.wait == DialogWait::kAnswer) answer = read_answer(dialog);
  if (dialog.wait == DialogWait::kTimed) wait_key_or_timeout();
  // With kNone there is no wait before this, so a notice that has to stay on the screen must leave
  // keeps_under false.
  if (dialog.keeps_under) gfx_restore_image(kept.x1, kept.y1, under.data());
  return answer;
}
