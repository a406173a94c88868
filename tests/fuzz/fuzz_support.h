// What the fuzz targets share: a scratch folder of their own as the current directory (the code
// under test finds its files there), whole-file reads and writes, and stopping on a finding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Makes a fresh folder the current directory, under /dev/shm where there is one (the store
// flushes every file it writes, which costs nothing there); it is removed when the process ends.
void enter_scratch_folder();
// Removes every file in the scratch folder, so that each input starts from nothing.
void empty_scratch_folder();

// The colour screen of the headless backend, opened and shown, for targets that draw (in a file
// of its own, so that targets that draw nothing need not link the platform).
void open_headless_screen();

bool write_whole_file(const std::string& name, const std::vector<uint8_t>& bytes);
// False when the file does not exist or cannot be read.
bool read_whole_file(const std::string& name, std::vector<uint8_t>& bytes);
bool file_present(const std::string& name);

// A finding: prints the reason and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fuzz_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
