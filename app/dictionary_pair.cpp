#include "app/dictionary_pair.h"

#include <cerrno>

#include "platform/file_io.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"

namespace {

constexpr ScriptText kKeptAsideA = utf8_text("พบแฟ้มดัชนีที่ไม่มีแฟ้มข้อมูลคู่กัน");
constexpr ScriptText kKeptAsideB = utf8_text("จึงเก็บแยกไว้เป็น ");
constexpr ScriptText kKeptAsideC = utf8_text(" ทำงานต่อ");

// The second line is followed by the name the index file was kept under.
constexpr Dialog kKeptAsideBox = {
    .beeps = 1,
    .panel = {168, 112, 472, 255},
    .bands = {7, 15, 0, 6},
    .lines = {{{kCentred, 135, 14, kKeptAsideA},
               {kCentred, 155, 14, kKeptAsideB},
               {298, 195, 11, kKeptAsideC}}},
    .caps = {{{{245, 191, 295, 215}, text_of_bytes("Enter"), 6, 0}}},
    .answers = {{{kEnter}}},
    .colour_after = 15,
};

bool create_if_missing(const std::string& name, bool& created) {
  created = false;
  if (file_exists(name)) return true;
  const int descriptor = file_create(name, /*exclusive=*/true);
  if (descriptor < 0) return errno == EEXIST;
  created = true;
  return file_close(descriptor);
}

}  // namespace

bool create_missing_files(const FilePair& pair, std::string& failed_name) {
  bool data_created = false, index_created = false;
  if (!create_if_missing(pair.data.name, data_created)) {
    failed_name = pair.data.name;
    return false;
  }
  if (!create_if_missing(pair.index.name, index_created)) {
    failed_name = pair.index.name;
    // An empty data file made just now would stand in the listing as a dictionary that is not.
    const int saved_errno = errno;
    if (data_created) file_remove(pair.data.name);
    errno = saved_errno;
    return false;
  }
  return true;
}

void tell_if_index_kept_aside(const PairMend& mend) {
  if (!mend.index_kept_aside) return;
  Dialog box = kKeptAsideBox;
  append_text(box.lines[1].text, text_of_bytes(mend.kept_aside_name));
  run_dialog(box);
}
