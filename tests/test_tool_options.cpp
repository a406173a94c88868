// The options every tool shares: --help and --version answer on standard output with status 0,
// and an option a tool does not know is refused on standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

// Holds what one run left behind. The status stays -1 unless the command exited normally, so a run
// ended by a signal can't pass for one of the expected codes 0, 1 or 2.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool through the shell, with both output streams redirected to files in a scratch
// directory that are read back before `dir` goes out of scope. The paths are quoted but
// `arguments` is not, so the shell splits it: "--mono extra" reaches the tool as two arguments.
// Input comes from /dev/null, so a tool that reads it meets end of file instead of waiting.
ToolRun run_tool(const std::string& tool, const std::string& arguments) {
  ScratchDir dir;
  const std::string command = "'" + std::string(BILEX_BUILD_DIR) + "/" + tool + "' " + arguments +
                              " </dev/null >'" + dir.file("out") + "' 2>'" + dir.file("err") + "'";
  ToolRun run;
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, which has to be extracted with
  // WEXITSTATUS and is meaningful only after WIFEXITED.
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = read_text_file(dir.file("out"));
  run.err = read_text_file(dir.file("err"));
  return run;
}

TEST(ToolOptions, HelpVersionAndUnknownOptions) {
  const struct {
    const char* tool;
    int refused_status;
  } tools[] = {{"bilex", 2},           {"bilex-headless", 2},  {"bilex-make-help", 2},
               {"bilex-make-icon", 2}, {"bilex-make-logo", 2}, {"bilex-printout", 1},
               {"bilex-specimen", 2},  {"bilex-tool", 2}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.tool);
    if (!std::filesystem::exists(std::string(BILEX_BUILD_DIR) + "/" + t.tool)) continue;  // no SDL
    const ToolRun version = run_tool(t.tool, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(t.tool) + " " + BILEX_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    const ToolRun help = run_tool(t.tool, "--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
    // rest of the help text free.
    EXPECT_EQ(help.out.rfind("usage: " + std::string(t.tool) + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    // Unknown, and a known option's value missing: told, nothing done.
    for (const char* wrong : {"--no-such-option", "-Z", "--version=1"}) {
      const ToolRun refused = run_tool(t.tool, wrong);
      EXPECT_EQ(refused.status, t.refused_status) << wrong;
      EXPECT_EQ(refused.out, "") << wrong;
      EXPECT_NE(refused.err, "") << wrong;
    }
  }
}

// A refusal names the option as it was typed, where the tool names it at all.
TEST(ToolOptions, RefusalNamesTheOption) {
  const struct {
    const char* arguments;
    const char* told;
  } cases[] = {
      {"--no-such-option", "bilex-headless: unknown option --no-such-option\n"},
      {"-Z", "bilex-headless: unknown option -Z\n"},
      {"--mono=1", "bilex-headless: unknown option --mono=1\n"},
      {"--mono extra", "bilex-headless: unknown option extra\n"},
      {"--mono --keys", "bilex-headless: --keys needs a value\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_tool("bilex-headless", c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    // Compares the first line only, newline included, so further lines may follow. Without a
    // newline, npos + 1 wraps to 0 and the empty string fails the comparison.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.told) << c.arguments;
  }
  EXPECT_EQ(run_tool("bilex-printout", "-x a b").err,
            "bilex-printout: unknown option -x (see --help)\n");
  EXPECT_EQ(run_tool("bilex-printout", "a b --paper").err,
            "bilex-printout: --paper needs letter or a4 (see --help)\n");
}

}  // namespace
