// Edit > Add gauge...'s gallery, held on the bench: its items (every library
// the panel reaches, a library of several gauges an item a gauge), the
// filter, the details and the marks of libraries already placed; Place as
// one edit of the window session, undone and redone, and placed again as a
// copy; the save's bytes and files against gaugebench install's for the same
// placements; and a folder of a thousand libraries listed without one read.
#include <fstream>
#include <map>

#include "bench/panel_host.h"
#include "edit_support.h"
#include "panel/session/window_session.h"
#include "session_support.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using Gallery = panel::GaugeGallery<bench::PanelHost>;

// The example panel where a simulator keeps an aircraft's panel: the
// throttle and the selector in the Gauges folder with a library of two
// gauges and a file that is no library; the mixture lever and a library of
// its own beside the panel (found there, copied into Gauges when placed, as
// install copies it).
fs::path stageExample(const fs::path& root) {
    const fs::path panelDir = root / "sim/Aircraft/Example/panel", gauges = root / "sim/Gauges";
    fs::create_directories(panelDir);
    fs::create_directories(gauges);
    fs::copy_file(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg", panelDir / "panel.cfg");
    fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", panelDir / "panel_background.bmp");
    fs::copy_file(kThrottle, gauges / "Ostrin.Lark_Throttle.gau");
    fs::copy_file(kSelector, gauges / "Varnel_T8_FSEL.gau");
    fs::copy_file(fixture("two_gauges"), gauges / "two_gauges.gau");
    writeFile(gauges / "notes.gau", "not a library, only words\n");
    fs::copy_file(kMixture, panelDir / "Varnel_T8_MIX.gau");
    fs::copy_file(fixture("still_other_kinds"), panelDir / "Other.gau");
    return panelDir / "panel.cfg";
}

// The gallery's items as the list shows them, a '*' after a placed one.
std::vector<std::string> items(Gallery& g) {
    std::vector<std::string> names;
    for (int i = 0; i < g.count(); ++i) {
        panel::Text t;
        g.name(i, t);
        names.push_back(std::string(t.c_str()) + (g.placed(i) ? " *" : ""));
    }
    return names;
}
int itemNamed(Gallery& g, const std::string& name) {
    for (int i = 0; i < g.count(); ++i) {
        panel::Text t;
        g.name(i, t);
        if (name == t.c_str()) return i;
    }
    ADD_FAILURE() << name << " is no item";
    return -1;
}

struct Opened {
    Gallery* g;
    explicit Opened(Session& s) : g(s.openGallery()) { EXPECT_NE(g, nullptr) << s.failure(); }
    ~Opened() { panel::unmake(g); }
};

}  // namespace

