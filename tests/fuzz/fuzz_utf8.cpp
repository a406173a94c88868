// UTF-8 both ways. Any bytes decode without fault, into codes that all stand for a character;
// a well-formed sequence decodes scalar for scalar as a plain decoder reads it, and a broken one
// leaves a U+FFFD; what the codes encode to decodes to the same codes. And any codes encode to
// UTF-8 that decodes to the same codes, except that codes without a character are left out and
// 221 225 becomes 235.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "text/utf8.h"

namespace {

// A plain strict decoder: false for anything but well-formed UTF-8.
bool decode_strictly(std::string_view bytes, std::vector<char32_t>& scalars) {
  scalars.clear();
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra = lead < 0x80   ? 0
                : lead < 0xC0 ? -1
                : lead < 0xE0 ? 1
                : lead < 0xF0 ? 2
                : lead < 0xF8 ? 3
                              : -1;
    if (extra < 0 || bytes.size() - i <= static_cast<size_t>(extra)) return false;
    char32_t u = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      u = (u << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (u < kSmallest[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    scalars.push_back(u);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

bool has_character(uint8_t code) {
  return code == 235 || unicode_of_code(code) != 0;
}

std::string codes_text(const ScriptText& text) {
  std::string out;
  for (int i = 0; i < text.length; ++i) out += std::to_string(text.codes[i]) + " ";
  return out;
}

// The codes that to_utf8 and from_utf8 give back: those without a character left out, then each
// 221 225 joined into 235.
ScriptText expected_round_trip(const ScriptText& codes) {
  ScriptText kept;
  for (int i = 0; i < codes.length; ++i)
    if (has_character(codes.codes[i])) append_code(kept, codes.codes[i]);
  ScriptText joined;
  for (int i = 0; i < kept.length; ++i) {
    if (kept.codes[i] == 221 && i + 1 < kept.length && kept.codes[i + 1] == 225) {
      append_code(joined, 235);
      ++i;
    } else {
      append_code(joined, kept.codes[i]);
    }
  }
  return joined;
}

void check_decoding(std::string_view bytes) {
  int bad = -1;
  const ScriptText text = from_utf8(bytes, &bad);
  // Characters past a full text are counted too, so the count may pass the length.
  if (bad < 0 || bad > 2 * kScriptTextCapacity)
    fuzz_fail("from_utf8 counted %d unconvertible of %d", bad, text.length);
  for (int i = 0; i < text.length; ++i)
    if (!has_character(text.codes[i]))
      fuzz_fail("from_utf8 gave code %d, which has no character", text.codes[i]);

  std::vector<char32_t> expected;
  const bool well_formed = decode_strictly(bytes, expected);
  std::vector<char32_t> scalars;
  for (size_t i = 0; i < bytes.size();) {
    const size_t before = i;
    scalars.push_back(next_scalar(bytes, i));
    if (i <= before || i > bytes.size()) fuzz_fail("next_scalar moved from %zu to %zu", before, i);
  }
  if (well_formed && scalars != expected)
    fuzz_fail("next_scalar reads well-formed UTF-8 otherwise");
  if (!well_formed) {
    bool replaced = false;
    for (char32_t u : scalars) replaced = replaced || u == 0xFFFD;
    if (!replaced) fuzz_fail("broken UTF-8 decoded without a U+FFFD");
  }

  // What the codes write reads back as the same codes, and writes the same again.
  const std::string written = to_utf8(text);
  const ScriptText again = from_utf8(written);
  if (!(again == expected_round_trip(text)))
    fuzz_fail("codes %s came back from UTF-8 as %s", codes_text(text).c_str(),
              codes_text(again).c_str());
  if (to_utf8(again) != written) fuzz_fail("to_utf8(from_utf8(x)) is not stable");
}

void check_encoding(const uint8_t* data, size_t size) {
  ScriptText codes;
  for (size_t i = 0; i < size && i < kScriptTextCapacity; ++i) append_code(codes, data[i]);
  const std::string written = to_utf8(codes);
  std::vector<char32_t> scalars;
  if (!decode_strictly(written, scalars))
    fuzz_fail("to_utf8 wrote broken UTF-8 for %s", codes_text(codes).c_str());
  int bad = 0;
  const ScriptText back = from_utf8(written, &bad);
  const ScriptText expected = expected_round_trip(codes);
  if (bad != 0 || !(back == expected))
    fuzz_fail("codes %s came back as %s, expected %s", codes_text(codes).c_str(),
              codes_text(back).c_str(), codes_text(expected).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_decoding(std::string_view(reinterpret_cast<const char*>(data), size));
  check_encoding(data, size);
  return 0;
}
