// The help pages' source, readable UTF-8 text (see data/README.md), turned into the pages of
// HELP.VGA: one record of 1610 bytes a page, ten lines, each a length byte and 160 code bytes,
// unused bytes zero. Every line is checked to show on the help page as written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "services/help_viewer.h"
#include "text/script_text.h"

constexpr int16_t kHelpLineX = 19;
constexpr int16_t kHelpRightmostPixel = 640 - 1 - 19;  // 620
constexpr int16_t kHelpTitleBarBottom = 33;
constexpr int16_t kHelpKeyBarTop = 315;

// Line 1 to 10 of a page: where the viewer draws it.
int16_t help_line_y(int line);

struct HelpPageText {
  ScriptText lines[kHelpLinesPerPage];
};

// The pages of a source. Every line that would not show as written is refused, as
// "FILE:LINE: reason", in `refusals`, and the pages must then not be written. The lines are
// measured by drawing them, on the graphics surface, which must be open.
std::vector<HelpPageText> help_pages_of_source(const std::string& source,
                                               const std::string& file_name,
                                               std::vector<std::string>& refusals);
std::vector<uint8_t> help_file_bytes(const std::vector<HelpPageText>& pages);
