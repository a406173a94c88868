// The dictionary pair on the disk against a model: a plain vector of entries. The input sets up
// the two files (none, whole records, raw bytes, an index in or out of step), opens the pair as
// start-up does, and then runs a list of operations: add, rewrite, delete, look up, reopen, an
// import that may meet a failing file operation, and the states an interrupted run leaves. After
// each one, the files hold exactly what the model holds, or what the mend promises for a broken
// pair: the data file's whole records, with the index rebuilt from them.
#include <dlfcn.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dict/append.h"
#include "dict/dict_files.h"
#include "dict/lookup.h"
#include "dict/rewrite.h"
#include "platform/file_io.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string kData = "E.DIC";
const std::string kIndex = "E.IDX";
constexpr int kFieldOffsets[3] = {0, 21, 42};
constexpr int kFieldCapacities[3] = {kHeadwordCapacity, kShortTextCapacity, kLongTextCapacity};

// An entry as the model keeps it: each field's bytes, already cut to the field's capacity.
struct Entry {
  std::string fields[3];
  bool operator==(const Entry&) const = default;
};
using Model = std::vector<Entry>;

// --- the file layout, written out here rather than taken from the store ---

std::string field_at(const uint8_t* record, int field) {
  const uint8_t* at = record + kFieldOffsets[field];
  const int length = std::min<int>(at[0], kFieldCapacities[field]);
  return std::string(reinterpret_cast<const char*>(at + 1), static_cast<size_t>(length));
}

void put_field(std::vector<uint8_t>& bytes, const std::string& text, int capacity) {
  bytes.push_back(static_cast<uint8_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.insert(bytes.end(), static_cast<size_t>(capacity) - text.size(), 0);
}

std::vector<uint8_t> data_bytes(const Model& model) {
  std::vector<uint8_t> bytes;
  for (const Entry& entry : model)
    for (int f = 0; f < 3; ++f) put_field(bytes, entry.fields[f], kFieldCapacities[f]);
  return bytes;
}

std::vector<uint8_t> index_bytes(const Model& model) {
  std::vector<uint8_t> bytes;
  for (const Entry& entry : model) put_field(bytes, entry.fields[0], kHeadwordCapacity);
  return bytes;
}

// The entries of a data file's whole records; a part record at the end is never read.
Model entries_of(const std::vector<uint8_t>& bytes) {
  Model model;
  for (size_t at = 0; at + kDictRecordSize <= bytes.size(); at += kDictRecordSize) {
    Entry entry;
    for (int f = 0; f < 3; ++f) entry.fields[f] = field_at(bytes.data() + at, f);
    model.push_back(entry);
  }
  return model;
}

std::vector<std::string> headwords_of(const std::vector<uint8_t>& index) {
  std::vector<std::string> headwords;
  for (size_t at = 0; at + kIndexRecordSize <= index.size(); at += kIndexRecordSize)
    headwords.push_back(field_at(index.data() + at, 0));
  return headwords;
}

// Whether the index holds exactly the headwords of the data file's whole records.
bool in_step(const std::vector<uint8_t>& data, const std::vector<uint8_t>& index) {
  const Model model = entries_of(data);
  if (index.size() != model.size() * kIndexRecordSize) return false;
  const std::vector<std::string> headwords = headwords_of(index);
  for (size_t i = 0; i < model.size(); ++i)
    if (headwords[i] != model[i].fields[0]) return false;
  return true;
}

// --- the store's records ---

ScriptText script_text(const std::string& bytes) {
  ScriptText text;
  for (char c : bytes) append_code(text, static_cast<uint8_t>(c));
  return text;
}

DictRecord record_of(const Entry& entry) {
  return {script_text(entry.fields[0]), script_text(entry.fields[1]), script_text(entry.fields[2])};
}

// Texts drawn mostly from a few letters in both cases and a few Thai codes, so that look-ups
// hit; sometimes longer than the field, which the store cuts.
std::string make_text(FuzzedDataProvider& input, int capacity) {
  static constexpr uint8_t kAlphabet[] = {'a', 'b', 'A', 'B', 'n', 'N', ' ', 161, 183, 207, 225, 0};
  const int length = input.ConsumeIntegralInRange<int>(0, capacity + 3);
  std::string text;
  for (int i = 0; i < length; ++i) {
    const uint8_t pick = input.ConsumeIntegral<uint8_t>();
    text += static_cast<char>(pick < 240 ? kAlphabet[pick % sizeof kAlphabet] : pick);
  }
  return text;
}

// The entry as given and as the store keeps it.
struct NewEntry {
  DictRecord record;
  Entry stored;
};

NewEntry make_entry(FuzzedDataProvider& input) {
  Entry given;
  for (int f = 0; f < 3; ++f) given.fields[f] = make_text(input, kFieldCapacities[f]);
  NewEntry made{record_of(given), given};
  for (int f = 0; f < 3; ++f)
    made.stored.fields[f].resize(
        std::min<size_t>(given.fields[f].size(), static_cast<size_t>(kFieldCapacities[f])));
  return made;
}

// --- the checks ---

std::vector<uint8_t> contents(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!read_whole_file(name, bytes)) fuzz_fail("%s cannot be read", name.c_str());
  return bytes;
}

