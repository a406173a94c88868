/*
 * Checks dictionary entries, converts them to records and appends them to a pair so that one
 * refusal stops the whole write. import_start opens the append, import_entry runs each entry
 * through check_entry and hands the record on, and import_finish commits or gives up. ImportRun
 * carries the state between these calls: `writing` says whether the append is still open, and the
 * counts and `write_failed` decide the outcome. A reader may also end with import_abandon when its
 * own input fails.
 */
#include "tools/import_core.h"

#include <cstdio>
#include <cstring>

#include "text/draw_text.h"
#include "text/utf8.h"

// next_strict_scalar moves `i` past each scalar it accepts. On false, `scalars` still holds those
// decoded before the bad sequence.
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
  // Pads to four hex digits and grows when needed: 0xE9 gives U+00E9, 0x1F600 gives U+1F600.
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
  // Only the first character that does not fit is named.
  for (char32_t u : scalars)
    if (!storable(u))
      return "holds a character the dictionary's code cannot hold (" + scalar_name(u) + ")";
  return "";
}

namespace {

struct FieldRule {
  const char* name;
  int capacity;  // codes
  int cells;     // of its row
};
// check_entry indexes this table and its own arrays of fields and targets with the same number, so
// the order must stay headword, short text, long text.
constexpr FieldRule kFields[3] = {
    {"headword", kHeadwordCapacity, kHeadwordCells},
    {"short text", kShortTextCapacity, kShortTextCells},
    {"long text", kLongTextCapacity, kLongTextCells},
};

// The text cut to its row's cells as the row draws it (the marks over the last cell stay), then
// to the field's capacity before the letter whose marks would not all fit.
ScriptText cut_to_fit(const ScriptText& text, int capacity, int cells) {
  ScriptText cut = cut_to_cells(text, cells);
  // Codes[end] is the first code dropped, so while it is a mark its letter must go too. With a
  // capacity of 10, a letter at 8 and marks at 9 and 10, `end` steps from 10 to 8 and the whole
  // cluster is left out.
  if (cut.length > capacity) {
    int end = capacity;  // the first code left out
    while (end > 0 && in_zero_width_codes(cut.codes[end])) --end;
    cut.length = static_cast<uint8_t>(end);
  }
  return cut;
}

// Why the field does not fit, or "".
std::string misfit(const FieldRule& rule, const ScriptText& text) {
  // A field longer than a ScriptText holds is longer than every capacity as well.
  if (text.length > rule.capacity || text.length >= kScriptTextCapacity)
    return std::string(rule.name) + " longer than " + std::to_string(rule.capacity) + " characters";
  // Reached only when the codes fit, so a field that is too long in both ways is reported for its
  // length alone.
  const int cells = drawn_cells(text);
  if (cells > rule.cells)
    return std::string(rule.name) + " " + std::to_string(cells) + " cells wide, wider than the " +
           std::to_string(rule.cells) + " cells of its row";
  return "";
}

}  // namespace

EntryCheck check_entry(const ImportEntry& entry, bool cut, DictRecord& record) {
  EntryCheck check;
  // Clears whatever a reused record held, since a refusal can return before all three fields are
  // set.
  record = DictRecord{};
  const std::string_view fields[3] = {entry.headword, entry.short_text, entry.long_text};
  ScriptText* targets[3] = {&record.headword, &record.short_text, &record.long_text};
  // All three fields are converted before any is measured, so a bad character in the long text is
  // reported ahead of a headword that is too wide.
  for (int f = 0; f < 3; ++f) {
    const std::string why = unstorable(fields[f]);
    if (!why.empty()) {
      check.refusal = std::string(kFields[f].name) + " " + why;
      // Compares with the exact wording that unstorable returns for broken UTF-8; change both
      // together, or broken input becomes skippable.
      check.unstorable = why != "not UTF-8";
      return check;
    }
    *targets[f] = from_utf8(fields[f]);
  }
  if (record.headword.length == 0) {
    check.refusal = "empty headword";
    return check;
  }
  if (record.headword.length == 1 && record.headword.codes[0] == '0') {
    check.refusal = "the headword \"0\" cannot be looked up (it leaves the look-up screen)";
    return check;
  }
  for (int f = 0; f < 3; ++f) {
    const std::string why = misfit(kFields[f], *targets[f]);
    if (why.empty()) continue;
    if (!cut) {
      check.refusal = why;
      return check;
    }
    *targets[f] = cut_to_fit(*targets[f], kFields[f].capacity, kFields[f].cells);
    // Kept only when cutting was asked for; import_entry prints it and still takes the entry.
    check.warnings.push_back(why + ": cut");
  }
  // A headword of marks alone, cut to nothing, is no headword.
  if (record.headword.length == 0) check.refusal = "empty headword when cut";
  return check;
}

