// bilex-tool: the dictionary pairs from a shell. Exports a pair as UTF-8 text, imports UTF-8 TSV
// lines as entries (all or nothing), and looks words up by the program's own match rule.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dict/append.h"
#include "dict/dict_files.h"
#include "dict/lookup.h"
#include "dict/read_only.h"
#include "text/utf8.h"
#include "tools/format_commands.h"
#include "tools/tsv_import.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: bilex-tool export [--tabfile] NAME [FILE]\n"
    "       bilex-tool import [--cut] NAME FILE|-\n"
    "       bilex-tool lookup NAME WORD\n"
    "NAME is a dictionary's path without extension (ENGLISH1, dicts/ENGLISH1): the pair of\n"
    "files NAME.DIC and NAME.IDX. Texts are UTF-8.\n"
    "  export   writes every entry in record order to FILE or standard output, one line each:\n"
    "           headword TAB short text TAB long text; with --tabfile as a StarDict tabfile\n"
    "           (headword TAB short text\\nlong text)\n"
    "  import   appends the lines of a TSV file (- for standard input) as entries: one to three\n"
    "           fields, at most 20, 20 and 50 characters; --cut cuts longer fields instead of\n"
    "           refusing the line. When any line is refused, nothing is written. Creates the\n"
    "           pair when it does not exist.\n"
    "  lookup   prints every entry whose headword contains WORD (letters in either case):\n"
    "           number TAB headword TAB short text TAB long text; status 1 when none does\n"
    "Status: 0 done, 1 failed (or nothing matched), 2 a wrong command line.\n";

int usage_error(const std::string& message) {
  std::fprintf(stderr, "bilex-tool: %s\n", message.c_str());
  std::fputs("Try 'bilex-tool --help'.\n", stderr);
  return kExitUsage;
}

int failed(const std::string& message) {
  std::fprintf(stderr, "bilex-tool: %s\n", message.c_str());
  return kExitFailed;
}

std::string host_error(const std::string& what, const std::string& name, int host_errno) {
  return "cannot " + what + " " + name +
         (host_errno != 0 ? ": " + std::string(std::strerror(host_errno)) : "");
}

struct PairNames {
  std::string name;
  std::string data;
  std::string index;
};

// A NAME given with the extension of one of its files is taken as the pair's name.
PairNames pair_names(std::string name) {
  if (name.size() > 4) {
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (extension == ".DIC" || extension == ".IDX") name.resize(name.size() - 4);
  }
  return {name, name + ".DIC", name + ".IDX"};
}

// Splits a command's arguments into its one optional flag and its operands; "--" ends the
// options. Returns "" or what is wrong.
std::string parse_arguments(const std::vector<std::string>& arguments, const char* flag_name,
                            bool& flag, std::vector<std::string>& operands) {
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      options = false;
    } else if (options && flag_name != nullptr && argument == flag_name) {
      flag = true;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      return "unknown option " + argument;
    } else {
      operands.push_back(argument);
    }
  }
  return "";
}

// --- export ---

// Whether `path` names the file open as `descriptor` (through any spelling or link of its name).
bool is_open_file(const std::string& path, int descriptor) {
  struct stat there = {};
  struct stat open = {};
  return descriptor >= 0 && stat(path.c_str(), &there) == 0 && fstat(descriptor, &open) == 0 &&
         there.st_dev == open.st_dev && there.st_ino == open.st_ino;
}

// Whether the export's FILE is one of the pair's own files, which writing would empty.
bool is_pair_file(const std::string& path, const RecordFile& data, const PairNames& names) {
  if (is_open_file(path, data.descriptor)) return true;
  RecordFile index{.name = names.index};
  if (!open_for_reading(index, kIndexRecordSize)) return false;
  const bool same = is_open_file(path, index.descriptor);
  close_file(index);
  return same;
}

