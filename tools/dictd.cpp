#include "tools/dictd.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dict/dict_files.h"
#include "dict/read_only.h"
#include "text/utf8.h"
#include "tools/dictzip.h"
#include "tools/export_files.h"

namespace {

constexpr size_t kLongestLine = 65536;
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What dictd's keys keep of a character: ' ' for a blank, the character lower-cased for a letter
// or digit, nothing (0) for any other. dictfmt and dictd class characters by tables of their own,
// which keep every Thai letter, vowel and mark but PAIYANNOI, MAIYAMOK, the baht sign and the
// signs of punctuation, and drop the no-break space; beyond ASCII, Latin-1 and Thai (which
// bilex's code holds), the C library's UTF-8 classes stand in for them.
char32_t key_character(char32_t u) {
  if (u < 0x80) {
    if (u == ' ' || (u >= '\t' && u <= '\r')) return ' ';
    if (u >= 'A' && u <= 'Z') return u + 32;
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return u;
    return 0;
  }
  if (u >= 0xA0 && u <= 0xFF) {
    if (u == 0xD7 || u == 0xF7) return 0;
    if (u >= 0xC0 && u <= 0xDE) return u + 0x20;
    return u >= 0xDF || u == 0xAA || u == 0xB5 || u == 0xBA ? u : 0;
  }
  if (u >= 0x0E00 && u <= 0x0E7F) {
    const bool sign = u == 0x0E2F || (u >= 0x0E3B && u <= 0x0E3F) || u == 0x0E46 || u == 0x0E4F ||
                      u >= 0x0E5A || u == 0x0E00;
    return sign ? 0 : u;
  }
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return 0;
  const auto wide = static_cast<wint_t>(u);
  if (iswspace_l(wide, locale)) return ' ';
  return iswalnum_l(wide, locale) ? static_cast<char32_t>(towlower_l(wide, locale)) : 0;
}

std::string base64_number(uint64_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), kBase64[value & 63]);
    value >>= 6;
  } while (value != 0);
  return digits;
}

bool read_base64_number(std::string_view digits, uint64_t& value) {
  value = 0;
  if (digits.empty() || digits.size() > 10) return false;
  for (char c : digits) {
    const char* at = std::strchr(kBase64, c);
    if (c == '\0' || at == nullptr) return false;
    value = (value << 6) | static_cast<uint64_t>(at - kBase64);
  }
  return true;
}

}  // namespace

