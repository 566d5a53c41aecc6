// What an import brings, and what the edit and new-panel commands write of a
// title or value, in the bench, on folders staged as builders keep them (CR LF
// and LF panels, tabs, comments): every library a line names that exists,
// whether the hosts can read it or not (test libraries of another maker: one
// without a gauge, one cut short); a background's variants for other screens;
// the panel refused by what its path reaches, not by its name; and text
// beyond ASCII in the panel's code page. Each case is the exact bytes
// written, or status 2 with the tree unchanged.
#include <unistd.h>

#include <functional>
#include <map>

#include "edit_support.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kTarget = "sim/Aircraft/Target/panel/", kOther = "fs9/Aircraft/Other/panel/";
const std::string kRadio = bitmap(64, 32, 8), kRadio1024 = bitmap(96, 48, 8), kOtherPicture = bitmap(48, 16, 8);

// A radio stack as third parties ship one: a library with no gauge the hosts
// can read (no Linkage export), one cut short in the middle of its headers,
// and one whose first gauge is not the one the line names. Tabs and comments
// as builders type them; the larger screen's picture beside file=.
const std::string kOtherPanel =
    "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radios\r\n\r\n[Window00]\r\nfile=main.bmp\r\n\r\n"
    "[Window01]\r\nfile=radio.bmp\r\nfile_1024=radio_1024.bmp\t// the larger screen\r\n"
    "gauge00=KX155!KX155_Com,\t10, 20\t// the radio\r\ngauge01=StackCut, 30, 40\r\n"
    "gauge02=Varnel_T8_MIX!Mixture_Two, 50, 60\r\n";

const std::string kStack =
    "[Window01]\nfile=radio.bmp\nfile_1024=radio_1024.bmp\t// the larger screen\n"
    "gauge00=KX155!KX155_Com,\t10, 20\t// the radio\ngauge01=StackCut, 30, 40\n"
    "gauge02=Varnel_T8_MIX!Mixture_Two, 50, 60\n";

const std::string kTargetPanel =
    "[Window Titles]\nWindow00=Cockpit\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
    "gauge00=Ostrin.Lark_Throttle, 1, 2\n";

const std::string kImported = "[Window Titles]\nWindow00=Cockpit\nWindow01=Radios\n\n[Window00]\nfile=cockpit.bmp\n"
                              "ident=MAIN_PANEL\ngauge00=Ostrin.Lark_Throttle, 1, 2\n\n";

std::string noGauge() { return readFile(fixture("no_linkage")); }
std::string cutShort() { return readFile(kSelector).substr(0, 700); }

void stage(const fs::path& root) {
    writeFile(root / kOther / "panel.cfg", kOtherPanel);
    writeFile(root / kOther / "radio.bmp", kRadio);
    writeFile(root / kOther / "radio_1024.bmp", kRadio1024);
    writeFile(root / kOther / "KX155.gau", noGauge());
    writeFile(root / "fs9/Gauges/StackCut.gau", cutShort());
    writeFile(root / "fs9/Gauges/Varnel_T8_MIX.gau", readFile(kMixture));
    writeFile(root / "sim/Gauges/Ostrin.Lark_Throttle.gau", readFile(kThrottle));
    writeFile(root / kTarget / "panel.cfg", kTargetPanel);
    writeFile(root / kTarget / "cockpit.bmp", kOtherPicture);
}

using Files = std::map<std::string, std::string>;

CommandResult runIn(const fs::path& root, const std::string& args) {
    InFolder in(root);
    return runBench(args);
}

// A command line run by bash in `root`, as a builder types it: $'\xE9' gives
// a byte that is no UTF-8, and the rest is a terminal's UTF-8.
CommandResult runInBash(const fs::path& root, const std::string& args) {
    const auto script = temporary("gauge-bench-line", ".sh"), out = temporary("gauge-bench-line", ".txt");
    writeFile(script, "cd '" + root.string() + "' && exec " + std::string(GAUGEBENCH) + " " + args + "\n");
    const int raw = std::system(("bash " + script.string() + " > " + out.string() + " 2>&1").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out)};
}

