// The PC speaker as a square wave for the sound card. A tone that starts or stops fades in or
// out over about a millisecond, and a change of pitch waits for the next edge of the wave, so
// that note boundaries do not click. No SDL here: the audio callback drives it.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

struct SpeakerWave {
  int sample_rate = 48000;
  int ramp_samples = 48;     // length of a fade in or out
  float volume = 0.2f;       // peak, as a fraction of full scale
  uint32_t frequency = 0;    // sounding now; 0 once the wave has faded out
  uint32_t wanted = 0;       // what the program asked for last; 0 is silence
  double half_position = 0;  // how far through the current half period, 0 to 1
  float polarity = 1;
  float level = 0;  // the fade envelope, 0 to 1
};

// The program turns the speaker on at a frequency, or off with 0. Tones the speaker could not
// make audible through the card (above half the sample rate) count as silence.
inline void speaker_wave_set(SpeakerWave& wave, uint32_t frequency_hz) {
  if (2 * static_cast<int64_t>(frequency_hz) >= wave.sample_rate) frequency_hz = 0;
  wave.wanted = frequency_hz;
  if (wave.frequency == 0 && frequency_hz != 0) {
    wave.frequency = frequency_hz;
    wave.half_position = 0;
    wave.polarity = 1;
  }
}

inline void speaker_wave_render(SpeakerWave& wave, int16_t* out, int count) {
  const float fade_step = 1.0f / static_cast<float>(wave.ramp_samples > 0 ? wave.ramp_samples : 1);
  const float peak = wave.volume * 32767.0f;
  for (int i = 0; i < count; ++i) {
    if (wave.frequency == 0) {
      out[i] = 0;
      continue;
    }
    const float target = wave.wanted != 0 ? 1.0f : 0.0f;
    if (wave.level < target) {
      wave.level = std::fmin(target, wave.level + fade_step);
    } else if (wave.level > target) {
      wave.level = std::fmax(target, wave.level - fade_step);
    }
    const double advance = 2.0 * wave.frequency / wave.sample_rate;
    double position = wave.half_position + advance;
    float value = wave.polarity;
    if (position >= 1.0) {
      // An edge falls inside this sample: weigh both halves by their share of it, which keeps
      // the pitch exact between whole samples.
      const float before = static_cast<float>((1.0 - wave.half_position) / advance);
      const float old_polarity = wave.polarity;
      wave.polarity = -wave.polarity;
      position -= 1.0;
      if (wave.wanted != 0 && wave.wanted != wave.frequency) {
        position = position * wave.wanted / wave.frequency;
        wave.frequency = wave.wanted;
      }
      value = old_polarity * before + wave.polarity * (1.0f - before);
    }
    wave.half_position = position;
    out[i] = static_cast<int16_t>(std::lround(peak * wave.level * value));
    if (wave.level <= 0.0f && wave.wanted == 0) {
      wave.frequency = 0;
      wave.half_position = 0;
      wave.polarity = 1;
    }
  }
}

// A change of the speaker as the program made it: the time (us of a steady clock) and the new
// frequency, 0 for off.
struct ToneChange {
  int64_t time_us;
  uint16_t frequency;
};

// Fills `count` samples whose first one sounds at now_us, playing each change latency_us after
// it was made, at its own sample, so that note lengths do not depend on when the sound card asks
// for samples. A change already late takes effect at once. Returns how many of the changes (in
// time order) were played; the rest fall after these samples.
inline size_t speaker_wave_play(SpeakerWave& wave, const ToneChange* changes, size_t change_count,
                                int64_t now_us, int64_t latency_us, int16_t* out, int count) {
  const double samples_per_us = wave.sample_rate / 1e6;
  int done = 0;
  size_t used = 0;
  while (used < change_count) {
    const ToneChange& change = changes[used];
    const double offset =
        static_cast<double>(change.time_us + latency_us - now_us) * samples_per_us;
    if (offset >= count) break;
    const int at = offset <= done ? done : static_cast<int>(offset);
    speaker_wave_render(wave, out + done, at - done);
    done = at;
    speaker_wave_set(wave, change.frequency);
    ++used;
  }
  speaker_wave_render(wave, out + done, count - done);
  return used;
}
