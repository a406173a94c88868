// The desktop dictionary formats: dictzip files, markup and definitions, and bilex-tool's
// StarDict and dictd export and import, each checked against the real programs of those formats
// (sdcv, stardict-tools, dictd with dict, dictfmt, dictzip, gzip) where they are installed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/dictionary_fixture.h"
#include "text/utf8.h"
#include "tools/definition.h"
#include "tools/dictd.h"
#include "tools/dictzip.h"
#include "tools/format_commands.h"

namespace {

// Checks the tool's dictionary formats by writing small dictionaries into a scratch folder,
// running bilex-tool or a format's own programs there through a shell, and comparing what they
// print and write. Commands pass through run_in, whose result is this struct: a test looks at the
// status first and shows err when it is wrong. The reading tests call the library directly through
// entries_read and compare the flat text that shown makes of the entries. Tests that need a
// program which is not installed skip themselves or leave that part out. A status of -1 means the
// shell did not end by itself.
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a shell command in `dir`, its output caught in files there.
CommandRun run_in(const ScratchDir& dir, const std::string& command) {
  // The cd comes before the braces, so run.out and run.err are opened in the folder and relative
  // names in the command mean files there. Standard input is empty, so a program that asks for
  // input gets its end at once instead of waiting; a "<" inside the command still wins. A later
  // run in the same folder overwrites both files, which is why they are read back before
  // returning.
  const std::string line =
      "cd '" + dir.path + "' && { " + command + " ; } >run.out 2>run.err </dev/null";
  const int status = std::system(line.c_str());
  CommandRun run;
  // system() gives a wait status, not an exit code: an exit with 1 arrives as 256 on Linux, so it
  // must be unpacked. A shell that could not be started or was killed becomes -1, which no
  // expected status equals.
  run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = read_text_file(dir.file("run.out"));
  run.err = read_text_file(dir.file("run.err"));
  return run;
}

// Asks the shell itself, so a program counts as installed just when run_in could start it by that
// name.
bool installed(const std::string& program) {
  return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// Lies outside the usual PATH, so tests look for it with access() and run it by its full path
// instead of asking installed().
constexpr const char* kTabfile = "/usr/lib/stardict-tools/tabfile";

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a TEST body,
// before there is anything to clean up; in a helper it would leave the helper and the test would
// go on.
#define REQUIRE_PROGRAM(program)       \
  if (!installed(program))             \
  GTEST_SKIP() << program              \
               << " is not installed " \
                  "(tools/install-packages.sh installs it)"

std::string text_of_size(size_t size) {
  // Thai and Latin words that compress, with a counter that keeps every chunk its own.
  std::string text;
  // 7919 and 100003 are both prime, so the number does not repeat within 100003 words: n = 1 gives
  // 7919, n = 13 gives 102947 - 100003 = 2944. A read from the wrong chunk therefore cannot return
  // the right bytes by chance.
  for (int n = 0; text.size() < size; ++n)
    text += "คำ word " + std::to_string(n * 7919 % 100003) + (n % 9 == 0 ? "\n" : " ");
  // The cut may fall inside the three bytes of a Thai letter. That does no harm here, since the
  // text is compared as bytes.
  text.resize(size);
  return text;
}

void write_text(const std::string& path, const std::string& text) {
  write_file_bytes(path, bytes_of(text));
}

// One text is stored up to four ways: plain, by our writer, by gzip and by dictzip. The same reads
// run on each, with substr of the text in memory as the answer, so the forms are held to the same
// results.
TEST(InterchangeDictzip, EveryFormOfTheTextReadsAtAnyOffset) {
  ScratchDir dir;
  const std::string text = text_of_size(3 * kDictzipChunkLength + 1234);
  write_text(dir.file("plain.dict"), text);
  FILE* out = std::fopen(dir.file("ours.dict.dz").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  DictzipWriter writer;
  // The writer works on a file that the test opened, so it is finished while the file is still
  // open, and the test does the closing.
  ASSERT_TRUE(dictzip_begin(writer, out));
  // In pieces of uneven sizes, across the chunks' ends.
  for (size_t at = 0; at < text.size(); at += 10007)
    ASSERT_TRUE(dictzip_write(writer, std::string_view(text).substr(at, 10007)));
  ASSERT_TRUE(dictzip_finish(writer)) << writer.error;
  ASSERT_EQ(std::fclose(out), 0);

  std::vector<std::string> files = {"plain.dict", "ours.dict.dz"};
  if (installed("gzip")) {
    // A dictzip file is also a valid gzip file, its chunk table sitting in the header's extra
    // field, so plain gzip must give back the whole text.
    EXPECT_EQ(run_in(dir, "gzip -dc ours.dict.dz > unzipped && cmp unzipped plain.dict").status, 0);
    ASSERT_EQ(run_in(dir, "gzip -c plain.dict > stream.dict.gz").status, 0);
    files.push_back("stream.dict.gz");  // no chunk table: read as a stream
  }
  if (installed("dictzip")) {
    // dictzip's listing names the type of the file, and "dzip" shows that it found the chunk table
    // rather than taking the file for ordinary gzip.
    const CommandRun listed = run_in(dir, "dictzip -l ours.dict.dz");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("dzip"), std::string::npos) << listed.out;
    // dictzip replaces the file it packs, so it gets a copy; plain.dict is still to be read below.
    ASSERT_EQ(run_in(dir, "cp plain.dict theirs.dict && dictzip theirs.dict").status, 0);
    files.push_back("theirs.dict.dz");
  }
  struct Read {
    uint64_t offset;
    uint32_t size;
  };
  const uint64_t chunk = kDictzipChunkLength;
  // With chunks of c bytes: {c - 3, 7} takes 3 bytes from the first chunk and 4 from the second;
  // {7, 2c} touches three chunks; {size - 9, 9} ends exactly at the end; {100, 0} is empty and
  // must succeed; {3c + 1, 2} lies in the last chunk, which holds 1234 bytes. The offsets also
  // jump backwards, which a file read as a stream has to cope with.
  const std::vector<Read> reads = {{0, 10},           {chunk - 3, 7},       {2 * chunk + 5, 100},
                                   {7, 2 * chunk},    {text.size() - 9, 9}, {100, 0},
                                   {chunk * 3 + 1, 2}};
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    DictText dict;
    std::string error;
    ASSERT_TRUE(dict_text_open(dict, dir.file(name), error)) << error;
    for (const Read& read : reads) {
      std::string got;
      ASSERT_TRUE(dict_text_read(dict, read.offset, read.size, got, error))
          << read.offset << ": " << error;
      EXPECT_EQ(got, text.substr(read.offset, read.size)) << read.offset;
    }
    std::string got;
    // Two bytes are left where five are asked for. Such a read has to fail, not return a short
    // text; the next one starts beyond the end altogether.
    EXPECT_FALSE(dict_text_read(dict, text.size() - 2, 5, got, error));
    EXPECT_FALSE(dict_text_read(dict, text.size() + 100000, 1, got, error));
    dict_text_close(dict);
  }
}

TEST(InterchangeDefinition, MarkupIsReducedToTheTextAReaderSees) {
  struct Case {
    Markup markup;
    std::string in;
    std::string out;
  };
  // In HTML a line break in the source is a mere blank, while br and div start a new line; in
  // Pango markup the line break counts as it is. An unknown entity and a "<" that opens no tag
  // stay as written. XDXF's k element repeats the headword and is dropped with its line. &#3585;
  // is hexadecimal E01, the letter ก.
  const std::vector<Case> cases = {
      {Markup::kHtml, "<b>แมว</b><br>a <i>cat</i>\n  kept &amp; fed", "แมว\na cat kept & fed"},
      {Markup::kHtml, "<div>one</div><div>two</div>", "one\ntwo"},
      {Markup::kHtml, "x &lt;y&gt; &#3585;&#x0E02; &nbsp;&bogus; a<b", "x <y> กข &bogus; a<b"},
      {Markup::kHtml, "<style>p {}</style><script>1<2</script>text<!-- note -->", "text"},
      {Markup::kPango, "<span foreground=\"red\">red</span>\nline 2", "red\nline 2"},
      {Markup::kXdxf, "<k>cat</k>\n<tr>kæt</tr> <dtrn>แมว</dtrn>", "kæt แมว"},
      {Markup::kPlain, "<b>as it is</b>\n", "<b>as it is</b>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_text(c.in, c.markup), c.out) << c.in;
}

TEST(InterchangeDefinition, FirstLineOrSenseIsTheShortTextAndTheRestTheLong) {
  struct Case {
    std::string definition;
    std::string short_text;
    std::string long_text;
  };
  // A second line alone is kept with its blanks, but several further lines are trimmed and joined
  // by one blank. The leading "1." goes when a "2." follows or nothing does; before an unnumbered
  // line it stays. Senses are parted at a semicolon or comma when the line is too long: "short;
  // two" has 10 characters and stays whole, "first, then a second sense of it" has 32 and is
  // split. A long line with no such sign is left whole.
  const std::vector<Case> cases = {
      {"แมว\nสัตว์เลี้ยง", "แมว", "สัตว์เลี้ยง"},
      {"แมว", "แมว", ""},
      {"\nonly long", "", "only long"},
      {" keeps blanks \n of one line ", " keeps blanks ", " of one line "},
      {"a\r\n\n  1. one \n\t2. two\r\n", "a", "1. one 2. two"},
      {"with\ttab", "with tab", ""},
      {"1. first\n2. second\n3. third", "first", "2. second 3. third"},
      {"1. alone", "alone", ""},
      {"1. one\nmore", "1. one", "more"},
      // Too long for the short text: its first sense only.
      {"one sense; and another that is long\nmore", "one sense", "and another that is long more"},
      {"first, then a second sense of it", "first", "then a second sense of it"},
      {"short; two", "short; two", ""},
      {"a line far too long for the short text", "a line far too long for the short text", ""},
  };
  for (const Case& c : cases) {
    SourceEntry entry;
    split_definition(c.definition, entry);
    EXPECT_EQ(entry.short_text, c.short_text) << c.definition;
    EXPECT_EQ(entry.long_text, c.long_text) << c.definition;
  }
}

// Every character of the code, alone and between letters, filed by dictfmt under the key that
// bilex's export gives it: dictd halves its index by those keys, so they must be the same.
TEST(InterchangeDictdKey, IsDictfmtsKeyForEveryCharacterOfTheCode) {
  REQUIRE_PROGRAM("dictfmt");
  ScratchDir dir;
  // Signs at the ends leave a blank there (". ab" is " ab"), or no key at all ("_").
  std::vector<std::string> headwords = {"A-b", "a  b", " lead", "Zebra", "don't", "É",
                                        "Çà",  ". ab", "cd .",  "- e -", "f . g", "_"};
  // Each character goes between two letters, so the key shows what became of it: "a-b", for
  // instance, is filed under "ab". Code 235 is taken even if unicode_of_code gives 0 for it, since
  // to_utf8 has to write something for that code too.
  for (int code = 32; code <= 235; ++code) {
    const char32_t u = unicode_of_code(static_cast<uint8_t>(code));
    // A colon ends the headword in dictfmt's source format.
    if ((u == 0 && code != 235) || code == ':') continue;
    ScriptText one;
    append_code(one, static_cast<uint8_t>(code));
    headwords.push_back("a" + to_utf8(one) + "b");
  }
  // Each definition names its headword by number, so that each key of the index is known for
  // whose it is.
  std::string source;
  // The first headword gives the line ":A-b:#0#". Several headwords share a key, so the key alone
  // could not tell which of them an index line belongs to.
  for (size_t n = 0; n < headwords.size(); ++n)
    source += ":" + headwords[n] + ":#" + std::to_string(n) + "#\n";
  write_text(dir.file("source.txt"), source);
  // Writes t.index, with a key, an offset and a length on each line, and t.dict with the texts
  // these point into. The source has its headwords between colons, which -j asks for.
  const CommandRun made = run_in(dir, "dictfmt -j --utf8 -s t -u u t < source.txt");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string index = read_text_file(dir.file("t.index"));
  const std::string dict = read_text_file(dir.file("t.dict"));
  // Offsets and lengths in a dictd index are numbers in base 64, highest digit first, with A for
  // 0: "BL" is 1 * 64 + 11 = 75.
  const auto number = [](const std::string& digits) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint64_t value = 0;
    for (char c : digits) value = value * 64 + alphabet.find(c);
    return value;
  };
  size_t checked = 0;
  std::string previous;
  // Relies on a newline at the end of the index's last line: without one, end would be npos, and
  // npos + 1 wraps to 0, the start of the index.
  for (size_t start = 0; start < index.size();) {
    const size_t end = index.find('\n', start);
    const std::string line = index.substr(start, end - start);
    start = end + 1;
    const size_t tab1 = line.find('\t');
    const size_t tab2 = line.find('\t', tab1 + 1);
    const std::string key = line.substr(0, tab1);
    const std::string text =
        dict.substr(number(line.substr(tab1 + 1, tab2 - tab1 - 1)), number(line.substr(tab2 + 1)));
    // Searched from the back, as a headword may hold a "#" of its own, while the number stands at
    // the start of the last line. The database's own entries have no such mark, so they are passed
    // over before the assertion.
    const size_t mark = text.rfind("\n#");
    if (key.starts_with("00database")) continue;
    ASSERT_NE(mark, std::string::npos) << line;
    // mark + 2 steps over the newline and the "#"; stoul then stops at the closing "#".
    const std::string& headword = headwords[std::stoul(text.substr(mark + 2))];
    EXPECT_EQ(dictd_key(headword), key) << headword;
    // And in the order of the keys' bytes.
    EXPECT_LE(previous, key);
    // Equal neighbours are allowed above, since "A-b" and "a-b" both have the key "ab".
    previous = key;
    ++checked;
  }
  // Without this count, a headword that dictfmt dropped would go unnoticed, as the loop sees just
  // the lines that exist.
  EXPECT_EQ(checked, headwords.size());
}

CommandRun run_tool(const ScratchDir& dir, const std::string& arguments) {
  // run_in changes the folder first, so BILEX_TOOL has to be a path that still holds after that.
  // Dictionary names and output folders in the arguments land in the scratch folder.
  return run_in(dir, std::string("'") + BILEX_TOOL + "' " + arguments);
}

// Chosen for the places where formats differ: two headwords that differ in case alone, an entry
// with no short text, some with no long text, and accented and Thai headwords. The tests count
// these seven entries ("wordcount=7", "7 entries"), so a change here means changing them too.
const std::vector<TestEntry> kWords = {
    {"cat", "แมว", "สัตว์เลี้ยงที่ร้องเหมียว"},
    {"Act", "ทำ", ""},
    {"act", "กระทำ", "การกระทำ"},
    {"น้ำ", "water", "ดื่มน้ำ"},
    {"zebra", "ม้าลาย", ""},
    {"A-b", "", "long only"},
    {"Çà", "é", "ù"},
};

// sdcv's answer for an exact word, as the JSON it prints.
std::string sdcv_answer(const ScratchDir& dir, const std::string& data_dir,
                        const std::string& word) {
  // HOME and the cache point into the scratch folder, so sdcv neither reads the user's own
  // settings nor leaves files behind. -x keeps it to the given data folder and -e to exact
  // matches, so "act" cannot be answered by something similar.
  const CommandRun run = run_in(dir, "HOME=. XDG_CACHE_HOME=./cache sdcv -n -x -e -j --data-dir '" +
                                         data_dir + "' '" + word + "'");
  return run.out;
}

TEST(InterchangeStardict, SdcvAndStardictVerifyReadTheExport) {
  REQUIRE_PROGRAM("sdcv");
  ScratchDir dir;
  write_dictionary(dir, kWords);
  const CommandRun run = run_tool(dir, "export --stardict ENGLISH1 out --title 'My words'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string ifo = read_text_file(dir.file("out/ENGLISH1.ifo"));
  for (const char* line :
       {"version=2.4.2\n", "wordcount=7\n", "bookname=My words\n", "sametypesequence=m\n"})
    EXPECT_NE(ifo.find(line), std::string::npos) << line << " in\n" << ifo;
  // The .ifo has to state the exact size of the .idx in bytes; it is compared with the file on
  // disk, not with a fixed number.
  const auto idx_size = std::filesystem::file_size(dir.file("out/ENGLISH1.idx"));
  EXPECT_NE(ifo.find("idxfilesize=" + std::to_string(idx_size) + "\n"), std::string::npos);

  // sdcv starts a plain text on a line of its own.
  struct Case {
    std::string word;
    std::string definition;
  };
  // The doubled backslashes are for JSON, in which sdcv writes a line break as a backslash and an
  // n. "A-b" has no short text, yet its empty first line is exported; otherwise its long text
  // would come back as a short one.
  const std::vector<Case> cases = {{"cat", "แมว\\nสัตว์เลี้ยงที่ร้องเหมียว"},
                                   {"น้ำ", "water\\nดื่มน้ำ"},
                                   {"A-b", "\\nlong only"},
                                   {"act", "กระทำ\\nการกระทำ"},
                                   {"Act", "ทำ"},
                                   {"zebra", "ม้าลาย"},
                                   {"Çà", "é\\nù"}};
  for (const Case& c : cases) {
    const std::string answer = sdcv_answer(dir, "out", c.word);
    EXPECT_NE(answer.find("\"word\":\"" + c.word + "\",\"definition\":\"\\n" + c.definition + "\""),
              std::string::npos)
        << answer;
  }
  if (std::filesystem::exists("/usr/lib/stardict-tools/stardict-verify")) {
    const CommandRun verified =
        run_in(dir, "/usr/lib/stardict-tools/stardict-verify out/ENGLISH1.ifo");
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    // The verdict is looked for in both streams together, so it does not matter which of them the
    // program writes to.
    EXPECT_NE((verified.out + verified.err).find("Verification result: OK"), std::string::npos);
  }
}

// A port on 127.0.0.1 that nothing listens on now.
int free_port() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port in the address is still 0, which makes the kernel choose a free one; getsockname then
  // tells which. Closing the socket frees the port for dictd. A failure gives -1, which the test
  // asserts against.
  const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  close(probe);
  return bound ? ntohs(address.sin_port) : -1;
}

bool port_answers(int port) {
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The connection is refused until a server listens on the port, so success means that dictd is
  // ready for clients.
  const bool answered = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(client);
  return answered;
}

// Exports the words, writes a configuration for a private port, starts dictd as a child process
// and questions it with dict. From the fork to waitpid the test must not return early, or the
// server would be left running; hence the checks in between are EXPECTs, and the assertion that
// the server came up stands last.
TEST(InterchangeDictd, DictdServesTheExportAndDictFindsItsWords) {
  REQUIRE_PROGRAM("dict");
  if (!std::filesystem::exists("/usr/sbin/dictd")) GTEST_SKIP() << "dictd is not installed";
  ScratchDir dir;
  write_dictionary(dir, kWords);
  const CommandRun run = run_tool(dir, "export --dictd ENGLISH1 out --title 'My words'");
  ASSERT_EQ(run.status, 0) << run.err;
  // dictd started by root serves as a user of its own, who must read the files.
  std::filesystem::permissions(
      dir.path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
  const int port = free_port();
  ASSERT_GT(port, 0);
  write_text(dir.file("dictd.conf"),
             "global {\n listen_to 127.0.0.1\n port " + std::to_string(port) + "\n pid_file " +
                 dir.file("dictd.pid") + "\n}\naccess { allow * }\ndatabase words {\n data " +
                 dir.file("out/ENGLISH1.dict.dz") + "\n index " + dir.file("out/ENGLISH1.index") +
                 "\n}\n");
  const pid_t server = fork();
  ASSERT_GE(server, 0);
  // The child turns its output into a log for the failure message and becomes dictd. "nodetach"
  // keeps dictd in this very process, so the pid from fork is the one to signal and wait for.
  if (server == 0) {
    const std::string log = dir.file("dictd.out");
    freopen(log.c_str(), "w", stdout);
    freopen(log.c_str(), "a", stderr);
    // As Debian starts it, with no locale of its own.
    execl("/usr/sbin/dictd", "dictd", "-c", dir.file("dictd.conf").c_str(), "-d", "nodetach",
          static_cast<char*>(nullptr));
    // Reached just when dictd could not be started. _exit ends the child without running the test
    // program's exit handlers or writing out its buffered output a second time.
    _exit(127);
  }
  bool up = false;
  // Tries at most 100 times with 50 ms between, so a server that does not come up costs about five
  // seconds.
  for (int tries = 0; tries < 100 && !(up = port_answers(port)); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string dict = "dict -h 127.0.0.1 -p " + std::to_string(port) + " ";
  if (up) {
    CommandRun found = run_in(dir, dict + "-d words act");
    EXPECT_EQ(found.status, 0) << found.err;
    // "Act" and "act" are filed under the same key, so a search for either finds both, each with
    // its own spelling above its text.
    EXPECT_NE(found.out.find("2 definitions found"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("  Act\n  ทำ\n"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("  act\n  กระทำ\n  การกระทำ\n"), std::string::npos) << found.out;
    found = run_in(dir, dict + "-d words น้ำ");
    EXPECT_NE(found.out.find("  น้ำ\n  water\n  ดื่มน้ำ\n"), std::string::npos) << found.out;
    found = run_in(dir, dict + "-d words ab");  // dictd's search leaves the hyphen out
    EXPECT_NE(found.out.find("  A-b\n"), std::string::npos) << found.out;
    found = run_in(dir, dict + "-m -s prefix -d words a");
    EXPECT_NE(found.out.find("words:  A-b  Act  act\n"), std::string::npos) << found.out;
    found = run_in(dir, dict + "-D");
    EXPECT_NE(found.out.find("words      My words"), std::string::npos) << found.out;
    found = run_in(dir, dict + "-i words");
    EXPECT_NE(found.out.find("7 entries"), std::string::npos) << found.out;
  }
  kill(server, SIGTERM);
  int status = 0;
  // Collects the child, so no dead process remains and the log is complete before it is shown.
  waitpid(server, &status, 0);
  ASSERT_TRUE(up) << read_text_file(dir.file("dictd.out"));
}

std::vector<SourceEntry> entries_read(DictFormat format, const std::string& path,
                                      std::string& error) {
  std::vector<SourceEntry> entries;
  // Returning true from the callback asks for the next entry. Entries may have been handed over
  // before a reader finds the damage, so they are thrown away on failure; an empty list together
  // with an error then means that the dictionary was refused as a whole.
  const bool read = read_in_format(
      format, path,
      [&](const SourceEntry& entry) {
        entries.push_back(entry);
        return true;
      },
      error);
  if (!read) entries.clear();
  return entries;
}

// The entries, one a line, their positions in the folder's files.
std::string shown(const std::vector<SourceEntry>& entries, const ScratchDir& dir) {
  // Cuts the scratch folder and the slash after it off the position, so the expected text does not
  // depend on the folder's name. An entry looks like "words.idx:1 [Act|ทำ|]", followed by its
  // refusal or warning if it has one.
  std::string out;
  for (const SourceEntry& e : entries)
    out += e.position.substr(e.position.starts_with(dir.path) ? dir.path.size() + 1 : 0) + " [" +
           e.headword + "|" + e.short_text + "|" + e.long_text + "]" +
           (e.refusal.empty() ? "" : " refused: " + e.refusal) +
           (e.warning.empty() ? "" : " warning: " + e.warning) + "\n";
  return out;
}

TEST(InterchangeStardictRead, ReadsWhatTabfileCompiled) {
  if (access(kTabfile, X_OK) != 0) GTEST_SKIP() << "stardict-tools is not installed";
  ScratchDir dir;
  // The doubled backslash puts a backslash and an n into the file, which tabfile turns into a line
  // break. "act" has an empty line in the middle and a lone "1." further down: the first
  // disappears when the lines are joined, the second stays.
  write_text(dir.file("words.txt"),
             "cat\tแมว\\nสัตว์เลี้ยง\nAct\tทำ\nact\tกระทำ\\n\\nการกระทำ\\n1. อีก\nbee\tผึ้ง; "
             "แมลงที่ทำน้ำผึ้ง\\nยาว\n");
  const CommandRun made = run_in(dir, std::string(kTabfile) + " words.txt");
  ASSERT_EQ(made.status, 0) << made.err;
  std::string error;
  const std::vector<SourceEntry> entries =
      entries_read(DictFormat::kStardict, dir.file("words.ifo"), error);
  EXPECT_EQ(error, "");
  // In the order of their texts, which tabfile writes in the order of its sorted .idx.
  // The first sense of a line too long for the short text stands there alone.
  EXPECT_EQ(shown(entries, dir),
            "words.idx:1 [Act|ทำ|]\nwords.idx:2 [act|กระทำ|การกระทำ 1. อีก]\n"
            "words.idx:3 [bee|ผึ้ง|แมลงที่ทำน้ำผึ้ง ยาว]\nwords.idx:4 [cat|แมว|สัตว์เลี้ยง]\n");
}

void put_be32(std::string& out, uint32_t value) {
  // StarDict stores its numbers with the highest byte first, whatever the machine: 258 is written
  // as 0, 0, 1, 2.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// stardict-tools' compiler of StarDict's XML form: an entry's types of its own (no
// sametypesequence when they differ), HTML, a pronunciation, and further headwords in a .syn.
TEST(InterchangeStardictRead, ReadsWhatText2binCompiled) {
  const char* compiler = "/usr/lib/stardict-tools/stardict-text2bin";
  if (access(compiler, X_OK) != 0) GTEST_SKIP() << "stardict-tools is not installed";
  ScratchDir dir;
  // The articles are not in alphabetical order, and "kitty" is a further headword of "cat". The
  // compiler sorts them, so the positions expected below are those in its .idx: bee 1, cat 2, dog
  // 3.
  write_text(dir.file("in.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<stardict "
             "xmlns:xi=\"http://www.w3.org/2003/XInclude\">\n<info><version>3.0.0</version>"
             "<bookname>t</bookname></info>\n"
             "<article><key>cat</key><synonym>kitty</synonym><definition type=\"h\"><![CDATA[<b>"
             "แมว</b><br>สัตว์เลี้ยง]]></definition></article>\n"
             "<article><key>dog</key><definition type=\"t\"><![CDATA[dɔg]]></definition>"
             "<definition type=\"m\"><![CDATA[สุนัข]]></definition></article>\n"
             "<article><key>bee</key><definition type=\"t\"><![CDATA[bi:]]></definition>"
             "<definition type=\"m\"><![CDATA[ผึ้ง]]></definition></article>\n</stardict>\n");
  const CommandRun made = run_in(dir, std::string(compiler) + " in.xml t.ifo");
  ASSERT_EQ(made.status, 0) << made.err;
  std::string error;
  // A pronunciation the code cannot hold is left out, not the entry.
  EXPECT_EQ(shown(entries_read(DictFormat::kStardict, dir.file("t.ifo"), error), dir),
            "t.idx:1 [bee|ผึ้ง|/bi:/]\nt.idx:2 [cat|แมว|สัตว์เลี้ยง]\nt.syn:1 [kitty|แมว|สัตว์เลี้ยง]\n"
            "t.idx:3 [dog|สุนัข|] warning: pronunciation /dɔg/ left out: the dictionary cannot "
            "hold its characters\n");
  EXPECT_EQ(error, "");
}

// A StarDict dictionary written by hand: each entry's data names the type of each field (no
// sametypesequence), the .idx is gzipped, and a .syn adds headwords.
TEST(InterchangeStardictRead, ReadsEachTypeOfFieldAndTheFurtherHeadwords) {
  ScratchDir dir;
  struct Word {
    std::string headword;
    std::string data;
  };
  // A field with a capital type letter holds binary data: a size of four bytes, here 3, then that
  // many bytes. The lengths are given by hand because a string made from the bare literal would
  // end at its first zero byte.
  const std::string binary = std::string("W") + std::string("\0\0\0\3", 4) + "\1\2\3";
  // A field with a small type letter ends with a zero byte, except the last, which ends with the
  // entry. In "bee" the reader has to step over the binary field to reach "more". "broken"
  // announces 0x100 = 256 bytes where three are left. "eel" starts with a line that repeats its
  // headword in other case, and that line is dropped.
  const std::vector<Word> words = {
      {"bee", "g<span foreground='red'>ผึ้ง</span>" + std::string(1, '\0') + binary + "mmore"},
      {"broken", std::string("W\0\0\1\0ab", 8)},
      {"cat", "h<b>แมว</b><br>สัตว์&amp;เลี้ยง" + std::string(1, '\0') + "tkat"},
      {"dog", "x<k>dog</k>\nสุนัข\nหมา"},
      {"eel", "h<b>Eel</b><br>ปลาไหล"},
  };
  std::string dict, idx;
  // An .idx entry is the headword, a zero byte, then the offset and the size of its data. The
  // offset is the length of dict before the data is added, so the order of these lines matters.
  for (const Word& word : words) {
    idx += word.headword + '\0';
    put_be32(idx, static_cast<uint32_t>(dict.size()));
    put_be32(idx, static_cast<uint32_t>(word.data.size()));
    dict += word.data;
  }
  std::string syn;
  // A .syn word points to an .idx entry counted from 0, so 2 is "cat" and 3 is "dog". Entry 99
  // does not exist; the refusal calls it entry 100 because messages count from 1.
  for (const auto& [word, target] : std::vector<std::pair<std::string, uint32_t>>{
           {"feline", 2}, {"ghost", 99}, {"kitty", 2}, {"puppy", 3}}) {
    syn += word + '\0';
    put_be32(syn, target);
  }
  write_text(dir.file("w.ifo"),
             "StarDict's dict ifo file\nversion=3.0.0\nbookname=w\nwordcount=5\n"
             "synwordcount=4\nidxfilesize=" +
                 std::to_string(idx.size()) + "\n");
  write_text(dir.file("w.dict"), dict);
  write_text(dir.file("w.syn"), syn);
  gzFile packed = gzopen(dir.file("w.idx.gz").c_str(), "wb");
  ASSERT_NE(packed, nullptr);
  // Only the gzipped index exists at first. Further down a plain w.idx is written beside it, and
  // the errors then name w.idx, so the plain file is the one preferred.
  gzwrite(packed, idx.data(), static_cast<unsigned>(idx.size()));
  gzclose(packed);
  std::string error;
  const std::vector<SourceEntry> entries =
      entries_read(DictFormat::kStardict, dir.file("w.ifo"), error);
  EXPECT_EQ(error, "");
  // Further headwords come right after the entry they share a text with, numbered by their place
  // in the .syn. "ghost" has no text to be sorted by and comes last. One damaged entry is refused
  // alone, and the rest are still read.
  EXPECT_EQ(shown(entries, dir),
            "w.idx.gz:1 [bee|ผึ้ง|more]\n"
            "w.idx.gz:2 [broken||] refused: its text in w.dict is damaged\n"
            "w.idx.gz:3 [cat|แมว|สัตว์&เลี้ยง /kat/]\n"
            "w.syn:1 [feline|แมว|สัตว์&เลี้ยง /kat/]\n"
            "w.syn:3 [kitty|แมว|สัตว์&เลี้ยง /kat/]\n"
            "w.idx.gz:4 [dog|สุนัข|หมา]\n"
            "w.syn:4 [puppy|สุนัข|หมา]\n"
            "w.idx.gz:5 [eel|ปลาไหล|]\n"
            "w.syn:2 [ghost||] refused: names entry 100, which w.idx.gz does not have\n");

  // A damaged .idx is no dictionary at all.
  write_text(dir.file("w.idx"), idx.substr(0, idx.size() - 3));
  // Three bytes are gone from the size of the last entry, "eel". Four whole entries come before
  // it, yet none may be returned.
  EXPECT_TRUE(entries_read(DictFormat::kStardict, dir.file("w.ifo"), error).empty());
  EXPECT_EQ(error, "w.idx is damaged at its entry 5");
  // An .idx cut after a whole entry, or an .ifo that disagrees with its files, is damaged too.
  const std::string ifo = read_text_file(dir.file("w.ifo"));
  const auto replaced = [&ifo](const std::string& from, const std::string& to) {
    std::string text = ifo;
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string idx_size = "idxfilesize=" + std::to_string(idx.size());
  // Cutting where "eel" begins leaves four whole entries, so nothing in the .idx itself looks
  // wrong and the word count alone gives it away.
  const size_t last_entry = idx.rfind("eel");
  for (const auto& [idx_text, ifo_text, said] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {idx.substr(0, last_entry), ifo, "w.ifo says wordcount=5, but w.idx holds 4 entries"},
           {idx, replaced(idx_size, "idxfilesize=7"),
            "w.ifo says idxfilesize=7, but w.idx holds " + std::to_string(idx.size()) + " bytes"},
           {idx, replaced("synwordcount=4", "synwordcount=3"),
            "w.ifo says synwordcount=3, but w.syn holds 4 words"}}) {
    // Both files are written anew for each case, so exactly one thing disagrees at a time.
    write_text(dir.file("w.idx"), idx_text);
    write_text(dir.file("w.ifo"), ifo_text);
    EXPECT_TRUE(entries_read(DictFormat::kStardict, dir.file("w.ifo"), error).empty());
    EXPECT_EQ(error, said);
  }
  // The good .ifo and .idx are put back first, so that the absent .dict is the one thing left to
  // complain about.
  write_text(dir.file("w.ifo"), ifo);
  std::filesystem::remove(dir.file("w.dict"));
  write_text(dir.file("w.idx"), idx);
  EXPECT_TRUE(entries_read(DictFormat::kStardict, dir.file("w.ifo"), error).empty());
  EXPECT_NE(error.find("no "), std::string::npos);
  write_text(dir.file("x.ifo"), "not a dictionary\n");
  EXPECT_TRUE(entries_read(DictFormat::kStardict, dir.file("x.ifo"), error).empty());
  EXPECT_NE(error.find("is no StarDict .ifo file"), std::string::npos);
}

TEST(InterchangeDictdRead, ReadsWhatDictfmtMade) {
  REQUIRE_PROGRAM("dictfmt");
  ScratchDir dir;
  // Headwords set off by colons, two of them for one text; one of signs alone (the empty key),
  // one whose key starts with a blank.
  write_text(dir.file("source.txt"),
             ":Zebra:ม้าลาย\n:autumn%%%fall:ฤดูใบไม้ร่วง\n:cat:  แมว\n  สัตว์เลี้ยง\n:A-b:x\n"
             ":...:ละไว้\n:. ab:จุด\n:ij (kl):ก\n");
  CommandRun made =
      run_in(dir, "dictfmt -j --utf8 --headword-separator %%% -s Words -u here words < source.txt");
  ASSERT_EQ(made.status, 0) << made.err;
  std::string error;
  // In the order of their texts (the source's), without the database's own entries, the
  // headwords as written where the index holds only their keys.
  EXPECT_EQ(shown(entries_read(DictFormat::kDictd, dir.file("words.index"), error), dir),
            "words.index:14 [Zebra|ม้าลาย|]\nwords.index:10 [autumn|ฤดูใบไม้ร่วง|]\n"
            "words.index:12 [fall|ฤดูใบไม้ร่วง|]\nwords.index:11 [cat|แมว|สัตว์เลี้ยง]\n"
            "words.index:9 [A-b|x|]\nwords.index:1 [...|ละไว้|]\nwords.index:2 [. ab|จุด|]\n"
            "words.index:13 [ij (kl)|ก|]\n");
  EXPECT_EQ(error, "");
  // The same with each of the shared headwords on a line of its own.
  const std::string joined =
      shown(entries_read(DictFormat::kDictd, dir.file("words.index"), error), dir);
  made = run_in(dir,
                "dictfmt -j --utf8 --headword-separator %%% --break-headwords -s Words -u "
                "here words < source.txt");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(shown(entries_read(DictFormat::kDictd, dir.file("words.index"), error), dir), joined);

  // dictzipped, with the headwords kept in the index, and texts that start with a line of their
  // own for the headword and its pronunciation, as the free dictionaries in Debian have them.
  if (!installed("dictzip")) return;
  // With --without-headword the text no longer starts with the headword line that dictfmt adds, so
  // "cat /kat/" is the first line the reader sees; it belongs to the headword and is left out.
  // "A-b" has no such line, and its spelling comes from the index.
  write_text(dir.file("free.txt"), ":cat:cat /kat/\nแมว\n:dog:dog\nสุนัข\n:A-b:x\n");
  made = run_in(dir,
                "dictfmt -j --utf8 --without-headword --index-keep-orig -s Free -u here free < "
                "free.txt && dictzip free.dict");
  ASSERT_EQ(made.status, 0) << made.err;
  // Named by its .dict.dz as well.
  EXPECT_EQ(shown(entries_read(DictFormat::kDictd, dir.file("free.dict.dz"), error), dir),
            "free.index:8 [cat|แมว|]\nfree.index:9 [dog|สุนัข|]\nfree.index:7 [A-b|x|]\n");
  EXPECT_EQ(error, "");
}

// A database written by hand, its index holding only keys, as Debian's have them.
TEST(InterchangeDictdRead, TheFirstLineGivesTheHeadwordItsCaseAndIsLeftOutWhenItIsTheHeadwords) {
  ScratchDir dir;
  // "AIDS /eidz/" and "ABC [eibisi]" are a headword and its pronunciation, so the line goes and
  // its capitals are kept for the headword. After "ABASEMENT," the line goes on with real text,
  // which stays. "catalogue" merely begins with "cat" and is part of the text.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"aids", "AIDS /eidz/\nsida\n"},
      {"abasement", "ABASEMENT, n. Humility\n  of wealth.\n"},
      {"abc", "ABC [eibisi]\n1. abc, alphabet\n"},
      {"cat", "catalogue of cats\n"},
      {"agony", "agony /x/\n1. abois\n2. angoisse\n"},
  };
  const auto base64 = [](uint64_t value) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string digits;
    // The loop body runs at least once, so that 0 becomes "A" and not an empty field; 64 becomes
    // "BA".
    do {
      digits.insert(digits.begin(), alphabet[value % 64]);
      value /= 64;
    } while (value != 0);
    return digits;
  };
  std::string dict, index;
  for (const auto& [key, text] : texts) {
    index += key + "\t" + base64(dict.size()) + "\t" + base64(text.size()) + "\n";
    dict += text;
  }
  write_text(dir.file("d.dict"), dict);
  write_text(dir.file("d.index"), index);
  std::string error;
  EXPECT_EQ(shown(entries_read(DictFormat::kDictd, dir.file("d.index"), error), dir),
            "d.index:1 [AIDS|sida|]\nd.index:2 [ABASEMENT|n. Humility|of wealth.]\n"
            "d.index:3 [ABC|abc, alphabet|]\nd.index:4 [cat|catalogue of cats|]\n"
            "d.index:5 [agony|abois|2. angoisse]\n");
}

// A database as Debian ships it (package dict-freedict-eng-fra): every entry is taken or
// skipped, none refused, and each is an entry of its own.
TEST(InterchangeDictdRead, ADebianDatabaseImportsWithSkip) {
  const std::string database = "/usr/share/dictd/freedict-eng-fra";
  if (!std::filesystem::exists(database + ".index"))
    GTEST_SKIP()
        << "dict-freedict-eng-fra is not installed (tools/install-packages.sh installs it)";
  ScratchDir dir;
  const CommandRun run =
      run_tool(dir, "import --from dictd --cut --skip FREE " + database + ".index");
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 2000);
  size_t index_lines = 0, skipped = 0;
  const std::string index = read_text_file(database + ".index");
  // Counts the index lines that are not the database's own. When the last newline has been passed,
  // start equals the size and the loop ends.
  for (size_t start = 0; start < index.size(); start = index.find('\n', start) + 1)
    if (index.compare(start, 10, "00database") != 0) ++index_lines;
  for (size_t start = 0; start < run.err.size(); start = run.err.find('\n', start) + 1) {
    const std::string line = run.err.substr(start, run.err.find('\n', start) - start);
    // Whatever the tool reports must be a skipped entry, a warning or the closing count; another
    // kind of line would be a refusal or a new message and fails the test.
    if (line.find(": skipped: ") != std::string::npos) {
      ++skipped;
    } else {
      EXPECT_TRUE(line.find(": warning: ") != std::string::npos ||
                  line.find("entries skipped for a character") != std::string::npos)
          << line;
    }
  }
  const std::vector<TestEntry> entries = read_entries(dir, "FREE");
  // Entries that were taken and those reported as skipped have to add up to the index's lines, so
  // none can be lost in silence or merged with another.
  EXPECT_EQ(entries.size() + skipped, index_lines);
  EXPECT_NE(std::find(entries.begin(), entries.end(), TestEntry{"AIDS", "sida", ""}),
            entries.end());
}

TEST(InterchangeDictdRead, RefusesLinesThatAreNoIndexAndTextsPastTheEnd) {
  ScratchDir dir;
  write_text(dir.file("d.dict"), "one\nหนึ่ง\n");
  // "one" has offset 0 and length U = 20, which is the whole d.dict: 4 bytes for the first line
  // and 16 for the Thai one. BAAAA is 64 to the fourth power, 16777216, far past that. "*" is no
  // digit of base 64.
  write_text(dir.file("d.index"), "one\tA\tU\nbroken line\nfar\tBAAAA\tB\nbad\tA\t*\n");
  std::string error;
  const std::vector<SourceEntry> entries =
      entries_read(DictFormat::kDictd, dir.file("d.index"), error);
  EXPECT_EQ(error, "");
  // The two malformed lines come first, having no offset to be sorted by. The refusals belong to
  // single entries, so the error for the whole file stays empty.
  EXPECT_EQ(shown(entries, dir),
            "d.index:2 [broken line||] refused: not a line of a dictd index (key, offset, length)\n"
            "d.index:4 [bad||] refused: not a line of a dictd index (key, offset, length)\n"
            "d.index:1 [one|หนึ่ง|]\n"
            "d.index:3 [far||] refused: its text cannot be read from d.dict: the text ends before "
            "its offset 16777217\n");
}

// Entries that hold the character of every code that has one, a few to a field.
std::vector<TestEntry> every_code_entries() {
  std::vector<std::string> characters;
  for (int code = 32; code <= 235; ++code) {
    if (unicode_of_code(static_cast<uint8_t>(code)) == 0 && code != 235) continue;
    ScriptText one;
    append_code(one, static_cast<uint8_t>(code));
    characters.push_back(to_utf8(one));
  }
  std::vector<TestEntry> entries = kWords;
  // Takes up to 8 characters for the short text and 12 for the long one, so the 204 codes at most
  // need no more than 11 entries, and no field is overfilled.
  for (size_t next = 0, n = 0; next < characters.size(); ++n) {
    TestEntry entry{"w" + std::to_string(n), "", ""};
    // (Not a blank first: dictd's texts are trimmed, as their lines are indented.)
    if (characters[next] == " ") ++next;
    // The check of next comes before the character is taken, so the last entry may end up with a
    // shorter field or an empty one.
    for (int k = 0; k < 8 && next < characters.size(); ++k) entry.short_text += characters[next++];
    for (int k = 0; k < 12 && next < characters.size(); ++k) entry.long_text += characters[next++];
    entries.push_back(entry);
  }
  return entries;
}

// Exports a dictionary, imports it under another name and compares the two. Besides the entries,
// the files must agree byte for byte, so their order has to survive as well, although both formats
// sort their index.
TEST(InterchangeRoundTrip, EachFormatGivesBackEveryEntryAsItWas) {
  for (const std::string format : {"stardict", "dictd"}) {
    SCOPED_TRACE(format);
    ScratchDir dir;
    std::vector<TestEntry> entries = every_code_entries();
    // dictd keys with a blank at the start, and none at all (signs alone).
    entries.push_back({". ab", "จุด", ""});
    // A headword of signs alone has the empty key, so its index line begins with a tab and sorts
    // before the others.
    entries.push_back({"_", "ขีด", ""});
    entries.push_back({"ab .", "จบ", ""});  // a headword's line with signs that its key has not
    write_dictionary(dir, entries);
    const CommandRun exported = run_tool(dir, "export --" + format + " ENGLISH1 out");
    ASSERT_EQ(exported.status, 0) << exported.err;
    if (format == "dictd") {
      // In the order of the keys' bytes throughout, which dictd halves the index by.
      const std::string index = read_text_file(dir.file("out/ENGLISH1.index"));
      std::string previous;
      for (size_t start = 0; start < index.size(); start = index.find('\n', start) + 1) {
        const std::string key = index.substr(start, index.find('\t', start) - start);
        EXPECT_LE(previous, key);
        previous = key;
      }
    }
    const std::string file = format == "stardict" ? "out/ENGLISH1.ifo" : "out/ENGLISH1.index";
    const CommandRun imported = run_tool(dir, "import --from " + format + " COPY " + file);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(read_entries(dir, "COPY"), read_entries(dir));
    EXPECT_EQ(read_file_bytes(dir.file("COPY.DIC")), read_file_bytes(dir.file("ENGLISH1.DIC")));
    EXPECT_EQ(read_file_bytes(dir.file("COPY.IDX")), read_file_bytes(dir.file("ENGLISH1.IDX")));
  }
}

TEST(InterchangeImport, RefusesAllOrSkipsWhatTheCodeCannotHold) {
  ScratchDir dir;
  // Japanese, which the code has no character for, written into the export's text by hand.
  write_dictionary(dir, {{"old", "เก่า", ""}});
  const std::vector<uint8_t> before = read_file_bytes(dir.file("ENGLISH1.DIC"));
  // In the sorted .idx the order is cat, moon, sun, so the entry with the Japanese character is
  // the third, though it is the second line here.
  write_text(dir.file("words.txt"), "cat\tแมว\nsun\t日\\nดวงอาทิตย์\nmoon\tเดือน\n");
  if (access(kTabfile, X_OK) != 0) GTEST_SKIP() << "stardict-tools is not installed";
  ASSERT_EQ(run_in(dir, std::string(kTabfile) + " words.txt").status, 0);

  CommandRun run = run_tool(dir, "import --from stardict ENGLISH1 words.ifo");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("words.idx:3: short text holds a character the dictionary's code cannot "
                         "hold (U+65E5)"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("1 entry refused"), std::string::npos) << run.err;
  // One refused entry stops the whole import without --skip: "cat" and "moon" could have been
  // stored, but the file must be as it was.
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), before);

  run = run_tool(dir, "import --from stardict --skip ENGLISH1 words.ifo");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("words.idx:3: skipped: short text holds a character"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("1 entry skipped for a character the dictionary's code cannot hold"),
            std::string::npos)
      << run.err;
  // The imported entries are added behind the one that was there, which is not replaced.
  EXPECT_EQ(read_entries(dir),
            (std::vector<TestEntry>{{"old", "เก่า", ""}, {"cat", "แมว", ""}, {"moon", "เดือน", ""}}));
}

TEST(InterchangeImport, CutsWhatIsTooLongAndRefusesADamagedDictionary) {
  ScratchDir dir;
  const std::string long_text(60, 'x');
  write_dictionary(dir, {{"cat", "แมว", ""}}, "SOURCE");
  // A dictd database written by hand: its long text is longer than the field.
  write_text(dir.file("d.dict"), "cat\nแมว\n" + long_text + "\n");
  // BL is 75, the length of the whole text: 4 bytes for "cat", 10 for the Thai line and 61 for the
  // x's, newlines included.
  write_text(dir.file("d.index"), "cat\tA\tBL\n");
  CommandRun run = run_tool(dir, "import --from dictd ENGLISH1 d.index");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("d.index:1: long text longer than 50 characters"), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("ENGLISH1.DIC")));
  run = run_tool(dir, "import --from dictd --cut ENGLISH1 d.index");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("d.index:1: warning: long text longer than 50 characters"),
            std::string::npos)
      << run.err;
  // The warning speaks of 50 characters, but the cut goes further, to the 32 that can be shown.
  ASSERT_EQ(read_entries(dir).size(), 1u);
  EXPECT_EQ(read_entries(dir)[0].long_text.size(), 32u);  // the cells of its row

