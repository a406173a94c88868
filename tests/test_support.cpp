/*
 * Gives the tests their surroundings: scratch folders, file and code conversions, child processes,
 * and a headless screen whose pixels and tones can be read back. The pixel readers work on the
 * global surface, so start_headless_screen has to run before them. They read the draw page while
 * the golden comparison reads the shown page; the start makes both page 0. Child processes are
 * reduced to one int, with -1 when no normal exit status could be had.
 */
#include "tests/test_support.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/graphics.h"
#include "platform/png_image.h"

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bilex-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
  char* made = mkdtemp(pattern.data());
  path = made != nullptr ? made : "";
}

ScratchDir::~ScratchDir() {
  std::error_code error;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  if (!path.empty()) std::filesystem::remove_all(path, error);
}

int run_as_another_user(const std::function<int()>& work) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) return kNoOtherUser;
  const pid_t child = fork();
  if (child == 0) {
    // Groups and group id go first, because after setuid the process no longer has the privilege
    // to change them. The last setuid(0) must fail, which proves that root cannot be regained.
    const bool left_root = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 &&
                           setuid(kNobody) == 0 && geteuid() == kNobody && setuid(0) != 0;
    // _exit skips the exit handlers and stream buffers inherited from the test process. Only the
    // low eight bits of the result reach the parent, so 256 would arrive as 0.
    _exit(left_root ? work() : kNoOtherUser);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<uint8_t> read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators skip no whitespace; a file that cannot be opened gives an empty
  // vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string string_of(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> bytes_of(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

ScriptText codes(std::initializer_list<int> list) {
  ScriptText text;
  for (int c : list) append_code(text, static_cast<uint8_t>(c));
  return text;
}

int run_headless(const std::string& arguments) {
  const std::string command = std::string(BILEX_HEADLESS) + " " + arguments;
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void start_headless_screen(bool mono, const std::string& keys) {
  HeadlessConfig config;
  config.mono = mono;
  start_headless_screen(config, keys);
}

void start_headless_screen(const HeadlessConfig& config, const std::string& keys) {
  headless_configure(config);
  std::string error;
  // An expectation does not stop the function, so the screen is still opened after a bad script.
  EXPECT_TRUE(keys.empty() || headless_load_script(keys, error)) << error;
  mono_adapter_present = config.mono;
  gfx_open();
  gfx_set_view(0, 0, gfx_max_x(), gfx_max_y(), true);
  gfx_draw_page(0);
  gfx_show_page(0);
  gfx_clear_view();
}

namespace {

bool image_matches_golden(const RgbImage& actual, const std::string& name) {
  const std::string golden = std::string(BILEX_GOLDEN_DIR) + "/" + name + ".png";
  RgbImage expected;
  // An unreadable golden file takes this path just as a missing one does. A readable one that
  // differs is never overwritten, so it must be deleted before it can be regenerated.
  if (!read_png(golden, expected)) {
    const char* update = std::getenv("BILEX_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") return write_png(golden, actual);
    write_png(std::string(BILEX_GOLDEN_DIR) + "/" + name + "-ACTUAL.png", actual);
    return false;
  }
  // The sizes are compared too, since 2 by 8 and 4 by 4 images hold equally many pixels.
  const bool same = expected.width == actual.width && expected.height == actual.height &&
                    expected.pixels == actual.pixels;
  if (!same) write_png(std::string(BILEX_GOLDEN_DIR) + "/" + name + "-ACTUAL.png", actual);
  return same;
}

}  // namespace

bool matches_golden(const std::string& name) {
  return image_matches_golden(shown_page_image(), name);
}

bool shot_matches_golden(const std::string& shot_png, const std::string& name) {
  RgbImage shot;
  return read_png(shot_png, shot) && image_matches_golden(shot, name);
}

int count_pixels(int x1, int y1, int x2, int y2, uint8_t colour) {
  int count = 0;
  // Both corners are included: 90 to 130 by 80 to 120 covers 41 * 41 pixels. Nothing is clipped,
  // so the rectangle must lie on the page.
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (surface.pages[surface.draw_page][y * surface.width + x] == colour) ++count;
  return count;
}

uint8_t pixel(int x, int y) {
  return surface.pages[surface.draw_page][y * surface.width + x];
}

std::vector<uint8_t> draw_page_copy() {
  const uint8_t* page = surface.pages[surface.draw_page];
  return std::vector<uint8_t>(page, page + surface.width * surface.height);
}

std::vector<uint16_t> tones_heard() {
  std::vector<uint16_t> tones;
  for (const ToneEvent& event : headless_tone_log())
    if (event.frequency_hz != 0) tones.push_back(event.frequency_hz);
  return tones;
}
