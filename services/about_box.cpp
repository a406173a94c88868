#include "services/about_box.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kTitleLine = utf8_text("bilex: พจนานุกรมสองภาษา");
constexpr ScriptText kMakersLine = utf8_text("จัดทำโดย คณะผู้พัฒนาโปรแกรม bilex, 2026");
constexpr ScriptText kContactLine = utf8_text("Contact: bilex-dev@example.org");
static_assert(kTitleLine.length == 23 && kMakersLine.length == 39);

// FNV-1a over the lengths and codes of the three lines.
constexpr uint32_t credit_checksum(const ScriptText* lines) {
  uint32_t hash = 2166136261u;
  for (int line = 0; line < 3; ++line) {
    hash = (hash ^ lines[line].length) * 16777619u;
    for (int i = 0; i < lines[line].length; ++i) hash = (hash ^ lines[line].codes[i]) * 16777619u;
  }
  return hash;
}

// Changing a credit line in the source means changing this figure too: the build stops until
// both agree.
constexpr uint32_t kCreditChecksum = 0x1194B0A3u;
constexpr ScriptText kCreditLines[3] = {kTitleLine, kMakersLine, kContactLine};
static_assert(credit_checksum(kCreditLines) == kCreditChecksum,
              "the credit lines and their checksum disagree");

// Read through a volatile view, so that the check looks at the bytes in the program as it
// runs and the compiler cannot fold it away.
uint32_t checksum_as_stored() {
  ScriptText copy[3];
  const volatile uint8_t* bytes = reinterpret_cast<const volatile uint8_t*>(about_credit_lines);
  uint8_t* target = reinterpret_cast<uint8_t*>(copy);
  for (size_t i = 0; i < sizeof copy; ++i) target[i] = bytes[i];
  return credit_checksum(copy);
}

}  // namespace

ScriptText about_credit_lines[3] = {kTitleLine, kMakersLine, kContactLine};

void draw_about_box() {
  if (checksum_as_stored() != kCreditChecksum) {
    gfx_close();
    std::fprintf(stderr, "bilex: the credit lines of this program have been altered\n");
    platform_exit(1);
  }
  raised_button(150, 130, 490, 245, 3, 15, 8);
  // Light and dark edges swapped: the inner panel looks sunk into the outer frame.
  raised_button(160, 138, 480, 237, 7, 8, 15);

  const ScriptText& title = about_credit_lines[0];
  const int16_t title_x = centre_x(title);
  gfx_set_colour(6);
  draw_text(title_x, 160, title);
  // The bright copy one pixel up and left leaves the dark one as a shadow below and right.
  gfx_set_colour(14);
  draw_text(static_cast<int16_t>(title_x - 1), 159, title);

  gfx_set_colour(5);
  draw_text(centre_x(about_credit_lines[1]), 185, about_credit_lines[1]);
  gfx_set_colour(1);
  draw_text(centre_x(about_credit_lines[2]), 208, about_credit_lines[2]);
}