namespace {

void tell(const ImportRun& run, std::string_view source, const std::string& message) {
  // A string_view need not end in a zero byte, so its length is passed as the precision.
  std::fprintf(run.messages, "%.*s: %s\n", static_cast<int>(source.size()), source.data(),
               message.c_str());
}

void tell_outcome(const ImportRun& run, const std::string& message) {
  std::fprintf(run.messages, "bilex-tool: %s\n", message.c_str());
}

std::string host_error(const std::string& what, const std::string& name, int host_errno) {
  return "cannot " + what + " " + name +
         (host_errno != 0 ? ": " + std::string(std::strerror(host_errno)) : "");
}

// Clearing `writing` makes repeated calls harmless: the append is abandoned once, however many
// refusals follow.
void stop_writing(ImportRun& run) {
  if (run.writing) append_abandon(run.append);
  run.writing = false;
}

std::string counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int import_start(ImportRun& run) {
  run.taken = run.refused = run.skipped = 0;
  run.write_failed = false;
  if (append_begin(run.append, run.data_name, run.index_name, run.failure)) {
    run.writing = true;
    return 0;
  }
  run.writing = false;
  // Without a system error number the failure lies in the state of the pair itself, so the message
  // points to mending it instead of giving an errno text.
  if (run.failure.host_errno == 0)
    tell_outcome(run, run.pair_name + ": " + run.failure.what + " (" + run.failure.file_name +
                          "); bilex mends the pair when it opens it");
  else
    tell_outcome(run, host_error(run.failure.what, run.failure.file_name, run.failure.host_errno) +
                          "; nothing was written to " + run.pair_name);
  return 1;
}

void import_refuse(ImportRun& run, std::string_view source, const std::string& reason) {
  tell(run, source, reason);
  ++run.refused;
  stop_writing(run);
}

bool import_entry(ImportRun& run, const ImportEntry& entry) {
  DictRecord record;
  const EntryCheck check = check_entry(entry, run.options.cut, record);
  if (!check.refusal.empty()) {
    // Skipping covers only characters without a code; broken UTF-8, an empty headword or a field
    // that does not fit still refuses the entry and so the import.
    if (check.unstorable && run.options.skip) {
      tell(run, entry.source, "skipped: " + check.refusal);
      ++run.skipped;
    } else {
      import_refuse(run, entry.source, check.refusal);
    }
    return !run.write_failed;
  }
  for (const std::string& warning : check.warnings) tell(run, entry.source, "warning: " + warning);
  // Counts entries that pass the check, also after a refusal has ended the writing.
  ++run.taken;
  if (run.writing && !append_record(run.append, record, run.failure)) {
    // The append is abandoned already.
    run.writing = false;
    // Makes this call and later ones return false, and makes import_finish report the failure.
    run.write_failed = true;
  }
  return !run.write_failed;
}

int import_abandon(ImportRun& run, const std::string& message) {
  stop_writing(run);
  tell_outcome(run, message + "; nothing was written to " + run.pair_name);
  return 1;
}

int import_finish(ImportRun& run) {
  // Told before the outcome, so the count appears whether or not the import succeeds.
  if (run.skipped > 0)
    tell_outcome(run, counted(run.skipped, "entry", "entries") +
                          " skipped for a character the dictionary's code cannot hold");
  // A failed write takes precedence over refusals. Its append is already closed, so import_abandon
  // only prints here.
  if (run.write_failed)
    return import_abandon(
        run, host_error(run.failure.what, run.failure.file_name, run.failure.host_errno));
  if (run.refused > 0)
    return import_abandon(run,
                          counted(run.refused, run.options.unit, run.options.units) + " refused");
  // Cleared before the commit, so that a later import_abandon on this run does not touch an append
  // that has been handed over.
  run.writing = false;
  if (append_commit(run.append, run.failure)) return 0;
  const AppendFailure& failure = run.failure;
  // The entries are in place but a later step failed, so the status is still 1 and the message
  // must not say that nothing was written.
  if (failure.entries_added) {
    tell_outcome(run, "the entries were added, but " +
                          host_error(failure.what, failure.file_name, failure.host_errno));
    return 1;
  }
  std::string message = host_error(failure.what, failure.file_name, failure.host_errno);
  message += failure.pair_out_of_step
                 ? "; the pair's two files are out of step, and bilex mends them when it opens"
                   " the pair"
                 : "; nothing was written to " + run.pair_name;
  tell_outcome(run, message);
  return 1;
}
