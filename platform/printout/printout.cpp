// A 9-pin printer of the Epson kind: the escape sequences that move the head and the paper and
// print bit images, read one byte at a time so that bytes may arrive in any pieces.
#include "platform/printout/printout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kEsc = 27;
constexpr int kPins = 8;
// A head position beyond any paper; keeps a stream of endless bit images from overflowing.
constexpr int64_t kFarRight = int64_t{1} << 40;
// ESC D and ESC B hold at most 32 tab stops and their closing NUL.
constexpr int kLongestTabList = 33;

double sheet_height_units(const PaperSize& paper) {
  return paper.height_inches * kFeedUnitsPerInch;
}

// Sheet k of the strip: every dot whose disc reaches into it, including discs that begin up to
// one dot above its top edge.
void set_up_sheet(PaperPage& sheet, const PaperSize& paper, int64_t index) {
  const double height = sheet_height_units(paper);
  sheet.paper = paper;
  sheet.top_unit = static_cast<double>(index) * height;
  sheet.first_row = static_cast<int64_t>(std::floor(sheet.top_unit)) - kPinPitchUnits;
  sheet.rows =
      static_cast<int>(static_cast<int64_t>(std::ceil(sheet.top_unit + height)) - sheet.first_row);
  sheet.columns = static_cast<int>(std::ceil(paper.width_inches * kDotColumnsPerInch));
  sheet.words_per_row = (sheet.columns + 63) / 64;
  const size_t words = static_cast<size_t>(sheet.rows) * static_cast<size_t>(sheet.words_per_row);
  if (sheet.dots.size() != words) {
    sheet.dots.assign(words, 0);
  } else if (sheet.dot_count > 0) {
    std::fill(sheet.dots.begin(), sheet.dots.end(), 0);
  }
  sheet.dot_count = 0;
  sheet.number = 0;
}

int64_t sheet_top_row(const PaperPage& sheet) {
  return static_cast<int64_t>(std::ceil(sheet.top_unit));
}

int64_t sheet_bottom_row(const PaperPage& sheet, const PaperSize& paper) {
  return static_cast<int64_t>(std::ceil(sheet.top_unit + sheet_height_units(paper)));
}

void set_dot(PaperPage& sheet, int64_t column, int64_t strip_row) {
  const double bottom = sheet.top_unit + sheet_height_units(sheet.paper);
  if (static_cast<double>(strip_row + kPinPitchUnits) <= sheet.top_unit) return;
  if (static_cast<double>(strip_row) >= bottom) return;
  const int64_t row = strip_row - sheet.first_row;
  if (row < 0 || row >= sheet.rows) return;
  uint64_t& word = sheet.dots[static_cast<size_t>(row * sheet.words_per_row + column / 64)];
  const uint64_t bit = uint64_t{1} << (column % 64);
  if ((word & bit) == 0) ++sheet.dot_count;
  word |= bit;
}

void hand_out(Printout& printout, PaperPage& sheet) {
  if (sheet.dot_count == 0) return;
  sheet.number = ++printout.report.pages_out;
  if (printout.on_page) printout.on_page(sheet);
}

// The strip rows where sheet k's printing begins and where its bottom margin begins.
int64_t printable_top(const PaperSize& paper, int64_t index) {
  return static_cast<int64_t>(std::ceil(static_cast<double>(index) * sheet_height_units(paper))) +
         kTopMarginUnits;
}
int64_t printable_bottom(const PaperSize& paper, int64_t index) {
  return static_cast<int64_t>(
             std::floor(static_cast<double>(index + 1) * sheet_height_units(paper))) -
         kBottomMarginUnits;
}
// The tallest block that fits between the margins of every sheet of the paper.
int64_t printable_height(const PaperSize& paper) {
  return static_cast<int64_t>(std::floor(sheet_height_units(paper))) - kTopMarginUnits -
         kBottomMarginUnits - 1;
}

