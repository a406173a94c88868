// The replay runner's key scripts. Any text parses or is refused with a reason, without fault;
// two scripts that parse give, one after the other, the keys of each in turn (a wait at the end
// of the first is due before the second's first key); a number token reads as its digits say.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// With wait_too false only the wait is left out; the other fields must still match.
bool same_key(const ScriptKey& a, const ScriptKey& b, bool wait_too) {
  return a.character == b.character && a.scan == b.scan && a.with_previous == b.with_previous &&
         a.shot_file == b.shot_file && (!wait_too || a.wait_ms == b.wait_ms);
}

// Works out by its own arithmetic whether the text is a number and which, then holds the parser to
// both answers. "0x1F" goes 1, then 1 * 16 + 15 = 31. A bare "0x" is not taken as hex, so its x
// makes it invalid.
void check_number(const std::string& text) {
  uint64_t value = 0;
  const bool read = headless_parse_number(text, UINT64_MAX, value);
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  unsigned __int128 expected = 0;
  // 19 decimal or 16 hex digits always fit in 64 bits. The limit is on digits, not on value:
  // 18446744073709551615 equals UINT64_MAX but has 20 digits, so a refusal is expected. Leading
  // zeros count as digits too.
  bool valid = !digits.empty() && digits.size() <= (hex ? 16u : 19u);
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || (!hex && digit > 9)) valid = false;
    expected = expected * (hex ? 16 : 10) + static_cast<unsigned>(digit < 0 ? 0 : digit);
  }
  if (read != valid)
    fuzz_fail("number \"%s\" %s", text.c_str(), read ? "read, though it is none" : "refused");
  if (read && value != static_cast<uint64_t>(expected))
    fuzz_fail("number \"%s\" read as %llu", text.c_str(), static_cast<unsigned long long>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The cut may fall anywhere from 0 to the input's full length, so either script can be empty.
  // With 10 bytes of input and a first byte of 25 it is 25 % 11 = 3.
  const size_t cut = input.empty() ? 0 : data[0] % (input.size() + 1);
  const std::string first = input.substr(0, cut);
  const std::string second = input.substr(cut);

  std::vector<ScriptKey> keys_first, keys_second, keys_both;
  std::string error_first, error_second, error_both;
  const bool first_parses = headless_parse_script(first, keys_first, error_first);
  const bool second_parses = headless_parse_script(second, keys_second, error_second);
  // The newline keeps the last word of the first script from joining the first word of the second.
  const bool both_parse = headless_parse_script(first + "\n" + second, keys_both, error_both);
  if (!first_parses && error_first.empty()) fuzz_fail("a script refused without a reason");
  if (!both_parse && error_both.empty()) fuzz_fail("a script refused without a reason");

  if (first_parses && second_parses) {
    if (!both_parse)
      fuzz_fail("two scripts that parse do not parse together: %s", error_both.c_str());
    if (keys_both.size() != keys_first.size() + keys_second.size())
      fuzz_fail("%zu + %zu keys became %zu together", keys_first.size(), keys_second.size(),
                keys_both.size());
    for (size_t i = 0; i < keys_first.size(); ++i)
      if (!same_key(keys_both[i], keys_first[i], true))
        fuzz_fail("key %zu of the first script changed", i);
    bool first_key = true;
    for (size_t i = 0; i < keys_second.size(); ++i) {
      const ScriptKey& together = keys_both[keys_first.size() + i];
      // A wait left at the end of the first script falls on the second's first entry without a
      // shot file. That entry may wait longer than it did alone, but not less; the others must
      // match exactly.
      const bool takes_wait = first_key && keys_second[i].shot_file.empty();
      if (!same_key(together, keys_second[i], !takes_wait) ||
          (takes_wait && together.wait_ms < keys_second[i].wait_ms))
        fuzz_fail("key %zu of the second script changed", i);
      // Entries with a shot file leave the flag set, so the allowance passes on to the next entry.
      if (keys_second[i].shot_file.empty()) first_key = false;
    }
  }
  // Each word of the input, as a number.
  size_t start = 0;
  while (start < input.size()) {
    // The colon splits words too, so "byte:97" is tried as "byte" and as "97". Two separators in a
    // row give an empty word, which must be refused as a number.
    size_t end = input.find_first_of(" \n\t:", start);
    if (end == std::string::npos) end = input.size();
    if (end - start <= 40) check_number(input.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
