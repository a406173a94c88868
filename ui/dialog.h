// Dialog boxes as data: a ridged panel, an optional message bar, lines of text, key caps and the
// keys that answer. One routine draws any of them and waits as the box asks.
//
// To add a box, write one constexpr Dialog beside the screen that shows it and call
// run_dialog(box); a line whose text is only known at run time is filled into a copy first.
#pragma once
#include <array>
#include <cstdint>

#include "text/script_text.h"

struct Rect {
  int16_t x1, y1, x2, y2;
};

// The rectangles that several screens draw into.
constexpr Rect kEntryWindow = {140, 108, 500, 275};
constexpr Rect kEntryTitleBar = {152, 116, 488, 146};
constexpr Rect kHintBar = {152, 236, 488, 266};
constexpr Rect kQuestionBar = {180, 120, 460, 150};  // atop the question boxes
constexpr Rect kStatusBar = {4, 315, 635, 345};

// A bar drawn like text_box in the colour given, its text centred on the screen by cells.
void hint_bar(uint8_t colour, int cells, const ScriptText& text, Rect place = kHintBar);

// A line's x: kCentred puts the text in the middle of the screen (centre_x).
constexpr int16_t kCentred = INT16_MIN;
constexpr int kKeepColour = -1;

struct DialogLine {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t colour = 0;
  ScriptText text = {};  // an empty text ends the lines
};

struct DialogBar {  // the question bar at the top of some boxes; cells 0 for none
  uint8_t colour = 0;
  int cells = 0;
  Rect place = {};
  ScriptText text = {};
};

struct DialogKeyCap {  // draw_key_cap; on the monochrome screen a framed label
  Rect place = {};
  ScriptText label = {};  // an empty label ends the caps
  int outline = 0;        // kNoOutline for none
  uint8_t label_colour = 0;
};

// A key that answers: a character, or (character 0) an extended key by its scan code. A lone
// answer counts only with no other key waiting behind it (an Esc, say).
struct DialogAnswer {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool lone = false;
};

enum class DialogWait {
  kAnswer,  // until one of the answers
  kTimed,   // until any key or the timed wait ends (wait_key_or_timeout)
  kNone,    // returns once drawn (a notice that stays while the caller works)
};

struct Dialog {
  int beeps = 0;                    // error beeps before the box
  int colour_before = kKeepColour;  // the current colour while the panel is drawn
  Rect panel = {};
  std::array<uint8_t, 4> bands = {};  // ridged_panel's band1, band2, band3, face
  DialogBar bar = {};
  std::array<DialogLine, 6> lines = {};
  std::array<DialogKeyCap, 3> caps = {};
  DialogWait wait = DialogWait::kAnswer;
  std::array<DialogAnswer, 4> answers = {};
  bool keeps_under = false;        // what the box covers is saved, and restored after the wait
  int colour_after = kKeepColour;  // else the colour of the last line stays current
};

// Draws the box (panel, bar, key caps, then the lines) and waits. Returns the index of the
// answer given, or -1 for a box that waits for no answer.
int run_dialog(const Dialog& dialog);
