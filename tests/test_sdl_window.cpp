// The real window under a virtual X display (Xvfb): keys go in through the XTest extension as
// from a keyboard, and after each step the window's pixels, read back from the X server, must be
// the replay runner's screenshot of the same keys as the window draws it (sampled to the window's
// size by the window's own functions). The menu, a look-up, a print (LPT1.PRN read while the
// program waits), Alt+Enter for full screen, the keypad with Num Lock on and off, the exit
// question and the exit (the printed sheet comes out), and a second start on the monochrome
// adapter, ended by closing the window.
// Skipped where there is no Xvfb.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_image.h"
#include "platform/sdl/present_area.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"

// Xlib last: its macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;

void sleep_ms(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool program_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= folders.size()) {
    const size_t end = std::min(folders.find(':', at), folders.size());
    const std::string candidate = folders.substr(at, end - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

pid_t spawn(const std::vector<std::string>& arguments, const std::string& folder) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
  const int quiet = open("/dev/null", O_WRONLY);
  if (quiet >= 0) dup2(quiet, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = 0;
}

// An Xvfb of our own, on the display number it picks itself (-displayfd).
struct VirtualDisplay {
  pid_t server = 0;
  Display* x = nullptr;
  std::string name;
};

bool start_display(VirtualDisplay& display) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  display.server = fork();
  if (display.server == 0) {
    close(pipe_ends[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    const std::string fd = std::to_string(pipe_ends[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", nullptr);
    _exit(127);
  }
  close(pipe_ends[1]);
  std::string number;
  char c = 0;
  while (read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_ends[0]);
  if (number.empty()) return false;
  display.name = ":" + number;
  display.x = XOpenDisplay(display.name.c_str());
  return display.x != nullptr;
}

void stop_display(VirtualDisplay& display) {
  if (display.x != nullptr) XCloseDisplay(display.x);
  display.x = nullptr;
  stop(display.server);
}

// The display and the program are ended however the test ends.
struct Session {
  VirtualDisplay display;
  pid_t program = 0;
  ~Session() {
    stop(program);
    stop_display(display);
  }
};

Window find_window(Display* x, Window under, const char* title) {
  char* name = nullptr;
  if (XFetchName(x, under, &name) && name != nullptr) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    XWindowAttributes attributes;
    if (match && XGetWindowAttributes(x, under, &attributes) && attributes.map_state == IsViewable)
      return under;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(x, under, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i) found = find_window(x, children[i], title);
    if (children != nullptr) XFree(children);
  }
  return found;
}

// The program's window, once it is shown; 0 when it does not come within 4 seconds.
Window wait_for_window(Display* x) {
  Window window = 0;
  for (int i = 0; i < 200 && window == 0; ++i) {
    sleep_ms(20);
    window = find_window(x, DefaultRootWindow(x), "bilex");
  }
  return window;
}

// The program's exit status, once it has ended (then `program` is 0); -1 when it has not ended
// within 5 seconds.
int wait_for_exit(pid_t& program) {
  int status = -1;
  for (int i = 0; i < 250 && status == -1; ++i) {
    sleep_ms(20);
    if (waitpid(program, &status, WNOHANG) != program) status = -1;
  }
  if (status != -1) program = 0;
  return status;
}

// What a window manager sends when the user closes a window.
void close_window(Display* x, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
}

// Keys as a keyboard sends them: each pressed and let go, the modifiers held around them.
void press(Display* x, std::vector<KeySym> chord) {
  for (const KeySym symbol : chord) XTestFakeKeyEvent(x, XKeysymToKeycode(x, symbol), True, 0);
  for (auto it = chord.rbegin(); it != chord.rend(); ++it)
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, *it), False, 0);
  XFlush(x);
}

// A screenshot of the runner as colour indices of its own palette, ready for the window's
// sampling.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> page;
  uint32_t rgb[16] = {};
};

bool load_shot(const std::string& path, Shot& shot) {
  RgbImage image;
  if (!read_png(path, image)) return false;
  shot.width = image.width;
  shot.height = image.height;
  shot.page.resize(image.pixels.size());
  int colours = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    int index = 0;
    while (index < colours && shot.rgb[index] != image.pixels[i]) ++index;
    if (index == colours) {
      if (colours == 16) return false;
      shot.rgb[colours++] = image.pixels[i];
    }
    shot.page[i] = static_cast<uint8_t>(index);
  }
  return true;
}

// The window as it must look for a shot: black bars around the picture.
std::vector<uint32_t> expected_window(const Shot& shot, int width, int height,
                                      PictureSampling& sampling) {
  set_picture_sampling(sampling, width, height, shot.width, shot.height);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  draw_picture_area(sampling, shot.page.data(), shot.rgb, PixelLayout{}, pixels.data(), width,
                    PixelBox{0, 0, sampling.fit.width - 1, sampling.fit.height - 1});
  return pixels;
}