// Sheets whose bottom edge the head's line has passed leave the printer; the next sheet moves
// into its place. Not while a block is held: its lines may still go on the sheet in progress.
void pass_sheets(Printout& printout) {
  if (printout.block_open) return;
  while (printout.head_unit >= sheet_bottom_row(printout.sheets[0], printout.paper)) {
    hand_out(printout, printout.sheets[0]);
    std::swap(printout.sheets[0], printout.sheets[1]);
    ++printout.sheet_index;
    set_up_sheet(printout.sheets[1], printout.paper, printout.sheet_index + 1);
  }
}

// The paper moves up by the head moving down the strip.
void feed_to(Printout& printout, int64_t unit) {
  printout.head_unit = unit;
  pass_sheets(printout);
}

// Puts the held block on the paper: where it lies, when that is between one sheet's margins;
// else at the top of form of the sheet below, the paper fed on by as much first. A block taller
// than that stays where it lies.
void put_block_on_paper(Printout& printout) {
  if (!printout.block_open) return;
  printout.block_open = false;
  const int64_t height = printout.block_bottom - printout.block_top;
  int64_t top = printout.block_top;
  if (height <= printable_height(printout.paper)) {
    for (int64_t index = printout.sheet_index; index <= printout.sheet_index + 1; ++index) {
      const int64_t first = std::max(printout.block_top, printable_top(printout.paper, index));
      if (first + height <= printable_bottom(printout.paper, index)) {
        top = first;
        break;
      }
    }
  }
  const int words = printout.sheets[0].words_per_row;
  for (int64_t row = 0; row < height; ++row) {
    for (int w = 0; w < words; ++w) {
      uint64_t& word = printout.block_dots[static_cast<size_t>(row * words + w)];
      for (; word != 0; word &= word - 1) {  // the word is left cleared for the next block
        const int64_t column = int64_t{w} * 64 + std::countr_zero(word);
        set_dot(printout.sheets[0], column, top + row);
        set_dot(printout.sheets[1], column, top + row);
      }
    }
  }
  printout.head_unit += top - printout.block_top;
  pass_sheets(printout);
}

// A dot of the line being printed goes into the held block, which the line's first dot opens.
void hold_dot(Printout& printout, int64_t column, int64_t strip_row) {
  const int words = printout.sheets[0].words_per_row;
  const int64_t capacity = printable_height(printout.paper) + 1;
  if (!printout.block_open) {
    printout.block_open = true;
    printout.block_top = printout.head_unit;
    printout.block_bottom = printout.head_unit;
    printout.block_dots.resize(static_cast<size_t>(capacity * words));
  }
  const int64_t row = strip_row - printout.block_top;
  // Feeds keep every line of a block within its capacity; a dot beyond it is not printed.
  if (row < 0 || row + kPinPitchUnits > capacity) return;
  printout.block_dots[static_cast<size_t>(row * words + column / 64)] |= uint64_t{1}
                                                                         << (column % 64);
  printout.block_bottom = std::max(printout.block_bottom, strip_row + kPinPitchUnits);
  printout.line_has_dots = true;
}

// A feed after a line without dots ends the block; a block that the next line would make too
// tall for a sheet goes on the paper before that line.
void feed_forward(Printout& printout, int64_t units) {
  if (printout.block_open && !printout.line_has_dots) put_block_on_paper(printout);
  feed_to(printout, printout.head_unit + units);
  printout.line_has_dots = false;
  if (printout.block_open && printout.head_unit + kPins * kPinPitchUnits - printout.block_top >
                                 printable_height(printout.paper)) {
    put_block_on_paper(printout);
  }
}

// Reverse feed stops at the top of the sheet in progress: the sheets above it are already out.
void feed_back(Printout& printout, int units) {
  put_block_on_paper(printout);
  printout.head_unit = std::max(printout.head_unit - units, sheet_top_row(printout.sheets[0]));
  printout.line_has_dots = false;
}

void line_feed(Printout& printout) {
  feed_forward(printout, printout.line_spacing);
  printout.head_column = printout.margin_column;
  printout.line_empty = true;
}