void check_pair(const Model& model, const char* after) {
  const std::vector<uint8_t> data = contents(kData);
  const std::vector<uint8_t> index = contents(kIndex);
  if (data.size() / kDictRecordSize != model.size())
    fuzz_fail("after %s: %zu data records, the model has %zu", after, data.size() / kDictRecordSize,
              model.size());
  if (entries_of(data) != model) fuzz_fail("after %s: the data file differs from the model", after);
  if (index.size() != model.size() * kIndexRecordSize)
    fuzz_fail("after %s: an index of %zu bytes for %zu entries", after, index.size(), model.size());
  const std::vector<std::string> headwords = headwords_of(index);
  for (size_t i = 0; i < model.size(); ++i)
    if (headwords[i] != model[i].fields[0])
      fuzz_fail("after %s: index record %zu differs", after, i);
}

void close_both(FilePair& pair) {
  if (pair.data.is_open) close_file(pair.data);
  if (pair.index.is_open) close_file(pair.index);
}

// Opens the pair as start-up does; false when it does not open. The model then holds what the
// mend promises: the data file's whole records; `mend` (where asked for) what the mend did.
bool open_pair(FilePair& pair, Model& model, const char* after, PairMend* mend_done = nullptr) {
  close_both(pair);
  std::vector<uint8_t> data_before, index_before;
  const bool had_data = read_whole_file(kData, data_before);
  const bool had_index = read_whole_file(kIndex, index_before);
  const PairCheck check = pair_opens(pair);
  const bool opens = check.opens;
  const PairMend& mend = check.mend;
  if (mend_done != nullptr) *mend_done = mend;
  if (!had_data) {
    if (opens) fuzz_fail("after %s: a pair without its data file opens", after);
    if (had_index) {
      std::vector<uint8_t> aside;
      if (!mend.index_kept_aside || file_present(kIndex) ||
          !read_whole_file(mend.kept_aside_name, aside) || aside != index_before)
        fuzz_fail("after %s: an index without its data file was not kept aside whole", after);
    }
    model.clear();
    return false;
  }
  if (contents(kData) != data_before) fuzz_fail("after %s: opening changed the data file", after);
  model = entries_of(data_before);
  if (model.empty() && !index_before.empty() && mend.index_kept_aside) {
    // An index beside a data file without entries may be all that is left: kept aside.
    std::vector<uint8_t> aside;
    if (!read_whole_file(mend.kept_aside_name, aside) || aside != index_before)
      fuzz_fail("after %s: the index kept aside is not the index", after);
    if (!opens) return false;
  } else if (!opens) {
    fuzz_fail("after %s: a pair with its data file does not open", after);
  }
  if (had_index && in_step(data_before, index_before) &&
      (mend.index_rebuilt || contents(kIndex) != index_before))
    fuzz_fail("after %s: an index in step was rebuilt", after);
  check_pair(model, after);
  return true;
}

