// bilex-make-help SOURCE.txt OUT.VGA [--preview PREFIX]: turns the readable help pages (UTF-8,
// see data/README.md) into HELP.VGA, one record of 1610 bytes a page: ten lines, each a length
// byte and 160 code bytes, unused bytes zero.
//
// The help viewer draws line i of a page at (19, 17 + 28 i) between a title bar and a key bar,
// inside the double frame of the screen. A line that would not show as written is refused with
// FILE:LINE: reason, every such line is reported, and nothing is written: bad UTF-8, a character
// the program's code cannot hold (or one it draws as something else), more than 160 codes, a
// Thai mark with no letter to stand on or stacked where another sits, a line reaching past x 620
// (the same margin inside the frame on the right as on the left) or into the title bar or the
// key bar, a page of more than ten lines. Width and height are measured by drawing the line with
// the program's own text drawing, so they follow the font.
//
// --preview PREFIX also writes PREFIX-N.png for page N: the lines drawn by the program's own text
// drawing at the viewer's places, inside its frame and bars, to look at before shipping.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/png_image.h"
#include "text/draw_text.h"
#include "text/script_text.h"
#include "tools/command_line.h"
#include "tools/help_source.h"
#include "ui/toolkit.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string partial = path + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  const bool written =
      out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (written && closed && std::rename(partial.c_str(), path.c_str()) == 0) return true;
  std::remove(partial.c_str());
  return false;
}

// The page as the viewer lays it out: frame, title bar with the page number, the ten lines, the
// key bar; the bars' own words are the viewer's.
bool write_preview(const std::string& path, const HelpPageText& page, int number) {
  gfx_set_view(0, 0, gfx_max_x(), gfx_max_y(), true);
  gfx_set_colour(15);
  screen_frame();
  gfx_set_background(5);
  gfx_set_colour(15);
  filled_panel(4, 2, 635, kHelpTitleBarBottom);
  gfx_set_colour(0);
  draw_text(565, 15, decimal_text(number));
  gfx_set_colour(15);
  for (int i = 0; i < kHelpLinesPerPage; ++i)
    draw_text(kHelpLineX, help_line_y(i + 1), page.lines[i]);
  filled_panel(4, kHelpKeyBarTop, 635, 345);
  return write_png(path, shown_page_image());
}

}  // namespace

int main(int argc, char** argv) {
  static constexpr const char* kUsage =
      "usage: bilex-make-help SOURCE.txt OUT.VGA [--preview PREFIX]\n";
  enum Option { kPreview = kFirstLongOnly, kHelp, kVersion };
  static constexpr option kOptions[] = {{"preview", required_argument, nullptr, kPreview},
                                        {"help", no_argument, nullptr, kHelp},
                                        {"version", no_argument, nullptr, kVersion},
                                        {}};
  std::string preview_prefix;
  opterr = 0;
  for (int option; (option = getopt_long(argc, argv, ":", kOptions, nullptr)) != -1;) {
    if (option == kPreview) {
      preview_prefix = optarg;
    } else if (option == kHelp) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (option == kVersion) {
      return print_version("bilex-make-help");
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (argc - optind != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::vector<std::string> paths(argv + optind, argv + argc);
  std::ifstream in(paths[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bilex-make-help: cannot read %s\n", paths[0].c_str());
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  // The lines are measured by drawing them on the headless surface.
  headless_configure(HeadlessConfig{});
  mono_adapter_present = false;
  gfx_open();
  gfx_draw_page(0);
  gfx_show_page(0);

  std::vector<std::string> refusals;
  const std::vector<HelpPageText> converted = help_pages_of_source(source, paths[0], refusals);
  for (const std::string& refusal : refusals) std::fprintf(stderr, "%s\n", refusal.c_str());
  if (!refusals.empty()) return 1;

  if (!write_file(paths[1], help_file_bytes(converted))) {
    std::fprintf(stderr, "bilex-make-help: cannot write %s\n", paths[1].c_str());
    return 1;
  }
  for (size_t p = 0; p < converted.size() && !preview_prefix.empty(); ++p) {
    const std::string png = preview_prefix + "-" + std::to_string(p + 1) + ".png";
    if (!write_preview(png, converted[p], static_cast<int>(p + 1))) {
      std::fprintf(stderr, "bilex-make-help: cannot write %s\n", png.c_str());
      return 1;
    }
  }
  return 0;
}
