// When the window's program sleeps. A poll of key_waiting that finds no key counts as 25 us, as
// a BIOS call of its day took: the polls are waited out in batches of up to 2000 (50 ms) on a
// running schedule, so that a timed wait of 65,535 polls lasts about 1.6 s and a program polling
// in a loop (the menu's clock) wakes about 20 times a second. Times are microseconds of a steady
// clock. No SDL here.
#pragma once
#include <cstdint>

constexpr int64_t kPollUs = 25;
constexpr int kPollsPerWait = 2000;
// A loop that does real work between its polls is looked at every so many polls, so that its
// window stays current even when a batch takes longer than a frame.
constexpr int kPollsPerClockCheck = 16;
constexpr int64_t kPollFrameUs = 16000;
// How much oversleeping of one wait the next one makes up for.
constexpr int64_t kCatchUpUs = 2000;
// A wait for a key with nothing to show or sound still looks at the window this often.
constexpr int kIdleWaitMs = 1000;

struct PollSchedule {
  int empty_polls = 0;              // polls that found no key since the last wait
  int64_t batch_start_us = 0;       // when the first of them was made
  int64_t schedule_us = 0;          // when the waits for the polls so far are due to end
  int batch_polls = kPollsPerWait;  // how many of them are waited out at once (see below)
};

// A poll found no key. True when the polls so far are to be waited out now: a whole batch, or
// a frame's time since the batch began. The clock is read only now and then, as a tight loop
// of polls would otherwise spend its time reading it.
inline bool poll_found_no_key(PollSchedule& schedule, int64_t (*clock_us)()) {
  if (++schedule.empty_polls == 1) schedule.batch_start_us = clock_us();
  if (schedule.empty_polls >= schedule.batch_polls) return true;
  return schedule.empty_polls % kPollsPerClockCheck == 0 &&
         clock_us() - schedule.batch_start_us >= kPollFrameUs;
}

// Where the wait for the batch's polls begins: the schedule runs on from the end of the last
// wait, so that the oversleeping of one wait shortens the next (by at most kCatchUpUs: a loop
// slower than its polls is not held up further).
inline int64_t poll_batch_waits_from(const PollSchedule& schedule) {
  const int64_t from = schedule.schedule_us;
  return from < schedule.batch_start_us - kCatchUpUs ? schedule.batch_start_us - kCatchUpUs : from;
}

// The polls so far are waited out: when that wait ends. The wall clock's next second ends the
// wait sooner, without shortening the run: the rest is added to the next wait.
inline int64_t poll_wait_end(PollSchedule& schedule, int64_t next_second_us) {
  schedule.schedule_us = poll_batch_waits_from(schedule) + schedule.empty_polls * kPollUs;
  schedule.empty_polls = 0;
  schedule.batch_polls = kPollsPerWait;
  return next_second_us < schedule.schedule_us ? next_second_us : schedule.schedule_us;
}

// The polls so far are due to be waited out, but nothing the program shows but its clock of day
// can change before the clock's next second: the run may go on instead, a batch more at a time,
// so that the polls up to that second are made first and waited out in one wait (a page wakes
// once a second at its menu, not twenty times). Each poll still counts kPollUs and the wait
// lasts what they are worth. True when the batch grew; false when the polls are to be waited
// out now: the next second is due before another poll's worth, or the polls took a frame's time
// of the program's own.
inline bool poll_batch_runs_on(PollSchedule& schedule, int64_t now_us, int64_t next_second_us) {
  if (now_us - schedule.batch_start_us >= kPollFrameUs) return false;
  const int64_t due_us = poll_batch_waits_from(schedule) + schedule.empty_polls * kPollUs;
  int64_t more = (next_second_us - due_us) / kPollUs;
  if (more > kPollsPerWait) more = kPollsPerWait;
  if (more <= 0) return false;
  schedule.batch_polls = schedule.empty_polls + static_cast<int>(more);
  return true;
}

// A key ended the wait at now_us: the next run of polls starts on a schedule of its own.
inline void poll_key_came(PollSchedule& schedule, int64_t now_us) {
  schedule.schedule_us = now_us;
}

// A key read ends a run of polls: what its last batch was not yet waited for is let go, so that
// the next run does not begin with a longer wait.
inline void poll_run_ends(PollSchedule& schedule) {
  schedule.empty_polls = 0;
  schedule.schedule_us = 0;
  schedule.batch_polls = kPollsPerWait;
}

// How long a wait for the window's events may sleep, in whole milliseconds, until the deadline
// (-1: none). Within a millisecond of the deadline counts as there: that gives 0 the first time
// (the display is looked at once) and -1, the wait is over, once it has been looked at. A
// sounding speaker is looked at every frame, to be paused soon after it falls silent.
inline int wait_timeout_ms(int64_t now_us, int64_t deadline_us, bool looked,
                           bool speaker_sounding) {
  if (deadline_us >= 0 && now_us + 1000 > deadline_us) return looked ? -1 : 0;
  int64_t wake_us = deadline_us >= 0 ? deadline_us : now_us + kIdleWaitMs * 1000;
  if (speaker_sounding && wake_us > now_us + kPollFrameUs) wake_us = now_us + kPollFrameUs;
  return static_cast<int>((wake_us - now_us + 999) / 1000);
}
