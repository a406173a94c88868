/*
 * Gives a fuzz target a private working folder, file helpers that report failure as false, and a
 * way to stop on a finding. enter_scratch_folder has to run first, since it records the path that
 * emptying and the exit handler work on. The folder is also the current directory, so relative
 * names given to the file helpers land inside it.
 */
#include "tests/fuzz/fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string scratch_path;

void remove_scratch_folder() {
  if (scratch_path.empty()) return;
  empty_scratch_folder();
  // Steps out first, so that the folder being removed is no longer the current directory.
  if (chdir("/") == 0) rmdir(scratch_path.c_str());
}

}  // namespace

void enter_scratch_folder() {
  struct stat shm {};
  const char* tmp = std::getenv("TMPDIR");
  std::string base = stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm"
                     : tmp != nullptr                                    ? tmp
                                                                         : "/tmp";
  std::string pattern = base + "/bilex-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so from here on pattern holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("bilex fuzz: scratch folder");
    std::abort();
  }
  scratch_path = pattern;
  std::atexit(remove_scratch_folder);
}

void empty_scratch_folder() {
  DIR* folder = opendir(scratch_path.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = scratch_path + "/" + name;
    // unlink refuses a directory, so rmdir is tried next; it removes empty ones only.
    if (unlink(path.c_str()) != 0) rmdir(path.c_str());
  }
  closedir(folder);
}

bool write_whole_file(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose comes first in the condition, so the stream is closed even after a short write, and an
  // error in the final flush counts as failure.
  return std::fclose(out) == 0 && written;
}

bool read_whole_file(const std::string& name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::FILE* in = std::fopen(name.c_str(), "rb");
  if (in == nullptr) return false;
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  // fread gives 0 at the end and on an error alike; ferror tells them apart and must be asked
  // before the stream is closed. After an error, bytes keeps what was read so far.
  const bool ok = std::ferror(in) == 0;
  std::fclose(in);
  return ok;
}

bool file_present(const std::string& name) {
  struct stat info {};
  // lstat does not follow links, so a dangling link still counts as present.
  return lstat(name.c_str(), &info) == 0;
}

void fuzz_fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("bilex fuzz finding: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
  std::abort();
}