const std::string kImport = "edit " + kTarget + "panel.cfg --import-window " + kOther + "panel.cfg:01";
const std::string kNote = "note: panel.cfg: --import-window " + kOther + "panel.cfg:01: ";

TEST(ImportFiles, EveryFileTheWindowNamesIsCopied) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> setup;
        std::string args, panel;
        Files copied;                // every file added or changed but panel.cfg and its backup
        std::vector<std::string> says;  // each in the answer
    } table[] = {
        {"libraries the hosts cannot read and one of another gauge: copied, each with a note; file_1024 copied",
         nullptr, kImport, kImported + kStack,
         {{kTarget + "radio.bmp", kRadio},
          {kTarget + "radio_1024.bmp", kRadio1024},
          {"sim/Gauges/KX155.gau", noGauge()},
          {"sim/Gauges/StackCut.gau", cutShort()},
          {"sim/Gauges/Varnel_T8_MIX.gau", readFile(kMixture)}},
         {kNote + "gauge00: KX155.gau is copied as the line names it, but the hosts cannot read a gauge name from it, "
                  "so they will not show it\n",
          kNote + "gauge01: StackCut.gau is copied as the line names it, but the hosts cannot read a gauge name from "
                  "it, so they will not show it\n",
          kNote + "gauge02: Varnel_T8_MIX.gau is copied as the line names it, but the hosts read its gauge as "
                  "\"Varnel_T8_MIX\", not \"Mixture_Two\", so they will not show it\n",
          "copied radio.bmp into the panel folder\ncopied radio_1024.bmp into the panel folder\n"
          "copied KX155.gau into the simulator's Gauges folder\ncopied StackCut.gau into the simulator's Gauges "
          "folder\ncopied Varnel_T8_MIX.gau into the simulator's Gauges folder\n"}},
        {"the larger screen's picture taken by a different one: its copy renamed as file='s would be",
         [](const fs::path& root) { writeFile(root / kTarget / "radio_1024.bmp", kOtherPicture); }, kImport,
         kImported + "[Window01]\nfile=radio.bmp\nfile_1024=radio_1024_2.bmp\t// the larger screen\n" +
             kStack.substr(kStack.find("gauge00")),
         {{kTarget + "radio.bmp", kRadio},
          {kTarget + "radio_1024_2.bmp", kRadio1024},
          {"sim/Gauges/KX155.gau", noGauge()},
          {"sim/Gauges/StackCut.gau", cutShort()},
          {"sim/Gauges/Varnel_T8_MIX.gau", readFile(kMixture)}},
         {"copied radio_1024.bmp into the panel folder as radio_1024_2.bmp\n"}},
        {"both pictures taken by different ones, in an LF source: each renamed on its own",
         [](const fs::path& root) {
             std::string lf = kOtherPanel;
             for (size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
             writeFile(root / kOther / "panel.cfg", lf);
             writeFile(root / kTarget / "radio.bmp", kOtherPicture);
             writeFile(root / kTarget / "radio_1024.bmp", kOtherPicture);
             writeFile(root / kTarget / "panel.cfg", "[Window00]\r\nfile=cockpit.bmp\r\n");
         },
         kImport,
         "[Window Titles]\r\nWindow01=Radios\r\n\r\n[Window00]\r\nfile=cockpit.bmp\r\n\r\n[Window01]\r\n"
         "file=radio_2.bmp\r\nfile_1024=radio_1024_2.bmp\t// the larger screen\r\n"
         "gauge00=KX155!KX155_Com,\t10, 20\t// the radio\r\ngauge01=StackCut, 30, 40\r\n"
         "gauge02=Varnel_T8_MIX!Mixture_Two, 50, 60\r\n",
         {{kTarget + "radio_2.bmp", kRadio},
          {kTarget + "radio_1024_2.bmp", kRadio1024},
          {"sim/Gauges/KX155.gau", noGauge()},
          {"sim/Gauges/StackCut.gau", cutShort()},
          {"sim/Gauges/Varnel_T8_MIX.gau", readFile(kMixture)}},
         {"copied radio.bmp into the panel folder as radio_2.bmp\n"
          "copied radio_1024.bmp into the panel folder as radio_1024_2.bmp\n"}},
        {"the larger screen's picture found nowhere: warned of, its line copied",
         [](const fs::path& root) { fs::remove(root / kOther / "radio_1024.bmp"); }, kImport, kImported + kStack,
         {{kTarget + "radio.bmp", kRadio},
          {"sim/Gauges/KX155.gau", noGauge()},
          {"sim/Gauges/StackCut.gau", cutShort()},
          {"sim/Gauges/Varnel_T8_MIX.gau", readFile(kMixture)}},
         {"warning: panel.cfg: --import-window " + kOther + "panel.cfg:01: there is no radio_1024.bmp beside panel.cfg; its "
          "file_1024= line is copied all the same\n"}},
        {"the same libraries already in Gauges: nothing copied twice, the notes said all the same",
         [](const fs::path& root) {
             writeFile(root / "sim/Gauges/KX155.gau", noGauge());
             writeFile(root / "sim/Gauges/StackCut.gau", cutShort());
         },
         kImport, kImported + kStack,
         {{kTarget + "radio.bmp", kRadio},
          {kTarget + "radio_1024.bmp", kRadio1024},
          {"sim/Gauges/Varnel_T8_MIX.gau", readFile(kMixture)}},
         {"KX155.gau is already in the simulator's Gauges folder, the same file\n", kNote + "gauge00: KX155.gau"}},
    };
    for (const auto& t : table) {
        const fs::path root = emptyFolder("gauge-import-files", "copies");
        stage(root);
        if (t.setup) t.setup(root);
        const auto before = treeOf(root);
        const std::string panel = readFile(root / kTarget / "panel.cfg");
        const CommandResult r = runIn(root, t.args);
        EXPECT_EQ(r.status, 0) << t.name << "\n" << r.output;
        for (const std::string& s : t.says) EXPECT_NE(r.output.find(s), std::string::npos) << t.name << "\n" << r.output;
        auto expected = before;
        expected[kTarget + "panel.cfg.bak1"] = panel;
        expected[kTarget + "panel.cfg"] = t.panel;
        for (const auto& [path, bytes] : t.copied) expected[path] = bytes;
        EXPECT_EQ(readFile(root / kTarget / "panel.cfg"), t.panel) << t.name;
        expectTree(root, expected, t.name);
    }
}

