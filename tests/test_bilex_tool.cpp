// bilex-tool run as a process on pairs in a scratch folder: export and import, their refusals,
// the all-or-nothing append under failing and crashing writes, and lookup.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dict/append.h"
#include "platform/file_io.h"
#include "tests/dictionary_fixture.h"
#include "text/draw_text.h"
#include "text/utf8.h"

namespace {

// Builds small dictionaries as raw files, runs the command-line tool on them through the shell and
// compares exit status, both outputs and the resulting bytes with expected ones. A dictionary is a
// pair: a .DIC of 93-byte records and an .IDX that repeats the first 21 bytes of each record, so
// the tests check that the two agree. run_tool gives a ToolRun with the outcome of one process,
// while the scratch folder carries the state from one run to the next within a test. The
// failed-append test calls append_entries directly, and the crash test mends the pair in this
// process between two runs of the tool.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool in `dir` with the arguments (shell words); `environment` is put before it.
ToolRun run_tool(const ScratchDir& dir, const std::string& arguments,
                 const std::string& environment = "") {
  // The arguments go in unquoted, so a caller can pass several words or a redirection such as "<
  // new.tsv". The environment stands right before the tool, which limits an assignment in it to
  // that one process.
  const std::string command = "cd '" + dir.path + "' && " + environment + " '" + BILEX_TOOL + "' " +
                              arguments + " >tool.out 2>tool.err";
  const int status = std::system(command.c_str());
  ToolRun run;
  // std::system returns a wait status, not an exit code. A shell that could not be started or did
  // not exit normally gives -1, which no expected status in these tests equals.
  run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The next run in the same folder overwrites both files, so their contents are copied into the
  // result now.
  run.out = string_of(read_file_bytes(dir.file("tool.out")));
  run.err = string_of(read_file_bytes(dir.file("tool.err")));
  return run;
}

std::vector<std::string> folder_names(const ScratchDir& dir) {
  std::vector<std::string> names;
  // The lock files stay, empty, so that every program locks the same one: they are no trace.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    const std::string name = entry.path().filename().string();
    if (name != "tool.out" && name != "tool.err" && !(name[0] == '.' && name.ends_with(".lock")))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A TSV holding the character of every code that has one, each field filled as far as its
// capacity and its row's cells let it: ASCII, the Latin extras, Thai 160-228 and the pair ั้ (235).
std::string every_code_tsv() {
  std::vector<std::string> characters;
  for (int code = 32; code <= 255; ++code) {
    const char32_t u = unicode_of_code(static_cast<uint8_t>(code));
    if (u == 0) continue;
    ScriptText one;
    append_code(one, static_cast<uint8_t>(code));
    characters.push_back(to_utf8(one));
  }
  characters.push_back("\u0E31\u0E49");
  std::string tsv;
  size_t next = 0;
  const int capacities[3] = {20, 20, 50};
  const int cells[3] = {15, 15, 32};
  while (next < characters.size()) {
    for (int field = 0; field < 3; ++field) {
      if (field > 0) tsv += '\t';
      // Every headword starts with a letter, so that none is "0" or empty.
      std::string text = field == 0 ? "w" : "";
      for (; next < characters.size(); ++next) {
        const ScriptText longer = from_utf8(text + characters[next]);
        if (longer.length > capacities[field] || drawn_cells(longer) > cells[field]) break;
        text += characters[next];
      }
      tsv += text;
    }
    tsv += '\n';
  }
  return tsv;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct BilexTool : InScratchDir {
  void write_text(const std::string& name, const std::string& text) {
    write_file_bytes(dir.file(name), bytes_of(text));
  }
};

TEST_F(BilexTool, ExportAndImportRoundTripEveryCodeByteForByte) {
  const std::string tsv = every_code_tsv();
  write_text("all.tsv", tsv);
  ASSERT_EQ(run_tool(dir, "import ENGLISH1 all.tsv").status, 0);
  // A record is 93 bytes: three length bytes and fields of 20, 20 and 50.
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")).size() % 93, 0u);

  const ToolRun exported = run_tool(dir, "export ENGLISH1");
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.err, "");
  EXPECT_EQ(exported.out, tsv);

  // And back: the export imported into a new pair gives the same two files.
  ASSERT_EQ(run_tool(dir, "export ENGLISH1 again.tsv").status, 0);
  ASSERT_EQ(run_tool(dir, "import COPY again.tsv").status, 0);
  // Comparing the files and not just the entries also covers the bytes behind each field's length.
  EXPECT_EQ(read_file_bytes(dir.file("COPY.DIC")), read_file_bytes(dir.file("ENGLISH1.DIC")));
  EXPECT_EQ(read_file_bytes(dir.file("COPY.IDX")), read_file_bytes(dir.file("ENGLISH1.IDX")));
}

TEST_F(BilexTool, ImportAppendsInOrderAndTakesMissingFieldsAndCarriageReturns) {
  write_dictionary(dir, {{"old", "เก่า", ""}});
  // The byte order mark is a literal of its own because a hex escape takes in all the hex digits
  // that follow: "\xBF" directly before "act" would swallow the "a" and the "c".
  write_text("new.tsv",
             "\xEF\xBB\xBF"
             "act\r\nfact\tข้อ\r\nน้ำ\tน้ำ\tน้ำดื่ม\n");
  ASSERT_EQ(run_tool(dir, "import ENGLISH1 new.tsv").status, 0);
  const std::vector<TestEntry> expected = {
      {"old", "เก่า", ""}, {"act", "", ""}, {"fact", "ข้อ", ""}, {"น้ำ", "น้ำ", "น้ำดื่ม"}};
  // Neither the byte order mark nor a carriage return may end up in a field: the first imported
  // headword is exactly "act".
  EXPECT_EQ(read_entries(dir), expected);
  EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"old", "act", "fact", "น้ำ"}));
  // Standard input and a dictionary in another folder.
  std::filesystem::create_directory(dir.file("dicts"));
  ASSERT_EQ(run_tool(dir, "import dicts/MORE - < new.tsv").status, 0);
  EXPECT_EQ(read_entries(dir, "dicts/MORE").size(), 3u);
}

