// The paper side of the window's printer. A sheet comes out when the paper passes its bottom
// edge, after a pause of 5 seconds in printing (as a printer tears off its paper when idle), and
// when the program ends. Each sheet becomes printouts/printout-YYYYMMDD-HHMMSS-N.pdf and .png,
// stamped with the time its printing began; N counts the sheets of one printing and skips names
// that are taken, so no earlier printout is overwritten.
#include "platform/sdl/sdl_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/printout/printout.h"

namespace {

constexpr int64_t kIdleMs = 5000;
constexpr const char* kFolder = "printouts";

struct PaperPrinter {
  bool started = false;
  Printout printout;
  int64_t last_byte_ms = 0;
  std::string job_stamp;  // empty until the first byte after the last sheets came out
  int next_number = 1;
  bool folder_failed = false;
};

PaperPrinter printer;

std::string local_stamp() {
  const time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Reserves the PDF's name by creating it; the PNG beside it must be free as well.
bool reserve_names(std::string& pdf, std::string& png) {
  for (int tries = 0; tries < 10000; ++tries, ++printer.next_number) {
    const std::string stem = std::string(kFolder) + "/printout-" + printer.job_stamp + "-" +
                             std::to_string(printer.next_number);
    pdf = stem + ".pdf";
    png = stem + ".png";
    if (access(png.c_str(), F_OK) == 0) continue;
    const int fd = open(pdf.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      close(fd);
      ++printer.next_number;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

void write_sheet(const PaperPage& page) {
  if (mkdir(kFolder, 0777) != 0 && errno != EEXIST) {
    if (!printer.folder_failed) {
      std::fprintf(stderr, "bilex: printed sheet lost: cannot make the folder %s: %s\n", kFolder,
                   std::strerror(errno));
    }
    printer.folder_failed = true;
    return;
  }
  printer.folder_failed = false;
  std::string pdf_path, png_path;
  if (!reserve_names(pdf_path, png_path)) {
    std::fprintf(stderr, "bilex: printed sheet lost: cannot write in %s: %s\n", kFolder,
                 std::strerror(errno));
    return;
  }
  std::string error;
  PdfFile pdf;
  const bool pdf_written = pdf_open(pdf, pdf_path, page.paper, error) &&
                           (pdf_add_page(pdf, page), pdf_close(pdf, error));
  if (!pdf_written) std::fprintf(stderr, "bilex: printed sheet: %s\n", error.c_str());
  const bool png_written = write_page_png(page, png_path, error);
  if (!png_written) std::fprintf(stderr, "bilex: printed sheet: %s\n", error.c_str());
  if (pdf_written && png_written) {
    std::fprintf(stderr, "bilex: printed sheet written to %s and %s\n", pdf_path.c_str(),
                 png_path.c_str());
  }
}

void sheets_out() {
  printout_finish(printer.printout);
  printer.job_stamp.clear();
  printer.next_number = 1;
}

}  // namespace

void paper_printer_feed(uint8_t byte, int64_t now_ms) {
  if (!printer.started) {
    printout_start(printer.printout, kLetterPaper, write_sheet);
    printer.started = true;
  }
  if (printer.job_stamp.empty()) printer.job_stamp = local_stamp();
  printer.last_byte_ms = now_ms;
  printout_feed(printer.printout, &byte, 1);
}

void paper_printer_tick(int64_t now_ms) {
  if (printer.job_stamp.empty() || now_ms - printer.last_byte_ms < kIdleMs) return;
  sheets_out();
}

int paper_printer_wait_ms(int64_t now_ms, int longest_ms) {
  if (printer.job_stamp.empty()) return longest_ms;
  const int64_t due = printer.last_byte_ms + kIdleMs - now_ms;
  if (due <= 0) return 0;
  return due < longest_ms ? static_cast<int>(due) : longest_ms;
}

void paper_printer_end() {
  if (printer.started) sheets_out();
}
