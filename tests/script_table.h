// The second script as its design document gives it, row by row: what each code 160-235 is and
// which character it converts to, the accented Latin letters, and the Thai typewriter keys.
// Written out here apart from the program's own tables, so that a slip in a range or a key there
// shows as a difference.
#pragma once
#include <cstdint>

enum class ScriptRole { blank, consonant, vowel_or_sign, lower_mark, upper_mark, tone_mark };

struct ScriptCode {
  int code;
  const char* utf8;
  ScriptRole role;
  bool may_lead = true;  // may be the first code of a word
  bool raises = false;   // an upper vowel that lifts the shifted mark after it 5 pixels
  bool shifted = false;  // a mark placed by the code before it (raised, or one cell back)
};

namespace script_rows {
constexpr auto kBlank = ScriptRole::blank;
constexpr auto kLetter = ScriptRole::consonant;
constexpr auto kVowel = ScriptRole::vowel_or_sign;
constexpr auto kLower = ScriptRole::lower_mark;
constexpr auto kUpper = ScriptRole::upper_mark;
constexpr auto kTone = ScriptRole::tone_mark;
constexpr bool kFollows = false;  // may not lead a word

constexpr ScriptCode kScriptCodes[] = {
    {160, "\u00A0", kBlank},
    // The consonants in alphabetical order, without ฃ, ฅ and ฦ.
    {161, "ก", kLetter},
    {162, "ข", kLetter},
    {163, "ค", kLetter},
    {164, "ฆ", kLetter},
    {165, "ง", kLetter},
    {166, "จ", kLetter},
    {167, "ฉ", kLetter},
    {168, "ช", kLetter},
    {169, "ซ", kLetter},
    {170, "ฌ", kLetter},
    {171, "ญ", kLetter},
    {172, "ฎ", kLetter},
    {173, "ฏ", kLetter},
    {174, "ฐ", kLetter},
    {175, "ฑ", kLetter},
    {176, "ฒ", kLetter},
    {177, "ณ", kLetter},
    {178, "ด", kLetter},
    {179, "ต", kLetter},
    {180, "ถ", kLetter},
    {181, "ท", kLetter},
    {182, "ธ", kLetter},
    {183, "น", kLetter},
    {184, "บ", kLetter},
    {185, "ป", kLetter},
    {186, "ผ", kLetter},
    {187, "ฝ", kLetter},
    {188, "พ", kLetter},
    {189, "ฟ", kLetter},
    {190, "ภ", kLetter},
    {191, "ม", kLetter},
    {192, "ย", kLetter},
    {193, "ร", kLetter},
    {194, "ฤ", kLetter},
    {195, "ล", kLetter},
    {196, "ว", kLetter},
    {197, "ศ", kLetter},
    {198, "ษ", kLetter},
    {199, "ส", kLetter},
    {200, "ห", kLetter},
    {201, "ฬ", kLetter},
    {202, "อ", kLetter},
    {203, "ฮ", kLetter},
    // Vowels on the line and signs.
    {204, "ะ", kVowel, kFollows},
    {205, "ฺ", kLower, kFollows, false, true},  // the 2 by 2 dot
    {206, "า", kVowel, kFollows},
    {207, "ำ", kVowel, kFollows},  // reaches into the cell on its left
    {208, "เ", kVowel},
    {209, "แ", kVowel},
    {210, "โ", kVowel},
    {211, "ใ", kVowel},
    {212, "ไ", kVowel},
    {213, "ๆ", kVowel, kFollows},
    {214, "ฯ", kVowel, kFollows},
    // Marks over and under the cell before them.
    {215, "ุ", kLower, kFollows},
    {216, "ู", kLower, kFollows},
    {217, "ิ", kUpper, kFollows, true},
    {218, "ี", kUpper, kFollows, true},
    {219, "ึ", kUpper, kFollows, true},
    {220, "ื", kUpper, kFollows, true},
    {221, "ั", kUpper, kFollows, true},
    {222, "ํ", kUpper, kFollows, true, true},  // the small circle
    {223, "็", kUpper, kFollows},              // tall: nothing is stacked over it
    {224, "่", kTone, kFollows, false, true},
    {225, "้", kTone, kFollows, false, true},
    {226, "๊", kTone, kFollows, false, true},
    {227, "๋", kTone, kFollows, false, true},
    {228, "์", kUpper, kFollows, false, true},
    {235, "ั้", kUpper, kFollows, false, true},  // ั with ้ over it, one code
};

// The accented letters of code page 437 at their places, but for È at 143.
constexpr struct {
  int code;
  const char* utf8;
} kLatinExtras[] = {{128, "Ç"}, {129, "ü"}, {130, "é"}, {131, "â"}, {132, "ä"}, {133, "à"},
                    {135, "ç"}, {136, "ê"}, {137, "ë"}, {138, "è"}, {139, "ï"}, {140, "î"},
                    {143, "È"}, {144, "É"}, {147, "ô"}, {150, "û"}, {151, "ù"}};

// The Kedmanee layout on the US keys: the typed byte and what it gives, row by row of the keys.
// clang-format off
constexpr struct {
  char key;
  const char* gives;
} kKedmanee[] = {
    // unshifted
    {'1', "ั้"}, {'2', "/"}, {'3', "-"}, {'4', "ภ"}, {'5', "ถ"}, {'6', "ุ"}, {'7', "ึ"},
    {'8', "ค"}, {'9', "ต"}, {'0', "จ"}, {'-', "ข"}, {'=', "ช"},
    {'q', "ๆ"}, {'w', "ไ"}, {'e', "ำ"}, {'r', "พ"}, {'t', "ะ"}, {'y', "ั"}, {'u', "ี"},
    {'i', "ร"}, {'o', "น"}, {'p', "ย"}, {'[', "บ"}, {']', "ล"},
    {'a', "ฟ"}, {'s', "ห"}, {'d', "ก"}, {'f', "ด"}, {'g', "เ"}, {'h', "้"}, {'j', "่"},
    {'k', "า"}, {'l', "ส"}, {';', "ว"}, {'\'', "ง"},
    {'z', "ผ"}, {'x', "ป"}, {'c', "แ"}, {'v', "อ"}, {'b', "ิ"}, {'n', "ื"}, {'m', "ท"},
    {',', "ม"}, {'.', "ใ"}, {'/', "ฝ"},
    // shifted
    {'!', "%"}, {'@', "1"}, {'#', "2"}, {'$', "3"}, {'%', "4"}, {'^', "ู"}, {'&', "-"},
    {'*', "5"}, {'(', "6"}, {')', "7"}, {'_', "8"}, {'+', "9"},
    {'Q', "0"}, {'W', "\""}, {'E', "ฎ"}, {'R', "ฑ"}, {'T', "ธ"}, {'Y', "ํ"}, {'U', "๊"},
    {'I', "ณ"}, {'O', "ฯ"}, {'P', "ญ"}, {'{', "ฐ"}, {'}', ","},
    {'A', "ฤ"}, {'S', "ฆ"}, {'D', "ฏ"}, {'F', "โ"}, {'G', "ฌ"}, {'H', "็"}, {'J', "๋"},
    {'K', "ษ"}, {'L', "ศ"}, {':', "ซ"}, {'"', "."},
    {'Z', "("}, {'X', ")"}, {'C', "ฉ"}, {'V', "ฮ"}, {'B', "ฺ"}, {'N', "์"}, {'M', "?"},
    {'<', "ฒ"}, {'>', "ฬ"}, {'?', "ฤ"},
};
// clang-format on
}  // namespace script_rows

using script_rows::kKedmanee;
using script_rows::kLatinExtras;
using script_rows::kScriptCodes;

// The row of a code of the second script, or nullptr.
constexpr const ScriptCode* script_code_row(int code) {
  for (const ScriptCode& row : kScriptCodes)
    if (row.code == code) return &row;
  return nullptr;
}