TEST_F(BilexTool, ExportReadsFieldsAsTheProgramDoes) {
  // Lengths beyond the capacities and bytes after the lengths that are not zero.
  std::vector<uint8_t> record(93, 'X');
  record[0] = 3, record[1] = 'c', record[2] = 'a', record[3] = 't';
  // Offset 21 is the length byte of the short text, whose field fills offsets 22 to 41.
  record[21] = 200;  // read as 20: the twenty bytes of the field
  for (int i = 0; i < 20; ++i) record[22 + i] = static_cast<uint8_t>(161 + i);
  // Offset 42 is the length byte of the long text. Its 50 bytes, offsets 43 to 92, are still the
  // "X" the record was filled with.
  record[42] = 255;  // read as 50
  std::vector<uint8_t> data = record;
  // An index record is the first 21 bytes of the data record: the headword's length and its field,
  // here with the "X" bytes after "cat" as well.
  std::vector<uint8_t> index(record.begin(), record.begin() + 21);
  write_file_bytes(dir.file("ENGLISH1.DIC"), data);
  write_file_bytes(dir.file("ENGLISH1.IDX"), index);
  ScriptText thai;
  for (int i = 0; i < 20; ++i) append_code(thai, static_cast<uint8_t>(161 + i));
  const ToolRun run = run_tool(dir, "export ENGLISH1");
  EXPECT_EQ(run.status, 0);
  // The headword ends after three characters although "X" bytes follow it, while the lengths 200
  // and 255 give 20 and 50 characters.
  EXPECT_EQ(run.out, "cat\t" + to_utf8(thai) + "\t" + std::string(50, 'X') + "\n");
  EXPECT_EQ(run_tool(dir, "lookup ENGLISH1 CAT").out,
            "1\tcat\t" + to_utf8(thai) + "\t" + std::string(50, 'X') + "\n");
}

