// edit --import-window OTHER.cfg:NN in the bench, on aircraft folders staged
// as a simulator keeps them (SIM/Aircraft/NAME/panel, SIM/Gauges) with the
// real built libraries: a table of imports against the exact bytes of the
// panel and every file the import copies (the whole tree compared, so a file
// copied that should not be is caught too), and a table of refusals, each
// one sentence with the tree left as it was.
#include <functional>
#include <map>

#include "bench/panel_files.h"
#include "edit_support.h"
#include "failing_files.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kTarget = "sim/Aircraft/Target/panel/", kOther = "fs9/Aircraft/Other/panel/";
const std::string kRadio = bitmap(64, 32, 8), kOtherPicture = bitmap(48, 16, 8);

// The other aircraft: its radio stack (window 01) between comments, CR LF as
// the simulator's own panels are written, its background and the selector in
// its panel folder, the mixture lever in the simulator's Gauges folder.
const std::string kOtherPanel =
    "[Window Titles]\r\nWindow00=Main panel\r\nWindow01=Radio stack\r\n\r\n"
    "[Window00]\r\nfile=main.bmp\r\nident=MAIN_PANEL\r\ngauge00=Varnel_T8_MIX, 5, 5\r\n\r\n"
    "// the radios\r\n[Window01]   // stack\r\nfile = radio.bmp  // its own picture\r\n"
    "// the selector first\r\n  gauge00=Varnel_T8_FSEL!Varnel_T8_FSEL,  10 ,20\r\n\r\nident=RADIO\r\n"
    "gauge01=Varnel_T8_MIX, 30, 40, 50\r\n// past the last key\r\n\r\n[Window02]\r\nfile=gps.bmp\r\n";

// The other panel's radio stack as the LF target takes it: the lines after
// its last key stay behind.
const std::string kStack =
    "[Window01]   // stack\nfile = radio.bmp  // its own picture\n// the selector first\n"
    "  gauge00=Varnel_T8_FSEL!Varnel_T8_FSEL,  10 ,20\n\nident=RADIO\ngauge01=Varnel_T8_MIX, 30, 40, 50\n";

const std::string kTargetPanel =
    "[Window Titles]\nWindow00=Cockpit\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
    "gauge00=Ostrin.Lark_Throttle, 1, 2\n// the end\n";

void stage(const fs::path& root) {
    writeFile(root / kOther / "panel.cfg", kOtherPanel);
    writeFile(root / kOther / "radio.bmp", kRadio);
    writeFile(root / kOther / "Varnel_T8_FSEL.gau", readFile(kSelector));
    writeFile(root / "sim/Gauges/Varnel_T8_MIX.gau", readFile(kMixture));
    writeFile(root / "fs9/Gauges/Varnel_T8_MIX.gau", readFile(kMixture));
    writeFile(root / "sim/Gauges/Ostrin.Lark_Throttle.gau", readFile(kThrottle));
    writeFile(root / kTarget / "panel.cfg", kTargetPanel);
    writeFile(root / kTarget / "cockpit.bmp", kOtherPicture);
}

