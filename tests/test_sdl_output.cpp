// The window's sampling of the page and the speaker's square wave, without a window or a sound
// card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/picture_fit.h"
#include "platform/sdl/speaker_wave.h"

TEST(PictureFit, KeepsFourByThreeCentredBetweenBars) {
  struct Case {
    int window_width, window_height, page_width, page_height;
    int x, y, width, height, scale_x, scale_y;
  };
  const Case cases[] = {
      {960, 720, 640, 350, 0, 0, 960, 720, 2, 3},        // the default window: no bars
      {1920, 1080, 640, 350, 240, 0, 1440, 1080, 3, 4},  // wide screen: bars left and right
      {800, 800, 640, 350, 0, 100, 800, 600, 2, 2},      // tall window: bars above and below
      {960, 720, 720, 348, 0, 0, 960, 720, 2, 3},        // the monochrome screen is 4:3 as well
      {320, 240, 640, 350, 0, 0, 320, 240, 1, 1},        // smaller than the page
  };
  for (const Case& c : cases) {
    const PictureFit fit =
        fit_picture(c.window_width, c.window_height, c.page_width, c.page_height, 8192);
    EXPECT_EQ(fit.x, c.x) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(fit.y, c.y) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(fit.width, c.width) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(fit.height, c.height) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(fit.scale_x, c.scale_x) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(fit.scale_y, c.scale_y) << c.window_width << "x" << c.window_height;
  }
}

TEST(PictureFit, WholeFactorsSampleEveryPixelUnblended) {
  std::vector<SampleTap> taps(1280);
  build_sample_taps(1280, 640, 2, taps.data());
  for (int i = 0; i < 1280; ++i) {
    EXPECT_EQ(taps[i].a, i / 2);
    EXPECT_EQ(taps[i].weight_b, 0);
  }
}

TEST(PictureFit, ReductionBlendsOnlyAtPixelBoundaries) {
  // 350 rows enlarged 3 times and reduced to 720: every source row shows as a solid block, and
  // at most one output row between two blocks mixes them.
  std::vector<SampleTap> taps(720);
  build_sample_taps(720, 350, 3, taps.data());
  int blended_in_a_row = 0;
  for (int i = 0; i < 720; ++i) {
    ASSERT_GE(taps[i].a, 0);
    ASSERT_LT(taps[i].b, 350);
    if (i > 0) {
      ASSERT_GE(taps[i].a, taps[i - 1].a);
    }
    if (taps[i].weight_b != 0) {
      EXPECT_EQ(taps[i].b, taps[i].a + 1);
      ++blended_in_a_row;
      EXPECT_LE(blended_in_a_row, 1) << "row " << i;
    } else {
      blended_in_a_row = 0;
    }
  }
  EXPECT_EQ(taps[0].a, 0);
  EXPECT_EQ(taps[719].a, 349);
}

namespace {
std::vector<int16_t> render(SpeakerWave& wave, int count) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  speaker_wave_render(wave, out.data(), count);
  return out;
}

int sign_changes(const std::vector<int16_t>& samples) {
  int changes = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i - 1] > 0) != (samples[i] > 0) && samples[i - 1] != 0 && samples[i] != 0) {
      ++changes;
    }
  }
  return changes;
}
}  // namespace

TEST(SpeakerWave, SoundsThePitchAskedFor) {
  SpeakerWave wave;
  speaker_wave_set(wave, 1000);
  const std::vector<int16_t> second = render(wave, 48000);
  EXPECT_NEAR(sign_changes(second), 2000, 2);
  for (int16_t sample : second) EXPECT_LE(std::abs(sample), 32767 * 0.2 + 1);
  // An odd pitch that does not divide the sample rate keeps its pitch over a second too.
  SpeakerWave odd;
  speaker_wave_set(odd, 523);
  EXPECT_NEAR(sign_changes(render(odd, 48000)), 1046, 2);
}

TEST(SpeakerWave, FadesInAndOutWithoutAStep) {
  SpeakerWave wave;
  const double peak = wave.volume * 32767.0;
  const double ramp = wave.ramp_samples;
  speaker_wave_set(wave, 440);
  const std::vector<int16_t> start = render(wave, wave.ramp_samples);
  for (int i = 0; i < wave.ramp_samples; ++i) {
    EXPECT_LE(std::abs(start[i]), peak * (i + 1) / ramp + 1) << i;
  }
  render(wave, 1000);
  speaker_wave_set(wave, 0);
  const std::vector<int16_t> end = render(wave, 2 * wave.ramp_samples);
  for (int i = 0; i < wave.ramp_samples; ++i) {
    EXPECT_LE(std::abs(end[i]), peak * (ramp - i) / ramp + 1) << i;
  }
  for (int i = wave.ramp_samples; i < 2 * wave.ramp_samples; ++i) EXPECT_EQ(end[i], 0) << i;
  EXPECT_EQ(wave.frequency, 0u);
  // Pitches the card cannot carry are silence, not noise.
  speaker_wave_set(wave, 30000);
  for (int16_t sample : render(wave, 100)) EXPECT_EQ(sample, 0);
}

TEST(SpeakerWave, ChangesPitchAtAnEdgeOfTheWave) {
  // 1000 Hz at 48 kHz: half periods of 24 samples. Asked for 500 Hz a third of the way through
  // one, the wave finishes that half at the old pitch and then runs halves of 48 samples.
  SpeakerWave wave;
  wave.ramp_samples = 1;
  speaker_wave_set(wave, 1000);
  render(wave, 8);
  speaker_wave_set(wave, 500);
  const std::vector<int16_t> out = render(wave, 16 + 48 * 3);
  std::vector<int> runs;
  int run = 1;
  for (size_t i = 1; i < out.size(); ++i) {
    if ((out[i] > 0) == (out[i - 1] > 0)) {
      ++run;
    } else {
      runs.push_back(run);
      run = 1;
    }
  }
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(runs[0], 16);
  EXPECT_EQ(runs[1], 48);
  EXPECT_EQ(runs[2], 48);
}