TEST_F(BilexTool, ExportOfATextWithTheGraphemeJoinerImportsBack) {
  // A tone mark alone before a SARA AM alone (codes 161 224 207): the export keeps the two apart
  // with U+034F, and the import must read that back as the same codes.
  std::vector<uint8_t> record(93, 0);
  record[0] = 3, record[1] = 161, record[2] = 224, record[3] = 207;
  record[21] = 1, record[22] = 'x';
  write_file_bytes(dir.file("ENGLISH1.DIC"), record);
  write_file_bytes(dir.file("ENGLISH1.IDX"),
                   std::vector<uint8_t>(record.begin(), record.begin() + 21));
  ASSERT_EQ(run_tool(dir, "export ENGLISH1 out.tsv").status, 0);
  // Without this check the round trip could succeed on an export that held no joiner, and the test
  // would not show that the import reads it back.
  ASSERT_NE(string_of(read_file_bytes(dir.file("out.tsv"))).find("\u034F"), std::string::npos);
  const ToolRun imported = run_tool(dir, "import COPY out.tsv");
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The record was zero outside its texts, so equality also requires the import to fill the unused
  // bytes with zeros.
  EXPECT_EQ(read_file_bytes(dir.file("COPY.DIC")), record);
  EXPECT_EQ(read_file_bytes(dir.file("COPY.IDX")),
            std::vector<uint8_t>(record.begin(), record.begin() + 21));
}

TEST_F(BilexTool, ExportRefusesToWriteOverThePairItReads) {
  write_dictionary(dir, {{"cat", "แมว", ""}});
  const std::vector<uint8_t> data = read_file_bytes(dir.file("ENGLISH1.DIC"));
  const std::vector<uint8_t> index = read_file_bytes(dir.file("ENGLISH1.IDX"));
  // Every spelling, path and link of the pair's files, and of names the program takes for them.
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink("../ENGLISH1.IDX", dir.file("sub/linked"));
  std::filesystem::create_symlink("english1.dic", dir.file("to-variant"));
  for (const char* file : {"ENGLISH1.DIC", "ENGLISH1.IDX", "./ENGLISH1.DIC", "english1.dic",
                           "sub/../English1.Idx", "sub/linked", "to-variant"}) {
    const ToolRun run = run_tool(dir, std::string("export ENGLISH1 ") + file);
    EXPECT_EQ(run.status, 1) << file;
    EXPECT_NE(run.err.find("will not write"), std::string::npos) << run.err;
    EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data);
    EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.IDX")), index);
    EXPECT_FALSE(std::filesystem::exists(dir.file("english1.dic")));
  }
}

// Reading a dictionary that is not there fails without leaving anything in the folder, not even
// the lock files that a dictionary there has.
TEST_F(BilexTool, ReadingAMissingPairLeavesNothingBehind) {
  for (const char* command : {"lookup NOPE x", "export NOPE"}) {
    EXPECT_EQ(run_tool(dir, command).status, 1) << command;
    EXPECT_FALSE(std::filesystem::exists(dir.file(".NOPE.DIC.lock"))) << command;
    EXPECT_FALSE(std::filesystem::exists(dir.file(".NOPE.IDX.lock"))) << command;
  }
}

// A data file and an index of two spellings are no one dictionary's: refused, naming both, and
// nothing is read or written; the spelling given finds its own family beside another.
TEST_F(BilexTool, APairIsOneFamilyOfNames) {
  write_dictionary(dir, {{"cat", "", ""}}, "mydict");
  write_text("MYDICT.DIC", "text that is no dictionary");
  const std::vector<uint8_t> index = read_file_bytes(dir.file("mydict.IDX"));
  const ToolRun mixed = run_tool(dir, "import MYDICT more.tsv");
  EXPECT_EQ(mixed.status, 1);
  EXPECT_NE(mixed.err.find("MYDICT.DIC and mydict.IDX are not the files of one dictionary"),
            std::string::npos)
      << mixed.err;
  EXPECT_EQ(read_file_bytes(dir.file("mydict.IDX")), index);
  const ToolRun own = run_tool(dir, "lookup mydict cat");
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(own.out, "1\tcat\t\t\n");
}