  // A dictzipped text cut short: nothing is written.
  ASSERT_EQ(run_tool(dir, "export --stardict SOURCE sd").status, 0);
  const std::vector<uint8_t> before = read_file_bytes(dir.file("ENGLISH1.DIC"));
  std::vector<uint8_t> packed = read_file_bytes(dir.file("sd/SOURCE.dict.dz"));
  // gzip ends with 8 bytes of checksum and length, so taking 20 away cuts into the packed text
  // itself and the first entry can no longer be read.
  packed.resize(packed.size() - 20);
  write_file_bytes(dir.file("sd/SOURCE.dict.dz"), packed);
  run = run_tool(dir, "import --from stardict ENGLISH1 sd/SOURCE.ifo");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("sd/SOURCE.idx:1: its text cannot be read from SOURCE.dict.dz"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), before);

  struct Case {
    std::string arguments;
    int status;
  };
  // Status 2 stands for a command line that makes no sense, such as two formats at once, a title
  // without a format or no output folder. Status 1 stands for a proper command that fails on its
  // files. "-" is refused because a StarDict dictionary is several files and cannot come through
  // standard input.
  const std::vector<Case> wrong = {
      {"import --from tsv ENGLISH1 x", 2},
      {"import --from stardict ENGLISH1 -", 2},
      {"import --from stardict ENGLISH1 none.ifo", 1},
      {"export --stardict --dictd ENGLISH1 o", 2},
      {"export --title T ENGLISH1 o", 2},
      {"export --dictd NOSUCH o", 1},
      {"export --stardict ENGLISH1", 2},
  };
  for (const Case& c : wrong) EXPECT_EQ(run_tool(dir, c.arguments).status, c.status) << c.arguments;
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), before);
}

