// The checker held to the desktop where it mirrors it: the characters the
// font draws, and KAV.CFG as start-up reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hosts/common/program_check.h"
#include "machine/machine.h"
#include "render/render.h"
#include "support/desktop_fixture.h"

namespace {

class ProgramCheckTest : public testsupport::DesktopFixture {};

bool SaysNoGlyph(const hosts::CheckReport& report) {
  return std::any_of(report.findings.begin(), report.findings.end(),
                     [](const hosts::Finding& f) { return f.message.find("has no glyph") != std::string::npos; });
}

// Every byte a title can hold but the slash (markup) and the tab (said as a
// tab): the checker says "no glyph" exactly for those the font draws nothing for.
TEST_F(ProgramCheckTest, SaysNoGlyphExactlyWhereTheFontDrawsNothing) {
  RunDesktop("");
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == ' ' || byte == '/' || byte == '\t' || byte == '\r' || byte == '\n' || byte == ',' || byte == 26) continue;
    std::string title(1, static_cast<char>(byte));
    SCOPED_TRACE(byte);
    machine::FillBox(0, 0, 40, 20, 0);
    egadesk::DrawText(title, 10, 5, 15, 1);
    bool drawn = false;
    for (int y = 0; y <= 20 && !drawn; ++y)
      for (int x = 0; x <= 40 && !drawn; ++x) drawn = machine::PixelAt(x, y) != 0;
    hosts::CheckReport report = hosts::CheckProgram("T.ZEP", "CREATEWINDOW 10 10 100 50 " + title + "\r\n");
    EXPECT_EQ(SaysNoGlyph(report), !drawn);
  }
}

// A KAV.CFG the checker gives an error for is one start-up stops on, and no
// other; the colours it announces are the ones the desktop takes.
TEST_F(ProgramCheckTest, AConfigurationWithAnErrorIsOneTheDesktopStopsOn) {
  struct Case {
    const char* content;
    int warnings;
    bool error;
  } cases[] = {
      {"1 8 3", 0, false},        {"1,8,3\r\n", 0, false},   {"\xEF\xBB\xBF 1\r\n8\r\n3\r\n", 0, false},
      {"blue", 1, true},          {"1 8", 1, true},          {"", 1, true},
      {"1 8 3x", 1, true},        {"1 8 20", 1, false},      {"1 -1 3", 1, false},
      {"1 8 2.5", 1, false},      {"1 8 3 4", 1, false},     {"&H0E 8 3", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    hosts::CheckReport report = hosts::CheckFile("KAV.CFG", c.content);
    EXPECT_EQ(report.Warnings(), c.warnings) << hosts::DescribeReport("KAV.CFG", report);
    bool error = std::any_of(report.findings.begin(), report.findings.end(),
                             [](const hosts::Finding& f) { return f.severity == hosts::Severity::Error; });
    EXPECT_EQ(error, c.error);
    WriteFile("KAV.CFG", c.content);
    headless::Result run = RunDesktop("");
    EXPECT_EQ(run.end, c.error ? "stop" : "script") << run.output;
    if (c.error) continue;
    std::string said = report.findings.front().message;
    for (double colour : {egadesk::g.activeTitleColour, egadesk::g.inactiveTitleColour, egadesk::g.desktopColour})
      EXPECT_NE(said.find("colour " + std::to_string(machine::ColourOf(colour)) + " ("), std::string::npos) << said;
  }
}

}  // namespace
