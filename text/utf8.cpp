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
  // The last scalar written when it stands for one code alone: only such a scalar can join the
  // next one by mistake (a written join is read back whole, before its neighbours).
  char32_t lone = 0;
  for (int i = 0; i < text.length; ++i) {
    const uint8_t code = text.codes[i];
    const uint8_t next = i + 1 < text.length ? text.codes[i + 1] : 0;
    char32_t written[2] = {};
    int count = 0;
    if (code == 235) {
      written[count++] = kMaiHanAkat;
      written[count++] = kMaiTho;
    } else if (code == 207 && is_tone_or_thanthakhat(next)) {
      written[count++] = unicode_of_code(next);
      written[count++] = kSaraAm;
      ++i;
    } else if (const char32_t u = unicode_of_code(code); u != 0) {
      written[count++] = u;
    } else {
      continue;
    }
    // After a lone ั, a tone mark written before its ำ would read back as ั้ (235): there the
    // mark stays after the ำ, as the program keeps it, which reads back as the same codes.
    if (lone == kMaiHanAkat && count == 2 && written[0] == kMaiTho && written[1] == kSaraAm) {
      written[0] = kSaraAm;
      written[1] = kMaiTho;
    }
    // A tone mark alone before a ำ alone would read back in the other order.
    if (is_tone_scalar(lone) && written[0] == kSaraAm) append_utf8(out, kGraphemeJoiner);
    for (int k = 0; k < count; ++k) append_utf8(out, written[k]);
    const bool read_alone = count == 1 || written[0] == kSaraAm;
    lone = read_alone ? written[count - 1] : 0;
  }
  return out;
}
