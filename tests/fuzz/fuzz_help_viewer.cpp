// The help viewer's reading of HELP.VGA. Any file (a part page at its end, length bytes beyond
// the line, any codes) pages with any keys without fault or hang, and the viewer ends when asked.
// Byte 0 of the input is the number of keys (its top bit pads the file with zeros to whole
// pages); the keys follow, one byte each; the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "services/help_viewer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kKeys[] = {"Enter", "PgDn",    "PgUp",    "Home",   "End",
                                 "Esc",   "byte:97", "scan:71", "scan:81"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_folder();
  open_headless_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t key_count = std::min<size_t>(data[0] & 0x3F, size - 1);
  // The viewer is asked in, the keys are typed, and then it is left: Esc ends the paging, Enter
  // each box that may follow.
  std::string script = "Enter";
  for (size_t i = 0; i < key_count; ++i)
    script += std::string(" ") + kKeys[data[1 + i] % std::size(kKeys)];
  script += " Esc Enter Enter Enter";
  std::vector<uint8_t> file(data + 1 + key_count, data + size);
  if ((data[0] & 0x80) != 0) file.resize((file.size() / kHelpPageSize + 1) * kHelpPageSize, 0);
  if (!write_whole_file("HELP.VGA", file)) fuzz_fail("HELP.VGA cannot be written");

  std::string error;
  if (!headless_load_script(script, error))
    fuzz_fail("the key script is refused: %s", error.c_str());
  show_help();
  if (!headless_keys_left()) fuzz_fail("the viewer took every key and more");
  return 0;
}
