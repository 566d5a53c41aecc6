// A panel.cfg that is an alias of another aircraft's: panel shows the
// aliased panel and says so first, edit and install refuse the alias file
// with one sentence naming the file to change, and write nothing.
#include "bench/panel_host.h"
#include "panel/config/panel_alias.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kAlias = "[fltsim]\r\nalias=Other\\panel\r\n";
const std::string kTheirs = "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\ngauge00=Varnel_T8_MIX, 0, 0\r\n";

// Aircraft/Mine/panel/panel.cfg, an alias of Aircraft/Other/panel/panel.cfg.
struct Aircraft {
    fs::path root, mine, other;
    // Each test passes its own name and so gets its own tree. Whatever an earlier run left under
    // that name is removed first, because the tests that list the folder expect nothing else in
    // it.
    explicit Aircraft(const std::string& name, const std::string& alias = kAlias) {
        root = temporary("gauge-alias") / name;
        fs::remove_all(root);
        mine = root / "Aircraft/Mine/panel";
        other = root / "Aircraft/Other/panel";
        fs::create_directories(mine);
        fs::create_directories(other);
        writeFile(mine / "panel.cfg", alias);
        writeFile(other / "panel.cfg", kTheirs);
    }
    std::string target() const { return (other / "panel.cfg").string(); }
};

// Every name is followed by a space, so a folder holding just the panel gives "panel.cfg " and an
// extra file makes the comparison fail. Directory order is unspecified, so an exact comparison
// suits only a folder with one entry.
std::string files(const fs::path& dir) {
    std::string names;
    for (const auto& e : fs::directory_iterator(dir)) names += e.path().filename().string() + " ";
    return names;
}

}  // namespace

TEST(Alias, TheLineAndItsValueAreFoundAsCheckFindsThem) {
    panel::Slice value;
    const std::string marked = "\xEF\xBB\xBF; mine\r\n[fltsim]\r\nalias = Other\\panel \r\n";
    EXPECT_EQ(panel::aliasLine(marked.data(), marked.size(), value), 3);
    EXPECT_EQ(std::string(value.p, value.n), "Other\\panel");
    // Line numbers start at 1, so 0 can mean that no alias was found.
    const std::string elsewhere = "[General]\r\nalias=Other\\panel\r\n[Window00]\r\n";
    EXPECT_EQ(panel::aliasLine(elsewhere.data(), elsewhere.size(), value), 0);
    // Outside [fltsim]: in a section after it, or before any section.
    for (const std::string outside : {"[fltsim]\r\ntitle=Mine\r\n[Window00]\r\nalias=Other\\panel\r\n",
                                      "alias=Other\\panel\r\n[fltsim]\r\n[Window00]\r\n"})
        EXPECT_EQ(panel::aliasLine(outside.data(), outside.size(), value), 0) << outside;
}

TEST(Alias, PanelShowsTheAliasedPanelAndSaysSo) {
    const Aircraft a("panel");
    const CommandResult direct = runBench("panel " + a.target() + " --gauges " GAUGE_DIR);
    // Asserted before the comparison below: otherwise two runs failing alike could pass for a
    // followed alias.
    ASSERT_EQ(direct.status, 0) << direct.output;
    const CommandResult followed = runBench("panel " + (a.mine / "panel.cfg").string() + " --gauges " GAUGE_DIR);
    EXPECT_EQ(followed.status, 0) << followed.output;
    // The whole output is compared: one line naming the alias's target, then exactly what the
    // target prints when opened directly.
    EXPECT_EQ(followed.output, "panel.cfg: alias of " + a.target() + ": showing that panel\n" + direct.output);
}

