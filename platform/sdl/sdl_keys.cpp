// Key reads in the window. A read waits on the window's events; a poll that finds no key counts
// as the time a BIOS call took, waited out on the schedule of poll_schedule.h, so that timed
// waits last as long as they did and a polling loop keeps the processor nearly idle.
#include "platform/key_queue.h"
#include "platform/sdl/poll_schedule.h"
#include "platform/sdl/printer_port.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_window.h"
#include "platform/services.h"

namespace {

PollSchedule polls;

void wait_out_polls() {
  const int64_t until = poll_wait_end(polls, clock_second_changes_at_us());
  // A key ends the run of polls; the next run starts on a schedule of its own.
  if (window_wait(until)) poll_key_came(polls, now_us());
  read_exact_second();
}

// A blocking read: what was printed so far reaches the capture file while the program waits.
void wait_for_key() {
  poll_run_ends(polls);
  printer_port_flush();
  if (!key_queue_has_key(window_keys())) window_wait(-1);
  end_if_window_closed();
}

}  // namespace

uint8_t next_key() {
  wait_for_key();
  return key_queue_next_byte(window_keys());
}

bool key_waiting() {
  end_if_window_closed();
  if (key_queue_has_key(window_keys())) return true;
  if (!poll_found_no_key(polls, now_us)) return false;
  printer_port_flush();
  wait_out_polls();
  end_if_window_closed();
  return key_queue_has_key(window_keys());
}

PcKey next_key_with_scan() {
  wait_for_key();
  return key_queue_next_key(window_keys());
}
