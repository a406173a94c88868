/*
 * Writes each output to a part file next to its target and moves the set into place once all of
 * them are flushed and synced. A caller opens files one by one, writes through the returned
 * streams, then ends with a commit or an abandon. The list in ExportFiles ties these steps
 * together and owns the streams, so the caller must not close them; either ending empties it.
 */
#include "tools/export_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Device and inode identify a file however its name is spelt. A name that does not exist yet fails
// its stat and so matches nothing.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first = {};
  struct stat second = {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

FILE* export_file_open(ExportFiles& files, const std::string& name) {
  for (const std::string& kept : files.protected_names) {
    if (same_file(name, kept)) {
      files.error = "will not write the export over " + name + ", a file of the dictionary";
      return nullptr;
    }
  }
  ExportFile file{name, name + ".part", nullptr};
  file.file = std::fopen(file.part_name.c_str(), "wb");
  if (file.file == nullptr) {
    files.error = "cannot create " + file.part_name + ": " + std::strerror(errno);
    return nullptr;
  }
  files.files.push_back(file);
  return file.file;
}

bool export_files_commit(ExportFiles& files) {
  for (ExportFile& file : files.files) {
    const bool written =
        std::fflush(file.file) == 0 && !std::ferror(file.file) && fsync(fileno(file.file)) == 0;
    // Kept because fclose may overwrite the errno of a failed flush or sync.
    const int saved = errno;
    const bool closed = std::fclose(file.file) == 0;
    // fclose ends the stream even when it reports a failure; the null keeps export_files_abandon
    // from closing it again.
    file.file = nullptr;
    if (!written || !closed) {
      files.error =
          "cannot write " + file.part_name + ": " + std::strerror(written ? errno : saved);
      export_files_abandon(files);
      return false;
    }
  }
  for (size_t k = 0; k < files.files.size(); ++k) {
    const ExportFile& file = files.files[k];
    // Renamed part files are in place and stay; the others go.
    if (std::rename(file.part_name.c_str(), file.name.c_str()) != 0) {
      files.error =
          "cannot rename " + file.part_name + " to " + file.name + ": " + std::strerror(errno);
      files.files.erase(files.files.begin(), files.files.begin() + static_cast<long>(k));
      export_files_abandon(files);
      return false;
    }
  }
  files.files.clear();
  return true;
}

void export_files_abandon(ExportFiles& files) {
  for (ExportFile& file : files.files) {
    if (file.file != nullptr) std::fclose(file.file);
    std::remove(file.part_name.c_str());
  }
  files.files.clear();
}