struct Grab {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

Grab grab_window(Display* x, Window window) {
  Grab grab;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, window, &attributes)) return grab;
  XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return grab;
  grab.width = attributes.width;
  grab.height = attributes.height;
  grab.pixels.resize(static_cast<size_t>(grab.width) * static_cast<size_t>(grab.height));
  for (int y = 0; y < grab.height; ++y)
    for (int x_at = 0; x_at < grab.width; ++x_at)
      grab.pixels[static_cast<size_t>(y) * grab.width + x_at] =
          static_cast<uint32_t>(XGetPixel(image, x_at, y)) & 0xffffffu;
  XDestroyImage(image);
  return grab;
}

// Window pixels that differ from the shot; with `skip_rows`, the window rows that show page rows
// 0 to skip_rows - 1 (the menu's running clock) are left out.
int differing_pixels(const Grab& grab, const Shot& shot, int skip_rows) {
  PictureSampling sampling;
  const std::vector<uint32_t> expected = expected_window(shot, grab.width, grab.height, sampling);
  int differing = 0;
  for (int y = 0; y < grab.height; ++y) {
    const int row = y - sampling.fit.y;
    if (row >= 0 && row < sampling.fit.height && sampling.rows[row].b < skip_rows) continue;
    for (int x = 0; x < grab.width; ++x) {
      const size_t at = static_cast<size_t>(y) * grab.width + x;
      if (grab.pixels[at] != expected[at]) ++differing;
    }
  }
  return differing;
}

// Waits up to 8 seconds for the window to show the shot: the pixels that still differ then (-1:
// no picture), the window's last picture in `grab`.
int wait_for_picture(Display* x, Window window, const Shot& expected, int skip_rows, Grab& grab) {
  const Clock::time_point start = Clock::now();
  int differing = -1;
  while (differing != 0 && Clock::now() - start < std::chrono::seconds(8)) {
    sleep_ms(20);
    grab = grab_window(x, window);
    differing = grab.pixels.empty() ? -1 : differing_pixels(grab, expected, skip_rows);
  }
  return differing;
}

void save_grab(const Grab& grab, const std::string& path) {
  RgbImage image{grab.width, grab.height, grab.pixels};
  write_png(path, image);
}

}  // namespace

