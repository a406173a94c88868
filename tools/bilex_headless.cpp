// bilex-headless: the whole dictionary on the headless backend, driven by a key script on a
// virtual clock. Writes the shown page, the speaker log and the printer output on request.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "tools/command_line.h"

namespace {

constexpr int kExitUsage = 2;

void print_usage(std::FILE* to) {
  std::fputs(
      "usage: bilex-headless [--dir DIR] [--keys FILE|-] [--mono] [--clock \"YYYY-MM-DD "
      "HH:MM:SS\"] [--free-bytes N] [--printer FILE] [--printer-status S1,S2,...] "
      "[--tones FILE] [--screen FILE.png] [--raw FILE]\n",
      to);
}

// Hands back the status instead of leaving, so that main can return it in one statement. A key
// script that cannot be read and a --dir that cannot be entered end here too, with the same 2.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "bilex-headless: %s\n", message.c_str());
  print_usage(stderr);
  return kExitUsage;
}

bool parse_clock(const std::string& text, HeadlessConfig& config) {
  int year, month, day, hour, minute, second;
  char tail;
  // The %c catches anything after the seconds: six conversions are a full match, and one more
  // character makes seven, which is refused. The widths are upper limits, so a month of one digit
  // passes.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                  &second, &tail) != 6)
    return false;
  const std::chrono::year_month_day date{std::chrono::year{year} / month / day};
  // ok() knows the lengths of the months and the leap years, so 29 February passes only in a leap
  // year. The config is written after this test alone, and a refused text leaves it as it was.
  if (year < 1980 || year > 2099 || !date.ok() || hour > 23 || hour < 0 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return false;
  config.year = year;
  config.month = month;
  config.day = day;
  config.hour = hour;
  config.minute = minute;
  config.second = second;
  return true;
}

bool parse_statuses(const std::string& text, std::vector<uint8_t>& statuses) {
  // Cleared first, so that a second --printer-status replaces the list of the first. On failure
  // the values before the bad one stay in the list.
  statuses.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    uint64_t value = 0;
    // At the last part comma is npos, and substr cuts the overlong count to what is left: "144,8"
    // gives "144" from 0, then "8" from 4.
    if (!headless_parse_number(text.substr(start, comma - start), 255, value)) return false;
    statuses.push_back(static_cast<uint8_t>(value));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Option files are named relative to where the runner was started, before it changes to --dir.
std::string absolute(const std::string& path) {
  // An empty path stays empty, where joining would turn it into the name of the folder.
  if (path.empty() || path[0] == '/') return path;
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return path;
  return std::string(buffer) + "/" + path;
}

// The key script from a file, or from standard input for "-". A pipe is fine (the script may be
// written by another program); a folder is not. False with the reason.
bool read_script(const std::string& source, std::string& script, std::string& why) {
  const int descriptor = source == "-" ? STDIN_FILENO : open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat status {};
  // Asking the open descriptor, not the path, covers standard input as well.
  bool read_all = fstat(descriptor, &status) == 0;
  if (read_all && S_ISDIR(status.st_mode)) {
    // A folder opens for reading without an error, so the reason is set by hand for the strerror
    // below.
    errno = EISDIR;
    read_all = false;
  }
  char chunk[65536];
  while (read_all) {
    const ssize_t n = read(descriptor, chunk, sizeof chunk);
    // A signal can end a read before it has brought a byte; that is no failure, and the read is
    // made again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_all = false;
    if (n <= 0) break;
    script.append(chunk, static_cast<size_t>(n));
  }
  // Taken before the close, which may change errno. Standard input was not opened here and is left
  // open.
  if (!read_all) why = std::strerror(errno);
  if (descriptor != STDIN_FILENO) close(descriptor);
  return read_all;
}

enum Option {
  kDir = kFirstLongOnly,
  kKeys,
  kMono,
  kClock,
  kFreeBytes,
  kPrinter,
  kPrinterStatus,
  kTones,
  kScreen,
  kRaw,
  kHelp,
  kVersion
};
constexpr option kOptions[] = {{"dir", required_argument, nullptr, kDir},
                               {"keys", required_argument, nullptr, kKeys},
                               {"mono", no_argument, nullptr, kMono},
                               {"clock", required_argument, nullptr, kClock},
                               {"free-bytes", required_argument, nullptr, kFreeBytes},
                               {"printer", required_argument, nullptr, kPrinter},
                               {"printer-status", required_argument, nullptr, kPrinterStatus},
                               {"tones", required_argument, nullptr, kTones},
                               {"screen", required_argument, nullptr, kScreen},
                               {"raw", required_argument, nullptr, kRaw},
                               {"help", no_argument, nullptr, kHelp},
                               {"version", no_argument, nullptr, kVersion},
                               {}};

}  // namespace

// The options only fill config, dir and keys_source. After them come the configuration, the key
// script, the change of folder and the program, in that order, and a fault on the way returns 2
// before run_program is called.
int main(int argc, char** argv) {
  HeadlessConfig config;
  std::string dir;
  std::string keys_source;
  opterr = 0;
  // "+": the options end at the first other word, which is refused as they are.
  for (int option; (option = getopt_long(argc, argv, "+:", kOptions, nullptr)) != -1;) {
    // optarg is null for an option without a value, and a std::string must not be made from null.
    const std::string value = optarg != nullptr ? optarg : "";
    switch (option) {
      case kDir:
        dir = value;
        break;
      case kKeys:
        keys_source = value;
        break;
      case kMono:
        config.mono = true;
        break;
      case kClock:
        if (!parse_clock(value, config)) return usage_error("bad --clock " + value);
        break;
      case kFreeBytes: {
        uint64_t bytes = 0;
        // The limit of 2 to the 62nd lies within int64_t, so the cast below cannot come out
        // negative.
        if (!headless_parse_number(value, 1ull << 62, bytes))
          return usage_error("bad --free-bytes " + value);
        config.free_bytes = static_cast<int64_t>(bytes);
        break;
      }
      case kPrinter:
        config.printer_file = absolute(value);
        break;
      case kPrinterStatus:
        if (!parse_statuses(value, config.printer_statuses))
          return usage_error("bad --printer-status " + value);
        break;
      case kTones:
        config.tones_file = absolute(value);
        break;
      case kScreen:
        config.screen_file = absolute(value);
        break;
      case kRaw:
        config.raw_file = absolute(value);
        break;
      case kHelp:
        print_usage(stdout);
        return 0;
      case kVersion:
        return print_version("bilex-headless");
      // The ':' in the option string makes getopt_long tell a missing value (':') from an unknown
      // option ('?'); without it both would be '?'.
      case ':':
        return usage_error(option_at_fault(argv) + " needs a value");
      default:
        return usage_error("unknown option " + option_at_fault(argv));
    }
  }
  if (optind < argc) return usage_error("unknown option " + std::string(argv[optind]));

  headless_configure(config);
  if (!keys_source.empty()) {
    std::string script;
    std::string why;
    if (!read_script(keys_source, script, why))
      return usage_error("cannot read --keys " + keys_source + ": " + why);
    std::string error;
    if (!headless_load_script(script, error)) return usage_error("key script: " + error);
  }
  // The key script has been read by now, so a relative --keys counts from the starting folder
  // without going through absolute().
  if (!dir.empty() && chdir(dir.c_str()) != 0)
    return usage_error("cannot change to --dir " + dir + ": " + std::strerror(errno));

  // The program normally leaves through platform_exit itself; should it return, the outputs are
  // still written and its code is still the exit status.
  platform_exit(run_program());
}