TEST_F(BilexTool, TabfileFormJoinsTheTextsWithBackslashN) {
  // The last entry holds real backslashes. In its short text the backslash must come out doubled,
  // to differ from the \n that joins two texts, while the one in the headword stays single. An
  // entry without a long text, such as "dog", gets no joining \n.
  write_dictionary(dir, {{"cat", "แมว", "สัตว์เลี้ยง"}, {"dog", "สุนัข", ""}, {"a\\b", "x\\n", ""}});
  const ToolRun run = run_tool(dir, "export --tabfile ENGLISH1 out.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(string_of(read_file_bytes(dir.file("out.txt"))),
            "cat\tแมว\\nสัตว์เลี้ยง\ndog\tสุนัข\na\\b\tx\\\\n\n");
}

TEST_F(BilexTool, RefusedLinesAreReportedByNumberAndNothingIsWritten) {
  struct Case {
    std::string line;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"bad\xff", "headword not UTF-8"},
      {"over\xC0\xAFlong", "headword not UTF-8"},
      {"surrogate\xED\xA0\x80", "headword not UTF-8"},
      {"cut short\xE0\xB8", "headword not UTF-8"},
      {"kanji\t\xE6\x97\xA5",
       "short text holds a character the dictionary's code cannot hold "
       "(U+65E5)"},
      {"bell\x07", "headword holds a character"},
      {"a\tb\tc\td", "more than three fields"},
      {"", "empty headword"},
      {"\tno headword", "empty headword"},
      {"0\tzero", "the headword \"0\""},
      {std::string(21, 'h'), "headword longer than 20 characters"},
      {"ok\t" + std::string(21, 's'), "short text longer than 20 characters"},
      {"ok\t\t" + std::string(51, 'l'), "long text longer than 50 characters"},
      {std::string(16, 'h'), "headword 16 cells wide, wider than the 15 cells of its row"},
      {"ok\t" + std::string(16, 's'), "short text 16 cells wide, wider than the 15 cells"},
      // Fifty codes, thirty-three letters: seventeen with a mark that takes no cell of its own.
      {"ok\t\t" + repeated("กี", 17) + repeated("ก", 16),
       "long text 33 cells wide, wider than the 32 cells"},
      {"ok\t\t" + repeated("é", 33), "long text 33 cells wide"},
  };
  // Fields that fit exactly: twenty codes in fifteen cells, fifty codes in thirty-two.
  std::string tsv = "good\t" + repeated("ดี", 5) + repeated("ด", 10) + "\t" + repeated("ก้", 18) +
                    repeated("ก", 14) + "\n";
  std::string expected_err;
  for (size_t i = 0; i < cases.size(); ++i) {
    tsv += cases[i].line + "\n";
    expected_err += "bad.tsv:" + std::to_string(i + 2) + ": " + cases[i].reason;
  }
  write_text("bad.tsv", tsv + "fine\n");
  // Into a new pair: none is made. Into an existing one: it stays as it was.
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing pair" : "new pair");
    if (existing) write_dictionary(dir, {{"old", "เก่า", "ยาว"}});
    const std::vector<uint8_t> data_before = read_file_bytes(dir.file("ENGLISH1.DIC"));
    const std::vector<std::string> names_before = folder_names(dir);
    const ToolRun run = run_tool(dir, "import ENGLISH1 bad.tsv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    size_t at = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::string expected = "bad.tsv:" + std::to_string(i + 2) + ": " + cases[i].reason;
      const size_t found = run.err.find(expected, at);
      EXPECT_NE(found, std::string::npos) << expected << "\nin:\n" << run.err;
      if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(run.err.find("bad.tsv:1:"), std::string::npos);
    EXPECT_EQ(run.err.find("bad.tsv:" + std::to_string(cases.size() + 2) + ":"), std::string::npos);
    EXPECT_EQ(folder_names(dir), names_before);
    EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_before);
  }
}

