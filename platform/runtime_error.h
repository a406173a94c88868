// The run-time's I/O check: a failing unguarded file operation ends the program with one line
// "Runtime error N: what failed (file name)" on standard error and exit code N.
#pragma once
#include <cstdio>
#include <string_view>

#include "platform/backend.h"
#include "platform/graphics.h"

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorReadPastEnd = 100;
constexpr int kErrorDiskFull = 101;

// The run-time error number for a failing host call of that errno (101 for a full disk, ...).
int runtime_error_for_errno(int host_errno);

// Inline so that the libraries above the platform call the linked backend's platform_exit.
[[noreturn]] inline void run_time_error(int code, std::string_view what,
                                        std::string_view file_name) {
  gfx_close();
  std::fprintf(stderr, "Runtime error %d: %.*s failed (%.*s)\n", code,
               static_cast<int>(what.size()), what.data(), static_cast<int>(file_name.size()),
               file_name.data());
  platform_exit(code);
}
