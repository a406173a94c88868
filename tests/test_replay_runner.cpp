// The headless backend and the replay runner: the key script, the due times of keys on the
// virtual clock, the speaker log, the printer, the calendar, and the runner as a whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"

namespace {

// The configuration comes first because it clears the previous replay's clock, logs and queued
// keys; the script is then loaded into that fresh state. ASSERT_TRUE leaves only this helper, so
// after a script error the calling test still runs on, already marked as failed.
void replay(const std::string& script, HeadlessConfig config = HeadlessConfig{}) {
  headless_configure(config);
  std::string error;
  ASSERT_TRUE(headless_load_script(script, error)) << error;
}

// --- the key script ---

struct Key {
  // A cut-down ScriptKey that the tables below can spell out and compare. wait_ms is an int here,
  // so waits beyond 32 bits have to be checked on ScriptKey itself, as WaitsAddUpInSixtyFourBits
  // does.
  int character, scan, wait_ms;
  bool with_previous;
};

// A parse error is recorded as a failure but does not stop the conversion, since ASSERT_TRUE
// cannot be used in a function that returns a value.
std::vector<Key> parsed(const std::string& script) {
  std::vector<ScriptKey> keys;
  std::string error;
  EXPECT_TRUE(headless_parse_script(script, keys, error)) << script << ": " << error;
  std::vector<Key> result;
  for (const ScriptKey& k : keys) {
    // A non-empty shot_file is what tells a shot from a key. A shot becomes a fixed marker, so
    // neither its file name nor any wait it carries is compared.
    if (k.shot_file.empty())
      result.push_back(Key{k.character, k.scan, static_cast<int>(k.wait_ms), k.with_previous});
    else
      result.push_back(Key{-1, -1, 0, false});  // a shot
  }
  return result;
}

// EXPECT_EQ on two vectors of Key needs this operator for their elements.
bool operator==(const Key& a, const Key& b) {
  return a.character == b.character && a.scan == b.scan && a.wait_ms == b.wait_ms &&
         a.with_previous == b.with_previous;
}
// GoogleTest finds this function by its name and the argument's namespace, and uses it to show a
// Key in failure messages instead of its raw bytes.
void PrintTo(const Key& k, std::ostream* out) {
  *out << "{" << k.character << "," << k.scan << ",wait " << k.wait_ms
       << (k.with_previous ? ",with previous}" : "}");
}

TEST(ReplayRunnerKeyScript, TokensBecomeKeys) {
  struct Case {
    const char* script;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {R"("a\"B\\ ")",
       {{'a', 30, 0, false},
        {'"', 40, 0, false},
        {'B', 48, 0, false},
        {'\\', 43, 0, false},
        {' ', 57, 0, false}}},
      {"Enter Esc Bksp Space Tab",
       {{13, 28, 0, false},
        {27, 1, 0, false},
        {8, 14, 0, false},
        {32, 57, 0, false},
        {9, 15, 0, false}}},
      {"F1 Left Right Up Down Home End PgUp PgDn",
       {{0, 59, 0, false},
        {0, 75, 0, false},
        {0, 77, 0, false},
        {0, 72, 0, false},
        {0, 80, 0, false},
        {0, 71, 0, false},
        {0, 79, 0, false},
        {0, 73, 0, false},
        {0, 81, 0, false}}},
      {"Ctrl-A Ctrl-q Ctrl-Z Alt-X",
       {{1, 30, 0, false}, {17, 16, 0, false}, {26, 44, 0, false}, {0, 45, 0, false}}},
      {"byte:0x41 byte:200 scan:59 scan:0x10",
       {{0x41, 30, 0, false}, {200, 0, 0, false}, {0, 59, 0, false}, {0, 16, 0, false}}},
      {"wait:250 Enter wait:10 wait:5 Esc wait:99", {{13, 28, 250, false}, {27, 1, 15, false}}},
      {"[ \"ab\" Enter ] Space [Esc]",
       {{'a', 30, 0, false},
        {'b', 48, 0, true},
        {13, 28, 0, true},
        {32, 57, 0, false},
        {27, 1, 0, false}}},
      {"wait:40 [ Esc Esc ]", {{27, 1, 40, false}, {27, 1, 0, true}}},
      {"shot:a.png Enter shot:b.png", {{-1, -1, 0, false}, {13, 28, 0, false}, {-1, -1, 0, false}}},
      {"  \n\t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.script), c.keys) << c.script;
}

TEST(ReplayRunnerKeyScript, BadTokensAreRejected) {
  const char* bad[] = {
      "Foo",
      "Enter Bogus",
      "Ctrl-1",
      "Alt-",
      "byte:256",
      "byte:",
      "scan:x",
      "wait:-5",
      "\"abc",
      "\"a\\qb\"",
      "[ Enter",
      "]",
      "[ [ Esc ] ]",
      "[ wait:5 Esc ]",
      "[ shot:x.png ]",
      "\"\xe0\xb8\x81\"",  // a Thai letter in UTF-8: not on a US keyboard
      "shot:",
  };
  for (const char* script : bad) {
    std::vector<ScriptKey> keys;
    std::string error;
    EXPECT_FALSE(headless_parse_script(script, keys, error)) << script;
    EXPECT_FALSE(error.empty()) << script;
  }
  headless_configure(HeadlessConfig{});
  std::string error;
  EXPECT_FALSE(headless_load_script("Enter Nonsense", error));
  EXPECT_FALSE(headless_keys_left());  // nothing of a bad script is queued
}

// 50 days of waits: beyond 2^32 milliseconds, which a 32-bit count would wrap.
TEST(ReplayRunnerKeyScript, WaitsAddUpInSixtyFourBits) {
  std::string script;
  for (int i = 0; i < 50; ++i) script += "wait:86400000 ";
  script += "Enter";
  std::vector<ScriptKey> keys;
  std::string error;
  ASSERT_TRUE(headless_parse_script(script, keys, error)) << error;
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].wait_ms, 4320000000ull);
  replay(script);
  EXPECT_EQ(next_key(), 13);
  EXPECT_EQ(headless_now_us(), 4320000000ull * 1000 + 100000);
}

