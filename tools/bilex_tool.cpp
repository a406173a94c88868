// bilex-tool: the dictionary pairs from a shell. Exports a pair as UTF-8 text, imports UTF-8 TSV
// lines as entries (all or nothing), and looks words up by the program's own match rule.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dict/append.h"
#include "dict/dict_files.h"
#include "dict/lookup.h"
#include "dict/pair_family.h"
#include "dict/pair_lock.h"
#include "dict/read_only.h"
#include "platform/ascii_case.h"
#include "text/utf8.h"
#include "tools/command_line.h"
#include "tools/format_commands.h"
#include "tools/import_core.h"
#include "tools/tsv_import.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: bilex-tool export [--tabfile] [--wait SECONDS] NAME [FILE]\n"
    "       bilex-tool export --stardict|--dictd [--title TITLE] [--wait SECONDS] NAME DIR\n"
    "       bilex-tool import [--cut] [--skip] [--wait SECONDS] NAME FILE|-\n"
    "       bilex-tool import --from stardict|dictd [--cut] [--skip] [--wait SECONDS] NAME FILE\n"
    "       bilex-tool lookup [--in short|long|any] NAME WORD\n"
    "       bilex-tool --help | --version\n"
    "NAME is a dictionary's path without extension (ENGLISH1, dicts/ENGLISH1): the pair of\n"
    "files NAME.DIC and NAME.IDX. Texts are UTF-8.\n"
    "  export   writes every entry in record order to FILE or standard output, one line each:\n"
    "           headword TAB short text TAB long text; with --tabfile as a StarDict tabfile\n"
    "           (headword TAB short text\\nlong text); with --stardict or --dictd as a StarDict\n"
    "           dictionary (DIR/NAME.ifo, .idx, .dict.dz) or a dictd database (DIR/NAME.index,\n"
    "           .dict.dz), its title TITLE or NAME\n"
    "  import   appends the lines of a TSV file (- for standard input) as entries: one to three\n"
    "           fields, at most 20, 20 and 50 characters and 15, 15 and 32 cells wide, as the\n"
    "           entry window shows them; --cut cuts a field that does not fit after its last\n"
    "           whole character instead of refusing the line. When any line is refused,\n"
    "           nothing is written. Creates the pair when it does not exist. --from reads a\n"
    "           StarDict dictionary (FILE.ifo) or a dictd database (FILE.index) instead: the\n"
    "           first line of each text is the short text, the rest the long text. --skip\n"
    "           skips, and counts, entries with a character the dictionary cannot hold.\n"
    "  lookup   prints every entry whose headword contains WORD (letters in either case):\n"
    "           number TAB headword TAB short text TAB long text; status 1 when none does.\n"
    "           --in short, long or any looks in the short text, the long text or either.\n"
    "A dictionary that another bilex is changing is waited for, up to --wait SECONDS (10 by\n"
    "default; lookup waits 10); then the command fails, saying the dictionary is in use.\n"
    "Status: 0 done, 1 failed (or nothing matched), 2 a wrong command line.\n";

int usage_error(const std::string& message) {
  std::fprintf(stderr, "bilex-tool: %s\n", message.c_str());
  std::fputs("Try 'bilex-tool --help'.\n", stderr);
  return kExitUsage;
}

int show_usage() {
  std::fputs(kUsage, stdout);
  return kExitDone;
}

// For faults met while working, as usage_error is for the command line. Standard error keeps the
// message out of exported or looked-up lines on standard output.
int failed(const std::string& message) {
  std::fprintf(stderr, "bilex-tool: %s\n", message.c_str());
  return kExitFailed;
}

// Takes the errno as an argument because a close made before the message can change the global
// one; callers with such a close in between save it first. With 0 the reason is left out.
std::string host_error(const std::string& what, const std::string& name, int host_errno) {
  return "cannot " + what + " " + name +
         (host_errno != 0 ? ": " + std::string(std::strerror(host_errno)) : "");
}

// What pair_names found. The commands test `refusal` before they use the file names, since with a
// refusal the two names belong to different dictionaries.
struct PairNames {
  std::string name;
  std::string data;
  std::string index;
  std::string refusal;  // "" or why the files found are no one dictionary's
};

