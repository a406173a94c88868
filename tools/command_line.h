// What the tools share on their command lines, which they read with getopt_long: the option it
// stopped at, as the user typed it, and the line that --version prints.
#pragma once
#include <getopt.h>

#include <cstdio>
#include <string>

// The value getopt_long gives a long option without a letter of its own: from here up, so that it
// is never taken for a letter.
constexpr int kFirstLongOnly = 256;

// After getopt_long answered '?' or ':' (the option string starts with ':'): the word at fault. A
// letter's fault leaves the letter in optopt; a long option's, the word just passed.
inline std::string option_at_fault(char** argv) {
  if (optopt > 0 && optopt < kFirstLongOnly) return std::string("-") + static_cast<char>(optopt);
  return argv[optind - 1];
}

inline int print_version(const char* program) {
  std::printf("%s %s\n", program, BILEX_VERSION);
  return 0;
}

// The options of a tool that has no others than --help and --version, read up to its operands:
// -1 to go on (the operands start at optind), else the status to end with: 0 after --help (the
// usage on standard output) or --version, 2 after any other option (the usage on standard error).
inline int read_help_and_version(int argc, char** argv, const char* program, const char* usage) {
  enum Option { kHelp = kFirstLongOnly, kVersion };
  static constexpr option kOptions[] = {
      {"help", no_argument, nullptr, kHelp}, {"version", no_argument, nullptr, kVersion}, {}};
  opterr = 0;
  for (int option; (option = getopt_long(argc, argv, ":", kOptions, nullptr)) != -1;) {
    if (option == kHelp) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (option == kVersion) return print_version(program);
    std::fputs(usage, stderr);
    return 2;
  }
  return -1;
}
