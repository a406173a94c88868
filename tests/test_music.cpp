// The music-macro player: the note table, the commands of a phrase as the speaker log shows
// them, and the start-up tune with the key that stops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services.h"
#include "services/music.h"
#include "tests/test_support.h"

namespace {

// The log as text, "494 1750" for a tone and "rest 250" for a silence between tones.
std::vector<std::string> tone_log() {
  std::vector<std::string> events;
  for (const ToneEvent& event : headless_tone_log())
    events.push_back(event.frequency_hz == 0 ? "rest " + std::to_string(event.milliseconds)
                                             : std::to_string(event.frequency_hz) + " " +
                                                   std::to_string(event.milliseconds));
  return events;
}

// A fresh player at the start-up call's scale (a quarter note at T180 lasts 2000 ms).
void start_player(const std::string& keys = "") {
  start_headless_screen(false, keys);
  music_state.duration_scale = 6000;
  build_note_table();
}

TEST(MusicNoteTable, EntriesAndTheEmptySlots) {
  build_note_table();
  const struct {
    int entry;
    uint16_t hz;
  } cases[] = {{1, 28},   {2, 31},   {29, 440},   {30, 494}, {31, 523}, {56, 6272}, {61, 29},
               {89, 466}, {91, 554}, {116, 6645}, {0, 0},    {57, 0},   {60, 0}};
  for (const auto& c : cases) EXPECT_EQ(note_table[c.entry], c.hz) << "entry " << c.entry;
}

// After the table is built again, what earlier phrases set is forgotten: a plain C is middle C
// for a quarter at T120 (3000 ms, seven eighths of it sounding), and "O4" is not moved by an old
// "S". The scale stays, or the notes would take no time.
TEST(MusicNoteTable, BuildingItAgainBringsBackTheDefaultsButKeepsTheScale) {
  start_player();
  play_phrase("S1O2L8T60MSC");
  start_headless_screen();
  build_note_table();
  play_phrase("CO4C");
  EXPECT_EQ(tone_log(), (std::vector<std::string>{"262 2625", "rest 375", "523 2625"}));
}

// Each phrase is played by a fresh player after "T180", where a quarter lasts 2000 ms.
struct Phrase {
  const char* text;
  std::vector<std::string> log;
};

void expect_phrases(std::initializer_list<Phrase> phrases) {
  for (const Phrase& phrase : phrases) {
    start_player();
    play_phrase(std::string("T180") + phrase.text);
    EXPECT_EQ(tone_log(), phrase.log) << phrase.text;
  }
}

// One quarter note each, 1750 ms of it sounding.
TEST(MusicPlayPhrase, NotesSharpsAndFlats) {
  const std::pair<const char*, int> notes[] = {
      {"O3C", 262},  {"O3A", 440},  {"O3B", 494},  {"O4E", 659},  {"O3G#", 415}, {"O4C#", 554},
      {"O4D#", 622}, {"O4D+", 622}, {"O4E-", 622}, {"O3A-", 415}, {"O3E+", 349}, {"O3B+", 523},
      {"O3C-", 247}, {"O3F-", 330}, {"o3g#", 415}, {"O0C", 33},   {"S1O3C", 523}};
  for (const auto& [phrase, hz] : notes) expect_phrases({{phrase, {std::to_string(hz) + " 1750"}}});
}

TEST(MusicPlayPhrase, LengthsDotsArticulationAndRests) {
  // Each phrase ends with a plain quarter C, so that the silence before it is logged.
  expect_phrases({
      {"C8C", {"262 875", "rest 125", "262 1750"}},
      {"L2CC", {"262 3500", "rest 500", "262 3500"}},
      {"C.C", {"262 2625", "rest 375", "262 1750"}},
      {"C..C", {"262 3938", "rest 562", "262 1750"}},
      {"C8.C", {"262 1313", "rest 187", "262 1750"}},
      {"C#8..C", {"277 1969", "rest 281", "262 1750"}},
      {"c8c", {"262 875", "rest 125", "262 1750"}},
      {"MSC C", {"262 1500", "rest 500", "262 1500"}},
      {"MLCC", {"262 2000", "262 2000"}},
      // The letter after "M" is not folded: "Ml" changes nothing, and the "l" is not an "L".
      {"MlCC", {"262 1750", "rest 250", "262 1750"}},
      {"CP8C", {"262 1750", "rest 1240", "262 1750"}},
      {"CP4.C", {"262 1750", "rest 3250", "262 1750"}},
      // Numbers are stored modulo 256: 260 is a quarter, T436 is T180.
      {"L260T436CC", {"262 1750", "rest 250", "262 1750"}},
      // Three dots: the tone's share, 7/8 of 6750 ms, is longer than 16-bit arithmetic holds.
      {"C...C", {"262 5906", "rest 844", "262 1750"}},
  });
}

TEST(MusicPlayPhrase, ZeroLengthsAndNotesBeyondTheTableAreSafe) {
  expect_phrases({
      // A length, tempo or rest length of 0 takes no time: the note or rest is skipped.
      {"C C0C", {"262 1750", "rest 250", "262 1750"}},
      {"C LC L4C", {"262 1750", "rest 250", "262 1750"}},
      {"C P0P C", {"262 1750", "rest 250", "262 1750"}},
      {"C TC P4 T180C", {"262 1750", "rest 250", "262 1750"}},
      // Empty entries and note numbers past the table are silent notes of the same length.
      {"C O7A O3C", {"262 1750", "rest 2250", "262 1750"}},
      {"C O17C O3C", {"262 1750", "rest 2250", "262 1750"}},
      {"C O255C# O3C", {"262 1750", "rest 250", "6272 1750", "rest 250", "262 1750"}},
  });
}

TEST(MusicPlayPhrase, KeyEndsThePhraseAfterTheNoteWithTheToneOff) {
  start_player("Enter");
  play_phrase("T180CDEFG");
  EXPECT_EQ(tone_log(), (std::vector<std::string>{"262 1750"}));
  EXPECT_EQ(headless_now_us() / 1000, 2000u);
  EXPECT_TRUE(key_waiting());  // the phrase leaves the key to its caller
}

// The opening phrase at scale 6, as the speaker log shows it.
const std::vector<std::string> kOpening = {
    "494 1750", "rest 250", "659 1750", "rest 250", "494 1750", "rest 250", "415 1750",
    "rest 250", "330 875",  "rest 125", "415 875",  "rest 125", "494 1750", "rest 250",
    "494 875",  "rest 125", "554 875",  "rest 125", "494 875"};

TEST(MusicPlayTune, WholeTuneAtTheStartUpScale) {
  start_headless_screen();
  play_tune(6);
  const std::vector<std::string> log = tone_log();
  ASSERT_GE(log.size(), kOpening.size() + 1);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 19), kOpening);
  EXPECT_EQ(log[19], "rest 1115");  // an eighth's silence and "P8", 990 ms
  // The opening again as the third phrase, after the second phrase's eight notes.
  EXPECT_EQ(std::vector<std::string>(log.begin() + 36, log.begin() + 55), kOpening);
  // 35 notes with the silences between them; the half notes sound 3500 ms.
  int half_notes = 0;
  for (const ToneEvent& event : headless_tone_log()) half_notes += event.milliseconds == 3500;
  EXPECT_EQ(tones_heard().size(), 35u);
  EXPECT_EQ(half_notes, 2);
  EXPECT_EQ(log.back(), "659 3500");
  // Four phrases of 15990, 14990, 15990 and 12990 ms, and 39 polls for a key of 25 us each.
  EXPECT_EQ(headless_now_us(), 59960u * 1000 + 39 * 25);
  EXPECT_FALSE(key_waiting());
}

TEST(MusicPlayTune, KeyStopsTheTuneAndIsSwallowed) {
  const struct {
    const char* keys;
    size_t tones;  // tones that sounded
  } cases[] = {
      {"Enter", 1},                   // during the first note
      {"F1", 1},                      // an extended key: both of its bytes go
      {"wait:15200 Enter", 10},       // during the rest at the end of the first phrase
      {"wait:58900 Enter", 35},       // during the last rest of the last phrase
      {"wait:30000 [ \"ab\" ]", 18},  // type-ahead: one key stops the tune, the other stays
  };
  for (const auto& c : cases) {
    start_headless_screen(false, c.keys);
    play_tune(6);
    EXPECT_EQ(tones_heard().size(), c.tones) << c.keys;
    const bool type_ahead = std::string(c.keys).find('[') != std::string::npos;
    EXPECT_EQ(key_waiting(), type_ahead) << c.keys;
    if (type_ahead) {
      EXPECT_EQ(next_key(), 'b');
    }
  }
}

}  // namespace