// --- due times on the virtual clock ---

TEST(ReplayRunnerKeyTiming, BlockingReadsAdvanceTimeToEachDueKey) {
  replay("Enter wait:400 Esc F1");
  EXPECT_EQ(next_key(), 13);
  EXPECT_EQ(headless_now_us(), 100000u);  // 100 ms after the start
  EXPECT_EQ(next_key(), 27);
  EXPECT_EQ(headless_now_us(), 600000u);  // 100 ms + the wait after the previous read
  EXPECT_EQ(next_key(), 0);               // an extended key: 0, then its scan code at once
  EXPECT_EQ(headless_now_us(), 700000u);
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(next_key(), 59);
  EXPECT_FALSE(headless_keys_left());
}

TEST(ReplayRunnerKeyTiming, LoneEscFindsNoFollowingKey) {
  replay("Esc Esc");
  EXPECT_EQ(next_key(), 27);
  EXPECT_FALSE(key_waiting());
  replay("[ Esc Esc ]");
  EXPECT_EQ(next_key(), 27);
  EXPECT_TRUE(key_waiting());  // type-ahead: the second Esc is already there
}

TEST(ReplayRunnerKeyTiming, GroupArrivesAtOnce) {
  replay("Space [ \"xy\" Enter ] Esc");
  EXPECT_EQ(next_key(), ' ');
  const uint64_t read_space = headless_now_us();
  while (!key_waiting()) {
  }
  const uint64_t arrived = headless_now_us();
  EXPECT_EQ(next_key(), 'x');
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(next_key(), 'y');
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(next_key(), 13);
  EXPECT_EQ(headless_now_us(), arrived + 2 * 25);  // only the two polls cost time
  EXPECT_GE(arrived - read_space, 100000u);
  EXPECT_FALSE(key_waiting());  // Esc is due 100 ms after Enter was read
  EXPECT_EQ(next_key(), 27);
  EXPECT_EQ(headless_now_us(), arrived + 2 * 25 + 100000);
}

TEST(ReplayRunnerKeyTiming, PollLoopEndsOneHundredMillisecondsAfterThePreviousKey) {
  replay("Enter Esc");
  EXPECT_EQ(next_key(), 13);
  const uint64_t read_at = headless_now_us();
  int polls = 1;
  while (!key_waiting()) ++polls;
  EXPECT_EQ(polls, 4000);  // 100 ms at 25 microseconds a poll
  EXPECT_EQ(headless_now_us(), read_at + 25u * 4000);
  EXPECT_EQ(next_key(), 27);
}

