// Helpers shared by the test programs: scratch folders, the replay runner as a subprocess, the
// headless screen and speaker, and golden images (a mismatch writes NAME-ACTUAL.png beside the
// golden file).
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "text/script_text.h"

// A fresh folder under the system's temporary directory, removed when the test ends.
struct ScratchDir {
  std::string path;
  ScratchDir();
  ~ScratchDir();
  std::string file(const std::string& name) const { return path + "/" + name; }
};

std::vector<uint8_t> read_file_bytes(const std::string& path);
void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string read_text_file(const std::string& path);
std::string string_of(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> bytes_of(const std::string& text);

// A text of the codes given, in order.
ScriptText codes(std::initializer_list<int> list);

// Runs bilex-headless with the arguments (shell words) and returns its exit status.
int run_headless(const std::string& arguments);

// Runs `work` in a child that has left root for nobody and cannot return, and answers with the
// status it ended with, or kNoOtherUser where the test does not run as root (an ordinary user
// has no other user to become, and a setuid to oneself succeeds without changing anything).
constexpr int kNoOtherUser = 77;
int run_as_another_user(const std::function<int()>& work);

// Resets the surface and the headless backend for an in-process test: opens the graphics in the
// mode asked for, whole screen viewport, page 0, cleared.
// A key script that does not parse fails the test.
void start_headless_screen(bool mono = false, const std::string& keys = "");
// The same with the clock, printer and disk of the configuration.
void start_headless_screen(const HeadlessConfig& config, const std::string& keys);

// Compares the shown page with tests/golden/NAME.png; writes NAME-ACTUAL.png there on mismatch.
// With BILEX_UPDATE_GOLDEN=1 in the environment, a missing golden file is written instead.
bool matches_golden(const std::string& name);
// The same for a screenshot that the replay runner saved (shot:FILE.png).
bool shot_matches_golden(const std::string& shot_png, const std::string& name);

// The pixels of colour index c within a rectangle of the draw page, as a count.
int count_pixels(int x1, int y1, int x2, int y2, uint8_t colour);
// The colour index of one pixel of the draw page, and the whole draw page.
uint8_t pixel(int x, int y);
std::vector<uint8_t> draw_page_copy();

// The frequencies of the tones sounded since the screen was started; silences left out.
std::vector<uint16_t> tones_heard();
