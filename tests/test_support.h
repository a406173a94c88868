// Helpers shared by the test programs: scratch folders, the replay runner as a subprocess, and
// golden images (a mismatch writes NAME-ACTUAL.png beside the golden file).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

// A fresh folder under the system's temporary directory, removed when the test ends.
struct ScratchDir {
  std::string path;
  ScratchDir();
  ~ScratchDir();
  std::string file(const std::string& name) const { return path + "/" + name; }
};

std::vector<uint8_t> read_file_bytes(const std::string& path);
void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Runs bilex-headless with the arguments (shell words) and returns its exit status.
int run_headless(const std::string& arguments);

// Resets the surface and the headless backend for an in-process test: opens the graphics in the
// mode asked for, whole screen viewport, page 0, cleared.
void start_headless_screen(bool mono = false, const std::string& keys = "");

// Compares the shown page with tests/golden/NAME.png; writes NAME-ACTUAL.png there on mismatch.
// With BILEX_UPDATE_GOLDEN=1 in the environment, a missing golden file is written instead.
bool matches_golden(const std::string& name);
// The same for a screenshot that the replay runner saved (shot:FILE.png).
bool shot_matches_golden(const std::string& shot_png, const std::string& name);

// The pixels of colour index c within a rectangle of the draw page, as a count.
int count_pixels(int x1, int y1, int x2, int y2, uint8_t colour);