TEST(ReplayRunnerKeyTiming, NextKeyWithScanGivesBothBytes) {
  replay("Alt-X Enter F1");
  PcKey key = next_key_with_scan();
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scan, 45);
  key = next_key_with_scan();
  EXPECT_EQ(key.character, 13);
  EXPECT_EQ(key.scan, 28);
  EXPECT_EQ(next_key(), 0);  // a half-read extended key is finished by next_key_with_scan
  key = next_key_with_scan();
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scan, 59);
}

TEST(ReplayRunnerKeyTimingDeathTest, UsedUpScriptEndsWith124AndWritesTheScreen) {
  ScratchDir dir;
  HeadlessConfig config;
  config.screen_file = dir.file("end.png");
  config.raw_file = dir.file("end.raw");
  replay("Enter", config);
  EXPECT_EXIT(
      {
        next_key();
        next_key();
      },
      ::testing::ExitedWithCode(124), "");
  EXPECT_FALSE(read_file_bytes(dir.file("end.png")).empty());
  EXPECT_EQ(read_file_bytes(dir.file("end.raw")).size(), 640u * 350u);

  // Polling with no key left ends after 60 s of virtual time, not before.
  replay("");
  EXPECT_EXIT(
      {
        key_waiting();
        delay_ms(59000);
        if (key_waiting()) std::exit(1);
        if (headless_now_us() < 59000000) std::exit(3);
        delay_ms(1000);
        key_waiting();
        std::exit(2);
      },
      ::testing::ExitedWithCode(124), "");
}

TEST(ReplayRunnerKeyTiming, ShotIsTakenWhenTheProgramNextWaits) {
  ScratchDir dir;
  start_headless_screen(false, "Enter shot:" + dir.file("after.png") + " Esc");
  gfx_plot(5, 0, 4);
  EXPECT_EQ(next_key(), 13);
  gfx_plot(7, 0, 14);
  EXPECT_TRUE(read_file_bytes(dir.file("after.png")).empty());  // not yet waiting
  EXPECT_FALSE(key_waiting());
  std::vector<uint8_t> raw = read_file_bytes(dir.file("after.raw"));
  ASSERT_EQ(raw.size(), 640u * 350u);
  EXPECT_EQ(raw[5], 4);
  EXPECT_EQ(raw[7], 14);
  EXPECT_FALSE(read_file_bytes(dir.file("after.png")).empty());

  gfx_plot(7, 0, 2);
  EXPECT_EQ(next_key(), 27);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(read_file_bytes(dir.file("after.raw"))[7], 14);  // taken once only
}

// --- speaker, printer, clock ---

TEST(ReplayRunnerToneLog, BeepsAndRestsBetweenTones) {
  replay("");
  error_beep();
  EXPECT_EQ(headless_now_us(), 100000u);
  ASSERT_EQ(headless_tone_log().size(), 1u);
  EXPECT_EQ(headless_tone_log()[0].frequency_hz, 440);
  EXPECT_EQ(headless_tone_log()[0].milliseconds, 100u);

  replay("");
  delay_ms(70);  // silence before the first tone is no rest
  tone_on(440);
  delay_ms(200);
  tone_off();
  delay_ms(50);
  tone_off();
  tone_on(0);  // also silence: the rest goes on
  delay_ms(30);
  tone_on(880);
  delay_ms(100);
  tone_on(660);  // straight on: no rest
  delay_ms(20);
  tone_off();
  reject_click();
  delay_ms(500);  // silence after the last tone is no rest either
  const std::vector<ToneEvent> expected = {{440, 200}, {0, 80}, {880, 100}, {660, 20}, {1500, 50}};
  ASSERT_EQ(headless_tone_log().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(headless_tone_log()[i].frequency_hz, expected[i].frequency_hz) << i;
    EXPECT_EQ(headless_tone_log()[i].milliseconds, expected[i].milliseconds) << i;
  }
}

