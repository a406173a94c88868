#include "text/utf8.h"

namespace {

void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

std::string to_utf8(const ScriptText& text) {
  std::string out;
  for (int i = 0; i < text.length; ++i) {
    uint8_t code = text.codes[i];
    uint8_t next = i + 1 < text.length ? text.codes[i + 1] : 0;
    if (code == 207 && is_tone_or_thanthakhat(next)) {
      append_utf8(out, unicode_of_code(next));
      append_utf8(out, unicode_of_code(207));
      ++i;
    } else if (code == 235 || (code == 221 && next == 225)) {
      append_utf8(out, 0x0E31);
      append_utf8(out, 0x0E49);
      if (code == 221) ++i;
    } else if (char32_t u = unicode_of_code(code); u != 0) {
      append_utf8(out, u);
    }
  }
  return out;
}
