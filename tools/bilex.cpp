// The program in its window. --mono stands for a machine with the monochrome adapter (as does
// BILEX_ADAPTER=hercules in the environment).
#include <cstdio>

#include "app/program.h"
#include "platform/graphics.h"
#include "tools/command_line.h"

namespace {

constexpr const char* kUsage = "usage: bilex [--mono]\n";

enum Option { kMono = kFirstLongOnly, kHelp, kVersion };
constexpr option kOptions[] = {{"mono", no_argument, nullptr, kMono},
                               {"help", no_argument, nullptr, kHelp},
                               {"version", no_argument, nullptr, kVersion},
                               {}};

}  // namespace

// The loop reads the whole command line before run_program is called, so a wrong option after
// --mono still leaves with status 2 and the program never starts.
int main(int argc, char** argv) {
  // With opterr at 0 getopt_long prints nothing itself; the message below takes its place.
  opterr = 0;
  for (int option; (option = getopt_long(argc, argv, "+:", kOptions, nullptr)) != -1;) {
    switch (option) {
      case kMono:
        mono_adapter_present = true;
        break;
      case kHelp:
        std::fputs(kUsage, stdout);
        return 0;
      case kVersion:
        return print_version("bilex");
      default:
        std::fprintf(stderr, "bilex: unknown option %s\n%s", option_at_fault(argv).c_str(), kUsage);
        return 2;
    }
  }
  // The "+" stopped the scan at the first word that is no option: in "bilex x --mono" the x is
  // refused here and --mono is never read.
  if (optind < argc) {
    std::fprintf(stderr, "bilex: unknown option %s\n%s", argv[optind], kUsage);
    return 2;
  }
  return run_program();
}
