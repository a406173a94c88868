// The paper side of the page's printer, as in the window: the bytes sent to LPT1 are printed on
// letter paper (platform/printout), and a sheet comes out when the paper passes its bottom edge,
// after 5 seconds without printing, or when the program ends. Each sheet goes to the page as the
// places of its dots, which it offers as a PNG and a PDF download; the bytes themselves are kept
// by the page as LPT1.PRN.
#include "platform/web/web_printer.h"

#include <emscripten.h>

#include <vector>

#include "platform/printout/printout.h"

// The sheet's number, size in inches, and the top-left corners of its dots in inches.
EM_JS(void, page_sheet, (int number, double width, double height, const float* corners, int count),
      {
        Module.bilexPage.sheet(number, width, height,
                               HEAPF32.subarray(corners >> 2, (corners >> 2) + 2 * count));
      });

namespace {

constexpr double kIdleMs = 5000;

struct PaperPrinter {
  bool started = false;
  bool printing = false;  // bytes since the last sheets came out
  Printout printout;
  double last_byte_ms = 0;
};

PaperPrinter printer;

void hand_out_sheet(const PaperPage& page) {
  std::vector<float> corners;
  corners.reserve(static_cast<size_t>(page.dot_count) * 2);
  for (int row = 0; row < page.rows; ++row) {
    const double top =
        (static_cast<double>(page.first_row + row) - page.top_unit) / kFeedUnitsPerInch;
    const uint64_t* words = &page.dots[static_cast<size_t>(row) * page.words_per_row];
    for (int w = 0; w < page.words_per_row; ++w) {
      uint64_t word = words[w];
      while (word != 0) {
        const int column = w * 64 + __builtin_ctzll(word);
        word &= word - 1;
        corners.push_back(static_cast<float>(static_cast<double>(column) / kDotColumnsPerInch));
        corners.push_back(static_cast<float>(top));
      }
    }
  }
  page_sheet(page.number, page.paper.width_inches, page.paper.height_inches, corners.data(),
             static_cast<int>(corners.size() / 2));
}

void sheets_out() {
  printout_finish(printer.printout);
  printer.printing = false;
}

}  // namespace

void web_paper_feed(uint8_t byte, double now_ms) {
  if (!printer.started) {
    printout_start(printer.printout, kLetterPaper, hand_out_sheet);
    printer.started = true;
  }
  printer.printing = true;
  printer.last_byte_ms = now_ms;
  printout_feed(printer.printout, &byte, 1);
}

void web_paper_tick(double now_ms) {
  if (printer.printing && now_ms - printer.last_byte_ms >= kIdleMs) sheets_out();
}

double web_paper_due_ms(double now_ms) {
  if (!printer.printing) return -1;
  const double due = printer.last_byte_ms + kIdleMs - now_ms;
  return due > 0 ? due : 0;
}

void web_paper_end() {
  if (printer.started) sheets_out();
}
