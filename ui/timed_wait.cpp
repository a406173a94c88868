#include "ui/timed_wait.h"

#include "platform/services.h"
#include "ui/keys.h"

void wait_key_or_timeout() {
  bool key_found = false;
  for (int poll = 0; poll < 65535 && !key_found; ++poll) key_found = key_waiting();
  // The key is swallowed whole: an extended key takes its scan code with it, so that nothing of
  // it reaches the next screen.
  if (key_found) next_plain_key();
}
