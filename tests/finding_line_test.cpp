// A finding double-clicked in the panel window's log: which line of the
// panel file a log line names, and what that line is about in the windows
// the reader shows, against answers worked out by hand from the text.
#include <gtest/gtest.h>

#include <string>

#include "panel/check/finding_line.h"

namespace {

using Kind = panel::LineTarget::Kind;

TEST(FindingLine, OnlyTheFileOwnFindingsNameALine) {
    const struct {
        const char* logLine;
        int line;
    } table[] = {
        {"panel.cfg:8: gauge03 follows a gap in the window's gauge numbers; --fix: renumbered", 8},
        {"PANEL.CFG:12: visible '2' is not 0 or 1", 12},  // Windows names files without regard to case
        {"panel.cfg:3: note: the background is not 8 bits a pixel", 3},
        {"Other\\panel\\panel.cfg:8: an aliased panel's finding", 0},
        {"panel.cfg.bak1:8: another file", 0},
        {"xpanel.cfg:8: another file", 0},
        {"panel.cfg:8 no colon after the number", 0},
        {"panel.cfg::8: no number", 0},
        {"panel.cfg:99999999999: past any line", 0},
        {"panel.cfg", 0},
        {"1 finding (1 with a fix)", 0},
        {"error: panel.cfg: has no window 05", 0},
        {"", 0},
    };
    for (const auto& row : table) EXPECT_EQ(panel::findingLine(row.logLine, "panel.cfg"), row.line) << row.logLine;
    EXPECT_EQ(panel::findingLine(":8: a name of nothing", ""), 0);
}

// Each line of a small panel, and what a double-click on its finding selects.
TEST(FindingLine, EachLineMeansItsWindowOrItsGaugePlacement) {
    const std::string text =
        "[Window Titles]\r\n"                                      // 1
        "Window00=Main\r\n"                                        // 2
        "Window01=Radios\r\n"                                      // 3
        "Window03=Behind the gap\r\n"                              // 4
        "\r\n"                                                     // 5
        "[Window00]\r\n"                                           // 6
        "size_mm=200,100\r\n"                                      // 7
        "gauge00=Varnel_T8_MIX, 10, 10\r\n"                        // 8
        "gauge03=Varnel_T8_FSEL, 100, 60   // after the gap\r\n"  // 9
        "gauge02=Ostrin.Lark_Throttle, 20, 5\r\n"                  // 10
        "gauge04=Varnel_T8_FSEL, abc, 10\r\n"                      // 11: skipped
        "visible=1\r\n"                                            // 12
        "; a comment between sections\r\n"                         // 13
        "\r\n"                                                     // 14
        "[Window01]\r\n"                                           // 15
        "gauge00=Varnel_T8_MIX, 0, 0\r\n"                          // 16
        "gauge00=Varnel_T8_FSEL, 5, 5\r\n"                         // 17: given twice
        "\r\n"                                                     // 18
        "[Window03]\r\n"                                           // 19: after a gap in the windows
        "gauge00=Varnel_T8_MIX, 0, 0\r\n"                          // 20
        "[Window00]\r\n"                                           // 21: given again
        "gauge09=Varnel_T8_MIX, 0, 0\r\n"                          // 22
        "[Window Titles]\r\n"                                      // 23: given again, read as well
        "Window02=Past the last\r\n";                              // 24
    panel::PanelConfig config;
    panel::Text error;
    ASSERT_TRUE(panel::readPanelConfig(text.data(), text.size(), "panel.cfg", config, error)) << error.c_str();
    ASSERT_EQ(config.windowCount, 2);
    const struct {
        int line;
        Kind kind;
        int window, gauge;
    } table[] = {
        {0, Kind::Nothing, -1, -1},
        {1, Kind::Nothing, -1, -1},  // [Window Titles] itself is no window's
        {2, Kind::Window, 0, -1},
        {3, Kind::Window, 1, -1},
        {4, Kind::Nothing, -1, -1},  // the title of a window the reader does not show
        {5, Kind::Nothing, -1, -1},
        {6, Kind::Window, 0, -1},
        {7, Kind::Window, 0, -1},
        {8, Kind::Gauge, 0, 0},
        {9, Kind::Gauge, 0, 2},  // gauge03: the third in number order, after gauge02
        {10, Kind::Gauge, 0, 1},
        {11, Kind::Window, 0, -1},  // skipped: no placement to pick
        {12, Kind::Window, 0, -1},
        {13, Kind::Nothing, -1, -1},
        {14, Kind::Nothing, -1, -1},
        {15, Kind::Window, 1, -1},
        {16, Kind::Gauge, 1, 0},
        {17, Kind::Window, 1, -1},  // the second gauge00 counts for nothing
        {19, Kind::Nothing, -1, -1},
        {20, Kind::Nothing, -1, -1},
        {21, Kind::Nothing, -1, -1},
        {22, Kind::Nothing, -1, -1},
        {24, Kind::Nothing, -1, -1},  // the title of the window just past the panel's last
        {99, Kind::Nothing, -1, -1},
    };
    for (const auto& row : table) {
        const panel::LineTarget t = panel::targetOfLine(config, row.line);
        EXPECT_EQ(int(t.kind), int(row.kind)) << "line " << row.line;
        EXPECT_EQ(t.window, row.window) << "line " << row.line;
        EXPECT_EQ(t.gauge, row.gauge) << "line " << row.line;
    }
}

}  // namespace