TEST(ReplayRunnerToneLogDeathTest, ToneFileHasOneLinePerEvent) {
  ScratchDir dir;
  HeadlessConfig config;
  config.tones_file = dir.file("tones.txt");
  replay("", config);
  EXPECT_EXIT(
      {
        error_beep();
        delay_ms(20);
        tone_on(1000);
        delay_ms(7);
        platform_exit(0);  // a tone still sounding at the end is logged up to then
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_text_file(dir.file("tones.txt")), "tone 440 100\nrest 20\ntone 1000 7\n");
}

// Every output file that cannot be written is named on standard error, and the run ends with 2
// whatever the program's own status was.
TEST(ReplayRunnerOutputDeathTest, WriteErrorsGiveAMessageAndStatus2) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  ScratchDir dir;
  struct Case {
    const char* what;
    HeadlessConfig config;
  };
  std::vector<Case> cases(4);
  cases[0] = {"tones", {}};
  cases[0].config.tones_file = "/dev/full";
  cases[1] = {"printer", {}};
  cases[1].config.printer_file = "/dev/full";
  cases[2] = {"screen", {}};
  cases[2].config.screen_file = dir.file("missing/end.png");
  cases[3] = {"raw", {}};
  cases[3].config.raw_file = "/dev/full";
  for (const Case& c : cases) {
    replay("", c.config);
    EXPECT_EXIT(
        {
          error_beep();
          for (int i = 0; i < 3; ++i) printer_send_byte(0x1b);
          platform_exit(0);
        },
        ::testing::ExitedWithCode(2), "bilex-headless: cannot write .*(/dev/full|end.png)")
        << c.what;
  }
  // A shot taken during the run counts as well.
  replay("shot:" + dir.file("missing/shot.png") + " Enter");
  EXPECT_EXIT(
      {
        next_key();
        platform_exit(0);
      },
      ::testing::ExitedWithCode(2), "cannot write .*shot.png");
}

TEST(ReplayRunnerPrinter, StatusesRepeatTheLastAndInitialiseWaits) {
  ScratchDir dir;
  write_file_bytes(dir.file("lpt1.prn"), {'X', 'Y'});
  HeadlessConfig config;
  config.printer_statuses = {0x10, 0x08, 0x90};
  config.printer_file = dir.file("lpt1.prn");
  replay("", config);
  EXPECT_EQ(printer_status(1), 0x10);
  EXPECT_EQ(printer_initialise(1), 0x08);
  EXPECT_EQ(headless_now_us(), 3000000u);  // 1000 ms before and 2000 ms after
  EXPECT_EQ(printer_status(1), 0x90);
  EXPECT_EQ(printer_status(1), 0x90);
  EXPECT_EQ(printer_initialise(1), 0x90);

  for (uint8_t byte : std::vector<uint8_t>{0x1b, 0x40, 0x00}) printer_send_byte(byte);
  EXPECT_EQ(headless_printer_output(), (std::vector<uint8_t>{0x1b, 0x40, 0x00}));
  headless_configure(HeadlessConfig{});  // a new replay closes the file
  EXPECT_TRUE(headless_printer_output().empty());
  EXPECT_EQ(read_file_bytes(dir.file("lpt1.prn")),
            (std::vector<uint8_t>{'X', 'Y', 0x1b, 0x40, 0x00}));  // appended

  replay("");
  EXPECT_EQ(printer_status(1), 0x90);  // selected and ready unless told otherwise
}

