// The speaker and the delays that time its notes. The tone changes are stamped with the time the
// program made them and played one audio buffer later, each at its own sample
// (speaker_wave_play). While the speaker is silent the device is paused and its callback does not
// run: a change resumes it before its first sample is due, and a wait for a key pauses it again
// once the fade out has been played.
#include "platform/sdl/sdl_speaker.h"

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/speaker_wave.h"
#include "platform/services.h"

namespace {

struct Speaker {
  SDL_AudioDeviceID device = 0;
  bool paused = true;
  SpeakerWave wave;
  int64_t latency_us = 0;
  std::array<ToneChange, 256> changes = {};
  size_t change_count = 0;  // guarded by the audio device lock
  int64_t last_stamp_us = 0;
};

Speaker speaker;

// Back-to-back delays (a tune) are chained from the end of the previous one, not from the time
// the next one starts, so that the few microseconds between notes do not add up.
constexpr int64_t kChainUs = 3000;
int64_t last_delay_end_us = -kChainUs - 1;

// Delays sleep in slices of this much, so that the window stays current during long ones.
constexpr int64_t kDelaySliceUs = 8000;

int64_t music_now_us() {
  const int64_t now = now_us();
  if (now >= last_delay_end_us && now - last_delay_end_us < kChainUs) return last_delay_end_us;
  return now;
}

void SDLCALL speaker_callback(void*, Uint8* stream, int length) {
  const size_t used =
      speaker_wave_play(speaker.wave, speaker.changes.data(), speaker.change_count, now_us(),
                        speaker.latency_us, reinterpret_cast<int16_t*>(stream), length / 2);
  if (used > 0) {
    std::memmove(speaker.changes.data(), speaker.changes.data() + used,
                 (speaker.change_count - used) * sizeof(ToneChange));
    speaker.change_count -= used;
  }
}

void speaker_change(uint16_t frequency) {
  if (speaker.device == 0) return;
  int64_t stamp = music_now_us();
  if (stamp < speaker.last_stamp_us) stamp = speaker.last_stamp_us;
  speaker.last_stamp_us = stamp;
  SDL_LockAudioDevice(speaker.device);
  if (speaker.change_count == speaker.changes.size()) {
    // Hundreds of changes within one buffer cannot be heard apart: the latest one wins.
    speaker.changes[speaker.change_count - 1] = ToneChange{stamp, frequency};
  } else {
    speaker.changes[speaker.change_count++] = ToneChange{stamp, frequency};
  }
  SDL_UnlockAudioDevice(speaker.device);
  if (speaker.paused) {
    SDL_PauseAudioDevice(speaker.device, 0);
    speaker.paused = false;
  }
}

}  // namespace

void speaker_open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want = {};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = speaker_callback;
  SDL_AudioSpec have = {};
  speaker.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (speaker.device == 0) {
    // No sound card: the program runs silent.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  speaker.wave.sample_rate = have.freq;
  speaker.wave.ramp_samples = have.freq / 1000;
  speaker.latency_us = static_cast<int64_t>(have.samples) * 1000000 / have.freq;
  // The device opens paused and stays so until the first tone.
}

void speaker_close() {
  if (speaker.device != 0) SDL_CloseAudioDevice(speaker.device);
  speaker.device = 0;
}

bool speaker_sounding() {
  return !speaker.paused;
}

// Only the program's thread adds changes, so the speaker cannot start again between the look
// and the pause.
void pause_speaker_when_silent() {
  if (speaker.device == 0 || speaker.paused) return;
  SDL_LockAudioDevice(speaker.device);
  const bool silent = speaker.change_count == 0 && speaker.wave.frequency == 0;
  SDL_UnlockAudioDevice(speaker.device);
  if (!silent) return;
  SDL_PauseAudioDevice(speaker.device, 1);
  speaker.paused = true;
}

void tone_on(uint16_t frequency_hz) {
  speaker_change(frequency_hz);
}

void tone_off() {
  speaker_change(0);
}

void delay_ms(uint16_t milliseconds) {
  const int64_t start = music_now_us();
  const int64_t end = start + static_cast<int64_t>(milliseconds) * 1000;
  window_service();
  end_if_window_closed();
  for (;;) {
    const int64_t now = now_us();
    if (now >= end) break;
    // Slices keep the window current and a closed window noticed during long delays; a sleep,
    // not a wait on events, keeps the notes of a tune exact to the microsecond.
    const int64_t slice = end - now < kDelaySliceUs ? end - now : kDelaySliceUs;
    std::this_thread::sleep_for(std::chrono::microseconds(slice));
    window_service();
    end_if_window_closed();
  }
  last_delay_end_us = end;
}