TEST(Alias, AnAliasWhosePanelIsMissingIsRefused) {
    const Aircraft a("missing");
    // The folder stays and just the file goes, so the alias still leads to a valid place with no
    // panel in it.
    fs::remove(a.other / "panel.cfg");
    const CommandResult r = runBench("panel " + (a.mine / "panel.cfg").string() + " --gauges " GAUGE_DIR);
    EXPECT_EQ(r.status, 2);
    // The match must be at position 0. The reason in brackets is left open and the text after it
    // is checked separately, so the wording of the read error is not fixed here.
    EXPECT_EQ(r.output.rfind("gaugebench: panel.cfg is an alias of " + a.target() + ", which cannot be read (", 0), 0u)
        << r.output;
    EXPECT_NE(r.output.find("); the simulator shows no panel from it\n"), std::string::npos) << r.output;
}

// Mine an alias of Middle, an alias of Other: Other's panel is shown. Mine
// an alias of Other, an alias of Mine: a loop, refused by name.
TEST(Alias, AnAliasOfAnAliasIsFollowedToThePanelAndALoopRefused) {
    // Mine leads to Middle, and Middle to Other through kAlias. The expected line names Other, the
    // end of the chain, and does not mention Middle.
    const Aircraft a("chain", "[fltsim]\r\nalias=Middle\\panel\r\n");
    fs::create_directories(a.root / "Aircraft/Middle/panel");
    writeFile(a.root / "Aircraft/Middle/panel/panel.cfg", kAlias);
    const CommandResult direct = runBench("panel " + a.target() + " --gauges " GAUGE_DIR);
    ASSERT_EQ(direct.status, 0) << direct.output;
    const CommandResult followed = runBench("panel " + (a.mine / "panel.cfg").string() + " --gauges " GAUGE_DIR);
    EXPECT_EQ(followed.status, 0) << followed.output;
    EXPECT_EQ(followed.output, "panel.cfg: alias of " + a.target() + ": showing that panel\n" + direct.output);

    const Aircraft loop("loop");
    // Overwrites Other's panel with an alias back to Mine. The error starts with Other, whose
    // alias closes the loop, and then names Mine, the file reached twice.
    writeFile(loop.other / "panel.cfg", "[fltsim]\r\nalias=Mine\\panel\r\n");
    const CommandResult r = runBench("panel " + (loop.mine / "panel.cfg").string() + " --gauges " GAUGE_DIR);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "gaugebench: " + loop.target() + ": its alias names " + (loop.mine / "panel.cfg").string() +
                            ", a file these aliases have led through already: they go round in a loop, and the "
                            "simulator shows no panel from them\n");
}

TEST(Alias, EditRefusesTheAliasFileAndWritesNothing) {
    const Aircraft a("edit");
    const CommandResult r = runBench("edit " + (a.mine / "panel.cfg").string() + " --move gauge00=5,5");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "gaugebench: panel.cfg is an alias (line 2, alias=Other\\panel): the simulator shows " +
                            a.target() + " instead, so change that file; nothing written\n");
    // Both files must keep their exact bytes: the alias because it was refused, the target because
    // edit must not follow the alias and change it instead. The folder listing then shows that no
    // backup or temporary file was left beside the alias.
    EXPECT_EQ(readFile(a.mine / "panel.cfg"), kAlias);
    EXPECT_EQ(readFile(a.other / "panel.cfg"), kTheirs);
    EXPECT_EQ(files(a.mine), "panel.cfg ");
}

TEST(Alias, InstallRefusesTheAliasFileAndCopiesNothing) {
    const Aircraft a("install");
    // The gauges folder is Mine's own panel folder, so a copied library would appear in the
    // listing checked at the end.
    const CommandResult r = runBench("install " GAUGE_DIR "/Varnel_T8_MIX.gau " + (a.mine / "panel.cfg").string() +
                                     " --at 10,10 --gauges " + a.mine.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "gaugebench: panel.cfg is an alias (line 2, alias=Other\\panel): the simulator shows " +
                            a.target() + " instead, so change that file; nothing copied\n");
    EXPECT_EQ(readFile(a.mine / "panel.cfg"), kAlias);
    EXPECT_EQ(files(a.mine), "panel.cfg ");
}