std::string escaped_for_tabfile(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool has_code_without_character(const ScriptText& text) {
  for (int i = 0; i < text.length; ++i)
    if (text.codes[i] != 235 && unicode_of_code(text.codes[i]) == 0) return true;
  return false;
}

int run_export_in_format(const std::vector<std::string>& arguments) {
  std::vector<std::string> operands;
  std::string title;
  DictFormat format = DictFormat::kStardict;
  int formats = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--stardict" || arguments[i] == "--dictd") {
      dict_format_named(arguments[i].substr(2), format);
      ++formats;
    } else if (arguments[i] == "--title" && i + 1 < arguments.size()) {
      title = arguments[++i];
    } else if (arguments[i].size() > 1 && arguments[i][0] == '-') {
      return usage_error("export: unknown option " + arguments[i]);
    } else {
      operands.push_back(arguments[i]);
    }
  }
  if (formats != 1) return usage_error("export: one format expected");
  if (operands.size() != 2) return usage_error("export: NAME DIR expected");
  const PairNames names = pair_names(operands[0]);
  if (!file_exists(names.data))
    return failed("no dictionary " + names.name + " (" + names.data + ")");
  return export_in_format(format, names.name, names.data, names.index, operands[1], title);
}

int run_export(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments)
    if (argument == "--stardict" || argument == "--dictd") return run_export_in_format(arguments);
  bool tabfile = false;
  std::vector<std::string> operands;
  const std::string wrong = parse_arguments(arguments, "--tabfile", tabfile, operands);
  if (!wrong.empty()) return usage_error("export: " + wrong);
  if (operands.empty() || operands.size() > 2) return usage_error("export: NAME [FILE] expected");
  const PairNames names = pair_names(operands[0]);
  RecordFile data{.name = names.data};
  if (!open_for_reading(data, kDictRecordSize)) {
    if (errno == ENOENT) return failed("no dictionary " + names.name + " (" + names.data + ")");
    return failed(host_error("open", names.data, errno));
  }
  FILE* out = stdout;
  const bool to_file = operands.size() == 2 && operands[1] != "-";
  if (to_file && is_pair_file(operands[1], data, names)) {
    close_file(data);
    return failed("will not write the export over " + operands[1] + ", a file of " + names.name);
  }
  if (to_file) {
    out = std::fopen(operands[1].c_str(), "wb");
    if (out == nullptr) {
      const int saved = errno;
      close_file(data);
      return failed(host_error("create", operands[1], saved));
    }
  }
  const int32_t count = record_count(data);
  for (int32_t k = 0; k < count; ++k) {
    DictRecord record;
    read_record(data, record);
    if (has_code_without_character(record.headword) ||
        has_code_without_character(record.short_text) ||
        has_code_without_character(record.long_text))
      std::fprintf(stderr, "bilex-tool: %s: entry %d: codes without a character were left out\n",
                   names.data.c_str(), k + 1);
    const std::string headword = to_utf8(record.headword);
    std::string line;
    if (tabfile) {
      line = headword + '\t' + escaped_for_tabfile(to_utf8(record.short_text));
      if (record.long_text.length > 0)
        line += "\\n" + escaped_for_tabfile(to_utf8(record.long_text));
    } else {
      line = headword + '\t' + to_utf8(record.short_text) + '\t' + to_utf8(record.long_text);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  close_file(data);
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  const int saved = errno;
  const bool closed = !to_file || std::fclose(out) == 0;
  if (!written || !closed)
    return failed(host_error("write", to_file ? operands[1] : "standard output", saved));
  return kExitDone;
}

// --- import ---

bool read_all(FILE* in, std::string& bytes) {
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
  return !std::ferror(in);
}

int run_import(const std::vector<std::string>& arguments) {
  bool cut = false;
  std::vector<std::string> operands;
  const std::string wrong = parse_arguments(arguments, "--cut", cut, operands);
  if (!wrong.empty()) return usage_error("import: " + wrong);
  if (operands.size() != 2) return usage_error("import: NAME FILE|- expected");
  const PairNames names = pair_names(operands[0]);
  const bool from_stdin = operands[1] == "-";
  const std::string source = from_stdin ? "(standard input)" : operands[1];
  std::string text;
  FILE* in = from_stdin ? stdin : std::fopen(operands[1].c_str(), "rb");
  if (in == nullptr) return failed(host_error("open", source, errno));
  const bool read = read_all(in, text);
  const int saved = errno;
  if (!from_stdin) std::fclose(in);
  if (!read) return failed(host_error("read", source, saved));

  std::vector<DictRecord> entries;
  std::vector<TsvNote> notes;
  const int refused = parse_tsv_text(text, cut, entries, notes);
  for (const TsvNote& note : notes)
    std::fprintf(stderr, "%s:%d: %s%s\n", source.c_str(), note.line_number,
                 note.warning ? "warning: " : "", note.message.c_str());
  if (refused > 0)
    return failed(std::to_string(refused) + (refused == 1 ? " line" : " lines") +
                  " refused; nothing was written to " + names.name);

  AppendFailure failure;
  if (append_entries(names.data, names.index, entries, failure)) return kExitDone;
  if (failure.entries_added)
    return failed("the entries were added, but " +
                  host_error(failure.what, failure.file_name, failure.host_errno));
  if (failure.host_errno == 0)
    return failed(names.name + ": " + failure.what + " (" + failure.file_name +
                  "); bilex mends the pair when it opens it");
  std::string message = host_error(failure.what, failure.file_name, failure.host_errno);
  message += failure.pair_out_of_step
                 ? "; the pair's two files are out of step, and bilex mends them when it opens"
                   " the pair"
                 : "; nothing was written to " + names.name;
  return failed(message);
}

// --- lookup ---

int run_lookup(const std::vector<std::string>& arguments) {
  bool unused = false;
  std::vector<std::string> operands;
  const std::string wrong = parse_arguments(arguments, nullptr, unused, operands);
  if (!wrong.empty()) return usage_error("lookup: " + wrong);
  if (operands.size() != 2) return usage_error("lookup: NAME WORD expected");
  const PairNames names = pair_names(operands[0]);
  const std::string& word_utf8 = operands[1];
  std::vector<char32_t> scalars;
  if (!decode_utf8(word_utf8, scalars)) return usage_error("lookup: WORD is not UTF-8");

  RecordFile index{.name = names.index};
  RecordFile data{.name = names.data};
  if (!open_for_reading(data, kDictRecordSize)) {
    if (errno == ENOENT) return failed("no dictionary " + names.name + " (" + names.data + ")");
    return failed(host_error("open", names.data, errno));
  }
  if (!open_for_reading(index, kIndexRecordSize)) {
    const int saved = errno;
    close_file(data);
    return failed(host_error("open", names.index, saved));
  }
  if (record_count(data) != record_count(index)) {
    close_file(data);
    close_file(index);
    return failed(names.name +
                  ": the two files hold different numbers of entries; bilex mends"
                  " the pair when it opens it");
  }
  // A word the dictionary's code cannot hold is in no headword.
  bool found = false;
  if (unstorable(word_utf8).empty()) {
    const ScriptText word = from_utf8(word_utf8);
    IndexRecord match;
    for (int32_t k = find_next_match(index, word, match); k != kNoMatch;
         k = find_next_match(index, word, match)) {
      const DictRecord record = read_match(data, k);
      const std::string line = std::to_string(k + 1) + '\t' + to_utf8(record.headword) + '\t' +
                               to_utf8(record.short_text) + '\t' + to_utf8(record.long_text) + '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
      found = true;
    }
  }
  close_file(data);
  close_file(index);
  if (std::fflush(stdout) != 0) return failed(host_error("write", "standard output", errno));
  return found ? kExitDone : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return kExitDone;
    }
  }
  if (arguments.empty()) return usage_error("a command is expected: export, import or lookup");
  const std::string command = arguments[0];
  arguments.erase(arguments.begin());
  if (command == "export") return run_export(arguments);
  if (command == "import") return run_import(arguments);
  if (command == "lookup") return run_lookup(arguments);
  return usage_error("unknown command " + command);
}
