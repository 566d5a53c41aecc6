// The gaugebench command as a panel builder uses it: each subcommand on the
// real libraries, its output and its exit status.
#include <functional>
#include <nlohmann/json.hpp>

#include "panel/run/batch_cases.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// Ids come back as hexadecimal strings and sizes as plain numbers, so a field that changed its
// JSON type fails here just as a changed value does.
TEST(Command, InspectJsonShowsWhatTheHostSees) {
    const auto r = runBench("inspect --json " + kSelector);
    // This has to stop the test: an error text handed to the JSON parser below would throw and
    // hide the command's own output.
    ASSERT_EQ(r.status, 0) << r.output;
    const auto j = nlohmann::json::parse(r.output);
    EXPECT_EQ(j["module"], "Varnel_T8_FSEL.gau");
    EXPECT_EQ(j["GaugeHeader"]["gaugeName"], "Varnel_T8_FSEL");
    EXPECT_EQ(j["GaugeHeader"]["defaultSize"], 16);
    EXPECT_EQ(j["Linkage"]["moduleId"], "0x13");
    EXPECT_EQ(j["elementTree"]["children"][0]["record"], "IconElement");
    EXPECT_EQ(j["elementTree"]["children"][0]["failureList"], nlohmann::json({2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(j["mouseAreas"].size(), 5u);
    EXPECT_EQ(j["mouseAreas"][2]["box"], nlohmann::json({40, 1, 40, 60}));
    EXPECT_EQ(j["bitmaps"].size(), 5u);
    EXPECT_EQ(j["version"]["stringTable"], "040904b0");
    // The still reader's elements: the background and the icon below it,
    // shown at its first picture.
    EXPECT_EQ(j["stillPicture"], nlohmann::json({"still picture 100x92: 2 elements",
                                                 "static picture, bitmap 4096 (0x1000), at (0, 0), 100 x 92",
                                                 "  icon, bitmap 8192 (0x2000), at (1, 1), 100 x 92, the first of 4 pictures"}));
}

TEST(Command, InspectTextNamesEveryField) {
    // The base is given on the command line so that loadedAt has one known value to look for.
    const auto r = runBench("inspect " + kThrottle + " --base 0x20000000");
    ASSERT_EQ(r.status, 0) << r.output;
    // The loop uses EXPECT, not ASSERT, so one run reports all the missing fields, each with its
    // own name in front of the whole output.
    for (const char* field : {"loadedAt: 0x20000000", "headerVersion: 610", "gaugeName: Ostrin.Lark_Throttle.gau",
                              "verticalScaleBits: 0xBF6CAC083126E979", "textId: 0xA019", "eventMask: 0x800000",
                              "FileVersion: 1, 0, 0, 1", "translations: 0x409 0x4B0"})
        EXPECT_NE(r.output.find(field), std::string::npos) << field << "\n" << r.output;
}

TEST(Command, ClickPrintsCommandsAndChangedVariables) {
    // One run takes both points and the drag event: the first point lies in an area that takes a
    // drag, the second does not.
    const auto r = runBench("click " + kMixture + " --at 10,38 --at 46,38 --event drag");
    ASSERT_EQ(r.status, 0) << r.output;
    // The text spans a line break, so the sent command must stand directly below the click that
    // caused it, not merely somewhere in the output.
    EXPECT_NE(r.output.find("at 10,38: area entry 2 returned 1\n  sent 0x100ED value 9890"), std::string::npos)
        << r.output;
    // A point that no area takes is an answer and not an error: the status checked above is 0
    // although this click did nothing.
    EXPECT_NE(r.output.find("at 46,38: no area takes a drag here"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("variable 0x82: 0 -> 9890"), std::string::npos) << r.output;
}

TEST(Command, TraceShowsTheLifeCycleInOrder) {
    const auto r = runBench("trace " + kThrottle);
    ASSERT_EQ(r.status, 0) << r.output;
    // Other lines may stand between these; only their order relative to each other is held. The
    // SendEvent entry names no routine, so it matches whichever one sent it, as long as it comes
    // after the initialization and before the kill.
    const char* inOrder[] = {"onInstall -> InstallElementTree", "onInstall -> InstallMouseAreas",
                             "onInstall -> RegisterMouseAreas", "onInitialize -> InitializeElementTree",
                             "-> SendEvent(0x100A1, 0x4000)", "onKill -> UnregisterMouseAreas",
                             "onKill -> KillElementTree", "unload: DllMain(process detach)"};
    size_t at = 0;
    for (const char* line : inOrder) {
        const size_t next = r.output.find(line, at);
        // Stopping at the first miss matters: the position would become npos, and every later
        // search would then fail too and blame the wrong line.
        ASSERT_NE(next, std::string::npos) << line << "\n" << r.output;
        // The next search starts where this line was found, so a line that appears only earlier in
        // the trace counts as missing.
        at = next;
    }
}

TEST(Command, RenderAndSweepWritePngs) {
    const auto dir = temporary("gauge-cli");
    std::filesystem::create_directories(dir);
    const auto single = (dir / "one.png").string(), strip = (dir / "strip.png").string();
    EXPECT_EQ(runBench("render " + kMixture + " --set 0x82=8192 --zoom 2 -o " + single).status, 0);
    EXPECT_EQ(runBench("sweep " + kThrottle + " --var 0x80 --steps 3 -o " + strip).status, 0);
    for (const auto& png : {single, strip}) {
        const auto bytes = readBytes(png);
        // The height ends at byte 23, so a shorter file must end the test here, before the size
        // lambda indexes into it.
        ASSERT_GT(bytes.size(), 24u);
        // The first byte of a PNG signature is not a letter; the three letters follow it at bytes
        // 1 to 3.
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    }
    // Width and height from the PNG header: 47 x 76 zoomed twice; three 91-wide frames with 4-pixel gaps.
    auto size = [](const std::vector<uint8_t>& b) {
        // PNG numbers are big-endian. The two high bytes are widened before the shift, because a
        // byte promotes to a signed int, which a shift by 24 could overflow. Bytes 0, 0, 0, 94
        // give 94.
        auto be = [&](size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3]; };
        return std::pair{be(16), be(20)};
    };
    // The parentheses around the pair are needed: without them the preprocessor would split the
    // macro's arguments at the comma inside the braces.
    EXPECT_EQ(size(readBytes(single)), (std::pair{94u, 152u}));
    // Gaps lie only between frames, so three frames have two: 273 + 8 = 281 pixels wide, and the
    // height stays that of a single frame.
    EXPECT_EQ(size(readBytes(strip)), (std::pair{3u * 91 + 2 * 4, 167u}));
}

TEST(Command, ReportListsCostsOfEachLibrary) {
    const auto r = runBench("report " + kThrottle + " " + kMixture + " " + kSelector);
    ASSERT_EQ(r.status, 0) << r.output;
    // The three reports are searched as one text, so a fact passes as soon as one of the libraries
    // shows it.
    for (const char* fact : {"overheadBytes:", "imports: 0", "beyondPentiumInstructions: 0", "valueCallback:",
                             "mouse handler, area entry 3:", "onModuleUnload:"})
        EXPECT_NE(r.output.find(fact), std::string::npos) << fact;
}

// A wrong command line ends with the usage status, says which option is
// wrong in its one sentence (and where to read the usage), and runs nothing:
// no gauge's answer printed, no file written or changed in the folder it
// was given, even where the rest of the line would write one.
TEST(Command, UsageErrorsDoNotRunAnything) {
    const auto dir = emptyFolder("gauge-cli", "usage");
    // The lines work on a copy, so a command that did run by mistake would change this folder and
    // not the example panel.
    std::filesystem::copy_file(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg", dir / "panel.cfg");
    const std::string panel = (dir / "panel.cfg").string(), png = (dir / "out.png").string();
    // Each row pairs a command line with the option its error must name. Some leave out a needed
    // option, some give a malformed or out-of-range value (--at 10 has no second number), and one
    // puts an unknown option after a valid move, so the whole line has to be read before the first
    // edit is made.
    const struct {
        std::string args, option;
    } table[] = {
        {"click " + kMixture + " --at 10", "--at"},
        {"render " + kMixture, "--output"},
        {"render " + kMixture + " --zoom 99 -o " + png, "--zoom"},
        {"sweep " + kThrottle + " --var 0x80 --steps 3", "--output"},
        {"panel " + panel + " --zoom 0 -o " + png, "--zoom"},
        {"edit " + panel + " --move", "--move"},
        {"edit " + panel + " --window 100 --move gauge00=1,1", "--window"},
        {"edit " + panel + " --move gauge00=1,1 --frobnicate", "--frobnicate"},
        {"install " + kMixture + " " + panel, "--at"},
        {"install " + kMixture + " " + panel + " --at 1,1 --window 100", "--window"},
        {"new-panel " + dir.string() + " --title Cockpit", "--background"},
    };
    // One snapshot serves all rows, because each must leave the folder as it was. After a row that
    // writes something, the rows behind it fail as well, so the first failure is the one to read.
    const auto before = treeOf(dir);
    for (const auto& c : table) {
        SCOPED_TRACE(c.args);
        const CommandResult r = runBench(c.args);
        EXPECT_EQ(r.status, 3) << r.output;
        // If the output has no line break, find gives npos and the sentence is the whole output;
        // the exact comparison below then fails.
        const std::string sentence = r.output.substr(0, r.output.find('\n'));
        EXPECT_NE(sentence.find(c.option), std::string::npos) << r.output;
        // The output is compared whole, not searched, so one extra line, such as a gauge's answer,
        // is enough to fail.
        EXPECT_EQ(r.output, sentence + "\nRun with --help for more information.\n") << "it said more than the usage error";
        EXPECT_TRUE(treeOf(dir) == before) << "a file was written or changed";
    }
}

// A window's number as the files and the answers write it (a warning's
// "--window 08"): 08 and 09 are 8 and 9, not octal, for edit, install and
// panel alike; 100 and a word stay usage errors (above).
TEST(Command, AWindowNumberIsReadAsTheFilesWriteIt) {
    const auto dir = emptyFolder("gauge-cli", "window-08");
    std::string text;
    // All ten windows exist, so 08 and 09 have a section to land on, and a number misread as 0
    // would find a window too instead of failing for lack of one.
    for (int w = 0; w <= 9; ++w) text += "[Window0" + std::to_string(w) + "]\r\nsize_mm=100,100\r\n";
    writeFile(dir / "panel.cfg", text);
    const std::string panel = (dir / "panel.cfg").string();
    for (const char* number : {"08", "09", "9"}) {
        SCOPED_TRACE(number);
        const std::string n = number;
        EXPECT_EQ(runBench("edit " + panel + " --window " + n + " --set ident=W" + n + " --dry-run").status, 0);
        const CommandResult r = runBench("install " + kMixture + " " + panel + " --window " + n + " --at 1,1 --dry-run");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(runBench("panel " + panel + " --window " + n).status, 0);
    }
    // The edit and install runs were all dry, so after three rounds the file must still hold
    // exactly the text written at the start.
    EXPECT_EQ(readFile(dir / "panel.cfg"), text);
}

}  // namespace

// The batch cases both hosts run: a misread line would make both run the same
// wrong case, so what each line means is held here by hand.
TEST(BatchCases, EachLineMeansWhatItSays) {
    // A row either is read, with a check and an empty error, or is refused, with a null check and
    // the words its error must contain.
    const struct {
        const char* line;
        std::function<void(const panel::Case&)> check;
        const char* error;  // non-empty: the line is refused with this
    } table[] = {
        {"library Varnel_T8_MIX.gau at 0x10000000",
         [](const panel::Case& c) {
             EXPECT_EQ(c.kind, panel::CaseKind::Library);
             EXPECT_STREQ(c.path, "Varnel_T8_MIX.gau");
             EXPECT_EQ(c.mode, panel::LoadMode::At);
             EXPECT_EQ(c.base, 0x10000000u);
         },
         ""},
        {"library a.gau rebased  # a comment", [](const panel::Case& c) { EXPECT_EQ(c.mode, panel::LoadMode::Rebased); }, ""},
        {"press 10 -3 drag cw 0x37F answer 7 set 0x82=8192 set 0x80=-1",
         [](const panel::Case& c) {
             EXPECT_EQ(c.kind, panel::CaseKind::Press);
             EXPECT_EQ(c.x, 10);
             EXPECT_EQ(c.y, -3);
             EXPECT_EQ(c.flags, layout::kMouseDrag);
             EXPECT_EQ(c.controlWord, 0x37F);
             EXPECT_EQ(c.answer, 7u);
             // The ASSERT leaves only this lambda, which is enough to keep the lines below from
             // looking at a second setting that was never read.
             ASSERT_EQ(c.settings, 2);
             EXPECT_EQ(c.tokens[1], 0x80u);
             EXPECT_EQ(c.values[1], -1);
         },
         ""},
        {"handler 2 5 6 0x20",
         [](const panel::Case& c) {
             EXPECT_EQ(c.kind, panel::CaseKind::Handler);
             EXPECT_EQ(c.entry, 1u) << "entries count from 1 in the file, from 0 in the case";
             EXPECT_EQ(c.flags, 0x20u);
             // The line names neither a control word nor an answer, so this and the next check
             // hold the defaults.
             EXPECT_EQ(c.controlWord, panel::kDefaultControlWord);
             EXPECT_EQ(c.answer, 1u);
         },
         ""},
        {"panel odd/panel.cfg gauges odd/gauges window 1 at 40,40 at 5,-5 drag render p",
         [](const panel::Case& c) {
             EXPECT_EQ(c.kind, panel::CaseKind::Panel);
             EXPECT_STREQ(c.gauges, "odd/gauges");
             EXPECT_EQ(c.window, 1);
             // Each at adds one point, while the single drag holds for the whole case; the second
             // point also shows that a negative coordinate is read.
             ASSERT_EQ(c.points, 2);
             EXPECT_EQ(c.ys[1], -5);
             EXPECT_EQ(c.flags, layout::kMouseDrag);
             EXPECT_STREQ(c.name, "p");
         },
         ""},
        {"# only a comment", [](const panel::Case& c) { EXPECT_EQ(c.kind, panel::CaseKind::None); }, ""},
        {"press ten 3 press", nullptr, "'ten' is not a 32-bit number"},
        {"frobnicate", nullptr, "'frobnicate' is not a case"},
    };
    for (const auto& t : table) {
        // Case and error are new for each row, so nothing read from one line can make the next one
        // pass.
        panel::Case c;
        panel::Text error;
        const bool read = panel::parseCase(t.line, c, error);
        // An empty expected error starts with the terminating zero, so !*t.error is true exactly
        // for the rows that must be read.
        EXPECT_EQ(read, !*t.error) << t.line << ": " << error.c_str();
        if (*t.error) {
            EXPECT_NE(std::string(error.c_str()).find(t.error), std::string::npos) << error.c_str();
        } else if (read) {
            t.check(c);
        }
    }
}