TEST(ReplayRunnerVirtualTime, CalendarAndWeekday) {
  struct Case {
    int year, month, day, hour, minute, second;
    uint32_t advance_s;
    int want_year, want_month, want_day, want_weekday, want_hour, want_minute, want_second;
  };
  const Case cases[] = {
      {2026, 1, 1, 9, 0, 0, 0, 2026, 1, 1, 4, 9, 0, 0},  // a Thursday
      {2024, 2, 28, 23, 59, 59, 1, 2024, 2, 29, 4, 0, 0, 0},
      {2025, 12, 31, 23, 59, 30, 45, 2026, 1, 1, 4, 0, 0, 15},
      {2000, 2, 28, 23, 0, 0, 25 * 3600, 2000, 3, 1, 3, 0, 0, 0},
      {2023, 2, 28, 12, 0, 0, 86400, 2023, 3, 1, 3, 12, 0, 0},
      {1980, 1, 1, 0, 0, 0, 0, 1980, 1, 1, 2, 0, 0, 0},
      {2099, 12, 31, 23, 59, 59, 0, 2099, 12, 31, 4, 23, 59, 59},
  };
  for (const Case& c : cases) {
    HeadlessConfig config;
    config.year = c.year;
    config.month = c.month;
    config.day = c.day;
    config.hour = c.hour;
    config.minute = c.minute;
    config.second = c.second;
    replay("", config);
    for (uint32_t left = c.advance_s; left > 0;) {
      const uint32_t step = std::min<uint32_t>(left, 60);
      delay_ms(static_cast<uint16_t>(step * 1000));
      left -= step;
    }
    uint16_t year = 0;
    uint8_t month = 0, day = 0, weekday = 9, hour = 99, minute = 99, second = 99;
    today(year, month, day, weekday);
    time_of_day(hour, minute, second);
    const std::string label = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                              std::to_string(c.day) + " +" + std::to_string(c.advance_s);
    EXPECT_EQ(year, c.want_year) << label;
    EXPECT_EQ(month, c.want_month) << label;
    EXPECT_EQ(day, c.want_day) << label;
    EXPECT_EQ(weekday, c.want_weekday) << label;
    EXPECT_EQ(hour, c.want_hour) << label;
    EXPECT_EQ(minute, c.want_minute) << label;
    EXPECT_EQ(second, c.want_second) << label;
  }
}

TEST(ReplayRunnerConfigure, ResetsEverythingForTheNextReplay) {
  HeadlessConfig config;
  config.free_bytes = 1234;
  config.mono = true;
  replay("Enter Esc", config);
  EXPECT_EQ(next_key(), 13);
  tone_on(500);
  delay_ms(10);
  tone_off();
  EXPECT_EQ(free_disk_space(0), 1234);
  platform_start();
  EXPECT_TRUE(mono_adapter_present);

  replay("Space");
  EXPECT_EQ(headless_now_us(), 0u);
  EXPECT_TRUE(headless_tone_log().empty());
  int64_t stated = 0;
  EXPECT_FALSE(platform_stated_free_bytes(stated));
  platform_start();
  EXPECT_FALSE(mono_adapter_present);
  EXPECT_EQ(next_key(), ' ');  // the old script's Esc is gone
  EXPECT_EQ(headless_now_us(), 100000u);
  EXPECT_FALSE(headless_keys_left());
}

// --- the runner ---

TEST(ReplayRunner, BadOptionsGiveUsageAndStatus2) {
  for (const char* arguments : {"--bogus", "--clock 2026-13-01", "--clock '2026-02-30 10:00:00'",
                                "--printer-status 0x90,300", "--free-bytes -4", "--dir",
                                "--keys /nonexistent/keys.txt", "--dir /nonexistent/folder"})
    EXPECT_EQ(run_headless(std::string(arguments) + " 2>/dev/null"), 2) << arguments;
  ScratchDir dir;
  write_file_bytes(dir.file("keys.txt"), {'E', 'n', 't', 'e', 'r', ' ', 'Z', 'a', 'p'});
  EXPECT_EQ(run_headless("--keys " + dir.file("keys.txt") + " 2>/dev/null"), 2);
}

// Key files that cannot be read are refused with a message and status 2, never by an abort.
TEST(ReplayRunner, UnreadableKeyFilesAreRefused) {
  ScratchDir dir;
  const std::string message = dir.file("message.txt");
  std::vector<std::string> sources = {dir.path, "/proc/self/mem"};  // a folder; a read error
  if (geteuid() != 0) {                                             // the superuser reads anything
    write_file_bytes(dir.file("locked.txt"), {'E', 's', 'c'});
    chmod(dir.file("locked.txt").c_str(), 0);
    sources.push_back(dir.file("locked.txt"));
  }
  for (const std::string& source : sources) {
    EXPECT_EQ(run_headless("--keys " + source + " 2>" + message), 2) << source;
    EXPECT_NE(read_text_file(message).find("cannot read --keys " + source + ": "),
              std::string::npos)
        << read_text_file(message);
  }
}