TEST(WindowImport, CopiesTheWindowItsBackgroundAndItsLibraries) {
    const std::string selector = readFile(kSelector), mixture = readFile(kMixture);
    // A window as large as the hosts read, one comment longer than a line of text.
    std::string big = "[Window01]\r\n// " + std::string(1500, 'x') + "\r\n";
    // Each line a library of its own found nowhere: 128 warnings, as many as no group joins.
    for (int i = 0; i < 128; ++i) {
        const std::string nn = std::string(i < 10 ? "0" : "") + std::to_string(i);
        big += "gauge" + nn + "=Missing" + nn + "!G, 1, 1\r\n";
    }
    std::string bigLf = big;
    for (size_t at; (at = bigLf.find('\r')) != std::string::npos;) bigLf.erase(at, 1);
    using Files = std::map<std::string, std::string>;
    const struct {
        const char* name;
        std::function<void(const fs::path&)> setup;
        std::string args, panel;
        Files copied;      // every file the import adds or changes but panel.cfg and its backup
        std::string says;  // in the answer
    } table[] = {
        {"CR LF into LF, comments inside the window kept, the ones after it left behind", nullptr,
         "--import-window " + kOther + "panel.cfg:01",
         "[Window Titles]\nWindow00=Cockpit\nWindow01=Radio stack\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
         "gauge00=Ostrin.Lark_Throttle, 1, 2\n\n" + kStack + "// the end\n",
         {{kTarget + "radio.bmp", kRadio}, {"sim/Gauges/Varnel_T8_FSEL.gau", selector}},
         "copied radio.bmp into the panel folder\ncopied Varnel_T8_FSEL.gau into the simulator's Gauges folder\n"
         "Varnel_T8_MIX.gau is already in the simulator's Gauges folder, the same file\n"
         "saved panel.cfg; the file as it was is panel.cfg.bak1\n"},
        {"a title missing in the source, into a panel without [Window Titles]: Window NN",
         [](const fs::path& root) {
             writeFile(root / kOther / "panel.cfg", "[Window00]\n[Window01]\r\ngauge00=Varnel_T8_MIX,1,1\r\n");
             writeFile(root / kTarget / "panel.cfg", "[Window00]\r\nfile=cockpit.bmp\r\n");
         },
         "--import-window " + kOther + "panel.cfg:1",
         "[Window Titles]\r\nWindow01=Window 01\r\n\r\n[Window00]\r\nfile=cockpit.bmp\r\n\r\n[Window01]\r\n"
         "gauge00=Varnel_T8_MIX,1,1\r\n",
         {}, "+2: Window01=Window 01\n"},
        {"a background name taken by a different picture: the copy is NAME_2 and file= says so",
         [](const fs::path& root) { writeFile(root / kTarget / "radio.bmp", kOtherPicture); },
         "--import-window " + kOther + "panel.cfg:01",
         "[Window Titles]\nWindow00=Cockpit\nWindow01=Radio stack\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
         "gauge00=Ostrin.Lark_Throttle, 1, 2\n\n[Window01]   // stack\nfile = radio_2.bmp  // its own picture\n"
         "// the selector first\n  gauge00=Varnel_T8_FSEL!Varnel_T8_FSEL,  10 ,20\n\nident=RADIO\n"
         "gauge01=Varnel_T8_MIX, 30, 40, 50\n// the end\n",
         {{kTarget + "radio_2.bmp", kRadio}, {"sim/Gauges/Varnel_T8_FSEL.gau", selector}},
         "copied radio.bmp into the panel folder as radio_2.bmp\n"},
        {"a library of the same name and other bytes, with --replace: the old one kept as .bak1",
         [&](const fs::path& root) { writeFile(root / "sim/Gauges/Varnel_T8_FSEL.gau", mixture); },
         "--import-window " + kOther + "panel.cfg:01 --replace", "",
         {{kTarget + "radio.bmp", kRadio}, {"sim/Gauges/Varnel_T8_FSEL.gau", selector},
          {"sim/Gauges/Varnel_T8_FSEL.gau.bak1", mixture}},
         "replaced Varnel_T8_FSEL.gau in the simulator's Gauges folder; the old one is Varnel_T8_FSEL.gau.bak1\n"},
        {"a library found nowhere: the line copied, and warned of",
         [](const fs::path& root) {
             writeFile(root / kOther / "panel.cfg",
                       "[Window00]\n[Window01]\ngauge00=Varnel_T8_COM!Varnel_T8_COM, 1, 1\n");
         },
         "--import-window " + kOther + "panel.cfg:01",
         "[Window Titles]\nWindow00=Cockpit\nWindow01=Window 01\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
         "gauge00=Ostrin.Lark_Throttle, 1, 2\n\n[Window01]\ngauge00=Varnel_T8_COM!Varnel_T8_COM, 1, 1\n// the end\n",
         {},
         "warning: panel.cfg: --import-window " + kOther + "panel.cfg:01: gauge00: there is no Varnel_T8_COM.gau in the "
         "simulator's Gauges folder or the panel folder; the line is copied all the same\n"},
        {"lines of one library found nowhere: one warning, naming them where the saved panel has them",
         [](const fs::path& root) {
             writeFile(root / kOther / "panel.cfg", "[Window00]\n[Window01]\ngauge00=Radio!KX155, 1, 1\n"
                                                    "gauge01=Varnel_T8_MIX, 2, 2\ngauge02=Radio!KX155, 3, 3\n"
                                                    "gauge03=Radio!KX155, 4, 4\ngauge04=Bendix!KR87, 5, 5\n");
         },
         "--import-window " + kOther + "panel.cfg:01",
         "[Window Titles]\nWindow00=Cockpit\nWindow01=Window 01\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
         "gauge00=Ostrin.Lark_Throttle, 1, 2\n\n[Window01]\ngauge00=Radio!KX155, 1, 1\ngauge01=Varnel_T8_MIX, 2, 2\n"
         "gauge02=Radio!KX155, 3, 3\ngauge03=Radio!KX155, 4, 4\ngauge04=Bendix!KR87, 5, 5\n// the end\n",
         {},
         "warning: panel.cfg: --import-window " + kOther + "panel.cfg:01: lines 11, 13-14 (3 lines): there is no Radio.gau "
         "in the simulator's Gauges folder or the panel folder; the lines are copied all the same\n"
         "warning: panel.cfg: --import-window " + kOther + "panel.cfg:01: gauge04: there is no Bendix.gau in the "
         "simulator's Gauges folder or the panel folder; the line is copied all the same\n"
         "Varnel_T8_MIX.gau is already"},
        {"a panel of the target's simulator, warned of: named from its folder, which is said once",
         [](const fs::path& root) {
             writeFile(root / "sim/Aircraft/Kin/panel/panel.cfg",
                       "[Window00]\n[Window01]\nfile=gone.bmp\ngauge00=Radio!KX155, 1, 1\n");
         },
         "--import-window sim/Aircraft/Kin/panel/panel.cfg:01", "", {},
         "/sim\nwarning: panel.cfg: --import-window Aircraft/Kin/panel/panel.cfg:01: there is no gone.bmp beside "
         "panel.cfg; its file= line is copied all the same\nwarning: panel.cfg: --import-window "
         "Aircraft/Kin/panel/panel.cfg:01: gauge00: there is no Radio.gau in the simulator's Gauges folder or the "
         "panel folder; the line is copied all the same\n"},
        {"an ident the panel uses, mended by the --set after the import: nothing to say",
         [](const fs::path& root) {
             writeFile(root / kTarget / "panel.cfg", "[Window00]\nident=RADIO\n");
         },
         "--import-window " + kOther + "panel.cfg:01 --set ident=RADIO_2",
         "[Window Titles]\nWindow01=Radio stack\n\n[Window00]\nident=RADIO\n\n"
         "[Window01]   // stack\nfile = radio.bmp  // its own picture\n// the selector first\n"
         "  gauge00=Varnel_T8_FSEL!Varnel_T8_FSEL,  10 ,20\n\nident=RADIO_2\ngauge01=Varnel_T8_MIX, 30, 40, 50\n",
         {{kTarget + "radio.bmp", kRadio}, {"sim/Gauges/Varnel_T8_FSEL.gau", selector}}, "+12: ident=RADIO_2\n"},
        {"a library the panel places already: warned of, with the install --as that places a copy",
         [](const fs::path& root) { writeFile(root / kTarget / "panel.cfg", "[Window00]\ngauge00=Varnel_T8_MIX, 1, 2\n"); },
         "--import-window " + kOther + "panel.cfg:01",
         "[Window Titles]\nWindow01=Radio stack\n\n[Window00]\ngauge00=Varnel_T8_MIX, 1, 2\n\n" + kStack,
         {{kTarget + "radio.bmp", kRadio}, {"sim/Gauges/Varnel_T8_FSEL.gau", selector}},
         "warning: panel.cfg: --import-window " + kOther + "panel.cfg:01: gauge01 of the new window 01 places "
         "Varnel_T8_MIX.gau, which window 00 places already (gauge00); the simulator shows a library at one place "
         "only: to show it here too, remove this line and place a copy: install ../../../Gauges/Varnel_T8_MIX.gau "
         "panel.cfg --window 01 --at 30,40 --size 50 --as Varnel_T8_MIX_2.gau\n"},
        {"a library placed already, its _2 taken by a copy the import brings and a different _3 there: warned of "
         "with _4",
         [&](const fs::path& root) {
             writeFile(root / kTarget / "panel.cfg", "[Window00]\ngauge00=Varnel_T8_MIX, 1, 2\n");
             writeFile(root / kOther / "panel.cfg",
                       "[Window00]\n[Window01]\ngauge00=Varnel_T8_MIX_2, 1, 1\ngauge01=Varnel_T8_MIX, 30, 40\n");
             writeFile(root / kOther / "Varnel_T8_MIX_2.gau", mixture);
             writeFile(root / "sim/Gauges/Varnel_T8_MIX_3.gau", selector);
         },
         "--import-window " + kOther + "panel.cfg:01", "", {{"sim/Gauges/Varnel_T8_MIX_2.gau", mixture}},
         "warning: panel.cfg: --import-window " + kOther + "panel.cfg:01: gauge01 of the new window 01 places "
         "Varnel_T8_MIX.gau, which window 00 places already (gauge00); the simulator shows a library at one place "
         "only: to show it here too, remove this line and place a copy: install ../../../Gauges/Varnel_T8_MIX.gau "
         "panel.cfg --window 01 --at 30,40 --as Varnel_T8_MIX_4.gau\n"},
        {"a window of 128 gauge lines and a comment past a line of text, byte for byte; warnings past 64 counted",
         [&](const fs::path& root) { writeFile(root / kOther / "panel.cfg", "[Window00]\r\n" + big); },
         "--import-window " + kOther + "panel.cfg:01",
         "[Window Titles]\nWindow00=Cockpit\nWindow01=Window 01\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
         "gauge00=Ostrin.Lark_Throttle, 1, 2\n\n" + bigLf + "// the end\n",
         {}, "warning: panel.cfg: 64 more warnings of the imported windows are left out\n"},
        {"an alias followed to the panel it names",
         [](const fs::path& root) { writeFile(root / "fs9/Aircraft/Alias/panel/panel.cfg", "[fltsim]\nalias=Other\\panel\n"); },
         "--import-window fs9/Aircraft/Alias/panel/panel.cfg:01", "",
         {{kTarget + "radio.bmp", kRadio}, {"sim/Gauges/Varnel_T8_FSEL.gau", selector}},
         "fs9/Aircraft/Alias/panel/panel.cfg: alias of "},
        {"importing twice: the files copied once, each window warned of the ident they share and the libraries",
         nullptr, "--import-window " + kOther + "panel.cfg:01 --import-window " + kOther + "panel.cfg:01",
         "[Window Titles]\nWindow00=Cockpit\nWindow01=Radio stack\nWindow02=Radio stack\n\n[Window00]\n"
         "file=cockpit.bmp\nident=MAIN_PANEL\ngauge00=Ostrin.Lark_Throttle, 1, 2\n\n" + kStack + "\n[Window02]   // stack"
         + kStack.substr(kStack.find('\n')) + "// the end\n",
         {{kTarget + "radio.bmp", kRadio}, {"sim/Gauges/Varnel_T8_FSEL.gau", selector}},
         "the new window 01 has ident=RADIO, as window 02 has; two windows must not share one: give it another with "
         "--window 01 --set ident=RADIO_2\n"},
    };
    for (const auto& t : table) {
        const fs::path root = emptyFolder("gauge-import", "imports");
        stage(root);
        if (t.setup) t.setup(root);
        const auto before = treeOf(root);
        const std::string panel = readFile(root / kTarget / "panel.cfg");
        CommandResult r;
        {
            InFolder in(root);
            r = runBench("edit " + kTarget + "panel.cfg " + t.args);
        }
        EXPECT_EQ(r.status, 0) << t.name << "\n" << r.output;
        EXPECT_NE(r.output.find(t.says), std::string::npos) << t.name << "\n" << r.output;
        // Only the rows about a warning have one.
        const std::string name = t.name;
        if (name.find("warn") == std::string::npos) {
            EXPECT_EQ(r.output.find("warning"), std::string::npos) << t.name << "\n" << r.output;
        }
        auto expected = before;
        expected[kTarget + "panel.cfg.bak1"] = panel;
        expected[kTarget + "panel.cfg"] = t.panel.empty() ? readFile(root / kTarget / "panel.cfg") : t.panel;
        for (const auto& [path, bytes] : t.copied) expected[path] = bytes;
        EXPECT_EQ(readFile(root / kTarget / "panel.cfg"), expected.at(kTarget + "panel.cfg")) << t.name;
        expectTree(root, expected, t.name);
    }
}