// A pair named like the StarDict dictionary beside it would take the dictionary's .idx for its
// own index (the pair's files are found whatever the case of their letters).
TEST(InterchangeImport, RefusesAPairWhoseIndexWouldBeTheDictionarysOwn) {
  ScratchDir dir;
  write_dictionary(dir, {{"cat", "แมว", ""}});
  ASSERT_EQ(run_tool(dir, "export --stardict ENGLISH1 out").status, 0);
  const std::vector<uint8_t> idx = read_file_bytes(dir.file("out/ENGLISH1.idx"));
  const CommandRun run = run_tool(dir, "import --from stardict out/ENGLISH1 out/ENGLISH1.ifo");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("out/ENGLISH1.idx is a file of the dictionary to import"),
            std::string::npos)
      << run.err;
  // The source index must be untouched and no .DIC may appear, so the clash has to be noticed
  // before anything is written.
  EXPECT_EQ(read_file_bytes(dir.file("out/ENGLISH1.idx")), idx);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/ENGLISH1.DIC")));
}

TEST(InterchangeExport, AFailedExportLeavesTheEarlierOneAsItWas) {
  for (const std::string format : {"stardict", "dictd"}) {
    SCOPED_TRACE(format);
    ScratchDir dir;
    write_dictionary(dir, {{"cat", "แมว", ""}});
    ASSERT_EQ(run_tool(dir, "export --" + format + " ENGLISH1 out").status, 0);
    // Maps file names to contents, so the comparison at the end catches a changed file as well as
    // one added or lost.
    std::map<std::string, std::vector<uint8_t>> before;
    for (const auto& file : std::filesystem::directory_iterator(dir.file("out")))
      before[file.path().filename().string()] = read_file_bytes(file.path().string());
    // The second export cannot write its index aside: a folder stands in the way.
    write_dictionary(dir, {{"cat", "แมว", ""}, {"dog", "สุนัข", ""}});
    const std::string index = format == "stardict" ? "out/ENGLISH1.idx" : "out/ENGLISH1.index";
    // A folder in the place of the file makes the creation fail for root too, whom file
    // permissions would not stop.
    std::filesystem::create_directory(dir.file(index + ".part"));
    const CommandRun run = run_tool(dir, "export --" + format + " ENGLISH1 out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot create " + index + ".part"), std::string::npos) << run.err;
    // Removed before the second look at the folder, since it is the test's own and would count as
    // a difference. A .part file left behind by the tool would still show up.
    std::filesystem::remove(dir.file(index + ".part"));
    std::map<std::string, std::vector<uint8_t>> after;
    for (const auto& file : std::filesystem::directory_iterator(dir.file("out")))
      after[file.path().filename().string()] = read_file_bytes(file.path().string());
    EXPECT_EQ(after, before);
  }
}