TEST(GaugeGallery, ItemsAreTheLibrariesThePanelReaches) {
    const fs::path root = emptyFolder("gauge-gallery", "items"), cfg = stageExample(root);
    Window w(cfg);
    Opened o(w.s);
    Gallery& g = *o.g;
    // The panel folder's first (its path sorts first), then the Gauges folder's, names alone until read.
    EXPECT_EQ(items(g),
              (std::vector<std::string>{"Other.gau", "Varnel_T8_MIX.gau *", "notes.gau", "Ostrin.Lark_Throttle.gau *",
                                        "two_gauges.gau", "Varnel_T8_FSEL.gau *"}));
    // The library of two gauges, drawn, becomes two items.
    panel::Text error;
    panel::GalleryFace face;
    ASSERT_TRUE(g.face(itemNamed(g, "two_gauges.gau"), face, error)) << error.c_str();
    EXPECT_TRUE(g.grew());
    EXPECT_FALSE(g.grew());
    ASSERT_NE(face.pixels, nullptr);
    EXPECT_EQ(face.height, panel::GalleryFace::kFace);  // 91 x 167 scaled into the box
    EXPECT_EQ(face.width, 91 * 64 / 167);
    EXPECT_EQ(items(g)[4], "two_gauges.gau: Twin_Left");
    EXPECT_EQ(items(g)[5], "two_gauges.gau: Twin_Right");
    ASSERT_TRUE(g.face(5, face, error));
    EXPECT_EQ(face.pixels, nullptr) << "the hosts draw only a library's first gauge";
    // A face smaller than the box keeps its size.
    ASSERT_TRUE(g.face(itemNamed(g, "Varnel_T8_MIX.gau"), face, error));
    EXPECT_EQ(face.width, 47 * 64 / 76);

    // The filter: the file name holds the words, case aside.
    ASSERT_TRUE(g.setFilter("VARNEL", error));
    EXPECT_EQ(items(g), (std::vector<std::string>{"Varnel_T8_MIX.gau *", "Varnel_T8_FSEL.gau *"}));
    ASSERT_TRUE(g.setFilter("two", error));
    EXPECT_EQ(g.count(), 2);
    ASSERT_TRUE(g.setFilter("nothing like it", error));
    EXPECT_EQ(g.count(), 0);
    ASSERT_TRUE(g.setFilter("", error));
    EXPECT_EQ(g.count(), 7);

    const struct {
        const char* item;
        const char* details;
    } cases[] = {
        {"Varnel_T8_FSEL.gau",
         "Varnel_T8_FSEL.gau, in the simulator's Gauges folder: 100 x 92 pixels at its natural size; its gauge "
         "\"Varnel_T8_FSEL\"; in this panel on 1 gauge line."},
        {"two_gauges.gau: Twin_Right",
         "91 x 167 pixels at its natural size; its gauges \"Twin_Left\", \"Twin_Right\" "
         "(the hosts run and draw the first); not in this panel yet."},
        {"Varnel_T8_MIX.gau", "Varnel_T8_MIX.gau, in the panel folder: 47 x 76"},
        {"notes.gau", "is not a gauge library the hosts can read a gauge name from."},
    };
    for (const auto& c : cases) {
        panel::Text t;
        ASSERT_TRUE(g.details(itemNamed(g, c.item), t, error)) << error.c_str();
        EXPECT_NE(std::string(t.c_str()).find(c.details), std::string::npos) << t.c_str();
    }
    panel::GalleryPlacement p;
    EXPECT_FALSE(g.placement(itemNamed(g, "notes.gau"), false, p, error));
    EXPECT_NE(std::string(error.c_str()).find("notes.gau: is not a gauge library"), std::string::npos) << error.c_str();
}

