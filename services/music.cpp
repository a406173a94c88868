#include "services/music.h"

#include <cmath>
#include <string>

#include "platform/ascii_case.h"
#include "platform/services.h"
#include "ui/keys.h"

MusicState music_state;
uint16_t note_table[kNoteTableSize];

namespace {

// The 6-byte real nearest to the twelfth root of 2; repeated multiplication by it gives the
// table its exact whole numbers.
constexpr double kSemitone = 1.0594630943596712;
// The lowest A of the table, entry 1.
constexpr double kLowestA = 27.5;
// Semitones of the letters A to G above A.
constexpr int kLetterSemitone[7] = {0, 2, 3, 5, 7, 8, 10};
// Entries from 61 on hold the same notes one semitone higher.
constexpr int kSharpOffset = 60;
// The longest phrase the player takes (its copy, with the end mark, fits 255 characters).
constexpr size_t kMaxPhraseLength = 253;
// Durations are 16-bit signed values; dots and a large scale saturate instead of wrapping.
constexpr int32_t kMaxDuration = INT16_MAX;

// A delay of any length in milliseconds, in the 16-bit steps that delay_ms takes.
void wait_ms(int64_t milliseconds) {
  while (milliseconds > 0) {
    const int64_t step = milliseconds > UINT16_MAX ? UINT16_MAX : milliseconds;
    delay_ms(static_cast<uint16_t>(step));
    milliseconds -= step;
  }
}

struct PhraseReader {
  std::string text;
  size_t p = 0;
  char at(size_t position) const { return position < text.size() ? text[position] : '$'; }
  char current() const { return at(p); }
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The digits right after the current character, stored modulo 256 as the player's bytes are.
// Leaves p on the character after the digits (after the current one when there are none).
// Returns whether there were digits.
bool read_number(PhraseReader& reader, uint8_t& value) {
  ++reader.p;
  if (!is_digit(reader.current())) {
    value = 0;
    return false;
  }
  unsigned number = 0;
  while (is_digit(reader.current())) {
    number = (number * 10 + static_cast<unsigned>(reader.current() - '0')) % 256;
    ++reader.p;
  }
  value = static_cast<uint8_t>(number);
  return true;
}

int32_t dotted(int32_t duration) {
  const int32_t longer = duration * 3 / 2;
  return longer > kMaxDuration ? kMaxDuration : longer;
}

// Every dot at p makes the note half as long again.
void apply_dots(PhraseReader& reader, int32_t& duration) {
  while (reader.current() == '.') {
    duration = dotted(duration);
    ++reader.p;
  }
}

void play_note(uint8_t note_number, int32_t duration, uint8_t length) {
  // A tempo or length of 0 (a command without digits) gives no time to the note: skip it.
  if (length == 0 || music_state.tempo == 0) return;
  const double note_length = static_cast<double>(duration) / music_state.tempo / length * 240.0;
  const int64_t note_ms = std::llround(note_length);
  const int64_t on_ms = std::llround(static_cast<double>(music_state.articulation * note_ms) / 8.0);
  const int64_t off_ms = note_ms - on_ms;
  // Note numbers past the table, and its empty entries, are silent notes of the same length.
  const uint16_t frequency = note_number < kNoteTableSize ? note_table[note_number] : 0;
  if (frequency != 0) tone_on(frequency);
  wait_ms(on_ms);
  tone_off();
  wait_ms(off_ms);
}

}  // namespace

void build_note_table() {
  for (uint16_t& entry : note_table) entry = 0;
  double frequencies[12 * 8 + 12];
  double frequency = kLowestA;
  for (double& f : frequencies) {
    f = frequency;
    frequency *= kSemitone;
  }
  for (int group = 0; group < 8; ++group) {
    for (int position = 1; position <= 7; ++position) {
      const int semitone = 12 * group + kLetterSemitone[position - 1];
      const int entry = 7 * group + position;
      note_table[entry] = static_cast<uint16_t>(std::lround(frequencies[semitone]));
      note_table[entry + kSharpOffset] =
          static_cast<uint16_t>(std::lround(frequencies[semitone + 1]));
    }
  }
  const int16_t scale = music_state.duration_scale;
  music_state = MusicState{};
  music_state.duration_scale = scale;
}

void play_phrase(std::string_view phrase) {
  PhraseReader reader;
  reader.text.assign(phrase.substr(0, kMaxPhraseLength));
  reader.text += "$$";
  char handled = 0;
  do {
    uint8_t length = music_state.default_length;
    int32_t duration = music_state.duration_scale;
    handled = ascii_upper(reader.current());
    switch (handled) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        const int position = handled - 'A' + 1;
        // Letters A and B belong to the octave's upper end, so that "O3" runs C to B.
        int note = 7 * music_state.octave + position + (position <= 2 ? 7 : 0);
        ++reader.p;
        const char next = reader.current();
        if (next == '#' || next == '+' || next == '-') {
          if (next != '-')
            note += kSharpOffset;
          else if (handled == 'C' || handled == 'F')
            note -= 1;  // no black key below C and F: their flats are B and E
          else
            note += kSharpOffset - 1;  // the raised form of the letter below
          uint8_t number = 0;
          if (read_number(reader, number)) length = number;
          apply_dots(reader, duration);
        } else if (is_digit(next)) {
          --reader.p;
          read_number(reader, length);
          apply_dots(reader, duration);
        } else if (next == '.') {
          apply_dots(reader, duration);
        }
        play_note(static_cast<uint8_t>(note), duration, length);
        if (key_waiting()) {
          tone_off();
          return;
        }
        break;
      }
      case 'L':
        read_number(reader, music_state.default_length);
        break;
      case 'M': {
        // The letter after "M" is taken as it stands: lower case selects nothing.
        const char style = reader.at(reader.p + 1);
        if (style == 'S') music_state.articulation = 6;
        if (style == 'N') music_state.articulation = 7;
        if (style == 'L') music_state.articulation = 8;
        reader.p += 2;
        break;
      }
      case 'O':
        read_number(reader, music_state.octave);
        music_state.octave = static_cast<uint8_t>(music_state.octave + music_state.octave_shift);
        break;
      case 'P': {
        read_number(reader, length);
        apply_dots(reader, duration);
        // A rest of length 0, or at tempo 0, has no time: skip it.
        if (length != 0 && music_state.tempo != 0)
          wait_ms(static_cast<int64_t>(240 / length) * (duration / music_state.tempo));
        break;
      }
      case 'S':
        read_number(reader, music_state.octave_shift);
        break;
      case 'T':
        read_number(reader, music_state.tempo);
        break;
      default:
        ++reader.p;
        break;
    }
  } while (handled != '$');
  tone_off();
}

void play_tune(int16_t scale) {
  const int32_t scaled = static_cast<int32_t>(scale) * 1000;
  music_state.duration_scale = static_cast<int16_t>(scaled > kMaxDuration ? kMaxDuration
                                                    : scaled < INT16_MIN  ? INT16_MIN
                                                                          : scaled);
  build_note_table();
  constexpr std::string_view kOpening = "L4O3BO4EO3BG#L8EG#L4BL8BO4C#O3BP8";
  constexpr std::string_view kPhrases[] = {kOpening, "L8BBO4L4EL8F#L4G#AL2G#L8F#P8", kOpening,
                                           "L8O3BBO4L4G#L8EL4F#L8D#L2EP8"};
  play_phrase("T180");
  for (std::string_view phrase : kPhrases) {
    play_phrase(phrase);
    if (key_waiting()) {
      // The key that stopped the tune must not reach the menu, an extended key neither of its
      // two bytes.
      next_plain_key();
      return;
    }
  }
}
