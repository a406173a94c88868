// The start picture: the size check, the tile grid drawn from LOGO.PIC, its failures, and the
// tool that makes LOGO.PIC from data/logo.png.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/png_image.h"
#include "services/logo.h"
#include "tests/test_support.h"

namespace {

struct LogoHeader {
  int first_column, top, last_column, bottom;
};

void put_word(std::vector<uint8_t>& bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// A picture file: the header, then size - 8 bytes of tiles that differ from tile to tile and
// row to row, so that a tile put in the wrong place or a bit read the wrong way round shows.
std::vector<uint8_t> logo_file(const LogoHeader& header, size_t size = kLogoFileSize) {
  std::vector<uint8_t> bytes;
  put_word(bytes, header.first_column);
  put_word(bytes, header.top);
  put_word(bytes, header.last_column);
  put_word(bytes, header.bottom);
  uint32_t seed = 12345;
  while (bytes.size() < size) {
    seed = seed * 1103515245u + 12345u;
    bytes.push_back(static_cast<uint8_t>(seed >> 16));
  }
  bytes.resize(size);
  return bytes;
}

// Runs each test in a scratch folder, where the program looks for LOGO.PIC first.
class LogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path);
  }
  void TearDown() override { std::filesystem::current_path(previous); }
  ScratchDir scratch;
  std::filesystem::path previous;
};

void fill_screen(uint8_t colour) {
  gfx_set_fill(1, colour);
  gfx_fill_rect(0, 0, gfx_max_x(), gfx_max_y());
}