// A NAME given with the extension of one of its files is taken as the pair's name. Its files are
// found as one family of names (the spelling given, else the one spelling there).
PairNames pair_names(std::string name) {
  // "ENGLISH1.dic" becomes "ENGLISH1". A NAME of just ".DIC" has only 4 characters and is kept,
  // since cutting it would leave no name.
  if (name.size() > 4) {
    const std::string extension = ascii_upper(name.substr(name.size() - 4));
    if (extension == ".DIC" || extension == ".IDX") name.resize(name.size() - 4);
  }
  const PairFiles files = find_pair_files(name);
  PairNames names{name, files.data_name, files.index_name, ""};
  if (files.family == PairFamily::kMixed)
    names.refusal = name + ": " + files.data_name + " and " + files.index_name +
                    " are not the files of one dictionary; nothing was done";
  return names;
}

// A command's arguments (argv[0] the command) as getopt_long reads them against the command's
// options: the options given, in order, with their arguments, and the operands left. --help and
// -h answer with the usage in every command.
// The commands' long options, which have no letters.
enum CommandOption {
  // main's kVersion has the value kFirstLongOnly itself, so these start one later and the values
  // stay distinct.
  kTabfile = kFirstLongOnly + 1,
  kCut,
  kStardict,
  kDictd,
  kTitle,
  kFrom,
  kSkip,
  kIn,
  kWait
};

struct GivenOption {
  int code;  // the option's `val`
  std::string argument;
};
// The scan only notes `help` and `wrong`, and the command acts on them. Each command tests `wrong`
// first, so a bad option next to --help is still an error.
struct CommandLine {
  std::vector<GivenOption> given;
  std::vector<std::string> operands;
  bool help = false;
  std::string wrong;  // "" or what is wrong
};

CommandLine read_command_line(int argc, char** argv, std::vector<option> options) {
  CommandLine line;
  // The vector is a copy, so a command lists just its own options; --help and the all-zero entry
  // that ends the table for getopt_long are added here.
  options.push_back({"help", no_argument, nullptr, 'h'});
  options.push_back({nullptr, 0, nullptr, 0});
  // main has already scanned with "+". In glibc a 0 also drops that order; otherwise the scan
  // would stop at the first operand and "export NAME --tabfile" would take --tabfile for a second
  // operand.
  optind = 0;  // a fresh scan of a new argument vector
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options.data(), nullptr)) != -1;) {
    if (c == 'h') {
      line.help = true;
    } else if (c == '?' || c == ':') {
      // Only the first fault is kept; the scan goes on, but later ones do not replace it.
      if (line.wrong.empty())
        line.wrong = std::string(c == ':' ? "option needs an argument: " : "unknown option ") +
                     option_at_fault(argv);
    } else {
      line.given.push_back({c, optarg != nullptr ? optarg : ""});
    }
  }
  // By now the operands stand together at the end, from optind on. A lone "-" is among them, as is
  // whatever follows "--".
  for (int i = optind; i < argc; ++i) line.operands.push_back(argv[i]);
  return line;
}

bool given(const CommandLine& line, int code) {
  for (const GivenOption& option : line.given)
    if (option.code == code) return true;
  return false;
}

// The argument of the option's last use, or "".
std::string argument_of(const CommandLine& line, int code) {
  // Each use overwrites the one before. An option given with an empty argument also yields "", so
  // whether it was given at all is a question for given().
  std::string argument;
  for (const GivenOption& option : line.given)
    if (option.code == code) argument = option.argument;
  return argument;
}

// --- the pair's lock ---

constexpr int kDefaultWaitSeconds = 10;
constexpr option kWaitOption = {"wait", required_argument, nullptr, kWait};

