#include "tools/help_source.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/graphics.h"
#include "text/draw_text.h"
#include "text/utf8.h"

namespace {

struct SourceLine {
  int number = 0;  // in the source file, from 1
  std::string utf8;
};

struct SourcePage {
  int number = 0;  // line of its separator
  std::vector<SourceLine> lines;
};

struct Report {
  std::string file_name;
  std::vector<std::string>& refusals;
  int errors = 0;
  void refuse(int line, const std::string& reason) {
    refusals.push_back(file_name + ":" + std::to_string(line) + ": " + reason);
    ++errors;
  }
};

std::string hex_scalar(char32_t u) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(u));
  return buffer;
}

std::string utf8_of_scalar(char32_t u) {
  std::string out;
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
  return out;
}

// The character and its number, for a message.
std::string named(char32_t u) {
  if (u < 0x20 || u == 0x7F) return hex_scalar(u);
  std::string text = "'";
  text.append(utf8_of_scalar(u)).append("' (").append(hex_scalar(u)).append(")");
  return text;
}

std::string named_code(uint8_t code) {
  ScriptText text;
  append_code(text, code);
  std::string quoted = "'";
  quoted.append(to_utf8(text)).append("'");
  return quoted;
}

// Strict UTF-8: the conversion of the program reads a broken or overlong sequence as some
// character, so the source is checked first. Gives the scalars, or the 1-based byte where the
// line stops being UTF-8.
bool decode_strictly(std::string_view utf8, std::vector<char32_t>& scalars, size_t& bad_byte) {
  size_t i = 0;
  char32_t u = 0;
  while (i < utf8.size()) {
    const size_t start = i;
    if (!next_strict_scalar(utf8, i, u)) {
      bad_byte = start + 1;
      return false;
    }
    scalars.push_back(u);
  }
  return true;
}

// Characters that the code holds but that the screen does not show as written.
const char* drawn_otherwise(char32_t u) {
  switch (u) {
    case U'`':
      return "is the key that switches typing and is never drawn; name the key in words";
    case U'~':
      return "is drawn as '.'";
    case U'\\':
      return "is drawn as a line under the letter before it";
    default:
      return nullptr;
  }
}

bool thai_letter(uint8_t c) {
  return c >= 161 && c <= 203;
}
bool lower_vowel(uint8_t c) {
  return c == 205 || c == 215 || c == 216;
}
bool upper_vowel(uint8_t c) {
  return c >= 217 && c <= 221;
}
bool tone_mark(uint8_t c) {
  return c >= 224 && c <= 228;
}

// What a Thai mark (or ำ, whose circle reaches back over the cell before it) may follow, so that
// every mark sits on a letter and no two marks share a place. A tone mark after ำ is drawn over
// the letter before the ำ.
bool may_follow(uint8_t c, uint8_t previous) {
  if (tone_mark(c))
    return thai_letter(previous) || lower_vowel(previous) || upper_vowel(previous) ||
           previous == 207;
  if (c == 207 || lower_vowel(c) || upper_vowel(c) || c == 222 || c == 223 || c == 235)
    return thai_letter(previous);
  return true;
}

// Where the line's pixels lie when drawn at its place on the help page: the pen's advance by the
// code classes, widened by any glyph that reaches beyond its cells, found by drawing it.
struct Extent {
  int right = -1;  // no pixel: -1
  int top = 0, bottom = -1;
};

Extent line_extent(const ScriptText& text, int16_t y) {
  int cells = 0;
  for (int i = 0; i < text.length; ++i)
    if (!in_zero_width_codes(text.codes[i]) && !in_skipped_codes(text.codes[i])) ++cells;
  Extent extent;
  if (cells > 0) extent.right = kHelpLineX + 8 * cells - 1;
  extent.top = y;
  extent.bottom = y - 1;
  gfx_clear_view();
  gfx_set_colour(15);
  draw_text(kHelpLineX, y, text);
  // The whole draw page, read directly: a pixel at a time through gfx_pixel is a function call
  // for each of its 224,000 pixels, for every line.
  const uint8_t* page = surface.pages[surface.draw_page];
  for (int py = 0; py < surface.height; ++py) {
    const uint8_t* row = page + static_cast<size_t>(py) * static_cast<size_t>(surface.width);
    for (int px = 0; px < surface.width; ++px) {
      if (row[px] == 0) continue;
      if (px > extent.right) extent.right = px;
      if (py < extent.top) extent.top = py;
      if (py > extent.bottom) extent.bottom = py;
    }
  }
  return extent;
}

