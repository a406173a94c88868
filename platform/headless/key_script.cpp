// The key script of the replay runner: tokens separated by white space that stand for the keys
// a person types, the pauses between them and the screenshots to take.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/headless/headless.h"
#include "platform/pc_keyboard.h"

namespace {

// Far beyond any run (some 290,000 years), and still a count of microseconds in 64 bits.
constexpr uint64_t kMaxWaitMs = UINT64_MAX / 1000 / 2;

// A script word and the key it gives; with character 0 the scan code alone tells the key.
struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scan;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, 28},      {"Esc", 27, 1},           {"Bksp", 8, 14},
    {"Space", 32, 57},      {"Tab", 9, 15},           {"F1", 0, kScanF1},
    {"Left", 0, kScanLeft}, {"Right", 0, kScanRight}, {"Up", 0, kScanUp},
    {"Down", 0, kScanDown}, {"Home", 0, kScanHome},   {"End", 0, kScanEnd},
    {"PgUp", 0, kScanPgUp}, {"PgDn", 0, kScanPgDn},
};

bool starts_ignoring_case(std::string_view text, std::string_view prefix) {
  return same_but_ascii_case(text.substr(0, prefix.size()), prefix);
}

// The scan code of a letter key, from the US keyboard table.
uint8_t letter_scan(char letter) {
  PcKey key{};
  pc_key_for_character(static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(letter))), key);
  return key.scan;
}

// Splits the script into words; a quoted text is one word with its quotes, and "[" and "]" are
// words of their own.
bool split_words(const std::string& script, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '[' || c == ']') {
      words.emplace_back(1, c);
      ++i;
    } else if (c == '"') {
      // A backslash takes the next character with it, so an escaped quote does not end the text.
      // That step of 2 can carry end past the last character, hence the >= below.
      size_t end = i + 1;
      while (end < script.size() && script[end] != '"') end += script[end] == '\\' ? 2 : 1;
      if (end >= script.size()) {
        error = "unterminated text: " + script.substr(i);
        return false;
      }
      words.push_back(script.substr(i, end + 1 - i));
      i = end + 1;
    } else {
      // A bracket ends a plain word without white space: [F1 Left] gives the four words [, F1,
      // Left and ].
      size_t end = i;
      while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end])) &&
             script[end] != '[' && script[end] != ']')
        ++end;
      words.push_back(script.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

}  // namespace

