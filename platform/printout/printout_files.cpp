// Sheets as files through cairo: the same drawing of black discs on white paper, in points for
// the PDF and in pixels for the PNG.
#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/printout/printout.h"

namespace {

// A dot is a point stroked with a round cap as wide as the dot: a disc in the PNG and the PDF
// alike, and a few bytes in the PDF where a drawn circle costs a hundred. Dots go out a batch at
// a time so the path stays small; overlapping dots merge as ink does.
constexpr int kDotsPerStroke = 4096;

// Ink on a surface that is white paper (the PDF) or clear coverage (the PNG's grey levels).
void draw_sheet(cairo_t* cairo, const PaperPage& page, double units_per_inch, bool white_paper) {
  cairo_scale(cairo, units_per_inch, units_per_inch);
  if (white_paper) {
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
  }
  cairo_set_source_rgb(cairo, 0, 0, 0);
  cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cairo, kDotInches);
  const double radius = kDotInches / 2;  // the disc's left and top edges are on its position
  int in_path = 0;
  for (int row = 0; row < page.rows; ++row) {
    const double top =
        (static_cast<double>(page.first_row + row) - page.top_unit) / kFeedUnitsPerInch;
    const uint64_t* words = &page.dots[static_cast<size_t>(row) * page.words_per_row];
    for (int w = 0; w < page.words_per_row; ++w) {
      uint64_t word = words[w];
      while (word != 0) {
        const int column = w * 64 + __builtin_ctzll(word);
        word &= word - 1;
        const double left = static_cast<double>(column) / kDotColumnsPerInch;
        cairo_move_to(cairo, left + radius, top + radius);
        cairo_close_path(cairo);
        if (++in_path == kDotsPerStroke) {
          cairo_stroke(cairo);
          in_path = 0;
        }
      }
    }
  }
  if (in_path > 0) cairo_stroke(cairo);
}

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

std::string file_error(const std::string& path, const char* what) {
  return "cannot " + std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool write_page_png(const PaperPage& page, const std::string& path, std::string& error) {
  const int width = static_cast<int>(std::lround(page.paper.width_inches * kPagePngDpi));
  const int height = static_cast<int>(std::lround(page.paper.height_inches * kPagePngDpi));
  // Drawn as ink coverage and written as grey levels: a quarter of the bytes of colour, which
  // makes a sheet quick to write.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cairo = cairo_create(image);
  draw_sheet(cairo, page, kPagePngDpi, false);
  cairo_destroy(cairo);
  cairo_surface_flush(image);
  const int stride = cairo_image_surface_get_stride(image);
  unsigned char* grey = cairo_image_surface_get_data(image);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = grey + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) row[x] = static_cast<unsigned char>(255 - row[x]);
  }
  bool written = false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = file_error(path, "write");
  } else {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_GRAY;
    png.flags = PNG_IMAGE_FLAG_FAST;
    const bool encoded = png_image_write_to_stdio(&png, file, 0, grey, stride, nullptr) != 0;
    const std::string message = png.message;
    png_image_free(&png);
    const bool closed = std::fclose(file) == 0;
    written = encoded && closed;
    if (!written) {
      error = encoded ? file_error(path, "write") : "cannot write " + path + ": " + message;
    }
  }
  cairo_surface_destroy(image);
  return written;
}

bool pdf_open(PdfFile& pdf, const std::string& path, PaperSize paper, std::string& error) {
  pdf = {};
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = file_error(path, "write");
    return false;
  }
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      write_to_file, file, paper.width_inches * 72, paper.height_inches * 72);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + path + ": " + cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    std::fclose(file);
    return false;
  }
  pdf.path = path;
  pdf.surface = surface;
  pdf.output = file;
  return true;
}

void pdf_add_page(PdfFile& pdf, const PaperPage& page) {
  if (pdf.surface == nullptr) return;
  cairo_surface_t* surface = static_cast<cairo_surface_t*>(pdf.surface);
  cairo_pdf_surface_set_size(surface, page.paper.width_inches * 72, page.paper.height_inches * 72);
  cairo_t* cairo = cairo_create(surface);
  draw_sheet(cairo, page, 72, true);
  cairo_show_page(cairo);
  cairo_destroy(cairo);
  ++pdf.pages;
}

bool pdf_close(PdfFile& pdf, std::string& error) {
  if (pdf.surface == nullptr) return false;
  cairo_surface_t* surface = static_cast<cairo_surface_t*>(pdf.surface);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  FILE* file = static_cast<FILE*>(pdf.output);
  const bool closed = std::fclose(file) == 0;
  const std::string path = pdf.path;
  pdf = {};
  if (status == CAIRO_STATUS_SUCCESS && closed) return true;
  error = status == CAIRO_STATUS_SUCCESS || status == CAIRO_STATUS_WRITE_ERROR
              ? file_error(path, "write")
              : "cannot write " + path + ": " + cairo_status_to_string(status);
  return false;
}