// One line of a page in the program's code, or false after reporting why it cannot be.
bool convert_line(const SourceLine& line, int place, Report& report, ScriptText& text) {
  std::vector<char32_t> scalars;
  size_t bad_byte = 0;
  if (!decode_strictly(line.utf8, scalars, bad_byte)) {
    report.refuse(line.number, "not UTF-8 at byte " + std::to_string(bad_byte) + " of the line");
    return false;
  }
  for (char32_t u : scalars) {
    if (const char* why = drawn_otherwise(u)) {
      report.refuse(line.number, named(u) + " " + why);
      return false;
    }
    if (code_of_unicode(u) == 0) {
      report.refuse(line.number, named(u) + " has no code in the program's character set");
      return false;
    }
  }
  text = from_utf8(line.utf8);
  // The conversion stops at a full text; what it kept, written back, is then shorter.
  if (text.length == kScriptTextCapacity && to_utf8(text).size() < line.utf8.size()) {
    report.refuse(line.number, "more than 160 codes, the most a help line holds");
    return false;
  }
  uint8_t previous = 32;
  for (int i = 0; i < text.length; ++i) {
    const uint8_t c = text.codes[i];
    if (!may_follow(c, previous)) {
      const std::string where = i == 0 ? std::string(" at the start of the line has no letter")
                                       : " cannot stand on " + named_code(previous);
      report.refuse(line.number, named_code(c) + where);
      return false;
    }
    previous = c;
  }
  const Extent extent = line_extent(text, help_line_y(place));
  if (extent.right > kHelpRightmostPixel) {
    report.refuse(line.number, "reaches x " + std::to_string(extent.right) +
                                   " when drawn at x 19; a help line must end by x " +
                                   std::to_string(kHelpRightmostPixel) + " (75 cells)");
    return false;
  }
  if (extent.top < kHelpTitleBarBottom + 1 || extent.bottom > kHelpKeyBarTop - 1) {
    report.refuse(
        line.number,
        "as line " + std::to_string(place) + " of its page it reaches y " +
            std::to_string(extent.top < kHelpTitleBarBottom + 1 ? extent.top : extent.bottom) +
            ", into the title bar or the key bar");
    return false;
  }
  return true;
}

bool blank(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

bool is_separator(const std::string& line) {
  return line.rfind("====", 0) == 0;
}

std::vector<SourcePage> split_pages(const std::string& source, Report& report) {
  std::vector<SourcePage> pages;
  size_t start = 0;
  int number = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (is_separator(line)) {
      pages.push_back({number, {}});
    } else if (!pages.empty()) {
      pages.back().lines.push_back({number, line});
    } else if (!blank(line)) {
      report.refuse(number, "text before the first page; a page begins with a line \"====\"");
    }
  }
  // Blank lines at the end of a page are the empty lines that fill it anyway.
  for (SourcePage& page : pages)
    while (!page.lines.empty() && blank(page.lines.back().utf8)) page.lines.pop_back();
  return pages;
}

std::vector<HelpPageText> convert_pages(const std::vector<SourcePage>& pages, Report& report) {
  std::vector<HelpPageText> converted(pages.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::vector<SourceLine>& lines = pages[p].lines;
    if (lines.size() > kHelpLinesPerPage)
      report.refuse(lines[kHelpLinesPerPage].number, "page " + std::to_string(p + 1) + " has " +
                                                         std::to_string(lines.size()) +
                                                         " lines; a page holds ten");
    for (size_t i = 0; i < lines.size() && i < kHelpLinesPerPage; ++i)
      convert_line(lines[i], static_cast<int>(i) + 1, report, converted[p].lines[i]);
  }
  return converted;
}

}  // namespace

int16_t help_line_y(int line) {
  return static_cast<int16_t>(17 + 28 * line);
}

std::vector<HelpPageText> help_pages_of_source(const std::string& source,
                                               const std::string& file_name,
                                               std::vector<std::string>& refusals) {
  Report report{file_name, refusals};
  const std::vector<SourcePage> pages = split_pages(source, report);
  if (pages.empty() && report.errors == 0)
    report.refuse(1, "no pages; each page begins with a line \"====\"");
  return convert_pages(pages, report);
}

std::vector<uint8_t> help_file_bytes(const std::vector<HelpPageText>& pages) {
  std::vector<uint8_t> bytes(pages.size() * kHelpPageSize, 0);
  for (size_t p = 0; p < pages.size(); ++p) {
    for (int i = 0; i < kHelpLinesPerPage; ++i) {
      const ScriptText& line = pages[p].lines[i];
      uint8_t* record = &bytes[p * kHelpPageSize + static_cast<size_t>(i) * kHelpLineSize];
      record[0] = line.length;
      std::memcpy(record + 1, line.codes, line.length);
    }
  }
  return bytes;
}