// Checks the tiles of the file against the screen: `columns` by `rows` tiles from (left, top),
// each pixel the colour when its bit is set and 0 otherwise.
::testing::AssertionResult tiles_match(const std::vector<uint8_t>& file, int left, int top,
                                       int columns, int rows, uint8_t colour) {
  for (int y = 0; y < rows * 8; ++y) {
    for (int x = 0; x < columns * 8; ++x) {
      const size_t tile = static_cast<size_t>((y / 8) * columns + x / 8);
      const uint8_t row_bits = file[8 + tile * 8 + static_cast<size_t>(y % 8)];
      const uint8_t expected = (row_bits & (0x80 >> (x % 8))) != 0 ? colour : 0;
      if (pixel(left + x, top + y) != expected)
        return ::testing::AssertionFailure()
               << "pixel (" << left + x << "," << top + y << ") is "
               << int(pixel(left + x, top + y)) << ", expected " << int(expected);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(LogoTest, SizeCheckAcceptsOnlyTheExactSize) {
  const struct {
    size_t size;
    int16_t result;
  } cases[] = {{9007, 9}, {9008, 0}, {9009, 9}, {0, 9}};
  for (const auto& c : cases) {
    write_file_bytes("LOGO.PIC", logo_file({0, 0, 44, 199}, c.size));
    int16_t result = -1;
    check_logo_file(result);
    EXPECT_EQ(result, c.result) << c.size << " bytes";
  }
}

// The colour screen draws in the colour asked for, the monochrome screen in colour 1.
TEST_F(LogoTest, ExampleFileFillsItsGridFromTheAlignedCorner) {
  const struct {
    bool mono;
    uint8_t colour;
  } cases[] = {{false, 14}, {true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mono ? "monochrome" : "colour");
    start_headless_screen(c.mono);
    fill_screen(4);  // what lay beneath must not show through
    const std::vector<uint8_t> file = logo_file({0, 0, 44, 199});
    write_file_bytes("LOGO.PIC", file);
    draw_logo(145, 85, "LOGO.PIC", 14);
    EXPECT_TRUE(tiles_match(file, 144, 80, 45, 25, c.colour));
    // Exactly (144,80)-(503,279): the pixels just outside keep the colour beneath.
    EXPECT_EQ(count_pixels(144, 80, 503, 279, 4), 0);
    EXPECT_EQ(count_pixels(0, 0, gfx_max_x(), gfx_max_y(), 4),
              (gfx_max_x() + 1) * (gfx_max_y() + 1) - 360 * 200);
  }
}

TEST_F(LogoTest, RowCountComesFromTheHeaderAndTheRestOfTheFileIsIgnored) {
  // Rows are (bottom - top) / 8 + 1, the remainder dropped; columns first..last.
  const struct {
    LogoHeader header;
    int columns, rows;
  } cases[] = {{{3, 10, 7, 10}, 5, 1},
               {{-2, 100, 2, 115}, 5, 2},
               {{0, 0, 9, 16}, 10, 3},
               {{5, 0, 4, 40}, 0, 6}};
  for (const auto& c : cases) {
    start_headless_screen();
    fill_screen(4);
    const std::vector<uint8_t> file = logo_file(c.header);
    write_file_bytes("LOGO.PIC", file);
    draw_logo(20, 30, "LOGO.PIC", 14);
    SCOPED_TRACE(testing::Message() << c.columns << " by " << c.rows);
    EXPECT_TRUE(tiles_match(file, 16, 24, c.columns, c.rows, 14));
    EXPECT_EQ(count_pixels(0, 0, 639, 349, 4), 640 * 350 - c.columns * 8 * c.rows * 8);
  }
}

// A picture copied in as logo.pic is LOGO.PIC, as on DOS; a folder of that name is passed over.
TEST_F(LogoTest, PictureIsFoundWhateverTheCaseOfItsName) {
  const std::vector<uint8_t> file = logo_file({0, 0, 44, 199});
  write_file_bytes("logo.pic", file);
  EXPECT_EQ(data_file_path("LOGO.PIC"), "logo.pic");
  int16_t result = -1;
  check_logo_file(result);
  EXPECT_EQ(result, 0);
  start_headless_screen();
  draw_logo(0, 0, "LOGO.PIC", 14);
  EXPECT_TRUE(tiles_match(file, 0, 0, 45, 25, 14));

  std::filesystem::remove("logo.pic");
  std::filesystem::create_directory("LOGO.PIC");
  EXPECT_NE(data_file_path("LOGO.PIC"), "LOGO.PIC");  // the installed picture instead
}

// Where the program cannot tell its own folder (no /proc to read it from), the installed data
// folder is still looked in. Run in a mount namespace of its own, so that hiding /proc and
// putting a picture in the installed folder touch nothing outside the test: root only.
TEST_F(LogoTest, InstalledPictureIsFoundWhereTheProgramsFolderIsUnknown) {
  const std::filesystem::path installed(BILEX_DATA_DIR);
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for a mount namespace of its own";
  const pid_t child = fork();
  if (child == 0) {
    constexpr int kNoNamespace = 77;
    // Private first: no mount made below may reach the host's mounts.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(kNoNamespace);
    std::error_code error;
    if (!std::filesystem::is_directory(installed.parent_path(), error) ||
        mount("tmpfs", "/proc", "tmpfs", 0, "size=64k") != 0 ||
        mount("tmpfs", installed.parent_path().c_str(), "tmpfs", 0, "size=256k") != 0)
      _exit(kNoNamespace);
    std::filesystem::create_directories(installed, error);
    write_file_bytes((installed / "LOGO.PIC").string(), logo_file({0, 0, 44, 199}));
    _exit(data_file_path("LOGO.PIC") == (installed / "LOGO.PIC").string() ? 0 : 1);
  }
  int child_status = 0;
  ASSERT_EQ(waitpid(child, &child_status, 0), child);
  ASSERT_TRUE(WIFEXITED(child_status));
  if (WEXITSTATUS(child_status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(child_status), 0);
}

using LogoDeathTest = LogoTest;

TEST_F(LogoDeathTest, MissingFileIsRunTimeError2) {
  EXPECT_EXIT(draw_logo(145, 85, "NO-SUCH-LOGO.PIC", 14), ::testing::ExitedWithCode(2),
              "Runtime error 2");
}

TEST_F(LogoDeathTest, HeaderAskingForMoreTilesThanTheFileHoldsIsRunTimeError100) {
  // 45 by 26 tiles in a file that holds 1125.
  write_file_bytes("LOGO.PIC", logo_file({0, 0, 44, 207}));
  start_headless_screen();
  EXPECT_EXIT(draw_logo(145, 85, "LOGO.PIC", 14), ::testing::ExitedWithCode(100),
              "Runtime error 100");
}

// The LOGO.PIC of the build shows exactly the source image: light pixels in the logo colour.
TEST_F(LogoTest, BuiltPictureShowsTheSourceImage) {
  const std::string source = std::string(BILEX_GOLDEN_DIR) + "/../../data/logo.png";
  RgbImage image;
  ASSERT_TRUE(read_png(source, image));
  ASSERT_EQ(image.width * image.height, 360 * 200);
  const std::vector<uint8_t> built = read_file_bytes(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC");
  ASSERT_EQ(built.size(), size_t{kLogoFileSize});
  write_file_bytes("LOGO.PIC", built);
  start_headless_screen();
  draw_logo(145, 85, "LOGO.PIC", 14);
  int mismatches = 0, set = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t rgb = image.pixels[static_cast<size_t>(y * image.width + x)];
      const bool light = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 3 * 128;
      set += light;
      mismatches += pixel(144 + x, 80 + y) != (light ? 14 : 0);
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(set, 2000);  // a picture, not an empty or black placeholder
}

TEST_F(LogoTest, ToolRejectsAnImageThatIsNotTheTileGrid) {
  // Beside the replay runner, where the build puts its programs.
  const std::string tool =
      std::filesystem::path(BILEX_HEADLESS).parent_path().string() + "/bilex-make-logo";
  const struct {
    int width, height;
    bool accepted;
  } cases[] = {{360, 200, true}, {200, 360, true}, {360, 208, false}, {361, 200, false}};
  for (const auto& c : cases) {
    RgbImage image;
    image.width = c.width;
    image.height = c.height;
    image.pixels.assign(static_cast<size_t>(c.width * c.height), 0xFFFFFF);
    ASSERT_TRUE(write_png("in.png", image));
    std::error_code error;
    std::filesystem::remove("out.pic", error);
    const int status = std::system((tool + " in.png out.pic 2>/dev/null").c_str());
    EXPECT_EQ(status == 0, c.accepted) << c.width << " by " << c.height;
    EXPECT_EQ(std::filesystem::exists("out.pic"), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(std::filesystem::file_size("out.pic", error), uintmax_t{kLogoFileSize});
    }
  }
}

}  // namespace
