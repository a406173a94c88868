// The window's decisions without a window or a sound card: the sampling of the page, what a frame
// redraws after a change, when a program that polls or waits sleeps, and the speaker's square
// wave with its changes placed on their samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sdl/picture_fit.h"
#include "platform/sdl/poll_schedule.h"
#include "platform/sdl/present_area.h"
#include "platform/sdl/speaker_wave.h"

TEST(SdlOutputPictureFit, KeepsFourByThreeCentredBetweenBars) {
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

TEST(SdlOutputPictureFit, WholeFactorsSampleEveryPixelUnblended) {
  std::vector<SampleTap> taps(1280);
  build_sample_taps(1280, 640, 2, taps.data());
  for (int i = 0; i < 1280; ++i) {
    EXPECT_EQ(taps[i].a, i / 2);
    EXPECT_EQ(taps[i].weight_b, 0);
  }
}

TEST(SdlOutputPictureFit, ReductionBlendsOnlyAtPixelBoundaries) {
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

TEST(SdlOutputPresentArea, ChangedBandsBoxEveryChangedPixel) {
  // Rows closer than two unchanged rows join one band.
  constexpr int kWidth = 8, kHeight = 12, kJoinGap = 2;
  struct Change {
    int x, y;
  };
  struct Case {
    std::vector<Change> changes;
    std::vector<PixelBox> bands;
  };
  const Case cases[] = {
      {{}, {}},
      {{{3, 2}}, {{3, 2, 3, 2}}},
      {{{1, 2}, {6, 0}}, {{1, 0, 6, 2}}},
      {{{6, 1}, {2, 3}, {4, 2}}, {{2, 1, 6, 3}}},  // the widest row is not the first
      {{{1, 4}, {6, 0}}, {{6, 0, 6, 0}, {1, 4, 1, 4}}},
      {{{0, 0}, {kWidth - 1, kHeight - 1}}, {{0, 0, 0, 0}, {7, 11, 7, 11}}},
      {{{5, 0}, {2, 2}, {4, 9}, {3, 11}}, {{2, 0, 5, 2}, {3, 9, 4, 11}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> was(kWidth * kHeight, 1), now = was;
    for (const Change& change : c.changes) now[change.y * kWidth + change.x] = 9;
    const std::vector<PixelBox> bands =
        changed_bands(now.data(), was.data(), kWidth, kHeight, kJoinGap);
    const size_t count = c.changes.size();
    ASSERT_EQ(bands.size(), c.bands.size()) << count << " changes";
    for (size_t i = 0; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].x1, c.bands[i].x1) << count << " changes, band " << i;
      EXPECT_EQ(bands[i].y1, c.bands[i].y1) << count << " changes, band " << i;
      EXPECT_EQ(bands[i].x2, c.bands[i].x2) << count << " changes, band " << i;
      EXPECT_EQ(bands[i].y2, c.bands[i].y2) << count << " changes, band " << i;
    }
  }
}

namespace {
constexpr uint32_t kUntouched = 0xdeadbeef;

// A palette whose colours are far apart, so that a wrong pixel never matches by chance.
constexpr uint32_t kPalette[16] = {0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa,
                                   0xaa5500, 0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff,
                                   0xff5555, 0xff55ff, 0xffff55, 0xffffff};

std::vector<uint32_t> draw_whole(const PictureSampling& sampling, const std::vector<uint8_t>& page,
                                 const PixelLayout& layout) {
  std::vector<uint32_t> pixels(static_cast<size_t>(sampling.window_width * sampling.window_height),
                               kUntouched);
  draw_picture_area(sampling, page.data(), kPalette, layout, pixels.data(), sampling.window_width,
                    PixelBox{0, 0, sampling.fit.width - 1, sampling.fit.height - 1});
  return pixels;
}
}  // namespace

TEST(SdlOutputPresentArea, RedrawingTheChangedAreasGivesTheWholeRedraw) {
  // A small page in windows that enlarge, reduce and put bars around it: after a change, drawing
  // only the window pixels of the changed area must leave the window as a full redraw would,
  // including the pixels that blend a changed page pixel with its unchanged neighbour.
  constexpr int kWidth = 8, kHeight = 6;
  std::vector<uint8_t> before(kWidth * kHeight);
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>((i * 7 + i / 5) % 16);
  struct Window {
    int width, height;
  };
  const Window windows[] = {{8, 6}, {13, 9}, {40, 30}, {17, 20}, {30, 12}, {5, 4}};
  struct Block {
    int x1, y1, x2, y2;
  };
  // Each change is one or two changed blocks; blocks two rows apart are drawn as two areas.
  const std::vector<Block> changes[] = {
      {{0, 0, 0, 0}},
      {{7, 5, 7, 5}},
      {{3, 2, 3, 2}},
      {{2, 1, 4, 3}},
      {{0, 5, 7, 5}},
      {{0, 0, 1, 0}, {5, 3, 7, 5}},
      {{6, 0, 7, 0}, {0, 2, 0, 2}},
  };
  PixelLayout layout;
  layout.red_shift = 0;
  layout.green_shift = 8;
  layout.blue_shift = 16;
  layout.opaque = 0xff000000u;
  for (const Window& window : windows) {
    PictureSampling sampling;
    set_picture_sampling(sampling, window.width, window.height, kWidth, kHeight);
    const std::vector<uint32_t> shown = draw_whole(sampling, before, layout);
    for (const std::vector<Block>& change : changes) {
      std::vector<uint8_t> after = before;
      for (const Block& block : change) {
        for (int y = block.y1; y <= block.y2; ++y) {
          for (int x = block.x1; x <= block.x2; ++x) {
            after[y * kWidth + x] = static_cast<uint8_t>((after[y * kWidth + x] + 5) % 16);
          }
        }
      }
      const std::vector<PixelBox> bands =
          changed_bands(after.data(), before.data(), kWidth, kHeight, 1);
      ASSERT_EQ(bands.size(), change.size());
      std::vector<uint32_t> updated = shown;
      for (const PixelBox& band : bands) {
        const PixelBox area = picture_area_of(sampling, band);
        ASSERT_FALSE(box_is_empty(area));
        draw_picture_area(sampling, after.data(), kPalette, layout, updated.data(), window.width,
                          area);
      }
      EXPECT_EQ(updated, draw_whole(sampling, after, layout))
          << window.width << "x" << window.height << ", change at " << change[0].x1 << ","
          << change[0].y1;
    }
    // Nothing changed: nothing to draw.
    EXPECT_TRUE(changed_bands(before.data(), before.data(), kWidth, kHeight, 1).empty());
    EXPECT_TRUE(box_is_empty(picture_area_of(sampling, PixelBox{})));
  }
}

TEST(SdlOutputPresentArea, PixelsTakeTheWindowsByteOrderAndStayInThePicture) {
  // Three page columns in a window four pixels wide: the second window column blends the first
  // two page pixels; the others show one page pixel each. The bars beside a tall window's
  // picture are left to the caller, untouched.
  const std::vector<uint8_t> page = {15, 0, 12, 15, 0, 12, 15, 0, 12};  // 3 by 3
  PictureSampling sampling;
  set_picture_sampling(sampling, 4, 7, 3, 3);
  ASSERT_EQ(sampling.fit.width, 4);
  ASSERT_EQ(sampling.fit.height, 3);
  ASSERT_EQ(sampling.fit.y, 2);
  PixelLayout bgra;  // blue in the low byte, as most window surfaces are
  bgra.opaque = 0xff000000u;
  PixelLayout rgba;
  rgba.red_shift = 0;
  rgba.green_shift = 8;
  rgba.blue_shift = 16;
  const std::vector<uint32_t> a = draw_whole(sampling, page, bgra);
  const std::vector<uint32_t> b = draw_whole(sampling, page, rgba);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool in_picture = y >= 2 && y < 5;
      if (!in_picture) {
        EXPECT_EQ(a[y * 4 + x], kUntouched) << x << "," << y;
        continue;
      }
      const uint32_t pixel = a[y * 4 + x];
      EXPECT_EQ(pixel >> 24, 0xffu);
      const uint32_t red = (pixel >> 16) & 255, green = (pixel >> 8) & 255, blue = pixel & 255;
      EXPECT_EQ(b[y * 4 + x], red | green << 8 | blue << 16) << x << "," << y;
      if (x == 0) {
        EXPECT_EQ(pixel & 0xffffff, 0xffffffu);
      }
      if (x == 1) {
        // Between white and black: grey, the black weighing more.
        EXPECT_EQ(red, green);
        EXPECT_EQ(red, blue);
        EXPECT_GT(red, 0u);
        EXPECT_LT(red, 128u);
      }
      if (x == 3) {
        EXPECT_EQ(pixel & 0xffffff, 0xff5555u);
      }
    }
  }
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

TEST(SdlOutputSpeakerWave, SoundsThePitchAskedFor) {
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

TEST(SdlOutputSpeakerWave, FadesInAndOutWithoutAStep) {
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
  // ...and dies away over the fade rather than stopping dead: its first half is still loud.
  int loud = 0;
  for (int i = 0; i < wave.ramp_samples; ++i) loud += std::abs(end[i]) >= peak / 2 ? 1 : 0;
  EXPECT_GE(loud, wave.ramp_samples / 2 - 2);
  for (int i = wave.ramp_samples; i < 2 * wave.ramp_samples; ++i) EXPECT_EQ(end[i], 0) << i;
  EXPECT_EQ(wave.frequency, 0u);
  // Pitches the card cannot carry are silence, not noise.
  speaker_wave_set(wave, 30000);
  for (int16_t sample : render(wave, 100)) EXPECT_EQ(sample, 0);
}

TEST(SdlOutputSpeakerWave, ChangesPitchAtAnEdgeOfTheWave) {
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

namespace {
PageToShow page_of(const std::vector<uint8_t>& pixels, int width, int height) {
  PageToShow page;
  page.pixels = pixels.data();
  page.width = width;
  page.height = height;
  page.open = true;
  return page;
}
}  // namespace

TEST(SdlOutputPresentPlan, EveryFrameShowsWhatChangedSinceTheLastOne) {
  // A window that took the page as shown before it looked for changes would draw its first
  // frame and then nothing more.
  constexpr int kWidth = 16, kHeight = 10;
  std::vector<uint8_t> pixels(kWidth * kHeight, 1);
  ShownPicture shown;
  PresentPlan plan = plan_present(shown, page_of(pixels, kWidth, kHeight), 2);
  EXPECT_TRUE(plan.full);  // the first frame draws everything
  EXPECT_FALSE(present_wanted(shown, page_of(pixels, kWidth, kHeight), false));
  for (int frame = 0; frame < 3; ++frame) {
    pixels[(2 + frame) * kWidth + 5 + frame] = static_cast<uint8_t>(9 + frame);
    plan = plan_present(shown, page_of(pixels, kWidth, kHeight), 2);
    ASSERT_FALSE(plan.full) << frame;
    ASSERT_EQ(plan.bands.size(), 1u) << frame;
    EXPECT_EQ(plan.bands[0].x1, 5 + frame);
    EXPECT_EQ(plan.bands[0].x2, 5 + frame);
    EXPECT_EQ(plan.bands[0].y1, 2 + frame);
    EXPECT_EQ(plan.bands[0].y2, 2 + frame);
  }
  plan = plan_present(shown, page_of(pixels, kWidth, kHeight), 2);
  EXPECT_FALSE(plan.full);
  EXPECT_TRUE(plan.bands.empty());
}

TEST(SdlOutputPresentPlan, AnotherPageColourModeOrSizeRedrawsEverything) {
  constexpr int kWidth = 8, kHeight = 4;
  const std::vector<uint8_t> pixels(kWidth * kHeight, 3);
  struct Case {
    const char* what;
    void (*change)(PageToShow&, ShownPicture&);
  };
  const Case cases[] = {
      {"the other page", [](PageToShow& page, ShownPicture&) { page.page = 1; }},
      {"a background colour", [](PageToShow& page, ShownPicture&) { page.background = 5; }},
      {"graphics closed", [](PageToShow& page, ShownPicture&) { page.open = false; }},
      {"a smaller page", [](PageToShow& page, ShownPicture&) { page.height = 3; }},
      {"a resized window", [](PageToShow&, ShownPicture& shown) { shown.needs_full_draw = true; }},
  };
  for (const Case& c : cases) {
    ShownPicture shown;
    plan_present(shown, page_of(pixels, kWidth, kHeight), 2);
    PageToShow page = page_of(pixels, kWidth, kHeight);
    c.change(page, shown);
    EXPECT_TRUE(present_wanted(shown, page, false)) << c.what;
    EXPECT_TRUE(plan_present(shown, page, 2).full) << c.what;
    EXPECT_FALSE(present_wanted(shown, page, false)) << c.what;
    EXPECT_TRUE(present_wanted(shown, page, true)) << c.what << ", drawn on";
  }
}

namespace {
// A steady clock that the test moves on.
int64_t fake_now_us = 0;
int64_t fake_clock() {
  return fake_now_us;
}

// The window's poll loop on the fake clock: `polls` polls that find no key, each taking
// `work_us` of the program's own time, every wait sleeping to its end and `oversleep_us` more.
struct PollRun {
  int64_t elapsed_us = 0;
  int waits = 0;
};
PollRun run_polls(int polls, int64_t work_us, int64_t oversleep_us) {
  fake_now_us = 1000000;
  const int64_t start = fake_now_us;
  PollSchedule schedule;
  PollRun run;
  for (int i = 0; i < polls; ++i) {
    fake_now_us += work_us;
    if (!poll_found_no_key(schedule, fake_clock)) continue;
    const int64_t end = poll_wait_end(schedule, INT64_MAX);
    if (end > fake_now_us) fake_now_us = end + oversleep_us;
    ++run.waits;
  }
  const int64_t end = poll_wait_end(schedule, INT64_MAX);
  if (end > fake_now_us) fake_now_us = end;
  run.elapsed_us = fake_now_us - start;
  return run;
}
}  // namespace

TEST(SdlOutputPollSchedule, PollsLastAsLongAsTheyAreWorth) {
  // A timed wait of 65,535 polls: 1.64 s in batches of 2000, so a polling loop wakes about 20
  // times a second; a wait that oversleeps is made up for by the next. (The first batch counts
  // from a little before it began, as the program's own time between polls is part of them.)
  const PollRun exact = run_polls(65535, 0, 0);
  EXPECT_EQ(exact.elapsed_us, 65535 * kPollUs - kCatchUpUs);
  EXPECT_EQ(exact.waits, 65535 / kPollsPerWait);
  const PollRun late = run_polls(65535, 0, 1500);
  EXPECT_NEAR(static_cast<double>(late.elapsed_us), 65535.0 * kPollUs, kCatchUpUs);
  // A loop whose own work takes longer than its polls are worth is not held up further, and it
  // is looked at every frame, not only every 2000 polls.
  const PollRun slow = run_polls(4000, 100, 0);
  EXPECT_EQ(slow.elapsed_us, 4000 * 100);
  EXPECT_GE(slow.waits, 4000 * 100 / static_cast<int>(kPollFrameUs + kPollsPerClockCheck * 100));
}

TEST(SdlOutputPollSchedule, AKeyOrTheNextSecondEndsAWaitEarly) {
  PollSchedule schedule;
  fake_now_us = 500000;
  for (int i = 0; i < kPollsPerWait - 1; ++i) ASSERT_FALSE(poll_found_no_key(schedule, fake_clock));
  ASSERT_TRUE(poll_found_no_key(schedule, fake_clock));
  // The second changes 10 ms in: the wait ends there, and the rest is added to the next one.
  EXPECT_EQ(poll_wait_end(schedule, 510000), 510000);
  EXPECT_EQ(schedule.schedule_us, 500000 - kCatchUpUs + kPollsPerWait * kPollUs);
  // A key comes at 520 ms: the next run of polls is scheduled from then.
  fake_now_us = 520000;
  poll_key_came(schedule, fake_now_us);
  for (int i = 0; i < kPollsPerWait; ++i) poll_found_no_key(schedule, fake_clock);
  EXPECT_EQ(poll_wait_end(schedule, INT64_MAX), 520000 + kPollsPerWait * kPollUs);
  // A key read lets what was not waited for go.
  poll_found_no_key(schedule, fake_clock);
  poll_run_ends(schedule);
  EXPECT_EQ(schedule.empty_polls, 0);
  EXPECT_EQ(schedule.schedule_us, 0);
}

namespace {
// When the clock's second next changes after `now_us` (and 2 ms more), the seconds of the fake
// clock beginning at whole millions.
int64_t next_second_after(int64_t now_us) {
  return (now_us / 1000000 + 1) * 1000000 + 2000;
}
}  // namespace

TEST(SdlOutputPollSchedule, PollsMayRunOnToTheNextSecond) {
  // A loop that waits on the clock, its polls run on to the next second whenever they may: from
  // 0.6 s, 100,000 polls (2.5 s) are waited out in one wait a second, each ending as the second
  // changes, and they last as long as ever.
  struct Case {
    int64_t work_us;  // the program's own time between two polls
    int most_waits, fewest_waits;
  };
  const Case cases[] = {
      {0, 4, 3},
      // Polls that take a frame's time of their own are waited out as before, each frame.
      {10, 1000, 100000 * 10 / static_cast<int>(kPollFrameUs + kPollsPerClockCheck * 10)},
  };
  for (const Case& c : cases) {
    fake_now_us = 600000;
    PollSchedule schedule;
    std::vector<int64_t> wait_ends;
    for (int i = 0; i < 100000; ++i) {
      fake_now_us += c.work_us;
      if (!poll_found_no_key(schedule, fake_clock)) continue;
      if (poll_batch_runs_on(schedule, fake_now_us, next_second_after(fake_now_us))) continue;
      const int64_t end = poll_wait_end(schedule, next_second_after(fake_now_us));
      if (end > fake_now_us) fake_now_us = end;
      wait_ends.push_back(fake_now_us);
    }
    const int64_t end = poll_wait_end(schedule, INT64_MAX);
    if (end > fake_now_us) fake_now_us = end;
    EXPECT_LE(static_cast<int>(wait_ends.size()), c.most_waits) << c.work_us;
    EXPECT_GE(static_cast<int>(wait_ends.size()), c.fewest_waits) << c.work_us;
    if (c.work_us == 0) {
      for (int64_t at : wait_ends) EXPECT_EQ(at % 1000000, 2000) << at;
    }
    // (The last poll's own time is the program's, after the last wait.)
    EXPECT_NEAR(static_cast<double>(fake_now_us), 600000.0 - kCatchUpUs + 100000.0 * kPollUs,
                static_cast<double>(c.work_us))
        << c.work_us;
  }
  // Polls due at the next second already are waited out now.
  PollSchedule schedule;
  fake_now_us = 999000;
  for (int i = 0; i < kPollsPerWait; ++i) poll_found_no_key(schedule, fake_clock);
  EXPECT_FALSE(
      poll_batch_runs_on(schedule, fake_now_us, 999000 - kCatchUpUs + kPollsPerWait * kPollUs));
  EXPECT_EQ(schedule.batch_polls, kPollsPerWait);
}

TEST(SdlOutputPollSchedule, WaitsSleepUntilTheirDeadline) {
  struct Case {
    int64_t now_us, deadline_us;
    bool looked, speaker_sounding;
    int timeout_ms;
  };
  const Case cases[] = {
      {0, -1, false, false, kIdleWaitMs},  // a key read looks at the window every second
      {0, -1, true, true, 16},             // a sounding speaker is looked at every frame
      {0, 50000, false, false, 50},
      {0, 50001, true, false, 51},  // whole milliseconds, rounded up
      {0, 50000, true, true, 16},
      {49500, 50000, false, false, 0},  // within a millisecond: the display once more
      {49500, 50000, true, false, -1},  // and then the wait is over
      {60000, 50000, true, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wait_timeout_ms(c.now_us, c.deadline_us, c.looked, c.speaker_sounding), c.timeout_ms)
        << c.now_us << " to " << c.deadline_us;
  }
}

TEST(SdlOutputSpeakerWave, PlaysEachChangeAtItsOwnSample) {
  // 48 samples a millisecond; the changes are played 10 ms after they were made. A tone made at
  // 1.5 ms and stopped at 3 ms sounds from sample 72 to its fade out from sample 144.
  SpeakerWave wave;
  wave.ramp_samples = 1;
  const ToneChange changes[] = {{1500, 1000}, {3000, 0}, {20000, 500}};
  std::vector<int16_t> out(480);
  const size_t used = speaker_wave_play(wave, changes, 3, 10000, 10000, out.data(), 480);
  EXPECT_EQ(used, 2u);  // the third falls after these samples
  for (int i = 0; i < 72; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_NE(out[72], 0);
  EXPECT_NE(out[143], 0);
  for (int i = 145; i < 480; ++i) ASSERT_EQ(out[i], 0) << i;
  // A change that is already late takes effect at the first sample.
  SpeakerWave late;
  const ToneChange early[] = {{0, 1000}};
  EXPECT_EQ(speaker_wave_play(late, early, 1, 50000, 10000, out.data(), 48), 1u);
  EXPECT_EQ(late.wanted, 1000u);
}