// As the program does when the pair does not open: each missing file is created empty.
void create_missing(FilePair& pair, Model& model) {
  if (!file_present(kData)) {
    create_file(pair.data, kDictRecordSize);
    close_file(pair.data);
  }
  if (!file_present(kIndex)) {
    create_file(pair.index, kIndexRecordSize);
    close_file(pair.index);
  }
  model.clear();
  check_pair(model, "creating the pair");
}

void check_no_temporary_files(const char* after, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (file_present(name)) fuzz_fail("after %s: %s was left behind", after, name.c_str());
}

std::string folded(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// --- the operations ---

void add_entry(FilePair& pair, Model& model, FuzzedDataProvider& input) {
  const NewEntry entry = make_entry(input);
  open_file(pair.data, kDictRecordSize);
  open_file(pair.index, kIndexRecordSize);
  seek_record(pair.data, record_count(pair.data));
  seek_record(pair.index, record_count(pair.index));
  write_record(pair.data, entry.record);
  write_record(pair.index, IndexRecord{entry.record.headword});
  close_both(pair);
  model.push_back(entry.stored);
  check_pair(model, "an add");
}

void rewrite(FilePair& pair, Model& model, FuzzedDataProvider& input) {
  if (model.empty()) return;
  const auto n = input.ConsumeIntegralInRange<int32_t>(1, static_cast<int32_t>(model.size()));
  const NewEntry entry = make_entry(input);
  rewrite_entry(entry.record, IndexRecord{entry.record.headword}, n, pair.data, pair.index);
  if (position(pair.data) != n || position(pair.index) != n)
    fuzz_fail("a rewrite left the files elsewhere");
  close_both(pair);
  model[static_cast<size_t>(n - 1)] = entry.stored;
  check_pair(model, "a rewrite");
}

void delete_one(FilePair& pair, Model& model, FuzzedDataProvider& input) {
  if (model.empty()) return;
  const auto k = input.ConsumeIntegralInRange<int32_t>(0, static_cast<int32_t>(model.size()) - 1);
  delete_entry(pair, k);
  if (!pair.data.is_open || !pair.index.is_open || position(pair.index) != k)
    fuzz_fail("a deletion left the files closed or the index elsewhere");
  close_both(pair);
  model.erase(model.begin() + k);
  check_pair(model, "a deletion");
  check_no_temporary_files("a deletion", {"TEMP.NME", "TEMP.DTA"});
}

void look_up(FilePair& pair, const Model& model, FuzzedDataProvider& input) {
  const std::string word = folded(make_text(input, 4));
  std::vector<int32_t> expected;
  for (size_t k = 0; k < model.size(); ++k)
    if (folded(model[k].fields[0]).find(word) != std::string::npos)
      expected.push_back(static_cast<int32_t>(k));
  open_file(pair.index, kIndexRecordSize);
  open_file(pair.data, kDictRecordSize);
  std::vector<int32_t> found;
  IndexRecord match;
  for (int32_t k; (k = find_next_match(pair.index, script_text(word), match)) != kNoMatch;) {
    if (k < 0 || static_cast<size_t>(k) >= model.size() || position(pair.index) != k + 1)
      fuzz_fail("a look-up found record %d of %zu", k, model.size());
    if (!(match.headword == script_text(model[static_cast<size_t>(k)].fields[0])))
      fuzz_fail("a look-up gave record %d another headword", k);
    const DictRecord record = read_match(pair.data, k);
    if (!(record.headword == script_text(model[static_cast<size_t>(k)].fields[0])) ||
        !(record.short_text == script_text(model[static_cast<size_t>(k)].fields[1])) ||
        !(record.long_text == script_text(model[static_cast<size_t>(k)].fields[2])))
      fuzz_fail("the entry read for match %d is not the model's", k);
    found.push_back(k);
  }
  close_both(pair);
  if (found != expected)
    fuzz_fail("a look-up found %zu matches, the model %zu", found.size(), expected.size());
}

// bilex-tool's import, sometimes meeting one failing file operation.
void import(FilePair& pair, Model& model, FuzzedDataProvider& input) {
  std::vector<DictRecord> records;
  std::vector<Entry> stored;
  const int count = input.ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < count; ++i) {
    const NewEntry entry = make_entry(input);
    records.push_back(entry.record);
    stored.push_back(entry.stored);
  }
  static constexpr FileOp kOps[] = {FileOp::kOpen,  FileOp::kCreate, FileOp::kRead,
                                    FileOp::kWrite, FileOp::kLength, FileOp::kSync,
                                    FileOp::kClose, FileOp::kRename, FileOp::kRemove};
  static constexpr int kErrnos[] = {ENOSPC, EIO, EACCES};
  const bool inject = input.ConsumeBool();
  const FileOp op = kOps[input.ConsumeIntegralInRange<size_t>(0, std::size(kOps) - 1)];
  const int host_errno = kErrnos[input.ConsumeIntegralInRange<size_t>(0, std::size(kErrnos) - 1)];
  const std::vector<uint8_t> data_before = contents(kData);
  const std::vector<uint8_t> index_before = contents(kIndex);
  const bool stale_before =
      file_present(append_temp_name(kData)) || file_present(append_temp_name(kIndex));
  if (inject) file_io_fail(op, host_errno);
  AppendFailure failure;
  const bool added = append_entries(kData, kIndex, records, failure);
  file_io_clear_faults();
  if (added || failure.entries_added) {
    model.insert(model.end(), stored.begin(), stored.end());
    check_pair(model, "an import");
  } else if (failure.pair_out_of_step) {
    if (!open_pair(pair, model, "an import that could not put the pair back"))
      fuzz_fail("an import's failure lost the data file");
  } else {
    if (!inject)
      fuzz_fail("an import failed by itself: %s %s", failure.what.c_str(),
                failure.file_name.c_str());
    if (contents(kData) != data_before || contents(kIndex) != index_before)
      fuzz_fail("a failed import (%s %s) changed the pair", failure.what.c_str(),
                failure.file_name.c_str());
  }
  // Temporary files of an earlier, stopped import may stay unless this one wrote its own; it
  // leaves none of its own behind.
  if (!stale_before || (added && !records.empty())) {
    const std::string after =
        "an import (" + std::string(added ? "added" : failure.what + " " + failure.file_name) +
        (inject ? ", failing operation " + std::to_string(static_cast<int>(op)) : "") + ")";
    check_no_temporary_files(after.c_str(), {append_temp_name(kData), append_temp_name(kIndex)});
  }
}

