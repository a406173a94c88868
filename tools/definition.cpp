/*
 * Converts between text from other dictionary formats and SourceEntry. On the way in, a definition
 * with markup has to pass through plain_text first, since split_definition takes tags for words
 * and relies on line breaks to tell the short text from the long. On the way out, exported_entry
 * turns a record's codes into UTF-8. The helpers for blanks, paths and UTF-8 serve both
 * directions, and no function keeps state between calls.
 */
#include "tools/definition.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dict/dict_files.h"
#include "text/draw_text.h"
#include "text/utf8.h"

// The result is a view into the caller's characters, so it must not outlive them. A line feed is
// no blank here, so callers split into lines first.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string dictionary_base(const std::string& path,
                            std::initializer_list<std::string_view> extensions) {
  // The first match wins and only one extension goes: "a/b.dict.dz" gives "a/b". A path that is
  // nothing but the extension stays whole, so the base is never empty through cutting.
  for (std::string_view extension : extensions)
    if (path.size() > extension.size() && path.ends_with(extension))
      return path.substr(0, path.size() - extension.size());
  return path;
}

// The caller vouches for the scalar: surrogates and values past 0x10FFFF are not refused here.
// U+0E01, for one, takes the three-byte branch and becomes E0 B8 81.
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Steps back over the continuation bytes (10xxxxxx), then over the lead byte before them. A
// multi-byte character at the end goes even if all its bytes are there, so this is for a text that
// really was cut; an ASCII ending stays.
void end_at_character(std::string& text) {
  size_t end = text.size();
  while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;
  if (end > 0 && static_cast<unsigned char>(text[end - 1]) >= 0xC0) --end;
  text.resize(end);
}

std::string file_name_part(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Code 235 is passed over, so it alone never brings on the warning.
bool has_code_without_character(const ScriptText& text) {
  for (int i = 0; i < text.length; ++i)
    if (text.codes[i] != 235 && unicode_of_code(text.codes[i]) == 0) return true;
  return false;
}

}  // namespace

// The warning comes before the headword is checked, so one entry can give two lines. When false
// comes back, the two texts of `entry` have not been set.
bool exported_entry(const DictRecord& record, int32_t k, const std::string& data_file_name,
                    SourceEntry& entry) {
  if (has_code_without_character(record.headword) ||
      has_code_without_character(record.short_text) || has_code_without_character(record.long_text))
    std::fprintf(stderr, "bilex-tool: %s: entry %d: codes without a character were left out\n",
                 data_file_name.c_str(), k + 1);
  entry.headword = to_utf8(record.headword);
  if (entry.headword.empty()) {
    std::fprintf(stderr, "bilex-tool: %s: entry %d has no headword and was left out\n",
                 data_file_name.c_str(), k + 1);
    return false;
  }
  entry.short_text = to_utf8(record.short_text);
  entry.long_text = to_utf8(record.long_text);
  return true;
}

