// bilex-printout: what the printer puts on paper from a captured LPT1 stream, as a PDF with every
// sheet and a PNG per sheet beside it.
#include "platform/printout/printout.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/command_line.h"

namespace {

// The exit statuses scripts can rely on; kUsage lists the same numbers, so change both together.
constexpr int kExitUsage = 1;
constexpr int kExitInput = 2;
constexpr int kExitOutput = 3;
// A stream of form feeds and single dots would otherwise write a sheet for every few bytes.
constexpr int kMostSheets = 10000;
// Input that prints nothing for this long is no printer stream (/dev/zero, a file taken for
// another): reading on would never end on a device and print nothing either way.
constexpr int64_t kMostBytesWithoutPrinting = 16 << 20;

// The 16 MB, the 10000 sheets and the 200 dpi are written out here by hand: a change to
// kMostBytesWithoutPrinting or kMostSheets has to be made in this text too.
constexpr const char* kUsage =
    "usage: bilex-printout [--paper letter|a4] IN.prn OUT.pdf\n"
    "Prints the bytes of IN.prn (a capture of LPT1, such as LPT1.PRN) as a 9-pin dot-matrix\n"
    "printer on continuous paper would, and writes OUT.pdf with every sheet and OUT-1.png,\n"
    "OUT-2.png, ... (200 dpi) beside it. Paper: letter (8.5 x 11 in, the default) or a4.\n"
    "Exit status: 0 sheets written; 1 bad command line; 2 input unreadable, nothing printed\n"
    "in it (reading stops after 16 MB that print nothing), or more than 10000 sheets (the\n"
    "first 10000 are written); 3 output not writable.\n";

// Returns the status so that main can report and leave in one statement.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "bilex-printout: %s (see --help)\n", message.c_str());
  return kExitUsage;
}

// OUT.pdf gives OUT-1.png; a name without ".pdf" keeps its whole name before "-1.png".
std::string png_stem(const std::string& pdf_path) {
  // The slash is looked for first so that the length test counts the file name alone. "out/.pdf"
  // has a name of just four characters, fails the test and keeps its whole name, which gives
  // "out/.pdf-1.png".
  const size_t slash = pdf_path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  if (pdf_path.size() - name_start > 4 &&
      strcasecmp(pdf_path.c_str() + pdf_path.size() - 4, ".pdf") == 0) {
    return pdf_path.substr(0, pdf_path.size() - 4);
  }
  return pdf_path;
}

// What main and write_sheet share while the input is read. The printer's callback has no way to
// return a result, so write_sheet leaves its outcome in failed, too_many and error, and main looks
// at them between two chunks.
struct Output {
  std::string pdf_path;
  std::string stem;
  PaperSize paper;
  // Its surface stays null until the first sheet opens the file; main uses the same test to know
  // whether there is a PDF to close.
  PdfFile pdf;
  bool failed = false;
  bool too_many = false;
  std::string error;
  // The input's identity on the disk: no sheet is written over the capture it comes from.
  struct stat input = {};
};

// Whether `path` names the very file of `input` (through any link or spelling of its name).
bool is_input_file(const Output& output, const std::string& path) {
  // A path that does not exist yet fails in stat and so counts as another file, which is the usual
  // case for an output. Device and inode are compared together because an inode number is unique
  // only within one device.
  struct stat there = {};
  return stat(path.c_str(), &there) == 0 && there.st_dev == output.input.st_dev &&
         there.st_ino == output.input.st_ino;
}