// The seconds of --wait (the last one given), or what is wrong with them.
std::string wait_seconds_of(const CommandLine& line, int& seconds) {
  // Set before the scan, so a command line without --wait gets the default.
  seconds = kDefaultWaitSeconds;
  for (const GivenOption& option : line.given) {
    // Every --wait is checked, not just the one that counts: "--wait x --wait 5" is refused for
    // its x.
    if (option.code != kWait) continue;
    char* end = nullptr;
    const long n = std::strtol(option.argument.c_str(), &end, 10);
    // An empty argument is tested by itself, because strtol would give 0 with `end` at the closing
    // zero, as for a good number. "5s" stops at the s and is refused. A number too big for a long
    // comes back as the largest or smallest long, outside the range either way.
    if (option.argument.empty() || *end != '\0' || n < 0 || n > 86400)
      return "--wait takes a number of seconds from 0 to 86400, not " + option.argument;
    seconds = static_cast<int>(n);
  }
  return "";
}

// Locks the pair for the whole command, waiting for another bilex up to `seconds`. Returns ""
// or the message to fail with.
std::string lock_for_command(PairLock& lock, const PairNames& names, PairAccess access,
                             int seconds) {
  // A reader of a pair that is not there has nothing to wait for, and leaves no lock files.
  if (access == PairAccess::kRead && !file_exists(names.data) && !file_exists(names.index))
    return "";
  // The wait is given in milliseconds. The 86400 seconds that wait_seconds_of allows make
  // 86,400,000, which fits an int; a higher limit there has to keep this product in range.
  const PairLockAnswer answer =
      lock_pair_waiting(lock, names.data, names.index, access, seconds * 1000);
  if (answer == PairLockAnswer::kLocked) return "";
  if (answer == PairLockAnswer::kInUse)
    return names.name + " is in use by another bilex (waited " + std::to_string(seconds) +
           (seconds == 1 ? " second)" : " seconds)");
  // errno is read as lock_pair_waiting left it, so no call that might change it may come between.
  return host_error("lock", lock.failed_lock_file, errno);
}

// --- export ---

// Whether `path` names the file open as `descriptor` (through any spelling or link of its name).
bool is_open_file(const std::string& path, int descriptor) {
  struct stat there = {};
  struct stat open = {};
  // Device and inode together name a file whatever its path. A path that leads nowhere yet gives
  // false, which is why is_pair_file compares names as well.
  return descriptor >= 0 && stat(path.c_str(), &there) == 0 && fstat(descriptor, &open) == 0 &&
         there.st_dev == open.st_dev && there.st_ino == open.st_ino;
}

