// Menu command 4: the user names another dictionary, chosen from the data files listed, or a new
// one, which is created empty. Every command works on that pair from then on.
#include <cerrno>
#include <string>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/dictionary_pair.h"
#include "app/disk_checks.h"
#include "dict/pair_family.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "services/directory_listing.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/input_text.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kCaption = utf8_text("เลือกพจนานุกรม");
constexpr ScriptText kCurrentPrefix = utf8_text("พจนานุกรมที่ใช้อยู่: ");
constexpr ScriptText kInstruction1 =
    utf8_text("พิมพ์ชื่อพจนานุกรมไม่เกิน 8 ตัวอักษรหรือตัวเลข filename(ไม่ต้องพิมพ์ .dic)");
constexpr ScriptText kInstruction2 = utf8_text("ถ้าไม่ต้องการเปลี่ยนพจนานุกรม ให้พิมพ์ 0");
constexpr ScriptText kFieldCaption = utf8_text("ชื่อแฟ้ม");
constexpr ScriptText kListingHeader = utf8_text("แฟ้มพจนานุกรมที่มีอยู่ในไดเรกทอรีนี้");

constexpr int16_t kNameX = 130;
constexpr int16_t kNameY = 115;
constexpr int16_t kNameLimit = 194;  // room for 8 characters

void draw_choice_screen(const FilePair& pair) {
  gfx_set_background(1);
  set_ui_colour(7);
  screen_frame();

  set_ui_colour(14);
  filled_panel(4, 2, 635, 34);
  set_ui_colour(0);
  draw_text(14, 14, kCaption);
  ScriptText current = kCurrentPrefix;
  append_text(current, text_of_bytes(pair.data.name));
  draw_text(centre_x(current), 14, current);
  set_ui_colour(15);

  set_ui_colour(11);
  draw_text(10, 55, kInstruction1);
  draw_text(10, 80, kInstruction2);

  filled_panel(5, 105, 120, 135);
  set_ui_colour(0);
  draw_text(28, 115, kFieldCaption);
  set_ui_colour(15);
  set_ui_colour(7);

  if (mono_screen) {
    double_frame(4, 140, 635, 173);
  } else {
    filled_panel(4, 138, 635, 345);
    set_ui_colour(0);
    draw_frame(6, 140, 633, 170);
  }
  draw_text(centre_x(kListingHeader), 152, kListingHeader);
  list_directory(".DIC");

  set_ui_colour(11);
  gfx_show_page(page_tracker);
}

ScriptText read_pair_name() {
  ScriptText name;
  while (name.length == 0) input_text(name_field, kNameX, kNameY, kNameLimit, name);
  return name;
}

constexpr ScriptText kFolderReason = utf8_text("เป็นโฟลเดอร์ ไม่ใช่แฟ้มพจนานุกรม");
constexpr ScriptText kDanglingReason = utf8_text("เป็นลิงก์ไปยังแฟ้มที่ไม่มีอยู่");
constexpr ScriptText kNoFileReason = utf8_text("ไม่ใช่แฟ้มพจนานุกรม");
constexpr ScriptText kUnreadableReason = utf8_text("ไม่มีสิทธิ์อ่านแฟ้มนี้");
constexpr ScriptText kReadOnlyReason = utf8_text("แฟ้มนี้เขียนไม่ได้ อ่านได้อย่างเดียว");
constexpr ScriptText kMixedReason = utf8_text("ไม่ใช่แฟ้มของพจนานุกรมเดียวกัน");
constexpr ScriptText kAskAgain = utf8_text(" พิมพ์ชื่อใหม่");

// Why a name is refused: the file (or the two files) on the first line, the reason on the
// second; Enter asks for a name again.
constexpr Dialog kRefusalBox = {
    .beeps = 1,
    .panel = {148, 112, 492, 255},
    .bands = {7, 15, 0, 6},
    .lines = {{{kCentred, 135, 15, {}}, {kCentred, 160, 14, {}}, {298, 195, 11, kAskAgain}}},
    .caps = {{{{245, 191, 295, 215}, text_of_bytes("Enter"), 6, 0}}},
    .answers = {{{kEnter}}},
    .colour_after = 15,
};

struct Refusal {
  const ScriptText* reason = nullptr;  // nullptr: the name is taken
  std::string names;
};

// Why a file of the pair cannot be a dictionary's file: only regular files that this program
// may read and write are.
const ScriptText* reason_for(const std::string& name) {
  switch (file_kind(name)) {
    case FileKind::kMissing:
      return nullptr;
    case FileKind::kRegular:
      break;
    case FileKind::kFolder:
      return &kFolderReason;
    case FileKind::kDanglingLink:
      return &kDanglingReason;
    default:
      return &kNoFileReason;
  }
  const int reading = file_open_read(name);
  if (reading < 0) return errno == EACCES || errno == EPERM ? &kUnreadableReason : nullptr;
  file_close(reading);
  const int writing = file_open(name);
  if (writing < 0)
    return errno == EACCES || errno == EPERM || errno == EROFS ? &kReadOnlyReason : nullptr;
  file_close(writing);
  return nullptr;
}

Refusal refusal_of(const PairFiles& files) {
  if (files.family == PairFamily::kMixed)
    return {&kMixedReason,
            file_disk_name(files.data_name) + " + " + file_disk_name(files.index_name)};
  for (const std::string* name : {&files.data_name, &files.index_name})
    if (const ScriptText* reason = reason_for(*name)) return {reason, file_disk_name(*name)};
  return {};
}

void tell_refusal(const Refusal& refusal) {
  Dialog box = kRefusalBox;
  box.lines[0].text = text_of_bytes(refusal.names);
  box.lines[1].text = *refusal.reason;
  run_dialog(box);
}

std::string text_as_string(const ScriptText& text) {
  return std::string(reinterpret_cast<const char*>(text.codes), text.length);
}

}  // namespace

void choose_dictionary(FilePair& pair) {
  if (!disk_writable(pair)) return;
  toggle_page();
  gfx_draw_page(page_tracker);
  // Leaving with "0" after a failed creation goes back to the pair that was current: the
  // binding to files that do not exist would end the next command with a run-time error.
  const FilePair previous = pair;
  for (;;) {
    draw_choice_screen(pair);
    ScriptText name = read_pair_name();
    if (name.length == 1 && name.codes[0] == '0') {
      pair = previous;
      return;
    }
    upper_latin(name);
    const PairFiles files = find_pair_files(text_as_string(name));
    bind_pair(pair, files.data_name, files.index_name);
    const Refusal refusal = refusal_of(files);
    if (refusal.reason != nullptr) {
      tell_refusal(refusal);
      // A refused name was never in use: the screen drawn again names the pair that still is.
      pair = previous;
      continue;
    }
    // Opened (and mended, or made) alone: Abort while another program holds it keeps the pair
    // that was current.
    PairLock lock;
    if (!lock_for_window(lock, pair, PairAccess::kWrite)) {
      pair = previous;
      return;
    }
    const PairCheck check = pair_opens(pair);
    std::string failed_name;
    const bool made =
        check.opens || (create_missing_files(pair, failed_name) && pair_opens(pair).opens);
    unlock_pair(lock);
    if (made) {
      if (!check.opens) tell_if_index_kept_aside(check.mend);
      return;
    }
  }
}