namespace {

// Bytes beyond ASCII pass unchanged, so UTF-8 stays whole and the length stays the same.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The character a reference such as "&amp;" or "&#3585;" stands for, appended to `out`; false
// for a reference that is not one (it is then kept as written).
bool decode_reference(std::string_view name, std::string& out) {
  struct Named {
    const char* name;
    const char* text;
  };
  // Names match in this case only. "nbsp" becomes an ordinary blank, so that plain_text trims and
  // merges it like the others.
  static constexpr std::array<Named, 6> kNamed = {
      {{"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}}};
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Seven digits at most, even in hexadecimal, stay below 2^28, so `value` cannot overflow
    // before its range is checked.
    if (digits.empty() || digits.size() > 7) return false;
    uint32_t value = 0;
    for (char c : digits) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return false;
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    // Keeps from append_utf8 what is no scalar, and zero. "#3585" and "#xE01" both pass as U+0E01.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    append_utf8(out, value);
    return true;
  }
  for (const Named& named : kNamed) {
    if (name == named.name) {
      out += named.text;
      return true;
    }
  }
  return false;
}

bool breaks_line(std::string_view tag, Markup markup) {
  // XDXF's "tr" is a transcription, not a row.
  if (markup == Markup::kXdxf) return tag == "br" || tag == "def" || tag == "ex";
  static constexpr std::array<std::string_view, 20> kBreaking = {
      "br", "p",  "div", "li", "tr", "h1", "h2",         "h3",  "h4", "h5",
      "h6", "dd", "dt",  "hr", "ol", "ul", "blockquote", "def", "ex", "table"};
  for (std::string_view breaking : kBreaking)
    if (tag == breaking) return true;
  return false;
}

}  // namespace

// Works in two passes: the first drops tags and decodes references into `out`, the second tidies
// its lines. "<p>a  b</p><p>c</p>" first gives line breaks around "a  b" and "c", then the two
// lines "a b" and "c".
std::string plain_text(std::string_view text, Markup markup) {
  if (markup == Markup::kPlain) return std::string(text);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '<') {
      if (text.substr(i, 4) == "<!--") {
        const size_t end = text.find("-->", i + 4);
        i = end == std::string_view::npos ? text.size() : end + 3;
        continue;
      }
      const size_t end = text.find('>', i + 1);
      if (end == std::string_view::npos) {  // a lone "<" is text
        out += c;
        ++i;
        continue;
      }
      std::string_view tag = text.substr(i + 1, end - i - 1);
      const bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      // The name ends at a slash too, so "br/" reads as "br". Closing tags lose theirs above and
      // break lines like opening ones; the second pass drops the empty lines this makes.
      size_t name_end = 0;
      while (name_end < tag.size() && tag[name_end] != ' ' && tag[name_end] != '/' &&
             tag[name_end] != '\t' && tag[name_end] != '\n')
        ++name_end;
      const std::string name = lower_ascii(tag.substr(0, name_end));
      i = end + 1;
      // What no reader sees: scripts and styles, and XDXF's headword, which repeats the entry's.
      const bool hidden =
          name == "script" || name == "style" || (markup == Markup::kXdxf && name == "k");
      // A self-closed element has no content to skip. Otherwise everything up to the matching
      // closing tag goes, or the rest of the text when there is none.
      if (hidden && !closing && (tag.empty() || tag.back() != '/')) {
        const std::string close = "</" + name;
        size_t at = i;
        for (;; ++at) {
          at = text.find("</", at);
          if (at == std::string_view::npos || lower_ascii(text.substr(at, close.size())) == close)
            break;
        }
        const size_t close_end = at == std::string_view::npos ? at : text.find('>', at);
        i = close_end == std::string_view::npos ? text.size() : close_end + 1;
        continue;
      }
      if (breaks_line(name, markup)) out += '\n';
      continue;
    }
    if (c == '&') {
      const size_t end = text.find(';', i + 1);
      // Ten is the distance to the ";" in "&#x" with seven digits, the longest that
      // decode_reference takes. A bare "&" with a ";" further on stays text.
      if (end != std::string_view::npos && end - i <= 10 &&
          decode_reference(text.substr(i + 1, end - i - 1), out)) {
        // What was decoded is not scanned again, so "&lt;b&gt;" ends as the text "<b>" and not as
        // a tag.
        i = end + 1;
        continue;
      }
    }
    // HTML breaks lines only by its tags; Pango markup and XDXF keep the text's own.
    if (c == '\n' && markup == Markup::kHtml) {
      out += ' ';
    } else {
      out += c;
    }
    ++i;
  }
  // Every line trimmed, and blank lines and runs of blanks that markup leaves between words
  // dropped.
  std::string lines;
  size_t start = 0;
  while (start <= out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string_view line = trimmed(std::string_view(out).substr(start, end - start));
    if (!line.empty()) {
      if (!lines.empty()) lines += '\n';
      bool blank = false;
      for (char ch : line) {
        const bool is_blank = ch == ' ' || ch == '\t';
        if (!(is_blank && blank)) lines += is_blank ? ' ' : ch;
        blank = is_blank;
      }
    }
    start = end + 1;
  }
  return lines;
}

namespace {

// Whether a text fits the short text's field as the import stores it.
bool fits_short_text(std::string_view utf8) {
  // Both limits count: the number of codes stored and the width in cells when drawn.
  const ScriptText text = from_utf8(utf8);
  return text.length <= kShortTextCapacity && drawn_cells(text) <= kShortTextCells;
}

}  // namespace

void split_definition(std::string_view definition, SourceEntry& entry) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Runs once even for an empty definition, so lines[0] below is there in every case.
  while (start <= definition.size()) {
    size_t end = definition.find('\n', start);
    if (end == std::string_view::npos) end = definition.size();
    std::string line(definition.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char& c : line)
      if (c == '\t') c = ' ';
    lines.push_back(line);
    start = end + 1;
  }
  entry.short_text = lines[0];
  std::vector<std::string> rest;
  for (size_t k = 1; k < lines.size(); ++k)
    if (!trimmed(lines[k]).empty()) rest.push_back(lines[k]);
  // Numbered senses ("1. sense", "2. sense"): the first one's number is no part of it.
  const auto numbered = [](std::string_view line, char number) {
    line = trimmed(line);
    return line.size() > 3 && line[0] == number && (line[1] == '.' || line[1] == ')') &&
           line[2] == ' ';
  };
  // The number goes only when nothing follows or the next line is numbered 2: "1. house" before
  // "2. home" becomes "house", while the long text keeps "2. home".
  if (numbered(entry.short_text, '1') && (rest.empty() || numbered(rest[0], '2')))
    entry.short_text = std::string(trimmed(trimmed(entry.short_text).substr(3)));
  // Without a ";" or "," the text stays too long, and a first sense may be too long as well;
  // neither is cut here.
  if (!fits_short_text(entry.short_text)) {
    size_t sense_end = entry.short_text.find(';');
    if (sense_end == std::string::npos) sense_end = entry.short_text.find(',');
    if (sense_end != std::string::npos) {
      // A copy, because `remainder` is a view that must survive the new value of short_text.
      const std::string line = entry.short_text;
      entry.short_text = std::string(trimmed(std::string_view(line).substr(0, sense_end)));
      const std::string_view remainder = trimmed(std::string_view(line).substr(sense_end + 1));
      // Put in front, so that the long text goes on where the short one stopped: an overlong
      // "house; home" leaves "house" and leads the long text with "home".
      if (!remainder.empty()) rest.insert(rest.begin(), std::string(remainder));
    }
  }
  // One further line is the long text as it stands; more are joined by single blanks.
  entry.long_text.clear();
  if (rest.size() == 1) {
    entry.long_text = rest[0];
  } else {
    for (const std::string& line : rest) {
      if (!entry.long_text.empty()) entry.long_text += ' ';
      entry.long_text += trimmed(line);
    }
  }
}
