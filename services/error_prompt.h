// Critical errors (what DOS reports of disk and device trouble) and the Retry/Abort prompt.
#pragma once
#include <cstdint>

#include "text/script_text.h"

struct CriticalErrorRecord {
  bool occurred = false;
  bool non_disk = false;
  uint8_t drive = 0;
  uint8_t error_code = 0;
};
extern CriticalErrorRecord critical_error;

void install_critical_error_handler();
void critical_error_handler(uint8_t error_class, uint8_t drive, uint16_t error_code);
// 'R', 'A', or ' ' at once when no critical error was recorded.
char io_error_prompt();
// The same box for a trouble of the program's own that the user may wait out: its two lines
// stand where the disk variant's do. 'R' or 'A'.
char retry_abort_prompt(const ScriptText& first_line, const ScriptText& second_line);
