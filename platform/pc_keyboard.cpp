// The US PC keyboard as the BIOS keyboard service (int 16h, function 0) reports it, which is what
// a DOS program reads. Keys are named by their USB HID usage ids, so the translation holds
// whatever layout the host has set.
#include "platform/pc_keyboard.h"

#include <iterator>

namespace {

constexpr int kNone = -1;

// A key of the typewriter block: its scan code, the characters without and with Shift, and what
// Ctrl gives (kNone: nothing). Alt gives 0 and alt_scan (0: nothing).
struct MainKey {
  uint8_t scan;
  char plain;
  char shifted;
  int ctrl;
  uint8_t alt_scan;
};

// Usage ids 0x04 (A) to 0x38 (slash).
constexpr int kFirstMainUsage = 0x04;
constexpr MainKey kMainKeys[] = {
    {30, 'a', 'A', 1, 30},      {48, 'b', 'B', 2, 48},      {46, 'c', 'C', 3, 46},
    {32, 'd', 'D', 4, 32},      {18, 'e', 'E', 5, 18},      {33, 'f', 'F', 6, 33},
    {34, 'g', 'G', 7, 34},      {35, 'h', 'H', 8, 35},      {23, 'i', 'I', 9, 23},
    {36, 'j', 'J', 10, 36},     {37, 'k', 'K', 11, 37},     {38, 'l', 'L', 12, 38},
    {50, 'm', 'M', 13, 50},     {49, 'n', 'N', 14, 49},     {24, 'o', 'O', 15, 24},
    {25, 'p', 'P', 16, 25},     {16, 'q', 'Q', 17, 16},     {19, 'r', 'R', 18, 19},
    {31, 's', 'S', 19, 31},     {20, 't', 'T', 20, 20},     {22, 'u', 'U', 21, 22},
    {47, 'v', 'V', 22, 47},     {17, 'w', 'W', 23, 17},     {45, 'x', 'X', 24, 45},
    {21, 'y', 'Y', 25, 21},     {44, 'z', 'Z', 26, 44},     {2, '1', '!', kNone, 120},
    {3, '2', '@', 0, 121},      {4, '3', '#', kNone, 122},  {5, '4', '$', kNone, 123},
    {6, '5', '%', kNone, 124},  {7, '6', '^', 30, 125},     {8, '7', '&', kNone, 126},
    {9, '8', '*', kNone, 127},  {10, '9', '(', kNone, 128}, {11, '0', ')', kNone, 129},
    {28, 13, 13, 10, 0},        {1, 27, 27, 27, 0},         {14, 8, 8, 127, 0},
    {15, 9, 0, kNone, 0},       {57, ' ', ' ', ' ', 0},     {12, '-', '_', 31, 130},
    {13, '=', '+', kNone, 131}, {26, '[', '{', 27, 0},      {27, ']', '}', 29, 0},
    {43, '\\', '|', 28, 0},     {43, '\\', '|', 28, 0},     {39, ';', ':', kNone, 0},
    {40, '\'', '"', kNone, 0},  {41, '`', '~', kNone, 0},   {51, ',', '<', kNone, 0},
    {52, '.', '>', kNone, 0},   {53, '/', '?', kNone, 0},
};
constexpr int kLastMainUsage = kFirstMainUsage + static_cast<int>(std::size(kMainKeys)) - 1;
static_assert(kLastMainUsage == 0x38);

constexpr int kUsageF1 = 0x3a;
constexpr int kUsageF10 = 0x43;
constexpr int kUsageKeypadSlash = 0x54;
constexpr int kUsageKeypadStar = 0x55;
constexpr int kUsageKeypadMinus = 0x56;
constexpr int kUsageKeypadPlus = 0x57;
constexpr int kUsageKeypadEnter = 0x58;
constexpr int kUsageKeypad1 = 0x59;
constexpr int kUsageKeypadDot = 0x63;
constexpr int kUsageIsoBackslash = 0x64;

// An editing key: its scan code, what Ctrl gives (0: nothing), and the character it types on
// the keypad with Num Lock on, or with Shift while Num Lock is off.
struct EditKey {
  uint8_t scan;
  uint8_t ctrl_scan;
  char keypad_character;
};

constexpr uint8_t kScanInsert = 82;
constexpr uint8_t kScanDelete = 83;
constexpr EditKey kInsert = {kScanInsert, 0, '0'};
constexpr EditKey kHome = {kScanHome, 119, '7'};
constexpr EditKey kPgUp = {kScanPgUp, 132, '9'};
constexpr EditKey kDelete = {kScanDelete, 0, '.'};
constexpr EditKey kEnd = {kScanEnd, 117, '1'};
constexpr EditKey kPgDn = {kScanPgDn, 118, '3'};
constexpr EditKey kRight = {kScanRight, 116, '6'};
constexpr EditKey kLeft = {kScanLeft, 115, '4'};
constexpr EditKey kDown = {kScanDown, 0, '2'};
constexpr EditKey kUp = {kScanUp, 0, '8'};
constexpr EditKey kKeypad5 = {76, 0, '5'};  // gives a key only as a digit

// Usage ids 0x49 (Insert) to 0x52 (Up) are the grey editing keys.
constexpr EditKey kGreyKeys[] = {kInsert, kHome,  kPgUp, kDelete, kEnd,
                                 kPgDn,   kRight, kLeft, kDown,   kUp};
// Usage ids 0x59 (keypad 1) to 0x63 (keypad dot).
constexpr EditKey kKeypadKeys[] = {kEnd,  kDown, kPgDn, kLeft,   kKeypad5, kRight,
                                   kHome, kUp,   kPgUp, kInsert, kDelete};

bool give(uint8_t character, uint8_t scan, PcKey& key) {
  key = PcKey{character, scan};
  return true;
}

bool edit_key(const EditKey& edit, bool keypad, KeyModifiers modifiers, PcKey& key) {
  if (modifiers.alt) return false;  // Alt on the keypad types a character code by number
  if (modifiers.ctrl) return edit.ctrl_scan != 0 && give(0, edit.ctrl_scan, key);
  if (keypad && modifiers.shift != modifiers.num_lock)
    return give(static_cast<uint8_t>(edit.keypad_character), edit.scan, key);
  if (edit.scan == kKeypad5.scan) return false;
  return give(0, edit.scan, key);
}

bool main_key(const MainKey& main, KeyModifiers modifiers, PcKey& key) {
  if (modifiers.alt) {
    if (main.plain == ' ') return give(' ', main.scan, key);
    return main.alt_scan != 0 && give(0, main.alt_scan, key);
  }
  if (modifiers.ctrl)
    return main.ctrl != kNone && give(static_cast<uint8_t>(main.ctrl), main.scan, key);
  bool shifted = modifiers.shift;
  const bool letter = main.plain >= 'a' && main.plain <= 'z';
  if (letter && modifiers.caps_lock) shifted = !shifted;
  return give(static_cast<uint8_t>(shifted ? main.shifted : main.plain), main.scan, key);
}

}  // namespace