std::string folder_part(const std::string& path) {
  // "a" gives ".", "/a" gives "/" and "d/a" gives "d". The root needs its own case, as cutting
  // before its slash would leave an empty path.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string upper_last_part(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return ascii_upper(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Whether two paths name one name of one folder but for the case of its letters.
bool same_name_but_case(const std::string& a, const std::string& b) {
  struct stat folder_a = {};
  struct stat folder_b = {};
  // The names are compared first, then the folders by device and inode, so different spellings of
  // one folder still match. The files themselves need not exist, only their folders.
  return upper_last_part(a) == upper_last_part(b) && stat(folder_part(a).c_str(), &folder_a) == 0 &&
         stat(folder_part(b).c_str(), &folder_b) == 0 && folder_a.st_dev == folder_b.st_dev &&
         folder_a.st_ino == folder_b.st_ino;
}

// Whether the export's FILE is one of the pair's own files, which writing would empty: the same
// file by any path or link, or a name that differs from a file's only in case (which the
// program takes for that file), also at the end of links that lead to no file yet.
bool is_pair_file(const std::string& path, const RecordFile& data, const PairNames& names) {
  // The caller has the data file open already, so its descriptor serves here. The index is opened
  // for this test alone and closed again before the answer.
  if (is_open_file(path, data.descriptor)) return true;
  RecordFile index{.name = names.index};
  if (open_for_reading(index, kIndexRecordSize)) {
    const bool same = is_open_file(path, index.descriptor);
    close_file(index);
    if (same) return true;
  }
  // Links are followed one step at a time, and each name on the way is compared. stat cannot reach
  // the end of a link to a file that is not there, but fopen for writing would create that very
  // file.
  std::string name = path;
  for (int links = 0; links < 40; ++links) {
    if (same_name_but_case(name, names.data) || same_name_but_case(name, names.index)) return true;
    char target[4096];
    // readlink writes no closing zero, so one byte of the buffer is kept for it.
    const ssize_t length = readlink(name.c_str(), target, sizeof target - 1);
    // The name is no link, or nothing is there: the chain has ended without meeting a name of the
    // pair.
    if (length <= 0) return false;
    target[length] = '\0';
    // A relative target counts from the folder of the link, not from the current one: "out/x"
    // pointing to "../A.DIC" goes on as "out/../A.DIC".
    name = target[0] == '/' ? std::string(target) : folder_part(name) + "/" + target;
  }
  return true;  // a loop of links: written through, it would go nowhere good
}

std::string escaped_for_tabfile(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Doubled, so that a backslash of the text followed by an n cannot be read as the \n that
    // run_export puts between the short and the long text.
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool has_code_without_character(const ScriptText& text) {
  // 235 has no single character, so unicode_of_code gives 0 for it, yet to_utf8 writes it as two
  // marks and nothing is lost.
  for (int i = 0; i < text.length; ++i)
    if (text.codes[i] != 235 && unicode_of_code(text.codes[i]) == 0) return true;
  return false;
}

// Settles the command line first, then finds the pair, locks it for reading and only then opens or
// creates files. StarDict and dictd go to export_in_format; TSV and tabfile lines are written
// here, one record at a time.
int run_export(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv,
                                                     {{"tabfile", no_argument, nullptr, kTabfile},
                                                      {"stardict", no_argument, nullptr, kStardict},
                                                      {"dictd", no_argument, nullptr, kDictd},
                                                      {"title", required_argument, nullptr, kTitle},
                                                      kWaitOption});
  int wait_seconds = 0;
  std::string wrong = command_line.wrong;
  // Looked at only when the scan found nothing wrong, so the message names the first fault.
  if (wrong.empty()) wrong = wait_seconds_of(command_line, wait_seconds);
  if (!wrong.empty()) return usage_error("export: " + wrong);
  if (command_line.help) return show_usage();
  const bool tabfile = given(command_line, kTabfile);
  const bool stardict = given(command_line, kStardict);
  const bool dictd = given(command_line, kDictd);
  const std::vector<std::string>& operands = command_line.operands;
  // The three flags add up as 0 or 1 each, so a sum above 1 means that two formats were asked for.
  if (tabfile + stardict + dictd > 1)
    return usage_error("export: --tabfile, --stardict and --dictd exclude each other");
  const std::string title = argument_of(command_line, kTitle);
  if (title.find_first_of("\r\n") != std::string::npos)
    return usage_error("export: TITLE is one line");
  // Asks whether the option was used, not whether it has a text: an empty --title with --tabfile
  // is refused too. With StarDict or dictd an absent title goes on as "".
  if (given(command_line, kTitle) && !stardict && !dictd)
    return usage_error("export: --title goes with --stardict or --dictd");
  if (stardict || dictd) {
    if (operands.size() != 2) return usage_error("export: NAME DIR expected");
    const PairNames names = pair_names(operands[0]);
    if (!names.refusal.empty()) return failed(names.refusal);
    PairLock lock;
    const std::string in_use = lock_for_command(lock, names, PairAccess::kRead, wait_seconds);
    if (!in_use.empty()) return failed(in_use);
    if (!file_exists(names.data))
      return failed("no dictionary " + names.name + " (" + names.data + ")");
    return export_in_format(stardict ? DictFormat::kStardict : DictFormat::kDictd, names.name,
                            names.data, names.index, operands[1], title);
  }
  if (operands.empty() || operands.size() > 2) return usage_error("export: NAME [FILE] expected");
  const PairNames names = pair_names(operands[0]);
  if (!names.refusal.empty()) return failed(names.refusal);
  PairLock lock;
  const std::string in_use = lock_for_command(lock, names, PairAccess::kRead, wait_seconds);
  if (!in_use.empty()) return failed(in_use);
  RecordFile data{.name = names.data};
  if (!open_for_reading(data, kDictRecordSize)) {
    // ENOENT gets a message of its own, since a mistyped NAME ends here; other reasons are told as
    // the system words them.
    if (errno == ENOENT) return failed("no dictionary " + names.name + " (" + names.data + ")");
    return failed(host_error("open", names.data, errno));
  }
  FILE* out = stdout;
  const bool to_file = operands.size() == 2 && operands[1] != "-";
  // Has to come before the fopen below, whose "wb" empties an existing file at once: exporting
  // ENGLISH1 to ENGLISH1.DIC would destroy the entries before they were read.
  if (to_file && is_pair_file(operands[1], data, names)) {
    close_file(data);
    return failed("will not write the export over " + operands[1] + ", a file of " + names.name);
  }
  if (to_file) {
    out = std::fopen(operands[1].c_str(), "wb");
    if (out == nullptr) {
      // Kept before close_file, which may change errno.
      const int saved = errno;
      close_file(data);
      return failed(host_error("create", operands[1], saved));
    }
  }
  const int32_t count = record_count(data);
  for (int32_t k = 0; k < count; ++k) {
    DictRecord record;
    read_record(data, record);
    // Only a warning: the entry is still written without those codes, and the status is not
    // changed. Its number counts from 1, as in the output of lookup.
    if (has_code_without_character(record.headword) ||
        has_code_without_character(record.short_text) ||
        has_code_without_character(record.long_text))
      std::fprintf(stderr, "bilex-tool: %s: entry %d: codes without a character were left out\n",
                   names.data.c_str(), k + 1);
    const std::string headword = to_utf8(record.headword);
    std::string line;
    if (tabfile) {
      line = headword + '\t' + escaped_for_tabfile(to_utf8(record.short_text));
      // These are a backslash and the letter n, not a line break, so the entry stays on one line.
      // An entry without a long text ends after its short text, with no \n.
      if (record.long_text.length > 0)
        line += "\\n" + escaped_for_tabfile(to_utf8(record.long_text));
    } else {
      // No field can break the line or add a column: to_utf8 leaves out the codes below 32, tab
      // and line feed among them.
      line = headword + '\t' + to_utf8(record.short_text) + '\t' + to_utf8(record.long_text);
    }
    line += '\n';
    // The result is not looked at here, as a failed write marks the stream and ferror finds the
    // mark after the loop.
    std::fwrite(line.data(), 1, line.size(), out);
  }
  close_file(data);
  // fflush pushes out what is still buffered, so that a full disk shows up here and not after the
  // status has been settled.
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  const int saved = errno;
  // Closing a file can fail by itself, so its answer counts too. Standard output is not closed
  // here.
  const bool closed = !to_file || std::fclose(out) == 0;
  if (!written || !closed)
    return failed(host_error("write", to_file ? operands[1] : "standard output", saved));
  return kExitDone;
}

// --- import ---

int run_import(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv,
                                                     {{"cut", no_argument, nullptr, kCut},
                                                      {"skip", no_argument, nullptr, kSkip},
                                                      {"from", required_argument, nullptr, kFrom},
                                                      kWaitOption});
  int wait_seconds = 0;
  std::string wrong = command_line.wrong;
  if (wrong.empty()) wrong = wait_seconds_of(command_line, wait_seconds);
  if (!wrong.empty()) return usage_error("import: " + wrong);
  if (command_line.help) return show_usage();
  const std::vector<std::string>& operands = command_line.operands;
  if (operands.size() != 2) return usage_error("import: NAME FILE|- expected");
  const PairNames names = pair_names(operands[0]);
  if (!names.refusal.empty()) return failed(names.refusal);
  // A StarDict dictionary has an .idx file of its own, which may share its name with the pair's
  // index. This is asked before anything is written, as the import would otherwise read from a
  // file it is replacing.
  if (given(command_line, kFrom)) {
    const std::string shared = source_file_of_pair(operands[1], names.data, names.index);
    if (!shared.empty())
      return failed(shared + " is a file of the dictionary to import, not of " + names.name +
                    "; nothing was written (import into another NAME)");
  }
  // Held from before the first entry is written aside until the pair is in place.
  PairLock lock;
  // A TSV from standard input takes its lock further down. On both ways the lock is held before
  // import_start is called.
  if (operands[1] != "-" || given(command_line, kFrom)) {
    const std::string in_use = lock_for_command(lock, names, PairAccess::kWrite, wait_seconds);
    if (!in_use.empty()) return failed(in_use + "; nothing was written");
  }
  if (given(command_line, kFrom)) {
    const std::string format_name = argument_of(command_line, kFrom);
    DictFormat format = DictFormat::kStardict;
    if (!dict_format_named(format_name, format))
      return usage_error("import: unknown format " + format_name + " (stardict or dictd)");
    // Their texts are read by offsets, which standard input cannot give.
    if (operands[1] == "-") return usage_error("import: --from reads a file, not standard input");
    ImportRun run;
    run.pair_name = names.name;
    run.data_name = names.data;
    run.index_name = names.index;
    run.options.cut = given(command_line, kCut);
    run.options.skip = given(command_line, kSkip);
    run.options.unit = "entry";
    run.options.units = "entries";
    int status = import_start(run);
    // A run that did not start has its status from import_start and goes to neither import_finish
    // nor import_abandon; the TSV way below keeps the same rule.
    if (status != 0) return status;
    std::string error;
    const bool read = read_in_format(
        format, operands[1],
        [&](const SourceEntry& entry) {
          // A refused entry is handed to the run with its position and never reaches import_entry.
          // A warning is only printed, and its entry is imported like the others.
          if (!entry.refusal.empty()) {
            import_refuse(run, entry.position, entry.refusal);
            return true;
          }
          if (!entry.warning.empty())
            std::fprintf(run.messages, "%s: warning: %s\n", entry.position.c_str(),
                         entry.warning.c_str());
          return import_entry(run,
                              {entry.headword, entry.short_text, entry.long_text, entry.position});
        },
        error);
    // A started run ends in exactly one of these: import_finish when the source was read through,
    // import_abandon with the reason when it was not.
    return read ? import_finish(run) : import_abandon(run, error);
  }
  const bool from_stdin = operands[1] == "-";
  const std::string source = from_stdin ? "(standard input)" : operands[1];
  FILE* in = from_stdin ? stdin : std::fopen(operands[1].c_str(), "rb");
  if (in == nullptr) return failed(host_error("open", source, errno));
  if (from_stdin) {
    const std::string in_use = lock_for_command(lock, names, PairAccess::kWrite, wait_seconds);
    if (!in_use.empty()) return failed(in_use + "; nothing was written");
  }

  ImportRun run;
  run.pair_name = names.name;
  run.data_name = names.data;
  run.index_name = names.index;
  run.options.cut = given(command_line, kCut);
  run.options.skip = given(command_line, kSkip);
  int status = import_start(run);
  if (status == 0) {
    const bool read = read_tsv(in, source, run);
    // Saved straight after the reading, so that the message tells the errno read_tsv left.
    const int saved = errno;
    status = read ? import_finish(run) : import_abandon(run, host_error("read", source, saved));
  }
  if (!from_stdin) std::fclose(in);
  return status;
}