// The panel by another name: a symbolic link to it, a hard link, a link to
// its aircraft's folder, an alias whose panel is a link to it. Each is the
// panel, and refused as the panel itself is, by what the path reaches.
TEST(ImportFiles, ThePanelByAnyNameIsRefused) {
    const std::string prefix = "gaugebench: panel.cfg: --import-window ";
    const struct {
        std::string argument;
        std::function<void(const fs::path&)> setup;
        std::string says;  // after the prefix and the argument
    } table[] = {
        {kTarget + "panel.cfg:00", nullptr, kTarget + "panel.cfg is the panel being edited"},
        {kTarget + "link.cfg:00",
         [](const fs::path& root) { fs::create_symlink("panel.cfg", root / kTarget / "link.cfg"); },
         kTarget + "link.cfg is another name of the panel being edited"},
        {kTarget + "second.cfg:00",
         [](const fs::path& root) { fs::create_hard_link(root / kTarget / "panel.cfg", root / kTarget / "second.cfg"); },
         kTarget + "second.cfg is another name of the panel being edited"},
        {"sim/Aircraft/Mirror/panel/panel.cfg:00",
         [](const fs::path& root) { fs::create_directory_symlink("Target", root / "sim/Aircraft/Mirror"); },
         "sim/Aircraft/Mirror/panel/panel.cfg is another name of the panel being edited"},
        {"sim/Aircraft/Alias/panel/panel.cfg:00",
         [](const fs::path& root) {
             fs::create_directory_symlink("Target", root / "sim/Aircraft/Linked");
             writeFile(root / "sim/Aircraft/Alias/panel/panel.cfg", "[fltsim]\r\nalias=Linked\\panel\r\n");
         },
         "sim/Aircraft/Alias/panel/panel.cfg is an alias of the panel being edited"},
    };
    for (const auto& t : table) {
        const fs::path root = emptyFolder("gauge-import-files", "itself");
        stage(root);
        if (t.setup) t.setup(root);
        const auto before = treeOf(root);
        const CommandResult r = runIn(root, "edit " + kTarget + "panel.cfg --import-window " + t.argument);
        EXPECT_EQ(r.status, 2) << t.argument << "\n" << r.output;
        EXPECT_EQ(r.output, prefix + t.argument + ": " + t.says + "; nothing written\n") << t.argument;
        EXPECT_TRUE(treeOf(root) == before) << t.argument << ": a refusal wrote or copied a file";
    }
    // Another panel of the same name in another folder is no link: imported.
    const fs::path root = emptyFolder("gauge-import-files", "other");
    stage(root);
    EXPECT_EQ(runIn(root, kImport).status, 0);
}