TEST(ReplayRunner, ScriptRunsTheProgramAndWritesItsOutputs) {
  ScratchDir dir;
  const std::string keys = dir.file("keys.txt");
  const std::string script = "Space Esc Enter";
  write_file_bytes(keys, std::vector<uint8_t>(script.begin(), script.end()));
  const std::string run = dir.path + "/run";
  ASSERT_TRUE(std::filesystem::create_directory(run));
  // The start picture, as it lies beside a built program.
  std::error_code copied;
  std::filesystem::copy_file(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC", run + "/LOGO.PIC", copied);
  EXPECT_EQ(run_headless("--dir " + run + " --keys " + keys + " --screen " + dir.file("end.png") +
                         " --raw " + dir.file("end.raw") + " --tones " + dir.file("tones.txt")),
            0);
  EXPECT_FALSE(read_file_bytes(dir.file("end.png")).empty());
  EXPECT_EQ(read_file_bytes(dir.file("end.raw")).size(), 640u * 350u);
  EXPECT_FALSE(read_text_file(dir.file("tones.txt")).empty());  // the start-up tune's first note
  EXPECT_TRUE(std::filesystem::exists(run + "/ENGLISH1.DIC"));  // ran in --dir

  // Without keys the program waits at once: status 124, outputs written all the same.
  EXPECT_EQ(run_headless("--dir " + run + " --mono --keys - --screen " + dir.file("wait.png") +
                         " --raw " + dir.file("wait.raw") + " </dev/null"),
            124);
  EXPECT_EQ(read_file_bytes(dir.file("wait.raw")).size(), 720u * 348u);

  // An output that cannot be written turns the status into 2.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(run_headless("--dir " + run + " --keys - --tones /dev/full </dev/null 2>/dev/null"),
              2);
  }
}

void ignore_alarm(int) {}

TEST(ReplayRunnerPrinter, TheFileHoldsTheWholeCardWhileTheProgramWaits) {
  // The runner prints a card and then waits for a key, where its shot goes into a pipe: it
  // stays in that wait, still running, until the test reads the pipe. The printer file read
  // meanwhile already holds the whole card, to its closing reverse feed, and nothing more comes.
  ScratchDir dir;
  write_dictionary(dir, {{"elephant", "ช้าง", "สัตว์ใหญ่"}});
  std::error_code error;
  std::filesystem::copy_file(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC", dir.file("LOGO.PIC"),
                             error);
  const std::string pause = dir.file("pause.png");
  ASSERT_EQ(mkfifo(pause.c_str(), 0600), 0);
  const std::string script = "Space Enter \"ele\" Enter Ctrl-P shot:" + pause + " \"0\" \"0\"";
  write_file_bytes(dir.file("keys.txt"), bytes_of(script));
  const std::string printer = dir.file("LPT1.PRN");
  const pid_t runner = fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    execl(BILEX_HEADLESS, BILEX_HEADLESS, "--dir", dir.path.c_str(), "--keys",
          dir.file("keys.txt").c_str(), "--printer", printer.c_str(), nullptr);
    _exit(127);
  }
  // Opening the pipe waits for the runner to open it for its shot; an alarm ends the wait if
  // the runner never gets there.
  struct sigaction alarm_action = {};
  alarm_action.sa_handler = ignore_alarm;
  sigaction(SIGALRM, &alarm_action, nullptr);
  alarm(20);
  const int shot = open(pause.c_str(), O_RDONLY);
  alarm(0);
  std::vector<uint8_t> while_waiting;
  if (shot >= 0) {
    while_waiting = read_file_bytes(printer);
    char buffer[4096];
    while (read(shot, buffer, sizeof buffer) > 0) {
    }
    close(shot);
  } else {
    kill(runner, SIGKILL);
  }
  int status = 0;
  waitpid(runner, &status, 0);
  ASSERT_GE(shot, 0) << "the runner never took its shot";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 124);
  const std::vector<uint8_t> card = card_bytes({"elephant", "ช้าง", "สัตว์ใหญ่"});
  ASSERT_GT(card.size(), 4096u);  // more than one buffer of the C library
  EXPECT_EQ(while_waiting.size(), card.size());
  EXPECT_TRUE(while_waiting == card);
  EXPECT_TRUE(read_file_bytes(printer) == card);
}

}  // namespace
