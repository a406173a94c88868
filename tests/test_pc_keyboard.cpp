// Physical keys and typed characters as a US PC keyboard reports them under DOS.
#include <gtest/gtest.h>

#include "platform/pc_keyboard.h"

namespace {

// USB HID usage ids of the keys below.
constexpr int kA = 0x04, kQ = 0x14, kZ = 0x1d, k2 = 0x1f, k6 = 0x23, kEnter = 0x28, kEsc = 0x29;
constexpr int kMinus = 0x2d;
constexpr int kBackspace = 0x2a, kTab = 0x2b, kSpace = 0x2c, kSemicolon = 0x33, kQuote = 0x34;
constexpr int kF1 = 0x3a, kF10 = 0x43, kRight = 0x4f, kLeft = 0x50, kDown = 0x51, kUp = 0x52;
constexpr int kHome = 0x4a, kPgDn = 0x4e, kDelete = 0x4c, kKeypad7 = 0x5f, kKeypad5 = 0x5d;
constexpr int kKeypadEnter = 0x58, kLeftShift = 0xe1, kCapsLock = 0x39, kF11 = 0x44;

constexpr KeyModifiers kPlain{};
constexpr KeyModifiers kShift{true, false, false, false};
constexpr KeyModifiers kCtrl{false, true, false, false};
constexpr KeyModifiers kAlt{false, false, true, false};
constexpr KeyModifiers kCaps{false, false, false, true};
constexpr KeyModifiers kShiftCaps{true, false, false, true};
constexpr KeyModifiers kNum{false, false, false, false, true};
constexpr KeyModifiers kShiftNum{true, false, false, false, true};
constexpr KeyModifiers kCtrlNum{false, true, false, false, true};
constexpr KeyModifiers kAltNum{false, false, true, false, true};

}  // namespace

TEST(PcKeyboard, PhysicalKeysGiveTheCharacterAndScanCodeOfDos) {
  struct Row {
    int usage;
    KeyModifiers modifiers;
    // A character of 0 means that the key types nothing, so only the scan code identifies it.
    int character, scan;
  };
  // Modifiers can change either number. Caps Lock affects letters but not digits, and Shift
  // cancels it: A gives 'A' with either one and 'a' with both. Ctrl+Q gives 17, Q being the 17th
  // letter, and keeps scan code 16. Alt+2 moves from scan code 3 to 121, and F1 from 59 to 84 with
  // Shift or 104 with Alt.
  const Row rows[] = {
      {kA, kPlain, 'a', 30},
      {kA, kShift, 'A', 30},
      {kA, kCaps, 'A', 30},
      {kA, kShiftCaps, 'a', 30},
      {kZ, kShift, 'Z', 44},
      {kQ, kCtrl, 17, 16},
      {kA, kAlt, 0, 30},
      {k2, kPlain, '2', 3},
      {k2, kShift, '@', 3},
      {k2, kCaps, '2', 3},
      {k2, kAlt, 0, 121},
      {k2, kCtrl, 0, 3},
      {k6, kCtrl, 30, 7},
      {kMinus, kCtrl, 31, 12},
      {kSemicolon, kPlain, ';', 39},
      {kSemicolon, kShift, ':', 39},
      {kQuote, kPlain, '\'', 40},
      {kQuote, kShift, '"', 40},
      {kEnter, kPlain, 13, 28},
      {kKeypadEnter, kPlain, 13, 28},
      {kEsc, kPlain, 27, 1},
      {kBackspace, kPlain, 8, 14},
      {kTab, kPlain, 9, 15},
      {kTab, kShift, 0, 15},
      {kSpace, kPlain, ' ', 57},
      {kF1, kPlain, 0, 59},
      {kF10, kPlain, 0, 68},
      {kF1, kShift, 0, 84},
      {kF1, kAlt, 0, 104},
      {kUp, kPlain, 0, 72},
      {kDown, kPlain, 0, 80},
      {kLeft, kPlain, 0, 75},
      {kRight, kShift, 0, 77},
      {kLeft, kCtrl, 0, 115},
      {kHome, kPlain, 0, 71},
      {kPgDn, kPlain, 0, 81},
      {kDelete, kPlain, 0, 83},
      {kKeypad7, kPlain, 0, 71},
      {kKeypad7, kShift, '7', 71},
  };
  for (const Row& row : rows) {
    // No row expects 99, so a field that the call leaves unwritten fails the comparison; starting
    // from 0 would hide that in the rows expecting character 0.
    PcKey key{99, 99};
    ASSERT_TRUE(pc_key_from_usb_usage(row.usage, row.modifiers, key)) << row.usage;
    EXPECT_EQ(key.character, row.character) << "usage " << row.usage;
    EXPECT_EQ(key.scan, row.scan) << "usage " << row.usage;
  }
}

TEST(PcKeyboard, KeysThatDosIgnoresGiveNothing) {
  struct Row {
    int usage;
    KeyModifiers modifiers;
  };
  // Some rows are keys that work with other modifiers, such as the semicolon without Ctrl. The
  // last three are usage numbers outside the keyboard's range, including a negative one, which
  // must give false too.
  const Row rows[] = {{kLeftShift, kShift}, {kCapsLock, kCaps},  {kKeypad5, kPlain},
                      {kF11, kPlain},       {kSemicolon, kCtrl}, {kEnter, kAlt},
                      {0, kPlain},          {-1, kPlain},        {100000, kPlain}};
  for (const Row& row : rows) {
    PcKey key{};
    EXPECT_FALSE(pc_key_from_usb_usage(row.usage, row.modifiers, key)) << row.usage;
  }
}