bool headless_parse_script(const std::string& script, std::vector<ScriptKey>& keys,
                           std::string& error) {
  // A failure further on leaves in keys what the words before the bad one added, so they count
  // only when true is returned.
  keys.clear();
  std::vector<std::string> words;
  if (!split_words(script, words, error)) return false;

  bool in_group = false;
  bool group_has_key = false;
  uint64_t pending_wait = 0;
  // Takes the whole pending wait: in wait:100 wait:50 F1 Left, F1 gets 150 and Left 0. In [F1
  // Left] only Left has with_previous set, because group_has_key is raised after the flag is
  // worked out.
  auto add_key = [&](uint8_t character, uint8_t scan) {
    ScriptKey key;
    key.character = character;
    key.scan = scan;
    key.wait_ms = pending_wait;
    key.with_previous = in_group && group_has_key;
    pending_wait = 0;
    group_has_key = group_has_key || in_group;
    keys.push_back(key);
  };
  auto fail = [&](const std::string& word, const char* why) {
    error = std::string(why) + ": " + word;
    return false;
  };

  for (const std::string& word : words) {
    // A quoted text keeps its quotes, so one that holds only a bracket is not taken for a group
    // mark.
    if (word == "[") {
      if (in_group) return fail(word, "groups do not nest");
      in_group = true;
      group_has_key = false;
      continue;
    }
    if (word == "]") {
      if (!in_group) return fail(word, "no group to close");
      in_group = false;
      continue;
    }
    if (word[0] == '"') {
      // Runs between the quotes, so an empty text adds no key. split_words stepped over escapes in
      // pairs, so ++i below cannot land on the closing quote.
      for (size_t i = 1; i + 1 < word.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(word[i]);
        if (c == '\\') {
          c = static_cast<uint8_t>(word[++i]);
          if (c != '"' && c != '\\') return fail(word, "unknown escape in text");
        }
        PcKey key{};
        // The range is tested here because pc_key_for_character also takes 8, 9, 13 and 27: a tab
        // inside the quotes would otherwise pass as the Tab key.
        if (c < 32 || c > 126 || !pc_key_for_character(c, key))
          return fail(word, "text holds a character a US keyboard does not type");
        add_key(key.character, key.scan);
      }
      continue;
    }
    bool named = false;
    for (const NamedKey& key : kNamedKeys) {
      if (same_but_ascii_case(word, key.name)) {
        add_key(key.character, key.scan);
        named = true;
        break;
      }
    }
    if (named) continue;

    const bool ctrl = starts_ignoring_case(word, "Ctrl-");
    const bool alt = starts_ignoring_case(word, "Alt-");
    if (ctrl || alt) {
      const std::string letter = word.substr(ctrl ? 5 : 4);
      if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
        return fail(word, "Ctrl- and Alt- take a letter A to Z");
      const char upper = ascii_upper(letter[0]);
      // A to Z give 1 to 26: Ctrl-C is 'C' - 'A' + 1 = 3 with scan code 46. Ctrl-H and Bksp both
      // give 8, and the scan codes 35 and 14 tell them apart.
      if (ctrl) add_key(static_cast<uint8_t>(upper - 'A' + 1), letter_scan(upper));
      if (alt) add_key(0, letter_scan(upper));
      continue;
    }

    uint64_t value = 0;
    if (starts_ignoring_case(word, "byte:")) {
      if (!headless_parse_number(word.substr(5), 255, value))
        return fail(word, "byte: takes 0 to 255");
      // The scan code of the key that types the byte, where a US keyboard has one.
      PcKey key{};
      // byte:65 gets scan code 30, the A key's; byte:200, which no key types, gets 0.
      const uint8_t scan =
          value != 0 && pc_key_for_character(static_cast<uint8_t>(value), key) ? key.scan : 0;
      add_key(static_cast<uint8_t>(value), scan);
      continue;
    }
    if (starts_ignoring_case(word, "scan:")) {
      if (!headless_parse_number(word.substr(5), 255, value))
        return fail(word, "scan: takes 0 to 255");
      add_key(0, static_cast<uint8_t>(value));
      continue;
    }
    if (starts_ignoring_case(word, "wait:")) {
      if (in_group) return fail(word, "wait: inside a group");
      if (!headless_parse_number(word.substr(5), 86400000, value))
        return fail(word, "wait: takes milliseconds up to a day");
      // Counted in 64 bits: no script is long enough to reach the limit, but it holds anyway.
      pending_wait = std::min(pending_wait + value, kMaxWaitMs);
      continue;
    }
    if (starts_ignoring_case(word, "shot:")) {
      if (in_group) return fail(word, "shot: inside a group");
      if (word.size() == 5) return fail(word, "shot: needs a file name");
      ScriptKey shot;
      shot.shot_file = word.substr(5);
      keys.push_back(shot);
      continue;
    }
    return fail(word, "unknown key");
  }
  if (in_group) {
    error = "group not closed";
    return false;
  }
  return true;
}

// The digits are checked before strtoull sees them, as it would accept a sign or leading white
// space. value stays as it was when the text is malformed, but is overwritten when the number is
// over the limit.
bool headless_parse_number(const std::string& text, uint64_t limit, uint64_t& value) {
  // A bare 0x is too short to count as hex, so it is read as decimal and fails on the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // Sixteen hex digits fill 64 bits exactly, and nineteen decimal digits stay below 2 to the 64th,
  // about 1.8e19, so strtoull cannot overflow.
  if (digits.empty() || digits.size() > (hex ? 16u : 19u)) return false;  // fits 64 bits
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
              : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  return value <= limit;
}