// --- lookup ---

int run_lookup(int argc, char** argv) {
  // Checks the word first, then locks the pair, opens both files and compares their counts. With
  // --in it reads every record's texts; without it the index is searched for headwords. There is
  // no --wait here, so the default wait applies.
  const CommandLine command_line =
      read_command_line(argc, argv, {{"in", required_argument, nullptr, kIn}});
  if (!command_line.wrong.empty()) return usage_error("lookup: " + command_line.wrong);
  if (command_line.help) return show_usage();
  const std::vector<std::string>& operands = command_line.operands;
  if (operands.size() != 2) return usage_error("lookup: NAME WORD expected");
  // --in: the texts looked in instead of the headword.
  const std::string texts = argument_of(command_line, kIn);
  const bool in_texts = given(command_line, kIn);
  // Tested by in_texts, so an empty --in is refused and does not fall back to the headwords.
  if (in_texts && texts != "short" && texts != "long" && texts != "any")
    return usage_error("lookup: --in takes short, long or any");
  const PairNames names = pair_names(operands[0]);
  if (!names.refusal.empty()) return failed(names.refusal);
  const std::string& word_utf8 = operands[1];
  // Every headword holds the empty word: a look-up of it would list the whole dictionary.
  if (word_utf8.empty()) return usage_error("lookup: WORD is empty");
  std::vector<char32_t> scalars;
  // Broken UTF-8 is a wrong command line, status 2. A well-formed word that the code cannot hold
  // passes here, skips both searches below and ends as not found, status 1.
  if (!decode_utf8(word_utf8, scalars)) return usage_error("lookup: WORD is not UTF-8");

  RecordFile index{.name = names.index};
  RecordFile data{.name = names.data};
  PairLock lock;
  const std::string in_use = lock_for_command(lock, names, PairAccess::kRead, kDefaultWaitSeconds);
  if (!in_use.empty()) return failed(in_use);
  if (!open_for_reading(data, kDictRecordSize)) {
    if (errno == ENOENT) return failed("no dictionary " + names.name + " (" + names.data + ")");
    return failed(host_error("open", names.data, errno));
  }
  if (!open_for_reading(index, kIndexRecordSize)) {
    const int saved = errno;
    close_file(data);
    return failed(host_error("open", names.index, saved));
  }
  // The two files go together by position: a match at k in the index is printed from record k of
  // the data. With unequal counts a headword could be shown with the texts of another entry, so
  // nothing is looked up.
  if (record_count(data) != record_count(index)) {
    close_file(data);
    close_file(index);
    return failed(names.name +
                  ": the two files hold different numbers of entries; bilex mends"
                  " the pair when it opens it");
  }
  // A word the dictionary's code cannot hold is in no entry.
  bool found = false;
  // Shared by both searches. k counts from 0 and the printed number from 1; `found` decides the
  // exit status.
  const auto print = [&](int32_t k, const DictRecord& record) {
    const std::string line = std::to_string(k + 1) + '\t' + to_utf8(record.headword) + '\t' +
                             to_utf8(record.short_text) + '\t' + to_utf8(record.long_text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    found = true;
  };
  if (in_texts && unstorable(word_utf8).empty()) {
    const ScriptText word = from_utf8(word_utf8);
    const int32_t count = record_count(data);
    for (int32_t k = 0; k < count; ++k) {
      DictRecord record;
      read_record(data, record);
      // "any" is neither "long" nor "short", so both texts are tried; "short" skips the second
      // test and "long" the first. An entry that holds the word in both is printed once.
      if ((texts != "long" && text_holds(record.short_text, word)) ||
          (texts != "short" && text_holds(record.long_text, word)))
        print(k, record);
    }
  } else if (unstorable(word_utf8).empty()) {
    const ScriptText word = from_utf8(word_utf8);
    IndexRecord match;
    // The search goes through the index alone; a data record is read only for a match.
    for (int32_t k = find_next_match(index, word, match); k != kNoMatch;
         k = find_next_match(index, word, match)) {
      print(k, read_match(data, k));
    }
  }
  close_file(data);
  close_file(index);
  if (std::fflush(stdout) != 0) return failed(host_error("write", "standard output", errno));
  // Finding nothing gives status 1 without a message, so a shell can test for a word.
  return found ? kExitDone : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  enum Option { kVersion = kFirstLongOnly };
  // Only the options that may stand before the command. The "+" below ends the scan at the command
  // word; without it "export --tabfile NAME" would fail here, as main does not know --tabfile.
  static constexpr option kOptions[] = {
      {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, kVersion}, {}};
  opterr = 0;
  // The options before the command; the command's own follow it.
  for (int c; (c = getopt_long(argc, argv, "+:h", kOptions, nullptr)) != -1;) {
    if (c == 'h') return show_usage();
    if (c == kVersion) return print_version("bilex-tool");
    return usage_error("unknown option " + option_at_fault(argv));
  }
  if (optind >= argc) return usage_error("a command is expected: export, import or lookup");
  const std::string command = argv[optind];
  // The command word becomes argv[0] of a shorter vector, which getopt_long passes over like a
  // program name: for "bilex-tool export NAME" optind is 1 and 3 arguments become 2. Both values
  // are taken before read_command_line resets optind.
  const int command_argc = argc - optind;
  char** command_argv = argv + optind;
  if (command == "export") return run_export(command_argc, command_argv);
  if (command == "import") return run_import(command_argc, command_argv);
  if (command == "lookup") return run_lookup(command_argc, command_argv);
  return usage_error("unknown command " + command);
}