TEST(SdlWindow, ShowsWhatTheRunnerShowsForTheSameKeys) {
  if (!program_on_path("Xvfb")) GTEST_SKIP() << "no Xvfb to run the window on (package xvfb)";
  Session session;
  VirtualDisplay& display = session.display;
  if (!start_display(display)) GTEST_SKIP() << "Xvfb did not start";
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.x, &event_base, &error_base, &major, &minor))
    GTEST_SKIP() << "the X server has no XTest extension";

  ScratchDir dir;
  const std::string run = dir.file("run"), shots = dir.file("shots");
  std::filesystem::create_directory(run);
  std::filesystem::create_directory(shots);
  write_dictionary(dir, {{"bracelet", "สร้อยข้อมือ", "กำไล"}, {"elephant", "ช้าง", "สัตว์ใหญ่"}});
  for (const char* name : {"ENGLISH1.DIC", "ENGLISH1.IDX"}) {
    std::filesystem::copy_file(dir.file(name), run + "/" + name);
    std::filesystem::rename(dir.file(name), shots + "/" + name);
  }
  for (const std::string& folder : {run, shots})
    std::filesystem::copy_file(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC", folder + "/LOGO.PIC");

  // The runner's screens of the same keys, on the clock of today: the date on the screen is the
  // window's too.
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  char clock[32];
  std::strftime(clock, sizeof clock, "%Y-%m-%d %H:%M:%S", &local);
  const auto shot = [&](int n) { return " shot:" + shots + "/" + std::to_string(n) + ".png "; };
  write_file_bytes(dir.file("keys.txt"),
                   bytes_of("Space" + shot(1) + "Right" + shot(2) + "Left Enter \"ele\" Enter" +
                            shot(3) + "Ctrl-P" + shot(8) + "\"0\" Enter" + shot(4) + "\"7\"" +
                            shot(5) + "Bksp \"0\" Enter" + shot(6) + "Esc" + shot(7) + "Enter"));
  ASSERT_EQ(run_headless("--dir '" + shots + "' --keys '" + dir.file("keys.txt") + "' --clock '" +
                         clock + "' --printer '" + shots + "/LPT1.PRN' >/dev/null 2>&1"),
            0);
  const std::vector<uint8_t> card = read_file_bytes(shots + "/LPT1.PRN");
  ASSERT_FALSE(card.empty());

  setenv("DISPLAY", display.name.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // A sanitized build: the leak check at the exit leaves out what the system's libraries keep.
  setenv("LSAN_OPTIONS", "suppressions=" BILEX_LEAK_SUPPRESSIONS, 1);
  pid_t& program = session.program;
  program = spawn({BILEX_PROGRAM}, run);
  const Window window = wait_for_window(display.x);
  ASSERT_NE(window, 0u) << "the program's window did not appear";
  XWindowAttributes attributes;
  XGetWindowAttributes(display.x, window, &attributes);
  // Keys go to the window under the pointer where no window manager gives the focus.
  XTestFakeMotionEvent(display.x, -1, attributes.x + attributes.width / 2,
                       attributes.y + attributes.height / 2, 0);
  XSetInputFocus(display.x, window, RevertToParent, CurrentTime);
  XSync(display.x, False);

  struct Step {
    std::vector<std::vector<KeySym>> keys;
    const char* shot;
    int skip_rows;         // the top bar with the menu's running clock
    bool printed = false;  // the card is in LPT1.PRN, whole, while the program waits
  };
  const int kTopBar = 36;
  const Step steps[] = {
      {{{XK_space}}, "1.png", kTopBar},
      {{{XK_Right}}, "2.png", kTopBar},
      {{{XK_Left}, {XK_Return}, {XK_e}, {XK_l}, {XK_e}, {XK_Return}}, "3.png", 0},
      // Ctrl-P prints the card (after the printer's 3 s start) and shows the next entry.
      {{{XK_Control_L, XK_p}}, "8.png", 0, true},
      {{{XK_Alt_L, XK_Return}}, "8.png", 0},  // full screen: the same picture, larger
      {{{XK_0}, {XK_Return}}, "4.png", 0},
      // Keypad 7 with Num Lock on types 7; with it off it is Home, which the field refuses.
      {{{XK_Num_Lock}, {XK_KP_7}}, "5.png", 0},
      {{{XK_BackSpace}, {XK_Num_Lock}, {XK_KP_Home}, {XK_0}, {XK_Return}}, "6.png", kTopBar},
      {{{XK_Escape}}, "7.png", 0},
  };
  for (const Step& step : steps) {
    for (const std::vector<KeySym>& chord : step.keys) press(display.x, chord);
    Shot expected;
    ASSERT_TRUE(load_shot(shots + "/" + step.shot, expected)) << step.shot;
    Grab grab;
    const int differing = wait_for_picture(display.x, window, expected, step.skip_rows, grab);
    if (differing != 0)
      save_grab(grab, std::string(BILEX_BUILD_DIR) + "/sdl-window-ACTUAL-" + step.shot);
    ASSERT_EQ(differing, 0) << "the window (" << grab.width << "x" << grab.height
                            << ") differs from the runner's " << step.shot << "; saved as "
                            << BILEX_BUILD_DIR << "/sdl-window-ACTUAL-" << step.shot;
    if (step.printed) {
      const std::vector<uint8_t> printed = read_file_bytes(run + "/LPT1.PRN");
      EXPECT_EQ(printed.size(), card.size());
      EXPECT_TRUE(printed == card) << "LPT1.PRN differs from the runner's printer bytes";
    }
  }
  EXPECT_EQ(grab_window(display.x, window).width, 1280);  // still full screen

  // Enter answers the exit question: the program ends with 0.
  press(display.x, {XK_Return});
  int status = wait_for_exit(program);
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // The card's sheet came out of the printer as the program ended.
  int sheets = 0;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(run + "/printouts", error))
    sheets += item.path().extension() == ".png" || item.path().extension() == ".pdf" ? 1 : 0;
  EXPECT_EQ(sheets, 2) << "a PDF and a PNG of the sheet in " << run << "/printouts";

  // Started again on the monochrome adapter (BILEX_ADAPTER), the window shows the runner's
  // --mono screen; closing the window ends the program as well, with 0, at its next wait.
  write_file_bytes(dir.file("mono.txt"), bytes_of("Space" + shot(9) + "Esc Enter"));
  ASSERT_EQ(run_headless("--dir '" + shots + "' --keys '" + dir.file("mono.txt") + "' --clock '" +
                         clock + "' --mono >/dev/null 2>&1"),
            0);
  setenv("BILEX_ADAPTER", "hercules", 1);
  program = spawn({BILEX_PROGRAM}, run);
  unsetenv("BILEX_ADAPTER");
  const Window second = wait_for_window(display.x);
  ASSERT_NE(second, 0u) << "the program's window did not appear again";
  press(display.x, {XK_space});
  Shot mono;
  ASSERT_TRUE(load_shot(shots + "/9.png", mono));
  Grab grab;
  EXPECT_EQ(wait_for_picture(display.x, second, mono, kTopBar, grab), 0)
      << "the monochrome window differs from the runner's --mono screen";
  close_window(display.x, second);
  status = wait_for_exit(program);
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
