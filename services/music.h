// The music-macro player and the start-up tune.
#pragma once
#include <cstdint>
#include <string_view>

// Plays phrases through a note table that must be built first; their commands change state that
// lasts into later phrases.
struct MusicState {
  uint8_t octave = 3;
  uint8_t octave_shift = 0;
  uint8_t default_length = 4;
  uint8_t tempo = 120;
  uint8_t articulation = 7;
  int16_t duration_scale = 0;
};
extern MusicState music_state;
constexpr int kNoteTableSize = 117;
extern uint16_t note_table[kNoteTableSize];

// Also resets music_state, keeping only duration_scale.
void build_note_table();
void play_phrase(std::string_view text);
void play_tune(int16_t scale);
