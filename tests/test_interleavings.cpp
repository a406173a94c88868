// Two programs on one dictionary, interleaved at chosen points: the first is stopped before one
// of its file operations (the file layer stops it there), the second runs to its end, and then
// the first goes on. Whatever the point, every entry a program reported as written is there
// exactly once, nothing a program reported as not written is, and the pair is in step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dict/pair_lock.h"
#include "tests/dictionary_fixture.h"

namespace {

struct Program {
  pid_t pid = -1;
  bool stopped = false;
  int status = -1;
  std::string err_file;
};

// Waits for the program to stop or end, as waitpid does, but kills it after 20 seconds: a program
// that waits for ever on another counts as failed (status -1).
int wait_for(pid_t pid, int flags) {
  for (int waited_ms = 0;; waited_ms += 2) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, flags | WNOHANG);
    if (got == pid) return status;
    if (waited_ms > 20000) {
      ADD_FAILURE() << "a program waited for ever";
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return status;
    }
    usleep(2000);
  }
}

// Starts the program in `dir`; with `stop_at` it stops itself before that file operation
// ("N" after N operations, "lock:N" after N locks) and this returns once it has, or once it
// has ended without getting there.
Program start(const ScratchDir& dir, const std::vector<std::string>& argv,
              const std::string& stop_at, const std::string& name) {
  Program program;
  program.err_file = dir.file(name + ".err");
  const std::string out_file = dir.file(name + ".out");
  program.pid = fork();
  if (program.pid == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(126);
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(program.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (!stop_at.empty()) setenv("BILEX_STOP_AFTER_FILE_OPS", stop_at.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  const int status = wait_for(program.pid, stop_at.empty() ? 0 : WUNTRACED);
  program.stopped = WIFSTOPPED(status);
  if (!program.stopped) program.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return program;
}

// Lets a stopped program go on, and waits for its end; its exit status.
int finish(Program& program) {
  if (program.stopped) {
    kill(program.pid, SIGCONT);
    const int status = wait_for(program.pid, 0);
    program.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    program.stopped = false;
  }
  return program.status;
}

std::vector<std::string> tool(const std::string& arguments_line) {
  std::vector<std::string> argv = {BILEX_TOOL};
  size_t at = 0;
  while (at < arguments_line.size()) {
    const size_t space = arguments_line.find(' ', at);
    argv.push_back(arguments_line.substr(at, space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  return argv;
}

// The replay runner on the keys, kept in a file of their own (NAME.keys).
std::vector<std::string> window(const ScratchDir& dir, const std::string& keys,
                                const std::string& name = "window") {
  if (!std::filesystem::exists(dir.file("LOGO.PIC")))
    std::filesystem::copy_file(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC", dir.file("LOGO.PIC"));
  write_file_bytes(dir.file(name + ".keys"), bytes_of(keys));
  return {BILEX_HEADLESS, "--dir", dir.path, "--keys", dir.file(name + ".keys")};
}

// The pair is in step, and each headword is there as often as the count says.
void expect_headwords(const ScratchDir& dir, const std::map<std::string, int>& expected) {
  std::vector<std::string> words;
  for (const TestEntry& entry : read_entries(dir)) words.push_back(entry.headword);
  EXPECT_EQ(read_index_headwords(dir), words);
  for (const auto& [word, count] : expected)
    EXPECT_EQ(std::count(words.begin(), words.end(), word), count) << word;
  for (const char* temp : {"ENGLISH1.DIC.import", "ENGLISH1.IDX.import", "TEMP.NME", "TEMP.DTA"})
    EXPECT_FALSE(std::filesystem::exists(dir.file(temp))) << temp;
}

const std::vector<TestEntry> kOld = {{"act", "", ""}, {"bee", "", ""}, {"cat", "", ""}};

// The first program stopped before each of its file operations in turn, from the first to the
// last; `body` runs the second program then and checks the end.
template <typename Body>
void at_every_point(const ScratchDir& dir, const std::vector<std::string>& first, const Body& body,
                    const std::vector<TestEntry>& dictionary = kOld) {
  bool ended = false;
  for (int n = 0; !ended && n < 400; ++n) {
    SCOPED_TRACE("first program stopped after " + std::to_string(n) + " file operations");
    for (const auto& item : std::filesystem::directory_iterator(dir.path)) {
      const std::string name = item.path().filename().string();
      if (!name.ends_with(".tsv") && !name.ends_with(".keys") && name != "LOGO.PIC")
        std::filesystem::remove_all(item.path());
    }
    write_dictionary(dir, dictionary);
    Program program = start(dir, first, std::to_string(n), "first");
    ended = !program.stopped;
    body(program);
    // A body that gave up early (a failed assertion) leaves no stopped program behind.
    if (program.stopped) {
      kill(program.pid, SIGKILL);
      wait_for(program.pid, 0);
    }
  }
  EXPECT_TRUE(ended);
}

using Interleavings = InScratchDir;

// Two imports at once: the second, told not to wait, either goes in whole (the first had not
// taken the pair yet) or says the pair is in use and writes nothing; the first always goes in.
TEST_F(Interleavings, TwoImportsLoseNeitherAndNeverMix) {
  write_file_bytes(dir.file("a.tsv"), bytes_of("apple\nacorn\n"));
  write_file_bytes(dir.file("b.tsv"), bytes_of("banana\nberry\n"));
  at_every_point(dir, tool("import ENGLISH1 a.tsv"), [&](Program& first) {
    Program second = start(dir, tool("import --wait 0 ENGLISH1 b.tsv"), "", "second");
    const bool second_in = second.status == 0;
    if (!second_in) {
      EXPECT_EQ(second.status, 1);
      EXPECT_NE(read_text_file(second.err_file).find("in use by another bilex"), std::string::npos)
          << read_text_file(second.err_file);
    }
    ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
    expect_headwords(dir, {{"act", 1},
                           {"apple", 1},
                           {"acorn", 1},
                           {"banana", second_in ? 1 : 0},
                           {"berry", second_in ? 1 : 0}});
  });
}

// An import killed at any point holds nothing afterwards: a window started then gets the pair,
// mends what the import left, and adds its word; the import's entries are all there or none.
TEST_F(Interleavings, AnImportKilledAnywhereLeavesThePairToTheNextProgram) {
  write_file_bytes(dir.file("a.tsv"), bytes_of("apple\nacorn\n"));
  const std::vector<std::string> adding = window(
      dir, "Space Right Right Enter Space \"type\" Enter Enter Enter Ctrl-C \"0\" Enter Esc Enter",
      "second");
  at_every_point(dir, tool("import ENGLISH1 a.tsv"), [&](Program& first) {
    if (first.stopped) {
      kill(first.pid, SIGKILL);
      wait_for(first.pid, 0);
      first.stopped = false;
    }
    Program second = start(dir, adding, "", "second");
    ASSERT_EQ(second.status, 0) << read_text_file(second.err_file);
    std::vector<std::string> words;
    for (const TestEntry& entry : read_entries(dir)) words.push_back(entry.headword);
    const int imported = static_cast<int>(std::count(words.begin(), words.end(), "apple"));
    expect_headwords(dir, {{"act", 1}, {"type", 1}, {"apple", imported}, {"acorn", imported}});
    EXPECT_LE(imported, 1);
  });
}

// A window adds a word while an import comes in: the window's word and the import's (when it
// said so) are both there.
TEST_F(Interleavings, AWindowAddingBesideAnImportLosesNeither) {
  write_file_bytes(dir.file("b.tsv"), bytes_of("banana\nberry\n"));
  const std::vector<std::string> adding = window(
      dir,
      "Space Right Right Enter Space \"apple\" Enter Enter Enter Ctrl-C \"0\" Enter Esc Enter");
  at_every_point(dir, adding, [&](Program& first) {
    Program second = start(dir, tool("import --wait 0 ENGLISH1 b.tsv"), "", "second");
    const bool second_in = second.status == 0;
    ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
    expect_headwords(
        dir,
        {{"act", 1}, {"apple", 1}, {"banana", second_in ? 1 : 0}, {"berry", second_in ? 1 : 0}});
  });
}

// A window deletes an entry while an import comes in and a second window starts and leaves:
// the deletion stays done, the import is all there or (said so) not at all, and the deletion's
// temporary files are never taken from under it.
TEST_F(Interleavings, ADeletionBesideAnImportAndAStartStaysDone) {
  write_file_bytes(dir.file("b.tsv"), bytes_of("banana\nberry\n"));
  const std::vector<std::string> deleting =
      window(dir, "Space Enter \"bee\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter Esc Enter");
  at_every_point(dir, deleting, [&](Program& first) {
    Program second = start(dir, tool("import --wait 0 ENGLISH1 b.tsv"), "", "second");
    const bool second_in = second.status == 0;
    Program third = start(dir, window(dir, "Space Esc Enter", "third"), "", "third");
    EXPECT_EQ(third.status, 0) << read_text_file(third.err_file);
    ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
    expect_headwords(dir, {{"act", 1},
                           {"bee", 0},
                           {"cat", 1},
                           {"banana", second_in ? 1 : 0},
                           {"berry", second_in ? 1 : 0}});
  });
}

// A deletion writes its new files under names that every pair of its folder shares (TEMP.NME,
// TEMP.DTA). While one window's deletion holds them, a window on another pair of the folder
// mends that pair (its index rebuilt) and deletes from it without waiting for the first.
TEST_F(Interleavings, PairsOfOtherNamesInOneFolderNeverWaitForEachOther) {
  const std::vector<std::string> deleting =
      window(dir, "Space Enter \"bee\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter Esc Enter");
  const std::vector<std::string> other = window(
      dir,
      "Space Right Right Right Enter \"OTHER\" Enter Left Left Left Enter \"one\" Enter Ctrl-Q "
      "Ctrl-C Enter \"0\" Enter Esc Enter",
      "other");
  int held = 0;
  at_every_point(dir, deleting, [&](Program& first) {
    if (!std::filesystem::exists(dir.file("TEMP.NME")) &&
        !std::filesystem::exists(dir.file("TEMP.DTA"))) {
      finish(first);  // no point to run the other at: the first goes on, never left stopped
      return;
    }
    ++held;
    write_dictionary(dir, {{"one", "", ""}, {"six", "", ""}}, "OTHER");
    std::filesystem::remove(dir.file("OTHER.IDX"));
    Program second = start(dir, other, "", "second");
    EXPECT_EQ(second.status, 0) << read_text_file(second.err_file);
    ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
    expect_headwords(dir, {{"act", 1}, {"bee", 0}, {"cat", 1}});
    std::vector<std::string> others;
    for (const TestEntry& entry : read_entries(dir, "OTHER")) others.push_back(entry.headword);
    EXPECT_EQ(others, std::vector<std::string>{"six"});
    EXPECT_EQ(read_index_headwords(dir, "OTHER"), others);
    EXPECT_FALSE(std::filesystem::exists(dir.file("OTHER.DIC.new")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("OTHER.IDX.new")));
  });
  EXPECT_GT(held, 0);
}

// A window deletes an entry while a second window opens another pair of the same folder, whose
// opening clears away temporary files left there: TEMP.NME and TEMP.DTA are the folder's, not
// the pair's, and the deletion's own are never taken from under it.
TEST_F(Interleavings, ADeletionKeepsItsTemporaryFilesFromAnotherPairsOpening) {
  const std::vector<std::string> deleting =
      window(dir, "Space Enter \"bee\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter Esc Enter");
  const std::vector<TestEntry> fruit = {{"fig", "", ""}};
  at_every_point(dir, deleting, [&](Program& first) {
    write_dictionary(dir, fruit, "FRUIT");
    Program second =
        start(dir, window(dir, "Space Right Right Right Enter \"fruit\" Enter Esc Enter", "second"),
              "", "second");
    EXPECT_EQ(second.status, 0) << read_text_file(second.err_file);
    ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
    expect_headwords(dir, {{"act", 1}, {"bee", 0}, {"cat", 1}});
    EXPECT_EQ(read_entries(dir, "FRUIT"), fruit);
  });
}

// Two windows at once, on words without the letters that answer the box (R and A): the second,
// run to its end while the first is stopped, either gets the pair and says it wrote (status 0),
// or meets the box and never does (its keys run out, 124). Adding: both words are there, once.
// Deleting an earlier entry while the first deletes a later one: each deletion takes its own
// entry, never the one that took its number.
TEST_F(Interleavings, TwoWindowsAddingOrDeletingTakeOnlyTheirOwnEntries) {
  const std::vector<TestEntry> words = {{"one", "", ""}, {"six", "", ""}, {"ten", "", ""}};
  const std::string add = "Space Right Right Enter Space \"";
  const std::string added = "\" Enter Enter Enter Ctrl-C \"0\" Enter Esc Enter";
  at_every_point(
      dir, window(dir, add + "apple" + added, "first"),
      [&](Program& first) {
        Program second = start(dir, window(dir, add + "type" + added, "second"), "", "second");
        EXPECT_TRUE(second.status == 0 || second.status == 124) << second.status;
        ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
        expect_headwords(dir, {{"one", 1}, {"apple", 1}, {"type", second.status == 0 ? 1 : 0}});
      },
      words);
  const std::string look_up = "Space Enter \"";
  const std::string deleted = "\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter Esc Enter";
  at_every_point(
      dir, window(dir, look_up + "ten" + deleted, "first"),
      [&](Program& first) {
        Program second = start(dir, window(dir, look_up + "one" + deleted, "second"), "", "second");
        EXPECT_TRUE(second.status == 0 || second.status == 124) << second.status;
        ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
        expect_headwords(dir, {{"one", second.status == 0 ? 0 : 1}, {"six", 1}, {"ten", 0}});
      },
      words);
}

// The number an added entry takes is read afresh when it is written: with two entries imported
// after the add screen showed number 4, the window shows it as written, number 6.
TEST_F(Interleavings, AnAddedEntryShowsTheNumberItWasWrittenAs) {
  write_dictionary(dir, kOld);
  write_file_bytes(dir.file("b.tsv"), bytes_of("banana\nberry\n"));
  // Stopped before its fifth lock: start-up's two, the add's two to read, then the write's.
  Program adding = start(dir,
                         window(dir,
                                "Space Right Right Enter Space \"apple\" Enter Enter Enter "
                                "shot:written.png Ctrl-C \"0\" Enter Esc Enter"),
                         "lock:4", "adding");
  ASSERT_TRUE(adding.stopped);
  Program importing = start(dir, tool("import --wait 0 ENGLISH1 b.tsv"), "", "import");
  EXPECT_EQ(importing.status, 0) << read_text_file(importing.err_file);
  EXPECT_EQ(finish(adding), 0) << read_text_file(adding.err_file);
  expect_headwords(dir, {{"banana", 1}, {"berry", 1}, {"apple", 1}});
  EXPECT_EQ(read_entries(dir)[5].headword, "apple");
  EXPECT_TRUE(shot_matches_golden(dir.file("written.png"), "add_number_afresh"));
}

// A window resting on an entry, a look-up's match or a browsed entry, holds nothing: other
// programs add, edit and delete meanwhile without meeting the in-use box (their words have no R
// or A to answer it), and the window then goes on from where the entry it shows stands now,
// meeting no entry twice and skipping none that was there throughout. The window prints the
// first entry, rests on the second ("one") until its key is read, and is stopped there, before
// it takes the pair again; then it prints every entry it meets, so the printer's cards tell
// which ones those were.
TEST_F(Interleavings, AWindowRestingOnAnEntryHoldsNothingAndGoesOnFromWhereItStandsNow) {
  const std::vector<TestEntry> words = {{"bee", "", ""}, {"one", "", ""}, {"ten", "", ""},
                                        {"dog", "", ""}, {"eel", "", ""}, {"ice", "", ""}};
  const std::string add_yes =
      "Space Right Right Enter Space \"yes\" Enter Enter Enter Ctrl-C \"0\" Enter Esc Enter";
  const auto deleting = [](const std::string& word) {
    return "Space Enter \"" + word + "\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter Esc Enter";
  };
  const auto editing = [](const std::string& word, const std::string& to) {
    return "Space Enter \"" + word + "\" Enter \"1\" Space \"" + to +
           "\" Enter Enter Enter Ctrl-C Enter \"0\" Enter Esc Enter";
  };
  struct Case {
    const char* what;
    std::string at_one;  // the window's key at "one"; browsing only with Enter
    std::vector<std::string> others;
    std::vector<std::string> met_after;  // the entries the window meets after "one", in order
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"an add at the end",
       "Enter",
       {add_yes},
       {"ten", "dog", "eel", "ice", "yes"},
       {"bee", "one", "ten", "dog", "eel", "ice", "yes"}},
      {"a deletion before it",
       "Enter",
       {deleting("bee")},
       {"ten", "dog", "eel", "ice"},
       {"one", "ten", "dog", "eel", "ice"}},
      {"its own deletion",
       "Enter",
       {deleting("one")},
       {"ten", "dog", "eel", "ice"},
       {"bee", "ten", "dog", "eel", "ice"}},
      {"deletions before it and of it",
       "Enter",
       {deleting("bee"), deleting("one")},
       {"ten", "dog", "eel", "ice"},
       {"ten", "dog", "eel", "ice"}},
      {"a deletion after it",
       "Enter",
       {deleting("ten")},
       {"dog", "eel", "ice"},
       {"bee", "one", "dog", "eel", "ice"}},
      {"an edit of it",
       "Enter",
       {editing("one", "onyx")},
       {"ten", "dog", "eel", "ice"},
       {"bee", "onyx", "ten", "dog", "eel", "ice"}},
      {"an edit after it",
       "Enter",
       {editing("ten", "tent")},
       {"tent", "dog", "eel", "ice"},
       {"bee", "one", "tent", "dog", "eel", "ice"}},
      {"the window deleting it after a deletion before it",
       "Ctrl-Q Ctrl-C",
       {deleting("bee")},
       {"ten", "dog", "eel", "ice"},
       {"ten", "dog", "eel", "ice"}},
      {"the window editing it after a deletion before it",
       "\"1\" Space \"onyx\" Enter Enter Enter Ctrl-C",
       {deleting("bee")},
       {"ten", "dog", "eel", "ice"},
       {"onyx", "ten", "dog", "eel", "ice"}},
  };
  const std::string printing = " Ctrl-P Ctrl-P Ctrl-P Ctrl-P Ctrl-P Ctrl-P Ctrl-P Enter ";
  const std::vector<uint8_t> first_card = card_bytes({"bee", "", ""});
  for (const Case& c : cases) {
    for (const bool browsing : {false, true}) {
      if (browsing && c.at_one != "Enter") continue;
      SCOPED_TRACE(std::string(c.what) + (browsing ? ", browsing" : ", looking up \"e\""));
      write_dictionary(dir, words);
      const std::string printer = dir.file("cards.prn");
      std::filesystem::remove(printer);
      const std::string keys =
          browsing
              ? "Space Right Enter Space Ctrl-P " + c.at_one + printing + "Esc Enter"
              : "Space Enter \"e\" Enter Ctrl-P " + c.at_one + printing + "\"0\" Enter Esc Enter";
      std::vector<std::string> argv = window(dir, keys, "first");
      argv.insert(argv.end(), {"--printer", printer});
      // Stopped before its ninth lock (two per pair): start-up's, the command's count, the first
      // entry's, the second's, then the one after the key at the second.
      Program first = start(dir, argv, "lock:8", "first");
      ASSERT_TRUE(first.stopped);
      EXPECT_EQ(read_file_bytes(printer), first_card);
      for (size_t i = 0; i < c.others.size(); ++i) {
        const std::string name = "other" + std::to_string(i);
        Program other = start(dir, window(dir, c.others[i], name), "", name);
        EXPECT_EQ(other.status, 0) << read_text_file(other.err_file);
      }
      ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
      std::vector<uint8_t> cards = first_card;
      for (const std::string& word : c.met_after) {
        if (!browsing && word.find('e') == std::string::npos) continue;
        const std::vector<uint8_t> card = card_bytes({word, "", ""});
        cards.insert(cards.end(), card.begin(), card.end());
      }
      EXPECT_EQ(read_file_bytes(printer), cards);
      std::vector<std::string> left;
      for (const TestEntry& entry : read_entries(dir)) left.push_back(entry.headword);
      EXPECT_EQ(left, c.left);
      EXPECT_EQ(read_index_headwords(dir), left);
    }
  }
}

// An edit begun at a match that another program moved or changed while it stood on the screen:
// a moved entry is edited under its number now, as a window that found it there shows it; a
// changed one is not edited at all, and the box says so before anything is typed.
TEST_F(Interleavings, AnEditAtAMatchStartsFromTheEntryAsItStandsNow) {
  const std::string tail = " Ctrl-P Ctrl-P Ctrl-P Ctrl-P Enter \"0\" Enter Esc Enter";
  // Moved: the window rests on "one" while another program deletes "bee" before it.
  write_dictionary(dir, {{"bee", "", ""}, {"one", "", ""}, {"ten", "", ""}});
  Program first = start(
      dir,
      window(dir,
             "Space Enter \"e\" Enter Ctrl-P \"1\" shot:moved.png Enter Enter Enter Ctrl-C" + tail,
             "first"),
      "lock:8", "first");
  ASSERT_TRUE(first.stopped);
  Program other = start(
      dir,
      window(dir, "Space Enter \"bee\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter Esc Enter", "other"),
      "", "other");
  EXPECT_EQ(other.status, 0) << read_text_file(other.err_file);
  ASSERT_EQ(finish(first), 0) << read_text_file(first.err_file);
  // The same edit begun in a window that found "one" where it stands now.
  Program fresh = start(
      dir,
      window(dir, "Space Enter \"e\" Enter \"1\" shot:fresh.png Enter Enter Enter Ctrl-C" + tail,
             "fresh"),
      "", "fresh");
  EXPECT_EQ(fresh.status, 0) << read_text_file(fresh.err_file);
  EXPECT_TRUE(read_file_bytes(dir.file("moved.png")) == read_file_bytes(dir.file("fresh.png")))
      << "the edit's screen differs from a window's that found the entry where it stands now";

  // Changed: another program edits "one" into "onyx"; the window's "1" meets the box at once,
  // its Enter closes it, and the look-up goes on with "ten", printing the matches after it.
  write_dictionary(dir, {{"bee", "", ""}, {"one", "", ""}, {"ten", "", ""}, {"eel", "", ""}});
  const std::string printer = dir.file("cards.prn");
  std::filesystem::remove(printer);
  std::vector<std::string> argv =
      window(dir, "Space Enter \"e\" Enter Ctrl-P \"1\" Enter" + tail, "changed");
  argv.insert(argv.end(), {"--printer", printer});
  Program changed = start(dir, argv, "lock:8", "changed");
  ASSERT_TRUE(changed.stopped);
  Program editor =
      start(dir,
            window(dir,
                   "Space Enter \"one\" Enter \"1\" Space \"onyx\" Enter Enter Enter Ctrl-C Enter "
                   "\"0\" Enter Esc Enter",
                   "editor"),
            "", "editor");
  EXPECT_EQ(editor.status, 0) << read_text_file(editor.err_file);
  ASSERT_EQ(finish(changed), 0) << read_text_file(changed.err_file);
  std::vector<uint8_t> cards;
  for (const char* word : {"bee", "ten", "eel"}) {
    const std::vector<uint8_t> card = card_bytes({word, "", ""});
    cards.insert(cards.end(), card.begin(), card.end());
  }
  EXPECT_EQ(read_file_bytes(printer), cards);
  std::vector<std::string> left;
  for (const TestEntry& entry : read_entries(dir)) left.push_back(entry.headword);
  EXPECT_EQ(left, (std::vector<std::string>{"bee", "onyx", "ten", "eel"}));
}

// A window that meets the pair in use says so and waits for the user: Abort goes back to the
// menu with nothing changed; Retry, once the other program has let go, goes on with the command.
TEST_F(Interleavings, AWindowMeetingThePairInUseOffersRetryAndAbort) {
  write_dictionary(dir, kOld);
  PairLock other;
  ASSERT_EQ(lock_pair(other, "ENGLISH1.DIC", "ENGLISH1.IDX", PairAccess::kWrite),
            PairLockAnswer::kLocked);
  const std::string open_add = "Space Right Right Enter Space ";
  Program aborted =
      start(dir, window(dir, open_add + "shot:in-use.png \"A\" shot:menu.png Esc Enter", "abort"),
            "", "abort");
  EXPECT_EQ(aborted.status, 0) << read_text_file(aborted.err_file);
  EXPECT_TRUE(shot_matches_golden(dir.file("in-use.png"), "pair_in_use"));
  // Back at the menu, the add item still chosen.
  const std::vector<uint8_t> menu = read_file_bytes(dir.file("menu.raw"));
  EXPECT_GT(count_raw_pixels(menu, 640, 255, 37, 370, 64, 8), 0);
  expect_headwords(dir, {{"act", 1}, {"bee", 1}, {"cat", 1}});
  EXPECT_EQ(read_entries(dir).size(), kOld.size());

  // Retry: the window stops before its next try (its third lock: start-up's, the add's, then
  // the retry's), the other program lets go, and the word goes in.
  Program retried =
      start(dir,
            window(dir, open_add + "\"R\" \"apple\" Enter Enter Enter Ctrl-C \"0\" Enter Esc Enter",
                   "retry"),
            "lock:2", "retry");
  ASSERT_TRUE(retried.stopped);
  unlock_pair(other);
  EXPECT_EQ(finish(retried), 0) << read_text_file(retried.err_file);
  expect_headwords(dir, {{"act", 1}, {"apple", 1}});
}

}  // namespace
