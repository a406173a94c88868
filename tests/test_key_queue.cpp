// The keyboard buffer both backends keep their keys in: 15 keys, as the BIOS holds, and an
// extended key handed out as 0 and then its scan code.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/key_queue.h"
#include "platform/services.h"

TEST(KeyQueue, HoldsFifteenKeysAndDropsTheRest) {
  KeyQueue queue;
  for (int i = 0; i < 15; ++i)
    ASSERT_TRUE(key_queue_add(queue, PcKey{static_cast<uint8_t>('a' + i), 30})) << i;
  EXPECT_FALSE(key_queue_add(queue, PcKey{'z', 44}));
  // Reading a key makes room for one more; the dropped key never comes.
  EXPECT_EQ(key_queue_next_byte(queue), 'a');
  EXPECT_TRUE(key_queue_add(queue, PcKey{'y', 21}));
  EXPECT_FALSE(key_queue_add(queue, PcKey{'x', 45}));
  for (int i = 1; i < 15; ++i) EXPECT_EQ(key_queue_next_byte(queue), 'a' + i);
  EXPECT_EQ(key_queue_next_byte(queue), 'y');
  EXPECT_FALSE(key_queue_has_key(queue));
}

TEST(KeyQueue, AnExtendedKeyComesAsZeroAndItsScanCode) {
  KeyQueue queue;
  key_queue_add(queue, PcKey{0, kScanF1});
  key_queue_add(queue, PcKey{13, 28});
  EXPECT_EQ(key_queue_next_byte(queue), 0);
  // The scan code waits outside the buffer, as the run-time library keeps it: the buffer has
  // room for 14 more behind the Enter.
  EXPECT_TRUE(key_queue_has_key(queue));
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(key_queue_add(queue, PcKey{'a', 30})) << i;
  EXPECT_FALSE(key_queue_add(queue, PcKey{'a', 30}));
  // A whole-key read finishes the half-read key.
  const PcKey rest = key_queue_next_key(queue);
  EXPECT_EQ(rest.character, 0);
  EXPECT_EQ(rest.scan, kScanF1);
  EXPECT_EQ(key_queue_next_byte(queue), 13);
}

TEST(KeyQueue, TypeAheadOfTheScriptIsLostBeyondTheBuffer) {
  // Sixteen keys arrive at once: the sixteenth is lost, as in the window; the key typed after
  // them comes as usual.
  headless_configure(HeadlessConfig{});
  std::string error;
  ASSERT_TRUE(headless_load_script("[ \"abcdefghijklmnop\" ] Enter", error)) << error;
  std::string read;
  for (int i = 0; i < 16; ++i) read += static_cast<char>(next_key());
  EXPECT_EQ(read, "abcdefghijklmno\r");
  EXPECT_FALSE(headless_keys_left());
}
