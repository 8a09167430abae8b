// The manual pages: each names exactly the options its program's --help
// names, and formats without a warning.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kPrograms[] = {"egadesk-headless", "egadesk"};

fs::path ManualPage(const std::string& program) {
  return fs::path(EGADESK_SOURCE_DIR) / "data" / "man" / (program + ".1");
}

// Standard output (and, with "2>&1" in the command, standard error) of a
// shell command, and its exit code.
std::string Capture(const std::string& command, int& exitCode) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int status = pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// The tags of the OPTIONS section: the line after each .TP, its font macro
// and roff escapes taken off, so `.BI \-\-scale " N"` reads "--scale N".
std::set<std::string> ManualOptions(const std::string& page) {
  std::set<std::string> options;
  size_t start = page.find("\n.SH OPTIONS\n");
  if (start == std::string::npos) return options;
  size_t end = page.find("\n.SH ", start + 1);
  std::istringstream section(page.substr(start, end - start));
  bool tagNext = false;
  for (std::string line; std::getline(section, line);) {
    if (tagNext) {
      line = std::regex_replace(line, std::regex(R"(^\.[A-Z]+ )"), "");
      line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      line = std::regex_replace(line, std::regex(R"(")"), "");
      line = std::regex_replace(line, std::regex(R"( +)"), " ");
      options.insert(line);
    }
    tagNext = line == ".TP";
  }
  return options;
}

TEST(ManualPages, NameTheOptionsTheirProgramsHelpNames) {
  for (const char* program : kPrograms) {
    fs::path binary = fs::path(EGADESK_BINARY_DIR) / program;
    if (!fs::exists(binary)) continue;  // the window host is optional
    SCOPED_TRACE(program);
    std::ifstream in(ManualPage(program));
    ASSERT_TRUE(in) << ManualPage(program);
    std::stringstream page;
    page << in.rdbuf();

    int exitCode = -1;
    std::string help = Capture("'" + binary.string() + "' --help", exitCode);
    ASSERT_EQ(exitCode, 0);
    std::set<std::string> helped;
    std::regex line(R"(\n  (--[a-z-]+(?: [A-Z.a-z]+)?)  )");
    for (std::sregex_iterator i(help.begin(), help.end(), line), e; i != e; ++i) helped.insert((*i)[1]);
    EXPECT_FALSE(helped.empty()) << help;
    EXPECT_EQ(ManualOptions(page.str()), helped) << help;
  }
}

TEST(ManualPages, FormatWithoutWarnings) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    int exitCode = -1;
    std::string messages = Capture("groff -man -ww -z -Tutf8 '" + ManualPage(program).string() + "' 2>&1", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(messages, "");
  }
}

}  // namespace
