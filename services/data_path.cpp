#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "services/logo.h"

namespace {

std::filesystem::path executable_folder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

// Like DOS's APPEND: a data file missing from the current directory is looked for beside the
// program, then in the installed data folder; in each, whatever the case of its name. Only a
// regular file counts as found: a folder or a broken link of that name is passed over.
std::string data_file_path(const std::string& name) {
  if (file_kind(name) == FileKind::kRegular) return file_disk_name(name);
  // Beside the program only where its folder can be told; the installed folder in any case.
  std::vector<std::filesystem::path> candidates;
  const std::filesystem::path folder = executable_folder();
  if (!folder.empty()) {
    candidates.push_back(folder / name);
    candidates.push_back(folder / ".." / "share" / "bilex" / name);
  }
  candidates.push_back(std::filesystem::path(BILEX_DATA_DIR) / name);
  for (const auto& candidate : candidates)
    if (file_kind(candidate.string()) == FileKind::kRegular)
      return file_disk_name(candidate.string());
  return name;
}