TEST_F(BilexTool, CutShortensFieldsAtAWholeCharacterAndWarnsWithTheLine) {
  struct Case {
    std::string line;
    TestEntry stored;
  };
  const std::vector<Case> cases = {
      // Too wide: cut to the row's cells.
      {std::string(25, 'h') + "\t" + std::string(16, 's') + "\t" + repeated("ก", 60),
       {std::string(15, 'h'), std::string(15, 's'), repeated("ก", 32)}},
      // Too many codes for the field: seventeen letters of three codes each keep sixteen whole
      // ones (48 codes) rather than 50 codes that end between a letter and its marks.
      {"x\t\t" + repeated("กี้", 17), {"x", "", repeated("กี้", 16)}},
      // A letter with its marks in the last cell stays whole.
      {"y\t\t" + std::string(31, 'l') + "ก้" + "a", {"y", "", std::string(31, 'l') + "ก้"}},
  };
  std::string tsv = "fine\n";
  for (const Case& c : cases) tsv += c.line + "\n";
  write_text("long.tsv", tsv);
  const ToolRun refused = run_tool(dir, "import ENGLISH1 long.tsv");
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ENGLISH1.DIC")));

  const ToolRun run = run_tool(dir, "import --cut ENGLISH1 long.tsv");
  EXPECT_EQ(run.status, 0);
  for (const char* warning :
       {"long.tsv:2: warning: headword longer than 20 characters: cut\n",
        "long.tsv:2: warning: short text 16 cells wide, wider than the 15 cells of its row: cut\n",
        "long.tsv:2: warning: long text longer than 50 characters: cut\n",
        "long.tsv:3: warning: long text longer than 50 characters: cut\n",
        "long.tsv:4: warning: long text 33 cells wide, wider than the 32 cells of its row: cut\n"})
    EXPECT_NE(run.err.find(warning), std::string::npos) << warning << "\nin:\n" << run.err;
  EXPECT_EQ(run.err.find("long.tsv:1:"), std::string::npos);
  const std::vector<TestEntry> entries = read_entries(dir);
  ASSERT_EQ(entries.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(entries[i + 1], cases[i].stored) << i;
  EXPECT_EQ(read_index_headwords(dir)[1], std::string(15, 'h'));
}

TEST_F(BilexTool, LookupNumbersMatchesInRecordOrderAndAnswersLikeGrep) {
  write_dictionary(dir, {{"act", "ทำ", "กระทำ"},
                         {"dog", "สุนัข", ""},
                         {"Action", "การกระทำ", ""},
                         {"A CT", "", ""},
                         {"fact", "ข้อเท็จจริง", ""},
                         {"REACT", "", "x"},
                         {"น้ำ", "water", ""}});
  const ToolRun run = run_tool(dir, "lookup ENGLISH1 act");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "1\tact\tทำ\tกระทำ\n3\tAction\tการกระทำ\t\n5\tfact\tข้อเท็จจริง\t\n6\tREACT\t\tx\n");
  EXPECT_EQ(run_tool(dir, "lookup ENGLISH1 น้ำ").out, "7\tน้ำ\twater\t\n");

  struct Case {
    std::string arguments;
    int status;
  };
  const std::vector<Case> misses = {
      {"lookup ENGLISH1 cat", 1},
      {"lookup ENGLISH1 " + std::string(21, 'a'), 1},
      {"lookup ENGLISH1 日", 1},
      {"lookup NOSUCH act", 1},
      {"lookup ENGLISH1", 2},
      {"lookup --fast ENGLISH1 act", 2},
      {"frobnicate", 2},
      {"", 2},
      {"import ENGLISH1", 2},
      {"export", 2},
      {"lookup ENGLISH1 ''", 2},
      {"lookup ENGLISH1 act --cut", 2},
      {"--cut import ENGLISH1 -", 2},
  };
  for (const Case& c : misses) {
    const ToolRun miss = run_tool(dir, c.arguments);
    EXPECT_EQ(miss.status, c.status) << c.arguments;
    EXPECT_EQ(miss.out, "") << c.arguments;
  }
  const ToolRun missing = run_tool(dir, "lookup NOSUCH act");
  EXPECT_EQ(missing.err, "bilex-tool: no dictionary NOSUCH (NOSUCH.DIC)\n");
  for (const char* asked : {"--help", "-h", "import --help", "lookup ENGLISH1 act -h"}) {
    const ToolRun help = run_tool(dir, asked);
    EXPECT_EQ(help.status, 0) << asked;
    EXPECT_NE(help.out.find("usage: bilex-tool export"), std::string::npos) << asked;
  }
  EXPECT_EQ(run_tool(dir, "--version").out.rfind("bilex-tool ", 0), 0u);
  // Options may follow the operands; "--" ends them.
  EXPECT_EQ(run_tool(dir, "export ENGLISH1 --tabfile").out.rfind("act\tทำ\\n", 0), 0u);
  EXPECT_EQ(run_tool(dir, "lookup -- ENGLISH1 -x").status, 1);
}

