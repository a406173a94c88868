// bilex-tool's UTF-8 rules and its TSV import: the lines of a text turned into entries, each line
// refused with its reason or taken, fields cut to their capacity on request.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dict/dict_files.h"

// Decodes well-formed UTF-8 only: no overlong forms, surrogates or scalars past U+10FFFF.
bool decode_utf8(std::string_view bytes, std::vector<char32_t>& scalars);
// Why a UTF-8 text cannot be stored in the program's code, or "" when it can.
std::string unstorable(std::string_view utf8);

// A refused line, or a warning about one that was taken (a field cut).
struct TsvNote {
  int line_number = 0;  // from 1
  std::string message;
  bool warning = false;
};

// The entries of a TSV text, one a line of one to three fields (headword, short text, long
// text); a byte order mark before the first line and a CR at the end of a line are no part of
// them. With `cut`, fields longer than their capacity are cut with a warning instead of refusing
// the line. Every refusal and warning goes to `notes` in line order; returns the number of lines
// refused.
int parse_tsv_text(std::string_view text, bool cut, std::vector<DictRecord>& entries,
                   std::vector<TsvNote>& notes);