bool pc_key_from_usb_usage(int usage, KeyModifiers modifiers, PcKey& key) {
  if (usage >= kFirstMainUsage && usage <= kLastMainUsage)
    return main_key(kMainKeys[usage - kFirstMainUsage], modifiers, key);
  if (usage == kUsageIsoBackslash)
    return main_key(kMainKeys[0x31 - kFirstMainUsage], modifiers, key);
  if (usage >= kUsageF1 && usage <= kUsageF10) {
    const uint8_t index = static_cast<uint8_t>(usage - kUsageF1);
    if (modifiers.alt) return give(0, static_cast<uint8_t>(104 + index), key);
    if (modifiers.ctrl) return give(0, static_cast<uint8_t>(94 + index), key);
    if (modifiers.shift) return give(0, static_cast<uint8_t>(84 + index), key);
    return give(0, static_cast<uint8_t>(kScanF1 + index), key);
  }
  if (usage >= 0x49 && usage <= 0x52)
    return edit_key(kGreyKeys[usage - 0x49], false, modifiers, key);
  if (usage >= kUsageKeypad1 && usage <= kUsageKeypadDot)
    return edit_key(kKeypadKeys[usage - kUsageKeypad1], true, modifiers, key);
  if (modifiers.alt) return false;
  switch (usage) {
    case kUsageKeypadEnter:
      return give(modifiers.ctrl ? 10 : 13, 28, key);
    case kUsageKeypadSlash:
      return !modifiers.ctrl && give('/', 53, key);
    case kUsageKeypadStar:
      return !modifiers.ctrl && give('*', 55, key);
    case kUsageKeypadMinus:
      return !modifiers.ctrl && give('-', 74, key);
    case kUsageKeypadPlus:
      return !modifiers.ctrl && give('+', 78, key);
    default:
      return false;  // modifiers, locks, F11 and F12, system keys
  }
}

bool pc_key_for_character(uint8_t character, PcKey& key) {
  const bool typed = (character >= 32 && character <= 126) || character == 13 || character == 27 ||
                     character == 8 || character == 9;
  if (!typed) return false;
  for (const MainKey& main : kMainKeys) {
    if (static_cast<uint8_t>(main.plain) == character ||
        static_cast<uint8_t>(main.shifted) == character)
      return give(character, main.scan, key);
  }
  return false;
}