std::vector<DictRecord> records_of(const std::vector<std::string>& headwords) {
  std::vector<DictRecord> records;
  for (const std::string& headword : headwords) records.push_back({from_utf8(headword), {}, {}});
  return records;
}

// Import into an existing pair and a new one while each kind of operation fails: the folder is
// left exactly as it was.
TEST_F(BilexTool, FailedAppendLeavesThePairAsItWas) {
  struct Case {
    FileOp op;
    int host_errno;
  };
  // (The old records are copied inside the kernel, which counts as a write.)
  const Case cases[] = {{FileOp::kCreate, ENOSPC}, {FileOp::kWrite, ENOSPC}, {FileOp::kSync, EIO},
                        {FileOp::kOpen, EIO},      {FileOp::kRename, EIO},   {FileOp::kClose, EIO},
                        {FileOp::kLength, EIO}};
  for (const bool existing : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + (existing ? " existing" : " new"));
      std::filesystem::remove(dir.file("ENGLISH1.DIC"));
      std::filesystem::remove(dir.file("ENGLISH1.IDX"));
      if (existing) write_dictionary(dir, {{"old", "เก่า", ""}, {"older", "", ""}});
      const std::vector<std::string> names_before = folder_names(dir);
      const std::vector<uint8_t> data_before = read_file_bytes(dir.file("ENGLISH1.DIC"));
      const std::vector<uint8_t> index_before = read_file_bytes(dir.file("ENGLISH1.IDX"));
      file_io_fail(c.op, c.host_errno, 1);
      AppendFailure failure;
      const bool appended =
          append_entries("ENGLISH1.DIC", "ENGLISH1.IDX", records_of({"new", "newer"}), failure);
      file_io_clear_faults();
      if (!existing && (c.op == FileOp::kOpen || c.op == FileOp::kLength)) {
        EXPECT_TRUE(appended);  // a new pair has nothing to read
        continue;
      }
      EXPECT_FALSE(appended);
      EXPECT_EQ(failure.host_errno, c.host_errno);
      EXPECT_FALSE(failure.pair_out_of_step);
      EXPECT_EQ(folder_names(dir), names_before);
      EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_before);
      EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.IDX")), index_before);
    }
  }
}

