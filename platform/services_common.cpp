// The DOS services that both backends share: they work over the host file system and the host
// errno, and need nothing of a window or of the replay state. The run-time error and the two
// beeps go through the linked backend (platform_exit, the speaker).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/backend.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/host_disk.h"
#include "platform/runtime_error.h"
#include "platform/services.h"

// --- free space ---

namespace {

int32_t clamp_to_int32(int64_t bytes) {
  if (bytes < 0) return 0;
  if (bytes > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(bytes);
}

}  // namespace

int32_t free_disk_space(uint8_t drive) {
  // Drive 0 is the current drive; drive 3 (C:) is the only drive there is, the current one.
  if (drive != 0 && drive != 3) return -1;
  int64_t bytes = 0;
  if (platform_stated_free_bytes(bytes)) return clamp_to_int32(bytes);
  if (!host_free_bytes(bytes)) return -1;
  return clamp_to_int32(bytes);
}

// --- directory search ---

namespace {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

constexpr int kDosPathNotFound = 3;
constexpr int kDosNoMoreFiles = 18;

// The matches of the last dir_search_first, handed out one by one by dir_search_next.
struct DirSearch {
  std::vector<SearchEntry> matches;
  size_t next = 0;
};
DirSearch dir_search;

// One field of an 8.3 name (the name or the extension) against its pattern: '?' matches one
// character or the end of the field, '*' the rest of the field, letters regardless of case.
bool field_matches(const std::string& pattern, const std::string& text) {
  size_t t = 0;
  for (size_t p = 0; p < pattern.size(); ++p) {
    const char c = pattern[p];
    if (c == '*') return true;
    if (c == '?') {
      if (t < text.size()) ++t;
      continue;
    }
    if (t >= text.size()) return false;
    if (ascii_upper(c) != ascii_upper(text[t])) return false;
    ++t;
  }
  return t == text.size();
}

// Like DOS: "*.DIC" matches every name with the extension DIC, "*.*" every name, and a pattern
// without a dot only names without an extension. A file's extension starts at its last dot, but
// a leading dot starts none.
bool name_matches(const std::string& pattern, const std::string& file) {
  const size_t dot = pattern.rfind('.');
  const std::string pattern_name = pattern.substr(0, dot);
  const std::string pattern_extension = dot == std::string::npos ? "" : pattern.substr(dot + 1);
  const std::filesystem::path file_path(file);
  const std::string extension = file_path.extension().string();
  return field_matches(pattern_name, file_path.stem().string()) &&
         field_matches(pattern_extension, extension.empty() ? "" : extension.substr(1));
}

uint16_t dos_date(const std::tm& t) {
  const int year = std::clamp(t.tm_year + 1900, 1980, 2107);
  return static_cast<uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

uint16_t dos_time(const std::tm& t) {
  return static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (std::min(t.tm_sec, 59) / 2));
}

// The DOS attribute byte of a host file: hidden for dot files, system for anything that is
// neither a plain file nor a directory, read-only where we may not write.
uint8_t dos_attribute(const std::string& path, const std::string& file, const struct stat& info) {
  uint8_t attribute = 0;
  if (S_ISDIR(info.st_mode)) {
    attribute |= kAttrDirectory;
  } else if (S_ISREG(info.st_mode)) {
    attribute |= kAttrArchive;
  } else {
    attribute |= kAttrSystem;
  }
  if (file[0] == '.') attribute |= kAttrHidden;
  if (access(path.c_str(), W_OK) != 0) attribute |= kAttrReadOnly;
  return attribute;
}

// DOS always returns normal, read-only and archive files; directories, hidden and system files
// only when the mask asks for them.
bool attribute_wanted(uint8_t attribute, uint8_t mask) {
  const uint8_t special = attribute & (kAttrHidden | kAttrSystem | kAttrDirectory);
  return (special & ~mask) == 0;
}

int hand_out_next(SearchEntry& entry) {
  if (dir_search.next >= dir_search.matches.size()) return kDosNoMoreFiles;
  entry = dir_search.matches[dir_search.next++];
  return 0;
}

}  // namespace

int dir_search_first(const std::string& pattern, uint8_t attribute_mask, SearchEntry& entry) {
  host_refresh_files();
  dir_search = DirSearch{};
  const std::filesystem::path pattern_path(pattern);
  std::string directory = std::filesystem::path(pattern_path).remove_filename().string();
  if (directory.empty()) directory = "./";
  const std::string name_pattern = pattern_path.filename().string();

  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return kDosPathNotFound;
  // DOS names have one case: names that differ only in case are one name, reported in capitals,
  // and the file it stands for is the one that opening the name in capitals finds. Name order
  // keeps every run the same (the host returns entries in no useful order).
  struct Named {
    std::string upper;
    std::string file;
  };
  std::vector<Named> names;
  while (const dirent* item = readdir(dir)) {
    std::string file = item->d_name;
    if (file == "." || file == ".." || file.size() > 12) continue;
    if (name_matches(name_pattern, file))
      names.push_back(Named{ascii_upper(file), std::move(file)});
  }
  closedir(dir);
  // Within one name the byte-wise smallest comes first, as file_disk_name takes it: the name in
  // capitals, where there is one, since capitals sort before small letters.
  std::sort(names.begin(), names.end(), [](const Named& a, const Named& b) {
    return a.upper != b.upper ? a.upper < b.upper : a.file < b.file;
  });
  for (size_t n = 0; n < names.size(); ++n) {
    if (n > 0 && names[n].upper == names[n - 1].upper) continue;
    const std::string& upper = names[n].upper;
    const std::string path = directory + names[n].file;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) continue;  // a dangling link, or gone meanwhile
    const uint8_t attribute = dos_attribute(path, upper, info);
    if (!attribute_wanted(attribute, attribute_mask)) continue;

    SearchEntry found;
    found.attribute = attribute;
    std::tm local = {};
    const time_t modified = info.st_mtime;
    localtime_r(&modified, &local);
    found.date = dos_date(local);
    found.time = dos_time(local);
    found.size = S_ISDIR(info.st_mode) ? 0 : clamp_to_int32(static_cast<int64_t>(info.st_size));
    std::memcpy(found.name, upper.c_str(), upper.size() + 1);
    dir_search.matches.push_back(found);
  }
  return hand_out_next(entry);
}