// The window an alias names comes in as it is in its own panel; the
// answer's other lines are as of a panel named directly.
TEST(WindowImport, AnAliasBringsTheWindowOfThePanelItNames) {
    const fs::path root = emptyFolder("gauge-import", "alias");
    stage(root);
    writeFile(root / "fs9/Aircraft/Alias/panel/panel.cfg", "[fltsim]\nalias=Other\\panel\n");
    writeFile(root / "sim/Aircraft/Direct/panel/panel.cfg", kTargetPanel);
    InFolder in(root);
    const CommandResult alias = runBench("edit " + kTarget + "panel.cfg --import-window fs9/Aircraft/Alias/panel/panel.cfg:01");
    const CommandResult direct = runBench("edit sim/Aircraft/Direct/panel/panel.cfg --import-window " + kOther + "panel.cfg:01");
    EXPECT_EQ(alias.status, 0) << alias.output;
    EXPECT_EQ(readFile(root / kTarget / "panel.cfg"), readFile(root / "sim/Aircraft/Direct/panel/panel.cfg"));
    EXPECT_NE(alias.output.find("fs9/Aircraft/Alias/panel/panel.cfg: alias of " + (root / kOther).string() +
                                "panel.cfg: its window 01 is imported\n"),
              std::string::npos)
        << alias.output;
}