// What an interrupted run, or a hand, leaves on the disk; the pair is then opened again.
void damage(FilePair& pair, Model& model, FuzzedDataProvider& input) {
  std::vector<uint8_t> data = contents(kData);
  std::vector<uint8_t> index = contents(kIndex);
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:  // the index cut short
      index.resize(index.size() -
                   std::min<size_t>(index.size(), input.ConsumeIntegralInRange<size_t>(1, 45)));
      write_whole_file(kIndex, index);
      break;
    case 1: {  // bytes after the index
      const std::vector<uint8_t> more =
          input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(1, 42));
      index.insert(index.end(), more.begin(), more.end());
      write_whole_file(kIndex, index);
      break;
    }
    case 2:  // one byte of the index changed
      if (!index.empty()) {
        index[input.ConsumeIntegralInRange<size_t>(0, index.size() - 1)] ^=
            input.ConsumeIntegralInRange<uint8_t>(1, 255);
        write_whole_file(kIndex, index);
      }
      break;
    case 3:  // no index
      std::remove(kIndex.c_str());
      break;
    case 4:  // a deletion stopped between its two renames: the new data file, the old index
      if (!model.empty()) {
        Model shorter = model;
        shorter.erase(shorter.begin() + input.ConsumeIntegralInRange<int64_t>(
                                            0, static_cast<int64_t>(model.size()) - 1));
        write_whole_file(kData, data_bytes(shorter));
      }
      break;
    case 5: {  // an add stopped after its data record, with part of its index record or none
      const NewEntry entry = make_entry(input);
      Model longer = model;
      longer.push_back(entry.stored);
      write_whole_file(kData, data_bytes(longer));
      std::vector<uint8_t> part = index_bytes(longer);
      part.resize(part.size() - input.ConsumeIntegralInRange<size_t>(1, kIndexRecordSize));
      write_whole_file(kIndex, part);
      break;
    }
    case 6: {  // an add stopped inside its data record
      const std::vector<uint8_t> part =
          input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(1, kDictRecordSize - 1));
      data.insert(data.end(), part.begin(), part.end());
      write_whole_file(kData, data);
      break;
    }
    default:  // temporary files of runs that were stopped
      write_whole_file("TEMP.NME", {1, 2, 3});
      write_whole_file("TEMP.DTA", std::vector<uint8_t>(kIndexRecordSize, 'x'));
      write_whole_file(append_temp_name(kData), std::vector<uint8_t>(kDictRecordSize, 'y'));
      write_whole_file(append_temp_name(kIndex), {});
      break;
  }
  if (!open_pair(pair, model, "a damaged pair")) create_missing(pair, model);
}

