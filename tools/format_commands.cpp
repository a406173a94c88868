/*
 * Connects the tool's commands to the StarDict and dictd readers and writers. A format word
 * becomes a DictFormat, on which the export and the reading branch. Nothing is kept between calls.
 * The export prints its own message and returns an exit status, while the reading hands its reason
 * back in `error` for the caller to report.
 */
#include "tools/format_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/definition.h"
#include "tools/dictd.h"
#include "tools/stardict.h"

bool dict_format_named(const std::string& name, DictFormat& format) {
  if (name != "stardict" && name != "dictd") return false;
  // Only the two known names get here, so what is not stardict is dictd; for another name `format`
  // keeps its value.
  format = name == "stardict" ? DictFormat::kStardict : DictFormat::kDictd;
  return true;
}

int export_in_format(DictFormat format, const std::string& pair_name,
                     const std::string& data_file_name, const std::string& index_file_name,
                     const std::string& dir, const std::string& title) {
  const size_t slash = pair_name.rfind('/');
  // For the pair "/data/words" the last slash is at 5 and the base is "words". An empty title
  // falls back to this base.
  const std::string base = slash == std::string::npos ? pair_name : pair_name.substr(slash + 1);
  // The folder is made when it is not there yet; its parent must be.
  struct stat status = {};
  if (stat(dir.c_str(), &status) != 0 && mkdir(dir.c_str(), 0777) != 0) {
    std::fprintf(stderr, "bilex-tool: cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  std::string error;
  const bool done = format == DictFormat::kStardict
                        ? export_stardict(data_file_name, index_file_name, dir, base,
                                          title.empty() ? base : title, error)
                        : export_dictd(data_file_name, index_file_name, dir, base,
                                       title.empty() ? base : title, error);
  if (done) return 0;
  std::fprintf(stderr, "bilex-tool: %s\n", error.c_str());
  return 1;
}

bool read_in_format(DictFormat format, const std::string& path, const TakeEntry& take,
                    std::string& error) {
  return format == DictFormat::kStardict ? read_stardict(path, take, error)
                                         : read_dictd(path, take, error);
}

std::string source_file_of_pair(const std::string& path, const std::string& data_file_name,
                                const std::string& index_file_name) {
  // Compares device and inode, not spelling, so that names differing only in case match where the
  // disk ignores case. Both files must exist.
  const auto same_file = [](const std::string& a, const std::string& b) {
    struct stat first = {};
    struct stat second = {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  };
  const std::string base =
      dictionary_base(path, {".ifo", ".idx.gz", ".idx", ".dict.dz", ".dict", ".syn", ".index"});
  // Candidates that do not exist fail their stat and are passed over; the first match is returned.
  for (const char* extension : {".ifo", ".idx.gz", ".idx", ".dict.dz", ".dict", ".syn", ".index"}) {
    const std::string file = base + extension;
    if (same_file(file, data_file_name) || same_file(file, index_file_name)) return file;
  }
  return "";
}