void print_column(Printout& printout, uint8_t pins) {
  const int64_t column = printout.head_column;
  if (pins != 0 && column >= 0 && column < printout.sheets[0].columns) {
    for (int pin = 0; pin < kPins; ++pin) {
      if ((pins & (0x80 >> pin)) == 0) continue;
      hold_dot(printout, column, printout.head_unit + int64_t{pin} * kPinPitchUnits);
    }
  }
  printout.head_column = std::min(column + printout.image_step, kFarRight);
  printout.line_empty = false;
}

// 1/720 inch per column of the bit-image densities of ESC *: 60, 120, 120, 240, 80, 72, 90 and
// 144 columns to the inch.
constexpr int kImageSteps[8] = {12, 6, 6, 3, 9, 10, 8, 5};

void begin_image(Printout& printout, int step, int bytes_per_column, uint8_t low, uint8_t high) {
  const int64_t columns = low + 256 * int64_t{high};
  printout.image_step = step;
  printout.image_bytes_per_column = bytes_per_column;
  printout.image_columns_left = columns * bytes_per_column;
  printout.report.bit_image_columns += step > 0 ? columns : 0;
}

// Bytes of an escape sequence, ESC and its letter included, once its first bytes are known.
int sequence_length(const uint8_t* bytes, int known) {
  switch (bytes[1]) {
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
    case '$':
    case '\\':
    case '?':
      return 4;
    case '*':
    case '^':
    case ':':
      return 5;
    case 'C':  // ESC C n lines; ESC C NUL n inches
      return known >= 3 && bytes[2] == 0 ? 4 : 3;
    case '3':
    case 'A':
    case 'J':
    case 'j':
    case 'l':
    case 'Q':
    case '!':
    case '-':
    case 'W':
    case 'N':
    case 'R':
    case 't':
    case 'x':
    case 'k':
    case 'p':
    case 'S':
    case 'U':
    case ' ':
    case 'r':
    case 'w':
    case 'a':
    case 'i':
    case 's':
    case '/':
    case 'I':
    case '%':
    case '+':
      return 3;
    default:
      return 2;
  }
}

// Sequences of two bytes that this printer knows and that change nothing it shows (bold, italic,
// pitch, ...).
bool known_without_parameters(uint8_t letter) {
  return letter != 0 && std::strchr("@0128945EFGHMPgOT<67=#>", letter) != nullptr;
}

void run_sequence(Printout& printout) {
  const uint8_t* p = printout.pending;
  switch (p[1]) {
    case '@':
      printout.line_spacing = 36;
      printout.margin_column = 0;
      printout.head_column = 0;
      break;
    case '0':
      printout.line_spacing = 27;
      break;
    case '1':
      printout.line_spacing = 21;
      break;
    case '2':
      printout.line_spacing = 36;
      break;
    case '3':
      printout.line_spacing = p[2];
      break;
    case 'A':
      printout.line_spacing = 3 * p[2];
      break;
    case 'J':
      feed_forward(printout, p[2]);
      break;
    case 'j':
      feed_back(printout, p[2]);
      break;
    case 'l':
      printout.margin_column = int64_t{p[2]} * (kDotColumnsPerInch / 10);
      printout.head_column = printout.line_empty
                                 ? printout.margin_column
                                 : std::max(printout.head_column, printout.margin_column);
      break;
    case '$':  // absolute, in 1/60 inch from the left margin
      printout.head_column = printout.margin_column + (p[2] + 256 * int64_t{p[3]}) * 12;
      break;
    case '\\': {  // relative, in 1/120 inch, signed
      const int16_t offset = static_cast<int16_t>(p[2] | (p[3] << 8));
      printout.head_column =
          std::clamp(printout.head_column + int64_t{offset} * 6, printout.margin_column, kFarRight);
      break;
    }
    case 'K':
      begin_image(printout, 12, 1, p[2], p[3]);
      break;
    case 'L':
    case 'Y':
      begin_image(printout, 6, 1, p[2], p[3]);
      break;
    case 'Z':
      begin_image(printout, 3, 1, p[2], p[3]);
      break;
    case '*':
      if (p[2] < 8) {
        begin_image(printout, kImageSteps[p[2]], 1, p[3], p[4]);
      } else {  // the 24-pin densities (three bytes a column) and unknown ones: not printed
        begin_image(printout, 0, p[2] >= 32 ? 3 : 1, p[3], p[4]);
      }
      break;
    case '^':  // nine-dot columns of two bytes: not printed by this model
      begin_image(printout, 0, 2, p[3], p[4]);
      break;
    case 'D':
    case 'B':
      printout.skip_to_nul = true;
      printout.skip_to_nul_left = kLongestTabList;
      break;
    default:
      if (printout.pending_needed == 2 && !known_without_parameters(p[1])) {
        ++printout.report.unknown_escapes;
      }
      break;
  }
}