// The starting files.
void write_start(FuzzedDataProvider& input) {
  Model model;
  const int count = input.ConsumeIntegralInRange(0, 40);
  for (int i = 0; i < count; ++i) model.push_back(make_entry(input).stored);
  std::vector<uint8_t> data = data_bytes(model);
  std::vector<uint8_t> index = index_bytes(model);
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      break;
    case 1:  // raw bytes as the data file
      data = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 600));
      break;
    case 2:  // raw bytes as the index
      index = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 300));
      break;
    default:  // both raw
      data = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 600));
      index = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 300));
      break;
  }
  const int files = input.ConsumeIntegralInRange(0, 3);  // which of the two exist
  if ((files & 1) != 0 || files == 0) write_whole_file(kData, data);
  if ((files & 2) != 0 || files == 0) write_whole_file(kIndex, index);
}

}  // namespace

// The store lets go of a replaced file in a process of its own, forked twice for each deletion:
// in a process of the fuzzer's size that took nearly all of a run's time. A fork that fails
// makes the store close the file at once in its own process, which is all these checks need;
// BILEX_FUZZ_REAL_FORK=1 forks as the program does.
extern "C" pid_t _Fork() noexcept {
  static const auto real_fork = std::getenv("BILEX_FUZZ_REAL_FORK") != nullptr
                                    ? reinterpret_cast<pid_t (*)()>(dlsym(RTLD_NEXT, "_Fork"))
                                    : nullptr;
  if (real_fork != nullptr) return real_fork();
  errno = EAGAIN;
  return -1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  empty_scratch_folder();
  FuzzedDataProvider input(data, size);
  write_start(input);
  FilePair pair;
  bind_pair(pair, kData, kIndex);
  Model model;
  if (!open_pair(pair, model, "start-up")) create_missing(pair, model);
  for (int step = 0; step < 32 && input.remaining_bytes() > 0; ++step) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
      case 0:
      case 1:
        add_entry(pair, model, input);
        break;
      case 2:
        rewrite(pair, model, input);
        break;
      case 3:
        delete_one(pair, model, input);
        break;
      case 4:
        look_up(pair, model, input);
        break;
      case 5: {
        PairMend mend;
        if (!open_pair(pair, model, "reopening", &mend) || mend.index_rebuilt ||
            mend.index_kept_aside)
          fuzz_fail("a pair in step was mended when it was opened again");
        break;
      }
      case 6:
        import(pair, model, input);
        break;
      default:
        damage(pair, model, input);
        break;
    }
  }
  close_both(pair);
  return 0;
}
