#include "app/program.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/dictionary_pair.h"
#include "app/main_menu.h"
#include "dict/pair_family.h"
#include "platform/backend.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/runtime_error.h"
#include "platform/services.h"
#include "services/error_prompt.h"
#include "services/help_viewer.h"
#include "services/logo.h"
#include "services/music.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kLogoErrorA = centred_text("แฟ้มภาพเริ่มต้น เสียหาย", 22);
constexpr ScriptText kLogoErrorB = centred_text("ขนาดแฟ้ม LOGO.PIC ไม่ถูกต้อง", 30);
constexpr ScriptText kLogoErrorC = utf8_text(" กดเพื่อจบงาน  ");
static_assert(counted_cells(kLogoErrorA) == 22);
static_assert(counted_cells(kLogoErrorB) == 30);
static_assert(counted_cells(kLogoErrorC) == 13);

constexpr Dialog kLogoErrorBox = {
    .beeps = 1,
    .panel = {168, 88, 472, 215},
    .bands = {7, 15, 0, 6},
    .lines = {{{kCentred, 110, 14, kLogoErrorA},
               {kCentred, 135, 14, kLogoErrorB},
               {298, 175, 10, kLogoErrorC}}},
    .caps = {{{{245, 171, 295, 195}, text_of_bytes("Enter"), 6, 0}}},
    .answers = {{{kEnter}}},
};

[[noreturn]] void shut_down() {
  entry_template.clear();
  entry_template.shrink_to_fit();
  gfx_close();
  platform_exit(0);
}

// The pair cannot be used as it stands: told in one line naming the file, before the screen
// opens, and the program ends with nothing changed.
[[noreturn]] void refuse_pair(const PairMend& mend) {
  if (mend.no_room) {
    std::fprintf(stderr,
                 "bilex: no room on the disk to rebuild %s: it needs %" PRId64
                 " bytes free beside it; nothing was changed\n",
                 mend.room_name.c_str(), mend.room_needed);
    platform_exit(kErrorDiskFull);
  }
  const FileKind kind = mend.refused_kind;
  std::fprintf(stderr, "bilex: %s is %s, not a dictionary file; nothing was changed\n",
               mend.refused_name.c_str(), file_kind_text(kind));
  platform_exit(kind == FileKind::kDanglingLink ? kErrorFileNotFound : kErrorAccessDenied);
}

// Both files are there but one will not open for writing (its mode, or another user's file):
// told as a refused pair is, since every command would end at its first open. A disk that is
// write-protected is left to the write test, which lets the user retry.
void refuse_unopenable_files(const FilePair& pair) {
  for (const RecordFile* file : {&pair.data, &pair.index}) {
    const int descriptor = file_open(file->name);
    if (descriptor >= 0) {
      file_close(descriptor);
      continue;
    }
    const int host_errno = errno;
    if (host_errno == EROFS) continue;
    std::fprintf(stderr, "bilex: %s cannot be opened for writing: %s; nothing was changed\n",
                 file_disk_name(file->name).c_str(), std::strerror(host_errno));
    platform_exit(runtime_error_for_errno(host_errno));
  }
}

[[noreturn]] void show_logo_error() {
  run_dialog(kLogoErrorBox);
  shut_down();
}

void start_up() {
  platform_start();
  install_critical_error_handler();
  // Ctrl-Break: the host delivers no break to the program, so there is nothing to switch off.
  page_tracker = 1;
  const PairFiles files = find_pair_files("ENGLISH1");
  if (files.family == PairFamily::kMixed) {
    std::fprintf(stderr,
                 "bilex: %s and %s are not the files of one dictionary; nothing was changed\n",
                 files.data_name.c_str(), files.index_name.c_str());
    platform_exit(kErrorAccessDenied);
  }
  bind_pair(current_pair, files.data_name, files.index_name);
  // A failing creation ends the program with the run-time error report: there is no dictionary
  // to work on.
  // Mended and made alone. A pair that another program holds is its to finish; the first
  // command that holds it alone finds it in step, or mends it then.
  std::string failed_name;
  PairLock lock;
  const bool alone = lock_pair(lock, current_pair, PairAccess::kWrite) == PairLockAnswer::kLocked;
  const PairCheck check = alone ? pair_opens(current_pair) : PairCheck{.opens = true, .mend = {}};
  if (!check.opens) {
    if (check.mend.refused) refuse_pair(check.mend);
    if (!create_missing_files(current_pair, failed_name))
      run_time_error(runtime_error_for_errno(errno), "create", failed_name);
    refuse_unopenable_files(current_pair);
  }
  unlock_pair(lock);

  clear_text_screen();
  gfx_open();
  gfx_set_view(0, 0, gfx_max_x(), gfx_max_y(), true);
  gfx_clear_view();
  entry_template.assign(
      gfx_image_size(kEntryWindow.x1, kEntryWindow.y1, kEntryWindow.x2, kEntryWindow.y2), 0);

  int16_t logo_result = 0;
  check_logo_file(logo_result);
  if (logo_result != 0) show_logo_error();

  // The empty entry window is drawn and saved out of sight while page 1 is shown.
  gfx_show_page(1);
  toggle_page();
  gfx_draw_page(page_tracker);
  gfx_clear_view();
  draw_entry_template();
  gfx_save_image(kEntryWindow.x1, kEntryWindow.y1, kEntryWindow.x2, kEntryWindow.y2,
                 entry_template.data());
  gfx_clear_view();
  raised_button(114, 60, 532, 300, 13, 11, 3);
  draw_logo(145, 85, data_file_path("LOGO.PIC"), 14);
  gfx_show_page(0);
  play_tune(6);
  tell_if_index_kept_aside(check.mend);
  menu_selection = 1;
}

}  // namespace

int run_program() {
  start_up();
  for (;;) {
    const char choice = run_main_menu();
    switch (choice) {
      case ';':
        show_help();
        break;
      case '1':
        look_up_command(current_pair);
        break;
      case '2':
        browse_entries(current_pair);
        break;
      case '3':
        add_words_command(current_pair);
        break;
      case '4':
        choose_dictionary(current_pair);
        break;
      default:
        if (confirm_exit()) shut_down();
        break;
    }
  }
}