// Place is one edit at the window's top-left, undone and redone; a library
// placed already is offered as a copy under the lowest free name; Save
// writes what install writes for the same placements, the files too.
TEST(GaugeGallery, PlacingSavesWhatInstallWrites) {
    const fs::path root = emptyFolder("gauge-gallery", "place");
    const fs::path cfg = stageExample(root / "window"), byCommand = stageExample(root / "command");
    const std::string before = readFile(cfg);
    // A file already named as the first copy would be: the copy takes the next name.
    fs::copy_file(kThrottle, root / "window/sim/Gauges/Varnel_T8_FSEL_2.gau");
    fs::copy_file(kThrottle, root / "command/sim/Gauges/Varnel_T8_FSEL_2.gau");
    Window w(cfg);
    panel::Text error, question;
    auto place = [&](const char* name, bool copy) {
        Opened o(w.s);
        const int i = itemNamed(*o.g, name);
        panel::GalleryPlacement p;
        EXPECT_TRUE(o.g->placement(i, copy, p, error)) << error.c_str();
        question.clear();
        o.g->placeQuestion(i, question);
        return w.s.place(p);
    };
    auto lastLine = [&] {
        panel::Text t;
        return w.s.pickedLine(t) ? std::string(t.c_str()) : std::string();
    };
    w.s.setLayoutMode(true);
    ASSERT_TRUE(place("two_gauges.gau", false)) << w.s.failure();
    EXPECT_TRUE(question.size() == 0);
    EXPECT_EQ(lastLine(), "gauge03=two_gauges!Twin_Left, 0, 0");
    EXPECT_EQ(w.s.edited().runner().placementCount(), 4);
    ASSERT_TRUE(w.s.undo());
    EXPECT_EQ(w.s.edited().runner().placementCount(), 3);
    ASSERT_TRUE(w.s.redo());
    EXPECT_EQ(w.s.edited().runner().placementCount(), 4);

    // The selector again: the question names the copy it would make.
    ASSERT_TRUE(place("Varnel_T8_FSEL.gau", true)) << w.s.failure();
    EXPECT_NE(std::string(question.c_str())
                  .find("Varnel_T8_FSEL.gau is placed in this panel already. Place a copy of "
                        "it, Varnel_T8_FSEL_3.gau, made in the simulator's Gauges folder when the panel is saved"),
              std::string::npos)
        << question.c_str();
    EXPECT_EQ(lastLine(), "gauge04=Varnel_T8_FSEL_3!Varnel_T8_FSEL, 0, 0");
    // The copy waiting to be made takes its name: the next one is _4.
    {
        Opened o(w.s);
        question.clear();
        o.g->placeQuestion(itemNamed(*o.g, "Varnel_T8_FSEL.gau"), question);
        EXPECT_NE(std::string(question.c_str()).find("Varnel_T8_FSEL_4.gau"), std::string::npos) << question.c_str();
        // The copy's line counts as a use of the library it copies.
        EXPECT_EQ(o.g->uses(itemNamed(*o.g, "Varnel_T8_FSEL.gau")), 2);
    }
    // The mixture lever, beside the panel, again as itself.
    ASSERT_TRUE(place("Varnel_T8_MIX.gau", false)) << w.s.failure();
    EXPECT_EQ(lastLine(), "gauge05=Varnel_T8_MIX!Varnel_T8_MIX, 0, 0");  // most lines name their file now
    EXPECT_EQ(readFile(cfg), before) << "written before the save";
    EXPECT_FALSE(fs::exists(root / "window/sim/Gauges/Varnel_T8_FSEL_3.gau")) << "copied before the save";

    ASSERT_TRUE(w.s.save()) << w.s.failure();
    for (const std::string& args :
         {"install " + (root / "command/sim/Gauges/two_gauges.gau").string() + " " + byCommand.string() + " --at 0,0",
          "install " + (root / "command/sim/Gauges/Varnel_T8_FSEL.gau").string() + " " + byCommand.string() +
              " --at 0,0 --as Varnel_T8_FSEL_3.gau",
          "install " + (root / "command/sim/Aircraft/Example/panel/Varnel_T8_MIX.gau").string() + " " +
              byCommand.string() + " --at 0,0"}) {
        const CommandResult r = runBench(args);
        ASSERT_EQ(r.status, 0) << args << "\n" << r.output;
    }
    auto window = treeOf(root / "window"), command = treeOf(root / "command");
    EXPECT_EQ(window["sim/Aircraft/Example/panel/panel.cfg.bak1"], before);
    for (auto* tree : {&window, &command})
        for (auto it = tree->begin(); it != tree->end();)
            it = it->first.find(".bak") != std::string::npos ? tree->erase(it) : std::next(it);
    EXPECT_TRUE(window == command);
    EXPECT_EQ(window["sim/Gauges/Varnel_T8_FSEL_3.gau"], readFile(kSelector));
    EXPECT_EQ(window["sim/Gauges/two_gauges.gau"], readFile(fixture("two_gauges")));
    EXPECT_EQ(window["sim/Gauges/Varnel_T8_MIX.gau"], readFile(kMixture));
}

namespace {

// The bench's host, counting the libraries it reads.
struct CountingHost : bench::PanelHost {
    int reads = 0;
    char* readAll(const char* path, size_t& length, panel::Text& why) {
        ++reads;
        return PanelHost::readAll(path, length, why);
    }
    bool gaugeNames(const char* path, panel::GaugeNames& names) {
        ++reads;
        return PanelHost::gaugeNames(path, names);
    }
};

}  // namespace

