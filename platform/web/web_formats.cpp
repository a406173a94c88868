// bilex-tool in the page reads and writes TSV only: the desktop formats (StarDict, dictd) are
// compressed with zlib, which the browser's build of the program cannot have. The commands for
// them say so instead of running.
#include <cstdio>

#include "tools/format_commands.h"

bool dict_format_named(const std::string& name, DictFormat& format) {
  if (name == "stardict") {
    format = DictFormat::kStardict;
    return true;
  }
  if (name == "dictd") {
    format = DictFormat::kDictd;
    return true;
  }
  return false;
}

int export_in_format(DictFormat, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&) {
  std::fprintf(stderr, "bilex-tool: the page exports TSV only\n");
  return 1;
}

bool read_in_format(DictFormat, const std::string&, const TakeEntry&, std::string& error) {
  error = "the page imports TSV only";
  return false;
}

std::string source_file_of_pair(const std::string&, const std::string&, const std::string&) {
  return "";  // no desktop dictionary is read in the page
}