// A pair of links into another file system (the memory one, where there is one): the import's
// new files are made beside the files the links lead to, so that the renames stay on one file
// system and the links stay links.
TEST_F(BilexTool, ImportThroughLinksToAnotherDiskKeepsTheLinks) {
  char other_disk[] = "/dev/shm/bilex-test-XXXXXX";
  if (!std::filesystem::is_directory("/dev/shm") || mkdtemp(other_disk) == nullptr)
    GTEST_SKIP() << "no memory file system";
  const std::string place = other_disk;
  write_dictionary(dir, {{"old", "", ""}});
  for (const char* name : {"ENGLISH1.DIC", "ENGLISH1.IDX"}) {
    std::filesystem::copy_file(dir.file(name), place + "/" + name);
    std::filesystem::remove(dir.file(name));
    std::filesystem::create_symlink(place + "/" + name, dir.file(name));
  }
  write_text("more.tsv", "new\tใหม่\t\n");
  const ToolRun run = run_tool(dir, "import ENGLISH1 more.tsv");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("ENGLISH1.DIC")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("ENGLISH1.IDX")));
  EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"old", "new"}));
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(place))
    left.push_back(item.path().filename().string());
  std::sort(left.begin(), left.end());
  // No temporary file is left; the lock files stand beside the files the links lead to.
  EXPECT_EQ(left, (std::vector<std::string>{".ENGLISH1.DIC.lock", ".ENGLISH1.IDX.lock",
                                            "ENGLISH1.DIC", "ENGLISH1.IDX"}));
  std::filesystem::remove_all(place);
}

TEST_F(BilexTool, RefusesAPairOutOfStep) {
  write_dictionary(dir, {{"one", "", ""}});
  std::filesystem::remove(dir.file("ENGLISH1.IDX"));
  write_text("one.tsv", "two\n");
  ToolRun run = run_tool(dir, "import ENGLISH1 one.tsv");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ENGLISH1.IDX"), std::string::npos) << run.err;
  // The import refuses without rebuilding the missing index, even though the data file is intact.
  EXPECT_FALSE(std::filesystem::exists(dir.file("ENGLISH1.IDX")));
  // The second state has both files but different record counts: one record in the data file and
  // none in the index.
  write_file_bytes(dir.file("ENGLISH1.IDX"), {});
  run = run_tool(dir, "import ENGLISH1 one.tsv");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_entries(dir).size(), 1u);
  // "one" is still in the data file, so status 1 here does not come from a word that is absent.
  EXPECT_EQ(run_tool(dir, "lookup ENGLISH1 one").status, 1);
}

// The import killed at every file operation: once the program's start-up has mended the pair,
// it holds the old entries or all of them, and the next import succeeds over whatever was left.
TEST_F(BilexTool, CrashAtAnyPointLosesNothing) {
  write_text("two.tsv", "new\nnewer\n");
  for (const bool existing : {true, false}) {
    const std::vector<std::string> old_words =
        existing ? std::vector<std::string>{"old"} : std::vector<std::string>{};
    std::vector<std::string> all_words = old_words;
    all_words.push_back("new");
    all_words.push_back("newer");
    bool finished = false;
    // Each round lets the import get one file operation further, until it ends before the crash
    // point is reached. The limit of 200 only keeps the loop finite; the check after the loop
    // fails if no run finished by then.
    for (int n = 0; n < 200 && !finished; ++n) {
      SCOPED_TRACE("crash after " + std::to_string(n) + (existing ? " existing" : " new"));
      // Each round starts from the input file alone, so that leftovers of the previous crash
      // cannot affect this one.
      for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        if (entry.path().filename() != "two.tsv") std::filesystem::remove(entry.path());
      if (existing) write_dictionary(dir, {{"old", "", ""}});
      const ToolRun run = run_tool(dir, "import ENGLISH1 two.tsv",
                                   "BILEX_CRASH_AFTER_FILE_OPS=" + std::to_string(n));
      finished = run.status == 0;
      if (!finished) {
        // 137 is 128 + 9, the status a shell gives for a command killed by signal 9. Another
        // status would mean that the import gave up by itself and was not cut off.
        ASSERT_EQ(run.status, 137);
      }
      mend_pair("ENGLISH1.DIC", "ENGLISH1.IDX");
      std::vector<std::string> words;
      for (const TestEntry& e : read_entries(dir)) words.push_back(e.headword);
      // The index must list the same headwords in the same order as the data file, whichever of
      // the two states the crash left.
      EXPECT_EQ(read_index_headwords(dir), words);
      // An import takes effect as a whole: "new" without "newer" would match neither list.
      EXPECT_TRUE(words == old_words || words == all_words) << testing::PrintToString(words);
      EXPECT_FALSE(std::filesystem::exists(dir.file("ENGLISH1.IDX.orphan")));
      if (finished) {
        EXPECT_EQ(words, all_words);
      }
      // Whatever was left behind, a second import goes through.
      std::filesystem::remove(dir.file("tool.out"));
      const std::vector<std::string> before = words;
      ASSERT_EQ(run_tool(dir, "import ENGLISH1 two.tsv").status, 0);
      // The same two words are added again without regard to duplicates. With an existing pair the
      // count goes from 1 to 3 if the crash came before the import took effect, and from 3 to 5 if
      // it came after.
      EXPECT_EQ(read_entries(dir).size(), before.size() + 2);
      // A crash can leave these working files behind; the next import has to cope with them and
      // clear them away.
      EXPECT_FALSE(std::filesystem::exists(dir.file("ENGLISH1.DIC.import")));
      EXPECT_FALSE(std::filesystem::exists(dir.file("ENGLISH1.IDX.import")));
    }
    // Without a finished run the loop would have stopped at its limit, with later crash points
    // left untried.
    EXPECT_TRUE(finished);
  }
}

}  // namespace

