// The paper side of LPT1: a 9-pin dot-matrix printer on continuous paper, fed the bytes the
// program sends, and the sheets it prints as PDF and PNG files.
//
// The printer keeps a head position on an endless strip of paper cut into sheets of the paper
// size. Sheets leave the printer when the paper passes their bottom edge (or when the caller
// finishes them) and are handed to the caller's page handler; at most two sheets are held at a
// time, so memory stays bounded whatever the bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PaperSize {
  double width_inches = 8.5;
  double height_inches = 11.0;
};
inline constexpr PaperSize kLetterPaper = {8.5, 11.0};
inline constexpr PaperSize kA4Paper = {210.0 / 25.4, 297.0 / 25.4};

// The head moves vertically in steps of 1/216 inch (line spacing, paper feeds); horizontally,
// dot positions are kept in steps of 1/720 inch, which holds every bit-image density exactly.
constexpr int kFeedUnitsPerInch = 216;
constexpr int kDotColumnsPerInch = 720;
// Each pin prints a disc 1/72 inch across; the pins are 1/72 inch apart.
constexpr double kDotInches = 1.0 / 72.0;
constexpr int kPinPitchUnits = 3;
// The resolution of the PNG pages.
constexpr int kPagePngDpi = 200;
// The margins of every sheet, as on tractor-fed paper set to its top of form: the first line
// of a sheet is printed 1/3 inch below its top edge, and the last 1/3 inch above its bottom edge
// stays free.
constexpr int kTopMarginUnits = kFeedUnitsPerInch / 3;
constexpr int kBottomMarginUnits = kFeedUnitsPerInch / 3;

// One sheet: where each dot's disc has its top-left corner, as one bit per grid point.
struct PaperPage {
  int number = 0;  // 1 for the first sheet that came out of this printer
  PaperSize paper;
  double top_unit = 0;    // the sheet's top edge on the strip, in 1/216 inch from the start
  int64_t first_row = 0;  // the strip row (1/216 inch) of grid row 0
  int rows = 0;
  int columns = 0;  // of 1/720 inch, from the paper's left edge
  int words_per_row = 0;
  std::vector<uint64_t> dots;
  int64_t dot_count = 0;  // grid points set; 0 for a sheet with nothing printed on it
};

using PageHandler = std::function<void(const PaperPage& page)>;

// What the printer makes of the bytes so far, for the caller's messages.
struct PrintoutReport {
  int64_t bytes = 0;
  int64_t bit_image_columns = 0;  // columns of dots received in bit images
  int64_t text_bytes = 0;         // printable characters, which this printer leaves unprinted
  int64_t unknown_escapes = 0;    // ESC and the byte after it that this printer does not know
  int pages_out = 0;              // sheets handed to the page handler
};

// The printer and its paper. Fields are the printer's own state; use the functions below.
struct Printout {
  PaperSize paper;
  PageHandler on_page;
  PrintoutReport report;
  // Head and settings.
  int64_t head_unit = 0;    // on the strip, 1/216 inch from the top of the first sheet
  int64_t head_column = 0;  // 1/720 inch from the paper's left edge
  int64_t margin_column = 0;
  int line_spacing = 36;   // 1/216 inch
  bool line_empty = true;  // nothing printed or moved across since the last CR or LF
  // Escape sequence being read.
  uint8_t pending[5] = {};  // the longest sequence read: ESC * m nL nH
  int pending_count = 0;
  int pending_needed = 0;    // bytes of the current sequence, ESC included; 0: none
  bool skip_to_nul = false;  // inside ESC D or ESC B, whose list ends with a NUL
  int skip_to_nul_left = 0;
  // Bit image being read.
  int64_t image_columns_left = 0;
  int image_bytes_per_column = 1;  // 3 for 24-pin modes, which are skipped
  int image_step = 0;              // 1/720 inch per column; 0: the columns are skipped
  // The sheet in progress and the one below it, which the lower pins may reach.
  int64_t sheet_index = 0;
  PaperPage sheets[2];
  // The lines printed since the last blank line (a card, say), held until a blank line ends
  // them and then put on the paper together: where they would reach into a margin, the paper
  // is first fed on to the top of form of the next sheet. Lines that together would be taller
  // than a sheet's printable part are put on the paper at the line that would not fit.
  bool block_open = false;
  int64_t block_top = 0;             // the head's strip row at the block's first line
  int64_t block_bottom = 0;          // the strip row below the lowest disc of the block
  std::vector<uint64_t> block_dots;  // rows from block_top, words as in a sheet's rows
  bool line_has_dots = false;        // since the last feed
};

// A printer with fresh paper: the head at the top of form of the first sheet, ESC @ settings.
void printout_start(Printout& printout, PaperSize paper, PageHandler on_page);
// Prints the bytes; sheets that the paper carries past the head's line go to the page handler.
void printout_feed(Printout& printout, const uint8_t* bytes, size_t count);
// The end of a stream or a pause in it: every sheet with something printed on it goes to the page
// handler, as if torn off. Bytes that follow print from the top of form of the next blank sheet.
void printout_finish(Printout& printout);
// True when the bytes so far end inside an escape sequence or a bit image.
bool printout_truncated(const Printout& printout);
// True while a sheet with something printed on it is still in the printer.
bool printout_has_ink(const Printout& printout);

// Files. Both draw every dot as the same black disc on white; errors come back as one line.
bool write_page_png(const PaperPage& page, const std::string& path, std::string& error);

struct PdfFile {
  std::string path;
  void* surface = nullptr;  // the cairo PDF surface
  void* output = nullptr;   // its FILE
  int pages = 0;
};
bool pdf_open(PdfFile& pdf, const std::string& path, PaperSize paper, std::string& error);
void pdf_add_page(PdfFile& pdf, const PaperPage& page);
bool pdf_close(PdfFile& pdf, std::string& error);
