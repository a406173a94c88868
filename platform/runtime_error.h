// The run-time's I/O check: a failing unguarded file operation ends the program with one line
// "Runtime error N: what failed (file name)" on standard error and exit code N.
#pragma once
#include <string_view>

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorReadPastEnd = 100;
constexpr int kErrorDiskFull = 101;

// The run-time error number for a failing host call of that errno (101 for a full disk, ...).
int runtime_error_for_errno(int host_errno);

// Closes the graphics, prints the line and exits with the code.
[[noreturn]] void run_time_error(int code, std::string_view what, std::string_view file_name);