TEST(WindowImport, RefusesWithOneSentenceAndNothingWrittenOrCopied) {
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[Window00]\r\n")) utf16 += std::string(1, c) + '\0';
    std::string many;
    for (int i = 0; i < 32; ++i) many += "[Window" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "]\n";
    const std::string o = kOther + "panel.cfg", prefix = "gaugebench: panel.cfg: --import-window ";
    const struct {
        std::string args;
        std::function<void(const fs::path&)> setup;
        std::string says;  // after the prefix and the argument, before "; nothing written"
    } table[] = {
        {"sim/Aircraft/None/panel/panel.cfg:01", nullptr, "sim/Aircraft/None/panel/panel.cfg: there is no such file"},
        {o + ":01", [](const fs::path& r) { writeFile(r / kOther / "panel.cfg", "\x01\x02 not a panel \x7F\n"); },
         "panel.cfg: has no [Window00] section, so it describes no panel"},
        {o + ":01", [&](const fs::path& r) { writeFile(r / kOther / "panel.cfg", utf16); },
         "panel.cfg: is UTF-16 text, which the simulator cannot read, so it finds no [Window00] section; save the file "
         "as ANSI"},
        {"fs9/Aircraft/Loop/panel/panel.cfg:01",
         [](const fs::path& r) { writeFile(r / "fs9/Aircraft/Loop/panel/panel.cfg", "[fltsim]\nalias=Loop\\panel\n"); },
         "panel.cfg: its alias names "},
        {o + ":05", nullptr, o + " has no window 05 (it has 3 windows)"},
        {o + ":100", nullptr, "window 100 is past 99, the highest two digits number"},
        {o, nullptr, "give the other panel and its window as OTHER.cfg:NN"},
        {o + ":x1", nullptr, "give the other panel and its window as OTHER.cfg:NN"},
        {":01", nullptr, "give the other panel and its window as OTHER.cfg:NN"},
        {"'C:\\x\\panel.cfg:12'", nullptr, "C:\\x\\panel.cfg: there is no such file"},
        {o + ":01", [&](const fs::path& r) { writeFile(r / kTarget / "panel.cfg", many); },
         "the panel has 32 windows, as many as the hosts read"},
        {o + ":01",
         [](const fs::path& r) { writeFile(r / kOther / "panel.cfg", "[Window00]\n[Window01]\nfile=..\\..\\Art\\radio.bmp\n"); },
         "file=..\\..\\Art\\radio.bmp lies outside the folder of " + o + "; copy it by hand"},
        {o + ":01",
         [](const fs::path& r) { writeFile(r / kOther / "panel.cfg", "[Window00]\n[Window01]\nfile=C:\\Art\\radio.bmp\n"); },
         "file=C:\\Art\\radio.bmp lies outside the folder of " + o + "; copy it by hand"},
        {o + ":01",
         [](const fs::path& r) { writeFile(r / kOther / "panel.cfg", "[Window00]\n[Window01]\ngauge00=..\\lib!G, 1, 1\n"); },
         "gauge00: ..\\lib lies outside the other panel's folders; copy it by hand"},
        {kTarget + "panel.cfg:00", nullptr, kTarget + "panel.cfg is the panel being edited"},
        {o + ":01", [](const fs::path& r) { writeFile(r / "sim/Gauges/Varnel_T8_FSEL.gau", readFile(kMixture)); },
         "sim/Gauges/Varnel_T8_FSEL.gau is a different library of the same name; give --replace to replace it (the old "
         "one is kept beside it)"},
    };
    for (const auto& t : table) {
        const fs::path root = emptyFolder("gauge-import", "refusals");
        stage(root);
        if (t.setup) t.setup(root);
        const auto before = treeOf(root);
        CommandResult r;
        {
            InFolder in(root);
            r = runBench("edit " + kTarget + "panel.cfg --import-window " + t.args);
        }
        EXPECT_EQ(r.status, 2) << t.args << "\n" << r.output;
        std::string argument = t.args;
        if (argument.front() == '\'') argument = argument.substr(1, argument.size() - 2);
        EXPECT_EQ(r.output.rfind(prefix + argument + ": ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find(t.says), std::string::npos) << t.args << "\n" << r.output;
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one sentence: " << r.output;
        EXPECT_NE(r.output.find("; nothing written\n"), std::string::npos) << r.output;
        EXPECT_TRUE(treeOf(root) == before) << t.args << ": a refusal wrote or copied a file";
    }
    // A later edit that cannot apply refuses the import with it: nothing copied.
    const fs::path root = emptyFolder("gauge-import", "later");
    stage(root);
    const auto before = treeOf(root);
    InFolder in(root);
    const CommandResult r = runBench("edit " + kTarget + "panel.cfg --import-window " + o + ":01 --set position=12");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("position must be 0 to 8"), std::string::npos) << r.output;
    EXPECT_TRUE(treeOf(root) == before) << "a refused edit after the import copied a file";
}

// A dry run says what it would copy and copies nothing.
TEST(WindowImport, ADryRunCopiesNothing) {
    const fs::path root = emptyFolder("gauge-import", "dry");
    stage(root);
    const auto before = treeOf(root);
    InFolder in(root);
    const CommandResult r = runBench("edit " + kTarget + "panel.cfg --import-window " + kOther + "panel.cfg:01 --dry-run");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("would copy radio.bmp into the panel folder\nwould copy Varnel_T8_FSEL.gau into the "
                            "simulator's Gauges folder\nVarnel_T8_MIX.gau is already in the simulator's Gauges folder, "
                            "the same file\ndry run; nothing written\n"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(treeOf(root) == before);
}

// Each write of the import failing in turn (the picture's copy, the
// library's, the panel's save): one sentence, and the files copied before it
// taken back, so the tree is as it was.
TEST(WindowImport, EachWriteFailingInTurnLeavesTheTreeAsItWas) {
    int writes = 0;
    for (int n = 1;; ++n) {
        const fs::path root = emptyFolder("gauge-import", "failing");
        stage(root);
        const auto before = treeOf(root);
        const std::string path = (root / kTarget / "panel.cfg").string(), argument = (root / kOther / "panel.cfg:01").string();
        const std::string text = readFile(path);
        FailingFiles files(n);
        Collect out;
        panel::Text error;
        const int status = runOneEdit(files, out, path, text, edit(panel::EditKind::ImportWindow, argument.c_str()), error);
        if (status == panel::kDone) {
            writes = files.calls;
            EXPECT_EQ(treeOf(root).size(), before.size() + 3) << "the picture, the selector and the backup";
            break;
        }
        EXPECT_EQ(status, panel::kUnusableFile) << n;
        EXPECT_NE(std::string(error.c_str()).find("(the disk is full)"), std::string::npos) << n << ": " << error.c_str();
        EXPECT_NE(std::string(error.c_str()).find("nothing written"), std::string::npos) << n << ": " << error.c_str();
        EXPECT_TRUE(treeOf(root) == before) << n << ": " << error.c_str();
    }
    EXPECT_EQ(writes, 7) << "the picture and the library each written and put in place; the panel written, kept, replaced";
}

}  // namespace