void printer_byte(Printout& printout, uint8_t byte) {
  if (printout.image_columns_left > 0) {
    --printout.image_columns_left;
    if (printout.image_step > 0) print_column(printout, byte);
    return;
  }
  if (printout.skip_to_nul) {
    if (byte == 0 || --printout.skip_to_nul_left == 0) printout.skip_to_nul = false;
    return;
  }
  if (printout.pending_count > 0) {
    printout.pending[printout.pending_count++] = byte;
    printout.pending_needed = sequence_length(printout.pending, printout.pending_count);
    if (printout.pending_count >= printout.pending_needed) {
      run_sequence(printout);
      printout.pending_count = 0;
      printout.pending_needed = 0;
    }
    return;
  }
  switch (byte) {
    case kEsc:
      printout.pending[0] = byte;
      printout.pending_count = 1;
      printout.pending_needed = 2;
      break;
    case '\n':
      line_feed(printout);
      break;
    case '\r':
      printout.head_column = printout.margin_column;
      printout.line_empty = true;
      break;
    case '\f':  // to the top of form of the next sheet
      put_block_on_paper(printout);
      feed_to(printout, printable_top(printout.paper, printout.sheet_index + 1));
      printout.line_has_dots = false;
      printout.head_column = printout.margin_column;
      printout.line_empty = true;
      break;
    default:
      if (byte >= 32 && byte != 127) ++printout.report.text_bytes;
      break;  // other control codes: nothing this model shows
  }
}

}  // namespace

void printout_start(Printout& printout, PaperSize paper, PageHandler on_page) {
  printout.paper = paper;
  printout.on_page = std::move(on_page);
  printout.report = {};
  printout.head_unit = kTopMarginUnits;
  printout.head_column = 0;
  printout.margin_column = 0;
  printout.line_spacing = 36;
  printout.line_empty = true;
  printout.pending_count = 0;
  printout.pending_needed = 0;
  printout.skip_to_nul = false;
  printout.image_columns_left = 0;
  printout.image_step = 0;
  printout.sheet_index = 0;
  printout.block_open = false;
  printout.line_has_dots = false;
  set_up_sheet(printout.sheets[0], paper, 0);
  set_up_sheet(printout.sheets[1], paper, 1);
}

void printout_feed(Printout& printout, const uint8_t* bytes, size_t count) {
  printout.report.bytes += static_cast<int64_t>(count);
  for (size_t i = 0; i < count; ++i) printer_byte(printout, bytes[i]);
}

void printout_finish(Printout& printout) {
  put_block_on_paper(printout);
  while (printout_has_ink(printout)) {
    feed_to(printout,
            std::max(printout.head_unit, sheet_bottom_row(printout.sheets[0], printout.paper)));
  }
  printout.head_unit =
      std::max(printout.head_unit, printable_top(printout.paper, printout.sheet_index));
  printout.line_has_dots = false;
  printout.head_column = printout.margin_column;
  printout.line_empty = true;
}

bool printout_truncated(const Printout& printout) {
  return printout.pending_count > 0 || printout.image_columns_left > 0 || printout.skip_to_nul;
}

bool printout_has_ink(const Printout& printout) {
  return printout.block_open || printout.sheets[0].dot_count > 0 ||
         printout.sheets[1].dot_count > 0;
}