// The import reads as it goes: whatever its input, the tool's peak memory stays far below what
// holding the input would take. The input comes through a pipe as it is generated.
struct ImportedStream {
  int status = -1;
  long peak_kilobytes = 0;
};

// Runs `bilex-tool import BIG FILE` in `dir`, writing `lines` copies of `line` into its standard
// input when FILE is "-".
ImportedStream import_stream(const ScratchDir& dir, const char* file, const std::string& line,
                             long lines) {
  int to_tool[2];
  if (pipe(to_tool) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(to_tool[0], 0);
    close(to_tool[0]);
    close(to_tool[1]);
    // Under AddressSanitizer freed memory is held back (256 MB by default) to catch its use:
    // that is the sanitizer's memory, not the import's.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=1";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    if (chdir(dir.path.c_str()) == 0 && freopen("/dev/null", "w", stderr) != nullptr)
      execl(BILEX_TOOL, "bilex-tool", "import", "BIG", file, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_tool[0]);
  // The tool may stop reading early: a write to it then fails instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  std::string block;
  for (long written = 0; written < lines;) {
    block.clear();
    for (; written < lines && block.size() < (1 << 20); ++written) block += line;
    if (write(to_tool[1], block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
  }
  close(to_tool[1]);
  int status = 0;
  rusage usage = {};
  ImportedStream result;
  if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  result.peak_kilobytes = usage.ru_maxrss;
  signal(SIGPIPE, SIG_DFL);
  return result;
}

TEST_F(BilexTool, ImportMemoryStaysFlatWhateverTheInput) {
  constexpr long kLimitKilobytes = 64 * 1024;
  // A million lines: taken, every one.
  const ImportedStream many = import_stream(dir, "-", "word\tคำ\tความหมายของคำ\n", 1000000);
  EXPECT_EQ(many.status, 0);
  EXPECT_LT(many.peak_kilobytes, kLimitKilobytes);
  EXPECT_EQ(std::filesystem::file_size(dir.file("BIG.DIC")), 1000000u * 93);
  EXPECT_EQ(std::filesystem::file_size(dir.file("BIG.IDX")), 1000000u * 21);
  std::filesystem::remove(dir.file("BIG.DIC"));
  std::filesystem::remove(dir.file("BIG.IDX"));
  // A line of a gigabyte, and an input without end: refused as soon as the line is too long.
  const ImportedStream long_line = import_stream(dir, "-", std::string(1 << 20, 'a'), 1024);
  const ImportedStream endless = import_stream(dir, "/dev/zero", "", 0);
  for (const ImportedStream& refused : {long_line, endless}) {
    EXPECT_EQ(refused.status, 1);
    EXPECT_LT(refused.peak_kilobytes, kLimitKilobytes);
  }
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{});
}