namespace {

// The letters, digits and blanks of `text` as a key keeps them, runs of blanks as one; with
// `edge_blanks`, a blank left at either end where a sign was dropped stays.
std::string folded(std::string_view text, bool edge_blanks) {
  std::string key;
  bool blank = !edge_blanks;  // no blank at the start
  size_t i = 0;
  while (i < text.size()) {
    const char32_t kept = key_character(next_scalar(text, i));
    if (kept == ' ') {
      if (!blank) key += ' ';
      blank = true;
    } else if (kept != 0) {
      append_utf8(key, kept);
      blank = false;
    }
  }
  if (!edge_blanks && !key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

// The headword's key with no blank at either end, which the headword's line of a text is
// matched by, however the database's maker filed it.
std::string bare_key(std::string_view headword) {
  return folded(headword, false);
}

}  // namespace

// dictfmt trims the headword before it drops the signs, so that ". ab" is filed under " ab";
// dictd folds the word it is asked for the same way, and finds nothing under any other key.
std::string dictd_key(std::string_view headword) {
  return folded(trimmed(headword), true);
}

namespace {

// A headword's key and its spelling as written, kept in one run of text for all of them, so that
// a million headwords take little more than their letters.
struct Headword {
  uint32_t key_at;
  uint32_t key_size;
  uint32_t word_at;
  uint32_t word_size;  // 0 where the key is all there is
  uint64_t offset;
  uint64_t size;
  uint32_t number;
};
struct Headwords {
  std::string text;
  std::vector<Headword> all;
  void add(std::string_view key, std::string_view word, uint64_t offset, uint64_t size,
           uint32_t number) {
    const auto key_at = static_cast<uint32_t>(text.size());
    text += key;
    const auto word_at = static_cast<uint32_t>(text.size());
    text += word;
    all.push_back({key_at, static_cast<uint32_t>(key.size()), word_at,
                   static_cast<uint32_t>(word.size()), offset, size, number});
  }
  std::string_view key(const Headword& headword) const {
    return std::string_view(text).substr(headword.key_at, headword.key_size);
  }
  std::string_view word(const Headword& headword) const {
    return std::string_view(text).substr(headword.word_at, headword.word_size);
  }
};

// Whether a line without blanks is headwords joined by signs, as dictfmt writes the line of
// several headwords ("autumn%%%fall"), one of them the headword whose key is `own`.
bool among_joined_headwords(std::string_view line, const std::string& own) {
  if (line.find(' ') != std::string_view::npos) return false;
  std::string part;
  size_t i = 0;
  while (i <= line.size()) {
    const char32_t u = i < line.size() ? next_scalar(line, i) : (++i, 0);
    const char32_t kept = u == 0 ? 0 : key_character(u);
    if (kept != 0) {
      append_utf8(part, kept);
      continue;
    }
    if (part == own) return true;
    part.clear();
  }
  return false;
}

// The text without the blanks and signs that part a headword from its text (", ", ": ") at
// its start.
std::string_view trimmed_signs(std::string_view text) {
  while (!text.empty() && std::string_view(" \t,;:.").find(text.front()) != std::string_view::npos)
    text.remove_prefix(1);
  return trimmed(text);
}

// Where a text's first line holds its headword: `headword_end` is the end of the headword at its
// start (0 when it does not start with it, as a word of its own), and `headword_line` says that
// the whole line is the headword's: the headword alone, with a pronunciation after it
// ("cat /kat/", "cat [kat]"), or among headwords joined by signs ("autumn%%%fall").
struct HeadwordLine {
  size_t headword_end = 0;
  bool headword_line = false;
};

HeadwordLine headword_line(std::string_view line, const std::string& own) {
  HeadwordLine found;
  if (own.empty()) return found;
  std::string key;
  size_t i = 0;
  while (i < line.size() && key != own && own.starts_with(key)) {
    const char32_t kept = key_character(next_scalar(line, i));
    if (kept == ' ') {
      if (!key.empty() && key.back() != ' ') key += ' ';
    } else if (kept != 0) {
      append_utf8(key, kept);
    }
  }
  const bool word_ends =
      i == line.size() || std::string_view(" \t,;:./[(").find(line[i]) != std::string_view::npos;
  if (key == own && word_ends) {
    found.headword_end = i;
    const std::string_view rest = trimmed(line.substr(i));
    found.headword_line =
        rest.empty() || rest.front() == '/' || rest.front() == '[' || trimmed_signs(rest).empty();
  } else if (bare_key(line) == own) {
    // The headword with signs inside or before it ("(gh)", ". ab").
    return {line.size(), true};
  }
  if (!found.headword_line && among_joined_headwords(line, own)) found.headword_line = true;
  return found;
}

}  // namespace

bool export_dictd(const std::string& data_file_name, const std::string& index_file_name,
                  const std::string& dir, const std::string& base, const std::string& title,
                  std::string& error) {
  RecordFile data{.name = data_file_name};
  if (!open_for_reading(data, kDictRecordSize)) {
    error = "cannot open " + data_file_name + ": " + std::strerror(errno);
    return false;
  }
  ExportFiles files;
  files.protected_names = {data_file_name, index_file_name};
  const std::string path = dir + "/" + base;
  FILE* dict = export_file_open(files, path + ".dict.dz");
  DictzipWriter writer;
  bool ok = dict != nullptr && dictzip_begin(writer, dict);
  if (dict != nullptr && !ok) error = "cannot compress " + path + ".dict.dz: " + writer.error;

  Headwords headwords;
  uint64_t offset = 0;
  const auto add = [&](const std::string& headword, const std::string& text, bool own_entry) {
    headwords.add(dictd_key(headword), own_entry ? headword : "", offset, text.size(),
                  static_cast<uint32_t>(headwords.all.size()));
    offset += text.size();
    if (ok && !dictzip_write(writer, text)) {
      error = "cannot compress " + path + ".dict.dz: " + writer.error;
      ok = false;
    }
  };
  const int32_t count = record_count(data);
  // The texts that dictd shows about the database, laid out as dictfmt lays them out: the short
  // name after its headword's line, the others without it.
  add("00-database-short", "00-database-short\n     " + title + "\n", false);
  add("00-database-url", file_name_part(data_file_name) + "\n", false);
  add("00-database-info",
      title + ": " + std::to_string(count) + " entries, exported by bilex-tool from " +
          data_file_name + ".\n",
      false);
  add("00-database-utf8", "00-database-utf8\n", false);
  for (int32_t k = 0; ok && k < count; ++k) {
    DictRecord record;
    read_record(data, record);
    SourceEntry entry;
    if (!exported_entry(record, k, data_file_name, entry)) continue;
    std::string text = entry.headword + "\n" + entry.short_text + "\n";
    if (!entry.long_text.empty()) text += entry.long_text + "\n";
    add(entry.headword, text, true);
  }
  close_file(data);
  if (ok && !dictzip_finish(writer)) {
    error = "cannot write " + path + ".dict.dz: " + writer.error;
    ok = false;
  }
  dictzip_abandon(writer);
  // dictd finds a word by halving the index, comparing keys byte by byte; equal keys keep the
  // dictionary's order.
  std::sort(headwords.all.begin(), headwords.all.end(), [&](const Headword& a, const Headword& b) {
    const std::string_view x = headwords.key(a);
    const std::string_view y = headwords.key(b);
    return x != y ? x < y : a.number < b.number;
  });
  FILE* index = ok ? export_file_open(files, path + ".index") : nullptr;
  if (ok && index == nullptr) {
    error = files.error;
    ok = false;
  }
  if (ok) {
    std::string chunk;
    for (const Headword& headword : headwords.all) {
      const std::string_view key = headwords.key(headword);
      const std::string_view word = headwords.word(headword);
      // A headword of nothing but signs has the empty key, as dictfmt files it: under any
      // other the index would be out of order there, and dictd would miss its neighbours.
      chunk += key;
      chunk += '\t' + base64_number(headword.offset) + '\t' + base64_number(headword.size);
      if (!word.empty() && word != key) {
        chunk += '\t';
        chunk += word;
      }
      chunk += '\n';
      if (chunk.size() >= 65536) {
        std::fwrite(chunk.data(), 1, chunk.size(), index);
        chunk.clear();
      }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), index);
  }
  if (!ok) {
    if (error.empty()) error = files.error;
    export_files_abandon(files);
    return false;
  }
  if (!export_files_commit(files)) {
    error = files.error;
    return false;
  }
  return true;
}

bool read_dictd(const std::string& named_path, const TakeEntry& take, std::string& error) {
  // Any of the database's files names it.
  const std::string base = dictionary_base(named_path, {".index", ".dict.dz", ".dict"});
  const std::string index_path = base + ".index";
  const std::string dict_path = file_exists(base + ".dict") ? base + ".dict" : base + ".dict.dz";
  ByteStream stream;
  if (!byte_stream_open(stream, index_path, error)) {
    error = "cannot open " + index_path + ": " + error;
    return false;
  }
  if (!file_exists(dict_path)) {
    byte_stream_close(stream);
    error = "no " + base + ".dict or " + base + ".dict.dz beside " + index_path;
    return false;
  }
  Headwords headwords;
  std::vector<SourceEntry> malformed;
  std::string line;
  bool too_long = false;
  uint32_t number = 0;
  for (;;) {
    const int c = byte_stream_get(stream);
    if (c >= 0 && c != '\n') {
      if (line.size() < kLongestLine)
        line += static_cast<char>(c);
      else
        too_long = true;
      continue;
    }
    if (c < 0 && line.empty() && !too_long) break;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(std::string_view(line).substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    uint64_t offset = 0;
    uint64_t size = 0;
    const bool well_formed = !too_long && fields.size() >= 3 &&
                             read_base64_number(fields[1], offset) &&
                             read_base64_number(fields[2], size);
    if (!well_formed) {
      SourceEntry entry;
      entry.position = index_path + ":" + std::to_string(number);
      entry.headword = fields[0];
      entry.refusal = too_long ? "a line longer than " + std::to_string(kLongestLine) + " bytes"
                               : "not a line of a dictd index (key, offset, length)";
      malformed.push_back(entry);
    } else if (!fields[0].starts_with("00-database") && !fields[0].starts_with("00database")) {
      headwords.add(fields[0], fields.size() >= 4 ? fields[3] : "", offset, size, number);
    }
    line.clear();
    too_long = false;
    if (c < 0) break;
  }
  const bool failed = stream.failed;
  byte_stream_close(stream);
  if (failed) {
    error = "cannot read " + index_path + ": damaged compressed data";
    return false;
  }
  DictText dict;
  if (!dict_text_open(dict, dict_path, error)) {
    error = "cannot open " + dict_path + ": " + error;
    return false;
  }
  bool going = true;
  for (const SourceEntry& entry : malformed)
    if (going) going = take(entry);
  std::sort(headwords.all.begin(), headwords.all.end(), [](const Headword& a, const Headword& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.number < b.number;
  });
  std::string text;
  // Headwords that share one text (dictfmt's "autumn%%%fall"), each with its own line at the
  // start of that text where dictfmt was told --break-headwords.
  size_t group_begin = 0;
  size_t group_end = 0;
  const auto bare_headword = [&](const Headword& headword) {
    return bare_key(headword.word_size == 0 ? headwords.key(headword) : headwords.word(headword));
  };
  for (size_t n = 0; n < headwords.all.size(); ++n) {
    const Headword& headword = headwords.all[n];
    if (n >= group_end) {
      group_begin = n;
      group_end = n + 1;
      while (group_end < headwords.all.size() &&
             headwords.all[group_end].offset == headword.offset &&
             headwords.all[group_end].size == headword.size)
        ++group_end;
    }
    if (!going) break;
    SourceEntry entry;
    entry.position = index_path + ":" + std::to_string(headword.number);
    // Without a fourth column, the key is the headword.
    const bool key_only = headword.word_size == 0;
    entry.headword = key_only ? headwords.key(headword) : headwords.word(headword);
    const uint32_t size =
        static_cast<uint32_t>(std::min<uint64_t>(headword.size, kLongestDefinition));
    std::string why;
    if (headword.size > UINT32_MAX || !dict_text_read(dict, headword.offset, size, text, why)) {
      entry.refusal = "its text cannot be read from " + file_name_part(dict_path) + ": " + why;
      going = take(entry);
      continue;
    }
    if (size < headword.size) end_at_character(text);
    // The lines of the text, trimmed; the first is left out when it is the headword's own (as
    // written, or with more after it, such as a pronunciation), and then gives the headword its
    // case where the index holds only the key.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(trimmed(std::string_view(text).substr(start, end - start)));
      start = end + 1;
    }
    const std::string own = bare_key(entry.headword);
    // The lines of the other headwords of a shared text, each alone on its line as dictfmt
    // writes them with --break-headwords, are left out, before and after this headword's own
    // (a few headwords to a text; a text shared by more is left as it is).
    if (group_end - group_begin > 1 && group_end - group_begin <= 64) {
      const auto others_line = [&](std::string_view text_line) {
        const std::string line_key = bare_key(text_line);
        if (line_key.empty() || line_key == own) return false;
        for (size_t other = group_begin; other < group_end; ++other)
          if (other != n && bare_headword(headwords.all[other]) == line_key) return true;
        return false;
      };
      size_t drop = 0;
      while (drop < lines.size() && others_line(lines[drop])) ++drop;
      lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
      if (!lines.empty() && bare_key(lines[0]) == own) {
        size_t after = 1;
        while (after < lines.size() && others_line(lines[after])) ++after;
        lines.erase(lines.begin() + 1, lines.begin() + static_cast<std::ptrdiff_t>(after));
      }
    }
    std::string first_line = lines.empty() ? "" : std::string(lines[0]);
    size_t first = 0;
    if (!lines.empty()) {
      const HeadwordLine found = headword_line(lines[0], own);
      if (own.empty()) {
        // A headword of signs alone, filed under the empty key: its line names it, where the
        // index does not.
        if (key_only) entry.headword = std::string(lines[0]);
        if (lines[0] == entry.headword) first = 1;
      } else if (found.headword_line) {
        first = 1;
      } else if (found.headword_end > 0) {
        // The headword leads the text ("ABASEMENT, n. A decent ..."): the text starts after it.
        first_line = std::string(trimmed_signs(lines[0].substr(found.headword_end)));
      }
      if (key_only && found.headword_end > 0) {
        entry.headword = std::string(trimmed(lines[0].substr(0, found.headword_end)));
        // Signs after it are the headword's own where its key keeps their blank ("ab ." is
        // filed as "ab ", "ABRACADABRA." as "abracadabra").
        const std::string_view key = headwords.key(headword);
        if (dictd_key(entry.headword) != key && dictd_key(lines[0]) == key)
          entry.headword = std::string(lines[0]);
      }
    }
    std::string definition = first == 0 ? first_line : "";
    for (size_t k = 1; k < lines.size(); ++k) {
      if (k > 1 || first == 0) definition += '\n';
      definition += lines[k];
    }
    split_definition(definition, entry);
    going = take(entry);
  }
  dict_text_close(dict);
  return true;
}
