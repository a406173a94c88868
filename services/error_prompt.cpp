// The critical-error record and the Retry/Abort box that reports it.
#include "services/error_prompt.h"

#include "platform/services.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

CriticalErrorRecord critical_error;

namespace {

struct CodeMessage {
  ScriptText text;
  int cells;
};

#define BILEX_MESSAGE(utf8, cells) \
  { centred_text(utf8, cells), cells }
constexpr CodeMessage kCodeMessages[] = {
    BILEX_MESSAGE("จานบันทึกถูกป้องกันการเขียน", 21),      // 0 write-protected disk
    BILEX_MESSAGE("หน่วยจานไม่ถูกต้อง", 16),             // 1 invalid unit
    BILEX_MESSAGE("ไดรฟ์ยังไม่พร้อม", 18),               // 2 drive not ready
    BILEX_MESSAGE("คำสั่งผิด", 10),                     // 3 invalid command
    BILEX_MESSAGE("ข้อมูลเสียหาย ผิด CRC", 17),          // 4 data error
    BILEX_MESSAGE("ความยาวของคำขอไม่ถูกต้อง", 27),      // 5 bad request length
    BILEX_MESSAGE("ค้นหาตำแหน่งบนจานบันทึกไม่ได้", 29),    // 6 seek error
    BILEX_MESSAGE("ไม่รู้จักชนิดจาน", 17),                // 7 unrecognised media type
    BILEX_MESSAGE("ไม่พบเซกเตอร์", 15),                // 8 sector not found
    BILEX_MESSAGE("เกิดข้อผิดพลาดที่ไม่รู้จัก", 31),          // 9 (the general message)
    BILEX_MESSAGE("เขียนลงจานไม่ได้", 13),              // 10 write fault
    BILEX_MESSAGE("อ่านจานไม่ได้", 12),                 // 11 read fault
    BILEX_MESSAGE("เกิดข้อผิดพลาดทั่วไป", 21),            // 12 general failure
    BILEX_MESSAGE("file allocation table เสีย", 25),  // 13 damaged FAT in memory
};
#undef BILEX_MESSAGE
constexpr int kGeneralMessage = 9;
// The words of a message, without the blanks it is laid out with, end with `tail`.
constexpr bool words_end_with(const ScriptText& text, std::string_view tail) {
  int end = text.length;
  while (end > 0 && text.codes[end - 1] == ' ') --end;
  if (end < static_cast<int>(tail.size())) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (text.codes[end - tail.size() + i] != static_cast<uint8_t>(tail[i])) return false;
  return true;
}
static_assert(words_end_with(kCodeMessages[4].text, "CRC"));

constexpr ScriptText kDriveMessage = utf8_text("เกิดข้อผิดพลาดที่ไดรฟ์ ");
constexpr int kDriveLineCells = 20;
static_assert(counted_cells(kDriveMessage) < kDriveLineCells);
constexpr ScriptText kDeviceMessage = centred_text("อุปกรณ์ต่อพ่วงเกิดข้อผิดพลาด", 27);
constexpr ScriptText kPromptLine = centred_text("กรุณาเลือก ลองใหม่ หรือ ยกเลิก", 29);
constexpr ScriptText kRetryLabel = utf8_text("-ลองใหม่");
constexpr ScriptText kAbortLabel = utf8_text("-ยกเลิก");

constexpr Dialog kErrorBox = {
    .beeps = 1,
    .panel = {165, 80, 475, 240},
    .bands = {7, 15, 0, 6},
    .lines = {{{kCentred, 150, 14, kPromptLine},
               {283, 180, 1, kRetryLabel},
               {283, 210, 1, kAbortLabel}}},
    .caps = {{{{230, 176, 280, 200}, text_of_bytes("  R  "), kNoOutline, 0},
              {{230, 206, 280, 230}, text_of_bytes("  A  "), kNoOutline, 0}}},
    .answers = {{{'R'}, {'r'}, {'A'}, {'a'}}},
    .keeps_under = true,  // a Retry goes on with the screen the box covered
    .colour_after = 1,
};

// The message of a code, and the width it is centred for.
const ScriptText& code_message(uint8_t error_code, int& cells) {
  const int index = error_code <= 13 ? error_code : kGeneralMessage;
  cells = kCodeMessages[index].cells;
  return kCodeMessages[index].text;
}

}  // namespace

void install_critical_error_handler() {
  hook_critical_error(critical_error_handler);
  critical_error = CriticalErrorRecord{};
}

void critical_error_handler(uint8_t error_class, uint8_t drive, uint16_t error_code) {
  critical_error.occurred = true;
  critical_error.non_disk = (error_class & 0x80) != 0;
  critical_error.drive = drive;
  critical_error.error_code = static_cast<uint8_t>(error_code & 0xFF);
}

char retry_abort_prompt(const ScriptText& first_line, const ScriptText& second_line) {
  Dialog box = kErrorBox;
  box.lines[3] = {kCentred, 100, 15, first_line};
  box.lines[4] = {kCentred, 125, 11, second_line};
  return run_dialog(box) < 2 ? 'R' : 'A';
}

char io_error_prompt() {
  if (!critical_error.occurred) {
    critical_error = CriticalErrorRecord{};
    return ' ';
  }
  // The message lines follow the box's fixed lines; every line is centred by its cells, its
  // blanks shared out on both sides.
  Dialog box = kErrorBox;
  if (!critical_error.non_disk) {
    ScriptText drive_line = kDriveMessage;
    append_code(drive_line, static_cast<uint8_t>('A' + critical_error.drive));
    box.lines[3] = {kCentred, 100, 15, centred_in_cells(drive_line, kDriveLineCells)};
    int cells = 0;
    box.lines[4] = {kCentred, 125, 11, code_message(critical_error.error_code, cells)};
  } else {
    box.lines[3] = {kCentred, 120, 15, kDeviceMessage};
  }
  const char answer = run_dialog(box) < 2 ? 'R' : 'A';
  // The details belong to the failure just answered; a later failure without a critical error
  // of its own must not show them again.
  critical_error = CriticalErrorRecord{};
  return answer;
}
