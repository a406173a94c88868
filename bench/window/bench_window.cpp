// The window program measured from outside, as a user at an X desktop meets it: the processor
// time it spends while it sits at the main menu with the clock running (and in a key read, the
// exit question), against the target of 1% of one core; and the time from a key press to the
// first window pixels that show its answer, and from the host clock's second to the menu clock's
// new digits, against one frame (16 ms); and a look-up of 1,000,000 entries from its Enter to
// the first pixels of its answer (the web page's benchmark sets its look-up beside this one).
//
// The program runs under the display in DISPLAY, or under a virtual one (Xvfb) started here,
// with SDL's disk audio driver, which keeps a real audio thread running. Keys go in through the
// XTest extension, as from a keyboard; the window's pixels are read back from the X server.
// Without a display and without Xvfb the benchmark says so and ends.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kIdleTargetPercent = 1.0;
constexpr double kFrameMs = 16.0;

void sleep_s(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

pid_t spawn(const std::vector<std::string>& arguments, const std::string& folder) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    sleep_s(0.02);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// Processor time of every thread of a process, in seconds, by thread name. The scheduler's
// figure in nanoseconds where the kernel keeps it, else the clock ticks of /proc/PID/stat.
struct ThreadTime {
  std::string name;
  double seconds;
};

std::vector<ThreadTime> thread_times(pid_t pid) {
  std::vector<ThreadTime> times;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    ThreadTime time{"?", 0};
    std::ifstream(task.path() / "comm") >> time.name;
    long long run_ns = 0;
    if (std::ifstream schedstat{task.path() / "schedstat"}; schedstat >> run_ns) {
      time.seconds = static_cast<double>(run_ns) / 1e9;
    } else {
      std::ifstream stat(task.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::vector<std::string> fields;
      size_t at = close + 2;
      while (at < line.size()) {
        const size_t end = line.find(' ', at);
        fields.push_back(line.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
      }
      // utime and stime are fields 14 and 15; the list starts at field 3.
      if (fields.size() < 13) continue;
      time.seconds = static_cast<double>(std::stoll(fields[11]) + std::stoll(fields[12])) /
                     static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    times.push_back(time);
  }
  return times;
}

double total_seconds(const std::vector<ThreadTime>& times) {
  double total = 0;
  for (const ThreadTime& time : times) total += time.seconds;
  return total;
}

// --- the display ---

struct XSession {
  Display* x = nullptr;
  pid_t server = 0;  // the Xvfb started here, if any
};

bool start_display(XSession& display) {
  if (const char* name = std::getenv("DISPLAY"); name != nullptr && *name != '\0') {
    display.x = XOpenDisplay(nullptr);
    if (display.x != nullptr) return true;
  }
  int number = 90;
  while (number < 200 && std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
    ++number;
  }
  const std::string name = ":" + std::to_string(number);
  display.server =
      spawn({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, std::string());
  for (int i = 0; i < 100 && display.x == nullptr; ++i) {
    sleep_s(0.05);
    int status = 0;
    if (waitpid(display.server, &status, WNOHANG) == display.server) {
      display.server = 0;
      return false;
    }
    display.x = XOpenDisplay(name.c_str());
  }
  if (display.x == nullptr) return false;
  setenv("DISPLAY", name.c_str(), 1);
  return true;
}

Window find_window(Display* x, Window under, const char* title) {
  char* name = nullptr;
  if (XFetchName(x, under, &name) && name != nullptr) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    XWindowAttributes attributes;
    if (match && XGetWindowAttributes(x, under, &attributes) &&
        attributes.map_state == IsViewable) {
      return under;
    }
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

void press(Display* x, KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(x, symbol);
  XTestFakeKeyEvent(x, code, True, 0);
  XTestFakeKeyEvent(x, code, False, 0);
  XFlush(x);
}

// The pixels of a band of the window, as the X server holds them.
std::vector<unsigned long> band_pixels(Display* x, Window window, int y, int width, int height) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(x, window, 0, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) pixels.push_back(XGetPixel(image, column, row));
  }
  XDestroyImage(image);
  return pixels;
}

// Milliseconds from the key's press until the band's pixels change (-1: not within the time).
double press_until_band_changes(Display* x, Window window, KeySym key, int y, int width, int height,
                                double within_s) {
  const std::vector<unsigned long> before = band_pixels(x, window, y, width, height);
  const Clock::time_point pressed = Clock::now();
  press(x, key);
  while (seconds_since(pressed) < within_s) {
    if (band_pixels(x, window, y, width, height) != before) return seconds_since(pressed) * 1000.0;
  }
  return -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

double measure_idle(pid_t program, double seconds, const char* where) {
  const std::vector<ThreadTime> before = thread_times(program);
  const Clock::time_point start = Clock::now();
  sleep_s(seconds);
  const std::vector<ThreadTime> after = thread_times(program);
  const double elapsed = seconds_since(start);
  const double percent = 100.0 * (total_seconds(after) - total_seconds(before)) / elapsed;
  std::printf("idle_cpu %-14s %6.2f %% of one core over %.1f s  (target %.1f %%, ratio %.2f)\n",
              where, percent, elapsed, kIdleTargetPercent, percent / kIdleTargetPercent);
  for (const ThreadTime& thread : after) {
    double was = 0;
    for (const ThreadTime& old : before) {
      if (old.name == thread.name) was = old.seconds;
    }
    std::printf("    thread %-12s %6.2f %%\n", thread.name.c_str(),
                100.0 * (thread.seconds - was) / elapsed);
  }
  return percent;
}

}  // namespace

int main(int argc, char** argv) {
  double idle_seconds = 10;
  int presses = 40;
  std::string program_path = BILEX_PROGRAM;  // --program: another build, to compare with
  int lookup_entries = 1000000;              // the pair the program opens (0: the starter one)
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) idle_seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--presses") == 0) presses = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--program") == 0) program_path = argv[i + 1];
    if (std::strcmp(argv[i], "--lookup-entries") == 0) lookup_entries = std::atoi(argv[i + 1]);
  }

  XSession display;
  if (!start_display(display)) {
    std::printf("bench_window: skipped: no X display and no Xvfb to start one\n");
    return 0;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.x, &event_base, &error_base, &major, &minor)) {
    std::printf("bench_window: skipped: the X server has no XTest extension\n");
    XCloseDisplay(display.x);
    stop(display.server);
    return 0;
  }

  std::string pattern = (std::filesystem::temp_directory_path() / "bilex-window-XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data());
  if (lookup_entries > 0) {
    write_big_pair((folder + "/ENGLISH1.DIC").c_str(), (folder + "/ENGLISH1.IDX").c_str(),
                   lookup_entries);
  }
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  const pid_t program = spawn({program_path}, folder);

  int status = 1;
  Window window = 0;
  for (int i = 0; i < 200 && window == 0; ++i) {
    sleep_s(0.05);
    window = find_window(display.x, DefaultRootWindow(display.x), "bilex");
  }
  if (window == 0) {
    std::printf("bench_window: the program's window did not appear\n");
  } else {
    XWindowAttributes attributes;
    XGetWindowAttributes(display.x, window, &attributes);
    const int width = attributes.width, height = attributes.height;
    // Keys go to the window under the pointer where no window manager gives the focus.
    XTestFakeMotionEvent(display.x, -1, attributes.x + width / 2, attributes.y + height / 2, 0);
    XSetInputFocus(display.x, window, RevertToParent, CurrentTime);
    XSync(display.x, False);
    // The logo and the start-up tune; a key ends the tune, and the menu and its clock follow.
    sleep_s(2.0);
    press(display.x, XK_space);
    sleep_s(2.0);

    std::printf("bench_window: %s in a %dx%d window, SDL disk audio\n", program_path.c_str(), width,
                height);
    const double at_menu = measure_idle(program, idle_seconds, "at the menu");
    // The exit question waits in a key read; a lone Esc takes the program back to the menu.
    press(display.x, XK_Escape);
    sleep_s(1.0);
    const double at_question = measure_idle(program, idle_seconds, "in a key read");
    press(display.x, XK_Escape);
    sleep_s(1.0);

    // Right and Left move the menu's highlight: the band of the buttons changes, and nothing
    // else draws there. Presses come at uneven times, so that they fall anywhere in the
    // program's waits.
    const int band_y = height * 36 / 350;
    const int band_height = height * 30 / 350;
    std::vector<double> latencies;
    std::mt19937 random(13);
    std::uniform_real_distribution<double> gap(0.05, 0.35);
    for (int i = 0; i < presses; ++i) {
      sleep_s(gap(random));
      const std::vector<unsigned long> before =
          band_pixels(display.x, window, band_y, width, band_height);
      const Clock::time_point pressed = Clock::now();
      press(display.x, i % 2 == 0 ? XK_Right : XK_Left);
      double latency = -1;
      while (seconds_since(pressed) < 1.0) {
        if (band_pixels(display.x, window, band_y, width, band_height) != before) {
          latency = seconds_since(pressed) * 1000.0;
          break;
        }
      }
      if (latency >= 0) latencies.push_back(latency);
    }
    if (latencies.empty()) {
      std::printf("key_latency: no press changed the screen\n");
    } else {
      std::sort(latencies.begin(), latencies.end());
      const auto at = [&](double share) {
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<size_t>(share * static_cast<double>(latencies.size())))];
      };
      std::printf(
          "key_latency    %zu of %d presses shown: median %.2f ms, 95th %.2f ms, max %.2f ms  "
          "(target %.0f ms, ratio of the max %.2f)\n",
          latencies.size(), presses, at(0.5), at(0.95), latencies.back(), kFrameMs,
          latencies.back() / kFrameMs);
    }

    // The clock's digits (the top bar) should change right after the host clock's second: the
    // program's idle waits end at the change of the second, not only every so often.
    const int clock_y = height * 8 / 350;
    const int clock_height = height * 22 / 350;
    std::vector<unsigned long> clock_before =
        band_pixels(display.x, window, clock_y, width, clock_height);
    double clock_lag_ms = 0;
    int ticks = 0;
    const Clock::time_point watch = Clock::now();
    while (ticks < 5 && seconds_since(watch) < 8.0) {
      std::vector<unsigned long> now = band_pixels(display.x, window, clock_y, width, clock_height);
      if (now == clock_before) continue;
      timespec wall = {};
      clock_gettime(CLOCK_REALTIME, &wall);
      clock_lag_ms = std::max(clock_lag_ms, static_cast<double>(wall.tv_nsec) / 1e6);
      clock_before = std::move(now);
      ++ticks;
    }
    std::printf(
        "clock_lag      %d seconds shown, each at most %.2f ms after the host's second  (target "
        "%.0f ms, ratio %.2f)\n",
        ticks, clock_lag_ms, kFrameMs, clock_lag_ms / kFrameMs);

    // A look-up of a word no entry holds scans the whole index, then shows its box across the
    // middle of the screen. The highlight is back on the look-up after an even number of moves.
    if (lookup_entries > 0) {
      press(display.x, XK_Return);
      sleep_s(0.5);
      const int box_y = height * 140 / 350;
      const int box_height = height * 20 / 350;
      std::vector<double> lookups;
      for (int i = 0; i < 9; ++i) {
        for (const KeySym letter : {XK_q, XK_z, XK_x, XK_j}) {
          press(display.x, letter);
          sleep_s(0.05);
        }
        sleep_s(0.3);
        const double taken =
            press_until_band_changes(display.x, window, XK_Return, box_y, width, box_height, 5.0);
        if (taken >= 0) lookups.push_back(taken);
        sleep_s(0.3);
        press(display.x, XK_Return);  // the box's Enter: the word is asked for again
        sleep_s(0.3);
      }
      std::printf(
          "lookup_latency %zu of 9 look-ups of %d entries shown: median %.2f ms from Enter "
          "to the answer's pixels\n",
          lookups.size(), lookup_entries, median(lookups));
    }

    const bool shown_all = static_cast<int>(latencies.size()) == presses;
    status = at_menu <= kIdleTargetPercent && at_question <= kIdleTargetPercent && shown_all &&
                     !latencies.empty() && latencies.back() <= kFrameMs && ticks > 0 &&
                     clock_lag_ms <= kFrameMs
                 ? 0
                 : 2;
  }
  stop(program);
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  XCloseDisplay(display.x);
  stop(display.server);
  return status;
}