// A folder of a thousand libraries: the items are its names, and only the
// library whose face is asked for is read.
TEST(GaugeGallery, AThousandLibrariesAreListedWithoutReadingOne) {
    const fs::path root = emptyFolder("gauge-gallery", "thousand"), gauges = root / "Gauges";
    fs::create_directories(gauges);
    fs::copy_file(kSelector, root / "one.gau");
    for (int i = 0; i < 1000; ++i) fs::create_hard_link(root / "one.gau", gauges / ("g" + std::to_string(i) + ".gau"));
    writeFile(root / "panel.cfg", "[Window00]\nsize_mm=100\n");
    const std::string cfg = (root / "panel.cfg").string(), folder = gauges.string(), text = readFile(cfg);
    CountingHost host;
    panel::GaugeGallery<CountingHost> g(host);
    panel::PanelRequest r;
    r.configPath = cfg.c_str();
    r.text = text.data();
    r.length = text.size();
    r.gaugesFolder = folder.c_str();
    panel::Text error;
    ASSERT_TRUE(g.open(r, error)) << error.c_str();
    EXPECT_EQ(g.count(), 1000);
    EXPECT_EQ(host.reads, 0);
    panel::GalleryFace face;
    ASSERT_TRUE(g.face(500, face, error)) << error.c_str();
    ASSERT_TRUE(g.face(500, face, error)) << error.c_str();
    EXPECT_EQ(host.reads, 1) << "a face read once, then kept";
    EXPECT_EQ(face.width, 64);
}

// A later gauge of a library of several: its line names it (FILE!GAUGE, as
// the simulator takes it), though our hosts run only a library's first
// gauge, and the window says so as it says it of a line in the file.
TEST(GaugeGallery, ALaterGaugeIsPlacedByItsName) {
    const fs::path root = emptyFolder("gauge-gallery", "later"), cfg = stageExample(root);
    Window w(cfg);
    w.s.setLayoutMode(true);
    panel::GalleryPlacement p;
    {
        Opened o(w.s);
        panel::Text error;
        panel::GalleryFace face;
        ASSERT_TRUE(o.g->face(itemNamed(*o.g, "two_gauges.gau"), face, error)) << error.c_str();
        ASSERT_TRUE(o.g->placement(itemNamed(*o.g, "two_gauges.gau: Twin_Right"), false, p, error)) << error.c_str();
    }
    EXPECT_STREQ(p.gauge, "Twin_Right");
    ASSERT_TRUE(w.s.place(p)) << w.s.failure();
    panel::Text t;
    ASSERT_TRUE(w.s.pickedLine(t));
    EXPECT_STREQ(t.c_str(), "gauge03=two_gauges!Twin_Right, 0, 0");
    EXPECT_EQ(w.s.edited().runner().placementCount(), 4);
    EXPECT_NE(w.log.find("gauge03 (line 28) two_gauges!Twin_Right, 0, 0: not found: two_gauges.gau in the simulator's "
                         "Gauges folder holds the gauge \"Twin_Left\", not \"Twin_Right\"; at 0,0 size 48x48; boxed"),
              std::string::npos)
        << w.log;
}

// The copy Place offers is named by the one rule of check, install and the
// import: an identical copy already in the folder and placed by no line
// comes first, and placing it copies nothing (the copy is there).
TEST(GaugeGallery, AnIdenticalUnplacedCopyIsOfferedFirst) {
    const fs::path root = emptyFolder("gauge-gallery", "identical"), cfg = stageExample(root);
    const fs::path gauges = root / "sim/Gauges";
    fs::copy_file(kThrottle, gauges / "Varnel_T8_FSEL_2.gau");
    fs::copy_file(kSelector, gauges / "Varnel_T8_FSEL_6.gau");
    Window w(cfg);
    w.s.setLayoutMode(true);
    panel::GalleryPlacement p;
    {
        Opened o(w.s);
        panel::Text error, question;
        const int i = itemNamed(*o.g, "Varnel_T8_FSEL.gau");
        ASSERT_TRUE(o.g->placeQuestion(i, question));
        EXPECT_NE(std::string(question.c_str()).find("Place a copy of it, Varnel_T8_FSEL_6.gau, made in"), std::string::npos)
            << question.c_str();
        ASSERT_TRUE(o.g->placement(i, true, p, error)) << error.c_str();
    }
    EXPECT_STREQ(p.as, "Varnel_T8_FSEL_6.gau");
    ASSERT_TRUE(w.s.place(p)) << w.s.failure();
    const auto before = treeOf(gauges);
    ASSERT_TRUE(w.s.save()) << w.s.failure();
    EXPECT_TRUE(treeOf(gauges) == before) << "a file was copied";
    EXPECT_NE(readFile(cfg).find("=Varnel_T8_FSEL_6!Varnel_T8_FSEL, 0, 0"), std::string::npos) << readFile(cfg);
}