// A title or value beyond ASCII, from the bench's UTF-8 command line, goes
// into the panel as code page 1252's bytes; one with a letter 1252 lacks, or
// bytes that are no UTF-8, is refused with the tree as it was.
TEST(ImportFiles, TextBeyondAsciiIsWrittenInThePanelsCodePage) {
    const std::string edit = "edit " + kTarget + "panel.cfg ";
    const struct {
        std::string args;
        std::string panel;  // the panel as written; empty: refused
        std::string says;   // in the answer (the whole error line when refused)
    } table[] = {
        {"--title 'Café Zürich'",
         "[Window Titles]\nWindow00=Caf\xE9 Z\xFCrich\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
         "gauge00=Ostrin.Lark_Throttle, 1, 2\n",
         ""},
        {"--set 'ident=€_Straße'",
         "[Window Titles]\nWindow00=Cockpit\n\n[Window00]\nfile=cockpit.bmp\nident=\x80_Stra\xDF" "e\n"
         "gauge00=Ostrin.Lark_Throttle, 1, 2\n",
         ""},
        {"--add-window '“Radios” – Ÿ'",
         "[Window Titles]\nWindow00=Cockpit\nWindow01=\x93Radios\x94 \x96 \x9F\n\n[Window00]\nfile=cockpit.bmp\n"
         "ident=MAIN_PANEL\ngauge00=Ostrin.Lark_Throttle, 1, 2\n\n[Window01]\n",
         ""},
        {"--import-window " + kOther + "panel.cfg:01 --set 'ident=Funk_Größe' --title 'Fünk'",
         "[Window Titles]\nWindow00=Cockpit\nWindow01=F\xFCnk\n\n[Window00]\nfile=cockpit.bmp\nident=MAIN_PANEL\n"
         "gauge00=Ostrin.Lark_Throttle, 1, 2\n\n[Window01]\nfile=radio.bmp\nfile_1024=radio_1024.bmp\t// the larger "
         "screen\nident=Funk_Gr\xF6\xDF" "e\n" + kStack.substr(kStack.find("gauge00")),
         ""},
        {"--title 'Ωmega'", "",
         "gaugebench: panel.cfg: --title Ωmega: holds Ω (U+03A9), which Windows-1252, the ANSI code page a panel.cfg is "
         "written in, has no letter for; nothing written\n"},
        {"--window 0 --set 'ident=Radio 🛩'", "",
         "gaugebench: panel.cfg: --set ident=Radio 🛩: holds 🛩 (U+1F6E9), which Windows-1252, the ANSI code page a "
         "panel.cfg is written in, has no letter for; nothing written\n"},
        {"--import-window " + kOther + "panel.cfg:01 --title 'Рация'", "",
         "gaugebench: panel.cfg: --title Рация in the new window: holds Р (U+0420), which Windows-1252, the ANSI code page a panel.cfg is "
         "written in, has no letter for; nothing written\n"},
        {"--title $'Caf\\xe9'", "",
         "gaugebench: panel.cfg: --title Caf\xE9: is not UTF-8 text; nothing written\n"},
    };
    for (const auto& t : table) {
        const fs::path root = emptyFolder("gauge-import-files", "text");
        stage(root);
        const auto before = treeOf(root);
        const CommandResult c = runInBash(root, edit + t.args);
        if (t.panel.empty()) {
            EXPECT_EQ(c.status, 2) << t.args << "\n" << c.output;
            EXPECT_EQ(c.output, t.says) << t.args;
            EXPECT_TRUE(treeOf(root) == before) << t.args << ": a refusal wrote a file";
        } else {
            EXPECT_EQ(c.status, 0) << t.args << "\n" << c.output;
            EXPECT_EQ(readFile(root / kTarget / "panel.cfg"), t.panel) << t.args;
        }
    }
}

