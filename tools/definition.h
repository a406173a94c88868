// Entries as the desktop dictionary formats hold them: a headword and a definition of any length,
// perhaps with markup, turned into the three fields of a bilex entry.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dict/dict_files.h"

// One entry read from another format, in UTF-8, not yet checked against the dictionary's code
// or its fields' capacities.
struct SourceEntry {
  std::string position;  // FILE:N, N the entry's line or number in that file
  std::string headword;
  std::string short_text;
  std::string long_text;
  std::string refusal;  // why the entry cannot be taken at all, or ""
  std::string warning;  // what was left out of it, or ""
};
// Takes the entries one at a time; false stops the reading.
using TakeEntry = std::function<bool(const SourceEntry&)>;

enum class Markup { kPlain, kHtml, kPango, kXdxf };

// The text that a reader sees in `text`: tags left out (the headword element of XDXF with its
// content), lines broken where a tag breaks them, character references decoded; every line
// trimmed and blank lines left out. Plain text comes back as it is.
std::string plain_text(std::string_view text, Markup markup);

// Fills the entry's two texts from a definition: its first line becomes the short text and the
// further lines, blank ones left out, the long text. A first line too long for the short text
// keeps only its first sense there (up to a ";", or else a ","), and the rest of it leads the
// long text; the number of a first sense numbered "1." is left out when the senses are numbered.
// Carriage returns are dropped and tabs read as blanks.
void split_definition(std::string_view definition, SourceEntry& entry);

// The path without the first of `extensions` that it ends with: the name that a dictionary's
// files share, whichever of them the user named.
std::string dictionary_base(const std::string& path,
                            std::initializer_list<std::string_view> extensions);

// The UTF-8 of one scalar, appended.
void append_utf8(std::string& out, char32_t u);

// A definition longer than this is read only this far: what lies beyond could only go into the
// long text, which it would fill many times over.
constexpr uint32_t kLongestDefinition = 1 << 20;
// Cuts a text that was read only in part back to its last whole character.
void end_at_character(std::string& text);

// The last part of a path, for messages about a dictionary's other files.
std::string file_name_part(const std::string& path);

// An entry of the pair as an export writes it, in UTF-8; false when it is left out, having no
// headword. Either way a line on standard error names entry k (from 0) of the data file when
// codes without a character were left out, or the entry was.
bool exported_entry(const DictRecord& record, int32_t k, const std::string& data_file_name,
                    SourceEntry& entry);

// The text without blanks (spaces, tabs, carriage returns) at either end.
std::string_view trimmed(std::string_view text);