TEST(PcKeyboard, TypedCharactersGetTheScanCodeOfTheirKey) {
  // Every character a script can type maps to the key that the keyboard gives it for.
  for (int c = 32; c <= 126; ++c) {
    PcKey key{};
    ASSERT_TRUE(pc_key_for_character(static_cast<uint8_t>(c), key)) << c;
    EXPECT_EQ(key.character, c);
    EXPECT_NE(key.scan, 0);
  }
  struct Row {
    int character, scan;
  };
  // Both characters of a key share its scan code, as '0' and ')' do with 11.
  const Row rows[] = {{'a', 30}, {'A', 30}, {'0', 11}, {')', 11}, {'"', 40}, {'`', 41},
                      {'~', 41}, {' ', 57}, {13, 28},  {27, 1},   {8, 14},   {9, 15}};
  for (const Row& row : rows) {
    PcKey key{};
    ASSERT_TRUE(pc_key_for_character(static_cast<uint8_t>(row.character), key));
    EXPECT_EQ(key.character, row.character);
    EXPECT_EQ(key.scan, row.scan) << row.character;
  }
  // And the key found for a character types that character back.
  for (int usage = kA; usage <= 0x38; ++usage)
    for (const KeyModifiers modifiers : {kPlain, kShift}) {
      PcKey typed{}, found{};
      // Every usage from A to 0x38 must give a key, plain and shifted. The range stops just before
      // Caps Lock, 0x39, which gives none and would end the test here.
      ASSERT_TRUE(pc_key_from_usb_usage(usage, modifiers, typed));
      // Character 0 has no key to look up, as the last loop checks.
      if (typed.character == 0) continue;  // Shift+Tab
      ASSERT_TRUE(pc_key_for_character(typed.character, found)) << usage;
      // Shift+A types 'A' with scan code 30, and looking up 'A' must lead back to 30.
      EXPECT_EQ(found.scan, typed.scan) << usage;
    }
  // 31 and 127 lie just outside the printable range. Ctrl+minus does type 31, yet the look-up
  // refuses it; 10 is refused although 13 finds Enter.
  for (const int c : {0, 10, 31, 127, 128, 200, 255}) {
    PcKey key{};
    EXPECT_FALSE(pc_key_for_character(static_cast<uint8_t>(c), key)) << c;
  }
}

TEST(PcKeyboard, TheKeypadTypesDigitsWithNumLockAndEditsWithout) {
  // Keypad 1 to 9, 0 and the point (usage ids 0x59 to 0x63), each with the scan code of its
  // editing key: Num Lock on gives the digit, off the editing key, and Shift turns it round.
  struct Row {
    int usage;
    char digit;
    int scan;
  };
  const Row rows[] = {{0x59, '1', 79}, {0x5a, '2', 80}, {0x5b, '3', 81}, {0x5c, '4', 75},
                      {0x5d, '5', 76}, {0x5e, '6', 77}, {0x5f, '7', 71}, {0x60, '8', 72},
                      {0x61, '9', 73}, {0x62, '0', 82}, {0x63, '.', 83}};
  for (const Row& row : rows) {
    for (const KeyModifiers modifiers : {kNum, kShift}) {
      PcKey key{};
      ASSERT_TRUE(pc_key_from_usb_usage(row.usage, modifiers, key)) << row.usage;
      EXPECT_EQ(key.character, row.digit) << "usage " << row.usage;
      EXPECT_EQ(key.scan, row.scan) << "usage " << row.usage;
    }
    for (const KeyModifiers modifiers : {kPlain, kShiftNum}) {
      PcKey key{99, 99};
      const bool gives = pc_key_from_usb_usage(row.usage, modifiers, key);
      if (row.digit == '5') {
        EXPECT_FALSE(gives);  // the middle key edits nothing
        continue;
      }
      ASSERT_TRUE(gives) << row.usage;
      EXPECT_EQ(key.character, 0) << "usage " << row.usage;
      EXPECT_EQ(key.scan, row.scan) << "usage " << row.usage;
    }
  }
  // Ctrl gives its editing key whatever Num Lock says; Alt types a code by number, which is no
  // key of its own. The grey keys and the keypad's other keys do not follow Num Lock.
  PcKey key{};
  ASSERT_TRUE(pc_key_from_usb_usage(kKeypad7, kCtrlNum, key));
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scan, 119);
  EXPECT_FALSE(pc_key_from_usb_usage(kKeypad7, kAltNum, key));
  ASSERT_TRUE(pc_key_from_usb_usage(kHome, kNum, key));
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scan, 71);
  ASSERT_TRUE(pc_key_from_usb_usage(kKeypadEnter, kNum, key));
  EXPECT_EQ(key.character, 13);
  ASSERT_TRUE(pc_key_from_usb_usage(0x56, kNum, key));  // keypad minus
  EXPECT_EQ(key.character, '-');
  EXPECT_EQ(key.scan, 74);
}
