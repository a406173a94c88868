// Keyboard, speaker, clock, disk, directory and printer services as a DOS program sees them.
// The operations that differ between the window, the replay runner and the web page live in a
// backend (platform/sdl, platform/headless or platform/web); exactly one backend is linked into
// each executable.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc_keyboard.h"

// --- keyboard (backend) ---
// Waits for a key. An extended key yields 0 and the next call its scan code.
uint8_t next_key();
// True while a key is buffered; consumes nothing. Costs about 25 microseconds a poll.
bool key_waiting();
// Waits for a key and returns both bytes at once: the character (0 for an extended key) and
// the scan code.
PcKey next_key_with_scan();

// --- speaker and delays (backend) ---
void tone_on(uint16_t frequency_hz);
void tone_off();
void delay_ms(uint16_t milliseconds);
// 440 Hz for 100 ms, and 1500 Hz for 50 ms.
void error_beep();
void reject_click();

// --- clock (backend) ---
void today(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& day_of_week);  // 0 = Sunday
void time_of_day(uint8_t& hour, uint8_t& minute, uint8_t& second);

// --- disk and directory (common, over the host file system) ---
// Bytes free on the file system of the current directory (drive 0), clamped to 2^31 - 1;
// -1 for a drive that does not exist.
int32_t free_disk_space(uint8_t drive);

struct SearchEntry {
  uint8_t attribute = 0;  // 0x01 read-only, 0x10 directory, 0x20 archive
  uint16_t time = 0;      // DOS packed time
  uint16_t date = 0;      // DOS packed date
  int32_t size = 0;
  char name[13] = {};  // at most 12 characters
};
// Status 0 while entries remain, like DOS find-first / find-next (18 = no more files).
int dir_search_first(const std::string& pattern, uint8_t attribute_mask, SearchEntry& entry);
int dir_search_next(SearchEntry& entry);
std::string expand_path(const std::string& name);
void split_path(const std::string& path, std::string& directory, std::string& name,
                std::string& extension);

// --- critical errors (common) ---
// The handler DOS would call: error class (AH), drive (AL), error code (DI).
using CriticalErrorHandler = void (*)(uint8_t error_class, uint8_t drive, uint16_t error_code);
void hook_critical_error(CriticalErrorHandler handler);
// Called by the file layer after a failing host call: raises a critical error where DOS would
// have (read-only file system: write-protected, code 0; missing medium or vanished device:
// drive not ready, 2; input/output error: general failure, 12). Other errors raise none.
void report_host_file_error(int host_errno);

// --- printer on LPT1 (backend) ---
void printer_send_byte(uint8_t byte);
uint8_t printer_status(uint8_t printer);
// Waits 1000 ms before and 2000 ms after the call.
uint8_t printer_initialise(uint8_t printer);
constexpr uint8_t kPrinterIoError = 0x08;
constexpr uint8_t kPrinterSelected = 0x10;
constexpr uint8_t kPrinterOutOfPaper = 0x20;

// --- text screen (backend) ---
void clear_text_screen();
