// The two files of a dictionary's name, found as one family: a data file and an index file of
// one spelling, never a data file of one dictionary with the index of another that differs
// only in case.
#pragma once
#include <cstdint>
#include <string>

enum class PairFamily : uint8_t {
  kFound,  // the names of the family's files (a file that is missing is named as it is to be made)
  kNew,    // neither file is there: the names as given
  kMixed,  // the files there are of different spellings: not one dictionary
};

struct PairFiles {
  PairFamily family = PairFamily::kNew;
  std::string data_name;   // NAME.DIC, or the spelling found
  std::string index_name;  // NAME.IDX, or the spelling found
};

// The files of `base` (a name without extension, maybe with folders in front): the spelling as
// given when a file of it is there (then the other file must be of that spelling too, if it is
// there at all), else the one spelling of the files there whatever their case. The extensions'
// case does not part a family ("mine.DIC" and "mine.idx" are one). kMixed names the two files
// that would have been taken.
PairFiles find_pair_files(const std::string& base);
