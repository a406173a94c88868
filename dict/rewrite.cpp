// Rewriting an entry in place, and deleting one by rebuilding both files without it.
//
// A deletion never leaves the dictionary without its entries: each new file is written whole
// under a temporary name, flushed to the disk and then renamed over the old file in one step
// (the data file first, then the index). Stopped at any moment, the disk holds either the old
// data file or the new one; an index file left behind the data file is rebuilt from it when the
// pair is next opened (mend_pair).
#include "dict/rewrite.h"

#include "dict/record_io.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kDeleteQuestion = fixed_width_text("ต้องการลบคำศัพท์นี้หรือไม่ ?", 25);
constexpr ScriptText kConfirmKeyText = fixed_width_text("-ยืนยันการลบ", 15);
constexpr ScriptText kCancelKeyText = fixed_width_text("-ยกเลิก ไม่ลบ", 17);
constexpr ScriptText kDeletingMessage = fixed_width_text("กำลังลบคำศัพท์ออกจากพจนานุกรม", 25);
constexpr ScriptText kPleaseWait = fixed_width_text("โปรดรอสักครู่", 10);

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kEsc = 27;

}  // namespace

void rewrite_entry(const DictRecord& record, const IndexRecord& index_record, int32_t n,
                   RecordFile& data_file, RecordFile& index_file) {
  open_file(data_file, kDictRecordSize);
  open_file(index_file, kIndexRecordSize);
  seek_record(data_file, n - 1);
  seek_record(index_file, n - 1);
  write_record(data_file, record);
  write_record(index_file, index_record);
  close_file(data_file);
  close_file(index_file);
  open_file(data_file, kDictRecordSize);
  open_file(index_file, kIndexRecordSize);
  seek_record(data_file, n);
  seek_record(index_file, n);
}

bool ask_delete() {
  error_beep();
  error_beep();
  ridged_panel(168, 112, 472, 255, 7, 15, 0, 6);
  set_ui_colour(14);
  text_box(25, 180, 120, 460, 150, kDeleteQuestion);
  set_ui_colour(11);
  draw_key_cap(210, 171, 260, 195, text_of_bytes("Ctrl "), 6, 0);
  draw_key_cap(265, 171, 315, 195, text_of_bytes("  C  "), 6, 0);
  set_ui_colour(11);
  draw_text(318, 175, kConfirmKeyText);
  draw_key_cap(235, 201, 285, 225, text_of_bytes(" Esc "), 6, 0);
  set_ui_colour(11);
  draw_text(293, 205, kCancelKeyText);
  set_ui_colour(15);
  for (;;) {
    const uint8_t key = next_key();
    if (key == 0) {
      next_key();  // the scan code of an extended key is not a key of its own
      continue;
    }
    if (key == kCtrlC) return true;
    // An Esc counts only alone: with more keys waiting it began a sequence of another key.
    if (key == kEsc && !key_waiting()) return false;
  }
}

void show_deleting() {
  set_ui_colour(15);
  ridged_panel(162, 122, 478, 238, 5, 13, 0, 3);
  set_ui_colour(6);
  draw_text(centre_x(kDeletingMessage), 160, kDeletingMessage);
  set_ui_colour(1);
  draw_text(centre_x_of_cells(10), 185, kPleaseWait);
}

bool delete_entry(RecordFile& data_file, const std::string& data_file_name, int32_t k,
                  RecordFile& index_file, const std::string& index_file_name) {
  if (data_file.is_open) close_file(data_file);
  if (index_file.is_open) close_file(index_file);
  data_file.name = data_file_name;
  index_file.name = index_file_name;
  if (!ask_delete()) {
    open_file(data_file, kDictRecordSize);
    open_file(index_file, kIndexRecordSize);
    seek_record(index_file, k + 1);
    return false;
  }
  show_deleting();
  rebuild_file(data_file_name, kDictRecordSize, k, "TEMP.NME", data_file_name, kDictRecordSize,
               copy_dict_record);
  rebuild_file(index_file_name, kIndexRecordSize, k, "TEMP.DTA", index_file_name, kIndexRecordSize,
               copy_index_record);
  open_file(data_file, kDictRecordSize);
  open_file(index_file, kIndexRecordSize);
  seek_record(index_file, k);
  return true;
}
