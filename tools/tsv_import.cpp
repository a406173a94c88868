#include "tools/tsv_import.h"

#include <cstdio>

#include "text/utf8.h"

bool decode_utf8(std::string_view bytes, std::vector<char32_t>& scalars) {
  scalars.clear();
  size_t i = 0;
  char32_t u = 0;
  while (i < bytes.size()) {
    if (!next_strict_scalar(bytes, i, u)) return false;
    scalars.push_back(u);
  }
  return true;
}

namespace {

std::string scalar_name(char32_t u) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(u));
  return name;
}

// Whether the code holds the character. The grapheme joiner holds no code of its own, but the
// export writes it to keep a lone tone mark and a lone SARA AM apart, and the conversion reads it
// as just that; refusing it would refuse the tool's own export.
bool storable(char32_t u) {
  return u == kGraphemeJoiner || code_of_unicode(u) != 0;
}

}  // namespace

std::string unstorable(std::string_view utf8) {
  std::vector<char32_t> scalars;
  if (!decode_utf8(utf8, scalars)) return "not UTF-8";
  for (char32_t u : scalars)
    if (!storable(u))
      return "holds a character the dictionary's code cannot hold (" + scalar_name(u) + ")";
  return "";
}

namespace {

struct FieldRule {
  const char* name;
  int capacity;
};
constexpr FieldRule kFields[3] = {
    {"headword", kHeadwordCapacity},
    {"short text", kShortTextCapacity},
    {"long text", kLongTextCapacity},
};

// The entry of one line, or the reason it is refused. Warnings (fields cut) go to `warnings`.
std::string parse_line(std::string_view line, bool cut, DictRecord& record,
                       std::vector<std::string>& warnings) {
  std::vector<char32_t> scalars;
  if (!decode_utf8(line, scalars)) return "not UTF-8";
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() > 3) return "more than three fields";
  ScriptText* targets[3] = {&record.headword, &record.short_text, &record.long_text};
  for (size_t f = 0; f < fields.size(); ++f) {
    const std::string why = unstorable(fields[f]);
    if (!why.empty()) return std::string(kFields[f].name) + " " + why;
    *targets[f] = from_utf8(fields[f]);
  }
  if (record.headword.length == 0) return "empty headword";
  if (record.headword.length == 1 && record.headword.codes[0] == '0')
    return "the headword \"0\" cannot be looked up (it leaves the look-up screen)";
  for (size_t f = 0; f < fields.size(); ++f) {
    // A field longer than a ScriptText holds is longer than every capacity as well.
    const bool full = targets[f]->length >= kScriptTextCapacity;
    if (targets[f]->length <= kFields[f].capacity && !full) continue;
    const std::string what = std::string(kFields[f].name) + " longer than " +
                             std::to_string(kFields[f].capacity) + " characters";
    if (!cut) return what;
    *targets[f] = cut_text(*targets[f], kFields[f].capacity);
    warnings.push_back(what + ": cut");
  }
  return "";
}

}  // namespace

int parse_tsv_text(std::string_view text, bool cut, std::vector<DictRecord>& entries,
                   std::vector<TsvNote>& notes) {
  int refused = 0;
  // A byte order mark, which some editors put before UTF-8 text, is no part of the first line.
  size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (int line_number = 1; start < text.size(); ++line_number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    DictRecord record;
    std::vector<std::string> warnings;
    const std::string why = parse_line(line, cut, record, warnings);
    if (!why.empty()) {
      notes.push_back({line_number, why, false});
      ++refused;
      continue;
    }
    for (const std::string& warning : warnings) notes.push_back({line_number, warning, true});
    entries.push_back(record);
  }
  return refused;
}