void write_sheet(Output& output, const PaperPage& page) {
  // One chunk of input can complete many sheets, and main stops feeding only after the chunk, so
  // sheets that come after a failure or past the limit are dropped here.
  if (output.failed || output.too_many) return;
  // Sheet 10000 is still written; number 10001 sets the flag and is not.
  if (page.number > kMostSheets) {
    output.too_many = true;
    return;
  }
  // The PDF is opened with the first sheet and not before, so an input that prints nothing leaves
  // an existing OUT.pdf as it was.
  if (output.pdf.surface == nullptr &&
      !pdf_open(output.pdf, output.pdf_path, output.paper, output.error)) {
    output.failed = true;
    return;
  }
  pdf_add_page(output.pdf, page);
  const std::string png = output.stem + "-" + std::to_string(page.number) + ".png";
  // Checked for each sheet, since main could compare only the PDF's name beforehand: with the
  // capture itself named "out-2.png" and the output "out.pdf", the clash appears at sheet 2.
  if (is_input_file(output, png)) {
    output.error = "cannot write " + png + ": it is the input file";
    output.failed = true;
    return;
  }
  if (!write_page_png(page, png, output.error)) output.failed = true;
}

}  // namespace

int main(int argc, char** argv) {
  // The switch below mixes these values with 'h' and ':', so they have to lie clear of the
  // character codes.
  enum Option { kPaper = kFirstLongOnly, kVersion };
  static constexpr option kOptions[] = {{"paper", required_argument, nullptr, kPaper},
                                        {"help", no_argument, nullptr, 'h'},
                                        {"version", no_argument, nullptr, kVersion},
                                        {}};
  PaperSize paper = kLetterPaper;
  // Silences getopt's own messages. The colon that opens ":h" makes a missing argument come back
  // as ':' instead of '?', so the two mistakes get different messages.
  opterr = 0;
  for (int option; (option = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    // optarg is null for an option without an argument, and a std::string must not be built from
    // null.
    const std::string name = optarg != nullptr ? optarg : "";
    switch (option) {
      case 'h':
        std::fputs(kUsage, stdout);
        return 0;
      case kVersion:
        return print_version("bilex-printout");
      case kPaper:
        if (name == "letter") {
          paper = kLetterPaper;
        } else if (name == "a4" || name == "A4") {
          paper = kA4Paper;
        } else {
          return usage_error("unknown paper \"" + name + "\": letter or a4");
        }
        break;
      // --paper is the one option that takes an argument, so the message can name it.
      case ':':
        return usage_error("--paper needs letter or a4");
      default:
        return usage_error("unknown option " + option_at_fault(argv));
    }
  }
  if (argc - optind > 2) return usage_error("one input and one output file, no more");
  if (argc - optind < 2) return usage_error("needs an input file and an output PDF");
  const std::string paths[2] = {argv[optind], argv[optind + 1]};
  const std::string& in_path = paths[0];

  FILE* in = std::fopen(in_path.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "bilex-printout: cannot read %s: %s\n", in_path.c_str(),
                 std::strerror(errno));
    return kExitInput;
  }
  Output output;
  output.pdf_path = paths[1];
  output.stem = png_stem(paths[1]);
  output.paper = paper;
  // The capture is read while the sheets are written: an output that is the input would destroy
  // the capture before it has been printed.
  if (fstat(fileno(in), &output.input) == 0 && is_input_file(output, output.pdf_path)) {
    std::fclose(in);
    return usage_error("the output " + output.pdf_path + " is the input file");
  }
  Printout printer;
  // The callback holds a reference to output, which must therefore outlive every call that can
  // deliver a sheet, printout_finish included.
  printout_start(printer, paper, [&output](const PaperPage& page) { write_sheet(output, page); });
  uint8_t buffer[65536];
  size_t got = 0;
  int64_t columns_seen = 0;
  int64_t printed_at = 0;  // the input's bytes when the last columns of dots arrived
  bool idle = false;
  // The flags are tested before fread, so nothing more is read once the run has to end.
  while (!output.failed && !output.too_many && !idle &&
         (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    printout_feed(printer, buffer, got);
    // Progress is measured in columns of dots, so text does not count as printing. The position is
    // taken at the end of a chunk: if the last dots came in a first full chunk, printed_at is
    // 65536 and the loop gives up when 65536 + 16777216 bytes have gone in.
    if (printer.report.bit_image_columns != columns_seen) {
      columns_seen = printer.report.bit_image_columns;
      printed_at = printer.report.bytes;
    }
    idle = printer.report.bytes - printed_at >= kMostBytesWithoutPrinting;
  }
  // Both are taken before fclose, after which the stream may not be asked and errno may have
  // changed.
  const bool read_failed = std::ferror(in) != 0;
  const int read_errno = errno;
  std::fclose(in);
  if (read_failed) {
    std::fprintf(stderr, "bilex-printout: cannot read %s: %s\n", in_path.c_str(),
                 std::strerror(read_errno));
    // The read error has already decided the status, so the result of pdf_close is not looked at.
    if (output.pdf.surface != nullptr) pdf_close(output.pdf, output.error);
    return kExitInput;
  }
  // Asked before printout_finish, so that the answer describes the state in which the input ended.
  const bool truncated = printout_truncated(printer);
  // Has to come before pdf_close: a last sheet delivered here goes through write_sheet into the
  // PDF, and may be the one that opens it.
  printout_finish(printer);
  if (output.pdf.surface != nullptr && !pdf_close(output.pdf, output.error)) output.failed = true;
  // The tests from here on are in order of precedence and the first that applies sets the status:
  // a failed output is reported as 3 even if the input was also idle or too long.
  if (output.failed) {
    std::fprintf(stderr, "bilex-printout: %s\n", output.error.c_str());
    return kExitOutput;
  }
  const PrintoutReport& report = printer.report;
  // Status 2 even when sheets came out before the silence, since part of the input was left
  // unread.
  if (idle) {
    std::fprintf(stderr,
                 "bilex-printout: %s: nothing printed in %lld MB from byte %lld on; the rest is "
                 "not read%s\n",
                 in_path.c_str(), static_cast<long long>(kMostBytesWithoutPrinting >> 20),
                 static_cast<long long>(printed_at),
                 report.pages_out > 0 ? ", and the sheets before it are written" : "");
    return kExitInput;
  }
  if (output.too_many) {
    std::fprintf(stderr,
                 "bilex-printout: %s prints more than %d sheets; the first %d are written\n",
                 in_path.c_str(), kMostSheets, kMostSheets);
    return kExitInput;
  }
  // A capture of plain text ends here, and the message then says how many of its bytes were text.
  if (report.pages_out == 0) {
    const std::string text = report.text_bytes == 0 ? std::string()
                                                    : " (" + std::to_string(report.text_bytes) +
                                                          " of them text, which is not printed)";
    std::fprintf(stderr,
                 "bilex-printout: %s: nothing printed: no dots of a bit image in its %lld "
                 "bytes%s\n",
                 in_path.c_str(), static_cast<long long>(report.bytes), text.c_str());
    return kExitInput;
  }
  // Sheets have been written by now, so what follows are remarks on stderr that leave the status
  // at 0.
  if (truncated) {
    std::fprintf(stderr,
                 "bilex-printout: %s ends inside an escape sequence or a bit image; what "
                 "arrived is printed\n",
                 in_path.c_str());
  }
  if (report.unknown_escapes > 0) {
    std::fprintf(stderr, "bilex-printout: skipped %lld escape %s that this printer does not know\n",
                 static_cast<long long>(report.unknown_escapes),
                 report.unknown_escapes == 1 ? "sequence" : "sequences");
  }
  if (report.text_bytes > 0) {
    std::fprintf(stderr, "bilex-printout: %lld text characters left unprinted (bit images only)\n",
                 static_cast<long long>(report.text_bytes));
  }
  // Three sheets for out.pdf read "out.pdf: 3 sheets; out-1.png to out-3.png"; a single sheet
  // stops after the first name.
  std::printf("%s: %d %s; %s-1.png", output.pdf_path.c_str(), report.pages_out,
              report.pages_out == 1 ? "sheet" : "sheets", output.stem.c_str());
  if (report.pages_out > 1) std::printf(" to %s-%d.png", output.stem.c_str(), report.pages_out);
  std::printf("\n");
  return 0;
}
