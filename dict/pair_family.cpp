#include "dict/pair_family.h"

#include <algorithm>
#include <vector>

#include "dict/record_io.h"
#include "platform/ascii_case.h"
#include "platform/file_io.h"

namespace {

// The names in the folder that are `stem` + `extension` but for the case of their letters.
std::vector<std::string> case_variants(const std::string& folder, const std::string& stem,
                                       const std::string& extension) {
  std::vector<std::string> found;
  const std::string wanted = stem + extension;
  for (const std::string& name : file_names_in(folder))
    if (same_but_ascii_case(name, wanted)) found.push_back(name);
  std::sort(found.begin(), found.end());
  return found;
}

// The stem of a name found for stem + a 4-byte extension.
std::string stem_of(const std::string& name) {
  return name.substr(0, name.size() - 4);
}

// Of the variants, the one whose stem is spelled as `stem`; "" for none.
std::string of_stem(const std::vector<std::string>& variants, const std::string& stem) {
  for (const std::string& name : variants)
    if (stem_of(name) == stem) return name;
  return "";
}

}  // namespace

PairFiles find_pair_files(const std::string& base) {
  const std::string folder = file_folder_of(base);
  const std::string stem = base.substr(folder.size());
  const std::vector<std::string> data = case_variants(folder, stem, ".DIC");
  const std::vector<std::string> index = case_variants(folder, stem, ".IDX");
  PairFiles files{PairFamily::kNew, base + ".DIC", base + ".IDX"};
  if (data.empty() && index.empty()) return files;
  // The spelling: the one given when a file of it is there, else the one all the files share.
  std::string spelling = stem;
  if (of_stem(data, stem).empty() && of_stem(index, stem).empty()) {
    spelling = stem_of(!data.empty() ? data.front() : index.front());
    for (const std::vector<std::string>* names : {&data, &index})
      for (const std::string& name : *names)
        if (stem_of(name) != spelling) spelling.clear();
  }
  const std::string data_name = spelling.empty() ? "" : of_stem(data, spelling);
  const std::string index_name = spelling.empty() ? "" : of_stem(index, spelling);
  // A file of the pair there under another spelling only: the family is mixed.
  if (spelling.empty() || (data_name.empty() && !data.empty()) ||
      (index_name.empty() && !index.empty())) {
    files.family = PairFamily::kMixed;
    files.data_name =
        folder + (data_name.empty() ? (data.empty() ? stem + ".DIC" : data.front()) : data_name);
    files.index_name =
        folder +
        (index_name.empty() ? (index.empty() ? stem + ".IDX" : index.front()) : index_name);
    return files;
  }
  files.family = PairFamily::kFound;
  files.data_name = folder + (data_name.empty() ? spelling + ".DIC" : data_name);
  files.index_name = folder + (index_name.empty() ? spelling + ".IDX" : index_name);
  return files;
}
