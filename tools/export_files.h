// The files of an export, written aside and put in place together: a failed export leaves no
// half-written file behind and the files of an earlier export as they were.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct ExportFile {
  std::string name;       // where it goes
  std::string part_name;  // where it is written
  FILE* file = nullptr;
};
struct ExportFiles {
  std::vector<ExportFile> files;
  // The pair's own files, which no export may replace (on a disk that ignores case, NAME.idx is
  // NAME.IDX).
  std::vector<std::string> protected_names;
  std::string error;
};

// Opens `name` aside for writing; nullptr, with the reason in `error`, when it cannot be.
FILE* export_file_open(ExportFiles& files, const std::string& name);
// Flushes and closes every file and renames each over its name, in the order opened. False, with
// the reason, when any step fails; the files written aside are then removed.
bool export_files_commit(ExportFiles& files);
void export_files_abandon(ExportFiles& files);