// new-panel's title by the same rule as the edit command's.
TEST(ImportFiles, NewPanelsTitleIsWrittenInThePanelsCodePage) {
    const struct {
        std::string title;
        std::string line;  // the title line written; empty: refused
        std::string says;  // the refusal
    } table[] = {
        {"'Größe Ü'", "Window00=Gr\xF6\xDF" "e \xDC\r\n", ""},
        {"'Ωmega'", "",
         "gaugebench: --title: holds Ω (U+03A9), which Windows-1252, the ANSI code page a panel.cfg is written in, has "
         "no letter for; nothing written\n"},
    };
    for (const auto& t : table) {
        const fs::path root = emptyFolder("gauge-import-files", "new");
        writeFile(root / "art/main.bmp", kRadio);
        fs::create_directories(root / "panel");
        const auto before = treeOf(root);
        const CommandResult r = runInBash(root, "new-panel panel --background art/main.bmp --title " + t.title);
        if (t.line.empty()) {
            EXPECT_EQ(r.status, 2) << r.output;
            EXPECT_EQ(r.output, t.says);
            EXPECT_TRUE(treeOf(root) == before);
        } else {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(readFile(root / "panel/panel.cfg").rfind("[Window Titles]\r\n" + t.line, 0), 0u)
                << readFile(root / "panel/panel.cfg");
        }
    }
}

// check names a missing picture of another screen as it names a missing file= one.
TEST(ImportFiles, CheckNamesAMissingPictureOfAnotherScreen) {
    const fs::path root = emptyFolder("gauge-import-files", "check");
    stage(root);
    writeFile(root / kTarget / "panel.cfg",
              "[Window00]\r\nfile=cockpit.bmp\r\nfile_1024=cockpit_1024.bmp  // larger\r\nfile_1280=cockpit.bmp\r\n"
              "file_big=gone.bmp\r\n");
    const CommandResult r = runIn(root, "check " + kTarget + "panel.cfg");
    EXPECT_EQ(r.status, 4) << r.output;
    EXPECT_NE(r.output.find("panel.cfg:3: file_1024=cockpit_1024.bmp: there is no such file in "), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("; the simulator finds no background for the screens it is for\n"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("file_1280"), std::string::npos) << "a variant that is there: " << r.output;
    EXPECT_EQ(r.output.find("gone.bmp"), std::string::npos) << "file_big is no variant: " << r.output;
}

}  // namespace