TEST(InterchangeLookup, LooksInTheTextsAndNumbersAsTheProgramDoes) {
  ScratchDir dir;
  write_dictionary(dir, {{"cat", "แมว", "สัตว์เลี้ยง"},
                         {"dog", "สุนัข", "Pet ที่เห่า"},
                         {"kitten", "ลูกแมว", ""},
                         {"pet", "สัตว์เลี้ยง", "a PET"}});
  struct Case {
    std::string arguments;
    int status;
    std::string out;
  };
  // The number printed is the entry's place in the dictionary, counted from 1. Latin letters match
  // in either case, so "pet" finds "Pet" and "PET". The headword is not searched: "--in short pet"
  // finds nothing although entry 4 is called "pet". A character that the code cannot hold is
  // simply not found, status 1, while an unknown place or an empty word is a wrong command, status
  // 2.
  const std::vector<Case> cases = {
      {"--in short ENGLISH1 แมว", 0, "1\tcat\tแมว\tสัตว์เลี้ยง\n3\tkitten\tลูกแมว\t\n"},
      {"--in long ENGLISH1 เลี้ยง", 0, "1\tcat\tแมว\tสัตว์เลี้ยง\n"},
      {"--in any ENGLISH1 เลี้ยง", 0, "1\tcat\tแมว\tสัตว์เลี้ยง\n4\tpet\tสัตว์เลี้ยง\ta PET\n"},
      {"--in long ENGLISH1 pet", 0, "2\tdog\tสุนัข\tPet ที่เห่า\n4\tpet\tสัตว์เลี้ยง\ta PET\n"},
      {"--in short ENGLISH1 pet", 1, ""},
      {"--in any ENGLISH1 日", 1, ""},
      {"--in all ENGLISH1 pet", 2, ""},
      {"--in any ENGLISH1 ''", 2, ""},
      {"--in any NOSUCH pet", 1, ""},
  };
  for (const Case& c : cases) {
    const CommandRun run = run_tool(dir, "lookup " + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.arguments;
  }
}

}  // namespace