int dir_search_next(SearchEntry& entry) {
  return hand_out_next(entry);
}

// --- paths ---

namespace {

std::string current_directory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

std::string expand_path(const std::string& name) {
  std::string joined = !name.empty() && name[0] == '/' ? name : current_directory() + "/" + name;
  // "." and ".." are resolved by the text alone, as DOS does: the path need not exist. Leading
  // slashes are one root (the library would keep "//" as a root of its own).
  joined.erase(0, std::min(joined.find_first_not_of('/'), joined.size()) - 1);
  return std::filesystem::path(joined).lexically_normal().string();
}

void split_path(const std::string& path, std::string& directory, std::string& name,
                std::string& extension) {
  const std::filesystem::path whole(path);
  directory = std::filesystem::path(whole).remove_filename().string();
  name = whole.stem().string();
  extension = whole.extension().string();
}

// --- critical errors ---

namespace {
CriticalErrorHandler critical_error_handler = nullptr;

constexpr uint8_t kDriveC = 2;
constexpr uint16_t kCriticalWriteProtected = 0;
constexpr uint16_t kCriticalDriveNotReady = 2;
constexpr uint16_t kCriticalGeneralFailure = 12;
}  // namespace

void hook_critical_error(CriticalErrorHandler handler) {
  critical_error_handler = handler;
}

void report_host_file_error(int host_errno) {
  uint16_t code = 0;
  switch (host_errno) {
    case EROFS:
      code = kCriticalWriteProtected;
      break;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      code = kCriticalDriveNotReady;
      break;
    case EIO:
      code = kCriticalGeneralFailure;
      break;
    default:
      return;  // DOS would have failed the call without asking the user
  }
  // Error class 0: a disk error while reading (bit 0 of the class would mark a write; the host
  // does not say which).
  if (critical_error_handler != nullptr) critical_error_handler(0x00, kDriveC, code);
}

int runtime_error_for_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EBADF:
      return 6;  // invalid file handle
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return 152;  // drive not ready
    case EIO:
      return 162;  // hardware failure
    default:
      return kErrorAccessDenied;  // EACCES, EPERM, EROFS, EISDIR and the rest
  }
}

void run_time_error(int code, std::string_view what, std::string_view file_name) {
  gfx_close();
  std::fprintf(stderr, "Runtime error %d: %.*s failed (%.*s)\n", code,
               static_cast<int>(what.size()), what.data(), static_cast<int>(file_name.size()),
               file_name.data());
  platform_exit(code);
}

void error_beep() {
  tone_on(440);
  delay_ms(100);
  tone_off();
}

void reject_click() {
  tone_on(1500);
  delay_ms(50);
  tone_off();
}
