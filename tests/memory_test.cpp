// Running out of memory, at every allocation the shared code makes: each
// command, and the window's save, ends with the one sentence that says so
// and status 2, and leaves every file as it was, with no backup and no
// temporary file behind. The bench's hook fails the Nth allocation, for every
// N up to the number the operation makes when none fails.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "bench/panel_memory.h"
#include "bench/panel_host.h"
#include "panel/check/check_command.h"
#include "panel/check/gauges_command.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/install_command.h"
#include "panel/edit/new_panel_command.h"
#include "panel/run/panel_command.h"
#include "panel/session/window_session.h"
#include "edit_support.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

fs::path freshRoot(const std::string& name) { return emptyFolder("gauge-memory", name); }

// The example panel where a simulator keeps an aircraft's panel, its Gauges
// folder without the mixture lever, which waits in another folder.
fs::path stageExample(const fs::path& root) {
    const fs::path panelDir = root / "sim/Aircraft/Example/panel", gauges = root / "sim/Gauges";
    fs::create_directories(panelDir);
    fs::create_directories(gauges);
    fs::create_directories(root / "elsewhere");
    fs::copy_file(std::string(EXAMPLE_PANEL_DIR) + "/panel.cfg", panelDir / "panel.cfg");
    fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", panelDir / "panel_background.bmp");
    fs::copy_file(kThrottle, gauges / "Ostrin.Lark_Throttle.gau");
    fs::copy_file(kSelector, gauges / "Varnel_T8_FSEL.gau");
    fs::copy_file(kMixture, gauges / "Varnel_T8_MIX.gau");
    fs::copy_file(kMixture, root / "elsewhere/Varnel_T8_MIX_copy.gau");
    return panelDir / "panel.cfg";
}

// A panel opened in the window's edited panel, its first window shown.
struct Editing {
    std::string log;
    std::unique_ptr<bench::PanelHost> host = std::make_unique<bench::PanelHost>(&log);
    std::unique_ptr<bench::EditedPanel> panel = std::make_unique<bench::EditedPanel>(*host);
};
std::shared_ptr<Editing> editing(const fs::path& cfg, const std::string& text) {
    auto s = std::make_shared<Editing>();
    EXPECT_TRUE(s->panel->open(cfg.string().c_str(), nullptr, text.data(), text.size()));
    EXPECT_EQ(s->panel->show(0), 0) << s->panel->error();
    return s;
}

// The allocations an operation makes when none fails (it must succeed),
// then the operation again on a fresh copy with each of them failing in
// turn; `run` answers the status and the sentence. Returns the count.
template <class Stage, class Run>
unsigned long failEachAllocation(const char* operation, Stage stage, Run run) {
    const fs::path whole = freshRoot(std::string(operation) + "-whole");
    auto staged = stage(whole);
    std::string error;
    bench::failAllocation(0);
    EXPECT_EQ(run(staged, error), 0) << error;
    const unsigned long count = bench::allocationsSince();
    EXPECT_GT(count, 0u);

    const fs::path root = freshRoot(operation);
    auto kept = stage(root);
    const auto before = treeOf(root);
    for (unsigned long n = 1; n <= count; ++n) {
        error.clear();
        bench::failAllocation(n);
        const int status = run(kept, error);
        bench::failAllocation(0);
        EXPECT_EQ(status, 2) << operation << ", allocation " << n << " failing: " << error;
        EXPECT_NE(error.find("there is no memory to"), std::string::npos)
            << operation << ", allocation " << n << " failing: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one sentence: " << error;
        EXPECT_TRUE(treeOf(root) == before) << operation << ", allocation " << n << " failing wrote a file";
    }
    std::cout << operation << ": " << count << " allocations when none fails; each failed in turn (N = 1 to " << count
              << ")\n";
    return count;
}

// The bench's panel host with the background's pixels and the panel's
// canvas in the shared code's memory, where gaugehost keeps them, so that
// they can run out as gaugehost's do.
class ScarcePicturesHost : public bench::PanelHost {
public:
    using PanelHost::PanelHost;
    ~ScarcePicturesHost() {
        panel::releaseMemory(background_);
        panel::releaseMemory(canvas_);
    }
    ScarcePicturesHost(const ScarcePicturesHost&) = delete;
    ScarcePicturesHost& operator=(const ScarcePicturesHost&) = delete;

    bool loadBackground(const char* path, int32_t& width, int32_t& height, panel::Text& why) {
        panel::releaseMemory(background_);
        background_ = nullptr;
        if (!PanelHost::loadBackground(path, width, height, why)) return false;
        const size_t count = size_t(width) * size_t(height);
        if (const uint32_t* read = PanelHost::background(); read && (background_ = panel::makeArray<uint32_t>(count)))
            std::copy(read, read + count, background_);
        return true;
    }
    const uint32_t* background() const { return background_; }
    uint32_t* canvas(int32_t width, int32_t height) {
        panel::releaseMemory(canvas_);
        canvas_ = panel::makeArray<uint32_t>(size_t(width) * size_t(height));
        return canvas_;
    }

private:
    uint32_t* background_ = nullptr;
    uint32_t* canvas_ = nullptr;
};

}  // namespace

TEST(Memory, AnEditRunningOutWritesNothing) {
    const auto stage = [](const fs::path& root) { return stageExample(root).string(); };
    const auto run = [](const std::string& cfg, std::string& error) {
        const std::string text = readFile(cfg);
        panel::PanelEdit edits[2];
        edits[0].kind = panel::EditKind::Move;
        edits[0].argument = "gauge00=26,20";
        edits[1].kind = panel::EditKind::Remove;
        edits[1].argument = "gauge01";
        panel::EditRequest r;
        r.path = cfg.c_str();
        r.text = text.data();
        r.length = text.size();
        r.edits = edits;
        r.count = 2;
        bench::PanelFiles files;
        Collect out;
        panel::Text why;
        const int status = panel::runEdit(files, out, r, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("edit", stage, run), 0u);
}

// The gauges listing with its sheet: every library read, an alias followed,
// a library of an aircraft's own; each allocation failing in turn writes no sheet.
TEST(Memory, TheGaugesListingRunningOutWritesNoSheet) {
    const auto stage = [](const fs::path& root) {
        stageExample(root);
        fs::copy_file(fixture("two_gauges"), root / "sim/Aircraft/Example/panel/two_gauges.gau");
        fs::create_directories(root / "sim/Aircraft/Copy/panel");
        std::ofstream(root / "sim/Aircraft/Copy/panel/panel.cfg") << "[fltsim]\nalias=Example\\panel\n";
        return root;
    };
    const auto run = [](const fs::path& root, std::string& error) {
        const std::string sim = (root / "sim").string(), sheet = (root / "sheet.png").string();
        panel::GaugesRequest r;
        r.simulator = sim.c_str();
        r.sheet = sheet.c_str();
        bench::PanelHost host;
        Collect out;
        panel::Text why;
        const int status = panel::runGauges(host, out, r, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("gauges", stage, run), 0u);
}

TEST(Memory, ANewPanelRunningOutCopiesAndWritesNothing) {
    struct Staged {
        std::string folder, picture;
    };
    const auto stage = [](const fs::path& root) {
        fs::create_directories(root / "panel");
        fs::create_directories(root / "elsewhere");
        fs::copy_file(std::string(ARTWORK_DIR) + "/panel_background.bmp", root / "elsewhere/panel_background.bmp");
        return Staged{(root / "panel").string(), (root / "elsewhere/panel_background.bmp").string()};
    };
    const auto run = [](const Staged& s, std::string& error) {
        panel::NewPanelRequest r;
        r.folder = s.folder.c_str();
        r.picture = s.picture.c_str();
        bench::PanelFiles files;
        Collect out;
        panel::Text why;
        const int status = panel::runNewPanel(files, out, r, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("new-panel", stage, run), 0u);
}

TEST(Memory, AnInstallRunningOutCopiesAndWritesNothing) {
    struct Staged {
        std::string cfg, library;
        const char* as = nullptr;
    };
    const auto stage = [](const fs::path& root) {
        return Staged{stageExample(root).string(), (root / "elsewhere/Varnel_T8_MIX_copy.gau").string()};
    };
    // A copy under a new name, beside the library of the same gauge placed already.
    const auto stageCopy = [](const fs::path& root) {
        return Staged{stageExample(root).string(), (root / "sim/Gauges/Varnel_T8_MIX.gau").string(),
                      "Varnel_T8_MIX_2.gau"};
    };
    const auto run = [](const Staged& s, std::string& error) {
        const std::string text = readFile(s.cfg);
        panel::InstallRequest r;
        r.as = s.as;
        r.library = s.library.c_str();
        r.configPath = s.cfg.c_str();
        r.text = text.data();
        r.length = text.size();
        r.place = "140,30";
        bench::PanelFiles files;
        Collect out;
        panel::Text why;
        const int status = panel::runInstall(files, out, r, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("install", stage, run), 0u);
    EXPECT_GT(failEachAllocation("install --as", stageCopy, run), 0u);
}

// A window imported from another simulator's aircraft: the other panel
// read, its background copied under a new name (the example's picture has its
// name), one library copied and one found there already, and each clash
// looked for on the panel as edited.
TEST(Memory, AnImportRunningOutCopiesAndWritesNothing) {
    const auto stage = [](const fs::path& root) {
        const fs::path cfg = stageExample(root), other = root / "fs9/Aircraft/Radio/panel";
        fs::create_directories(other);
        fs::create_directories(root / "fs9/Gauges");
        std::ofstream(other / "panel.cfg", std::ios::binary)
            << "[Window Titles]\r\nWindow01=Radios\r\n[Window00]\r\n[Window01]\r\nfile=panel_background.bmp\r\n"
               "ident=RADIOS\r\ngauge00=Varnel_T8_MIX_copy!Varnel_T8_MIX, 1, 2\r\ngauge01=Varnel_T8_FSEL, 3, 4\r\n";
        std::ofstream(other / "panel_background.bmp", std::ios::binary) << bitmap(16, 8, 8);
        fs::copy_file(kMixture, other / "Varnel_T8_MIX_copy.gau");
        fs::copy_file(kSelector, root / "fs9/Gauges/Varnel_T8_FSEL.gau");
        return std::make_pair(cfg.string(), (other / "panel.cfg:01").string());
    };
    const auto run = [](const std::pair<std::string, std::string>& s, std::string& error) {
        const std::string text = readFile(s.first);
        panel::PanelEdit edits[2];
        edits[0].kind = panel::EditKind::ImportWindow;
        edits[0].argument = s.second.c_str();
        edits[1].kind = panel::EditKind::Set;
        edits[1].window = panel::PanelEdit::kAddedWindow;
        edits[1].argument = "visible=1";
        panel::EditRequest r;
        r.path = s.first.c_str();
        r.text = text.data();
        r.length = text.size();
        r.edits = edits;
        r.count = 2;
        bench::PanelFiles files;
        Collect out;
        panel::Text why;
        const int status = panel::runEdit(files, out, r, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("edit --import-window", stage, run), 0u);
}

// The window's save of an add (its library copied at the save) and a move.
TEST(Memory, TheWindowsSaveRunningOutCopiesAndWritesNothing) {
    const auto stage = [](const fs::path& root) {
        const fs::path cfg = stageExample(root);
        auto s = editing(cfg, readFile(cfg));
        panel::Text why;
        const std::string mixture = (root / "elsewhere/Varnel_T8_MIX_copy.gau").string();
        EXPECT_TRUE(s->panel->add(mixture.c_str(), 140, 30, why)) << why.c_str();
        EXPECT_TRUE(s->panel->nudge(1, 0, why)) << why.c_str();
        return s;
    };
    const auto run = [](const std::shared_ptr<Editing>& s, std::string& error) {
        Collect out;
        panel::Text why;
        const int status = s->panel->save(out, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("window save", stage, run), 0u);
}

// Window > Import window... and the save after it: each allocation of the
// import's reading, its edit, its clashes looked for and its files copied
// fails in turn; an import refused so keeps no edit, and nothing is copied.
TEST(Memory, TheWindowsImportRunningOutKeepsNoEditAndCopiesNothing) {
    const auto stage = [](const fs::path& root) {
        const fs::path cfg = stageExample(root), other = root / "fs9/Aircraft/Radio/panel";
        fs::create_directories(other);
        std::ofstream(other / "panel.cfg", std::ios::binary)
            << "[Window00]\r\n[Window01]\r\nfile=panel_background.bmp\r\ngauge00=Varnel_T8_MIX_copy!Varnel_T8_MIX, 1, 2\r\n"
               "gauge01=Varnel_T8_FSEL, 3, 4\r\n";
        std::ofstream(other / "panel_background.bmp", std::ios::binary) << bitmap(16, 8, 8);
        fs::copy_file(kMixture, other / "Varnel_T8_MIX_copy.gau");
        auto s = editing(cfg, readFile(cfg));
        return std::make_pair(s, (other / "panel.cfg:01").string());
    };
    const auto run = [](const std::pair<std::shared_ptr<Editing>, std::string>& s, std::string& error) {
        Collect out;
        panel::Text why;
        if (!s.first->panel->unsaved() && !s.first->panel->importWindow(s.second.c_str(), out, why)) {
            EXPECT_FALSE(s.first->panel->canUndo()) << why.c_str();
            error = why.c_str();
            return 2;
        }
        const int status = s.first->panel->save(out, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("window import", stage, run), 0u);

    // The list of the other panel's windows and a still picture of one.
    const auto list = [](const std::pair<std::shared_ptr<Editing>, std::string>& s, std::string& error) {
        std::string dropped;
        bench::PanelHost pictures(&dropped);
        panel::ImportChoice<bench::PanelHost, bench::BatchHost> choice(pictures);
        panel::Text why;
        const std::string other = s.second.substr(0, s.second.rfind(':'));
        if (!choice.read(*s.first->host, other.c_str(), s.first->panel->path(), why)) {
            error = why.c_str();
            return 2;
        }
        if (!choice.still(1).pixels) {
            error = choice.error();
            return 2;
        }
        return 0;
    };
    EXPECT_GT(failEachAllocation("window import list", stage, list), 0u);
}

// Tools > Fix panel's edit and its save: each allocation of check's mend, of
// the edited text kept and of the save fails in turn; a fix refused so keeps
// no edit.
TEST(Memory, TheWindowsFixRunningOutWritesNothing) {
    const auto stage = [](const fs::path& root) {
        const fs::path cfg = stageExample(root);
        // A gap in the gauge numbers: gauge02 written as gauge04, which Fix renumbers.
        std::string text = readFile(cfg);
        const size_t at = text.find("gauge02=");
        EXPECT_NE(at, std::string::npos);
        text.replace(at, 8, "gauge04=");
        std::ofstream(cfg, std::ios::binary | std::ios::trunc) << text;
        auto s = editing(cfg, text);
        return s;
    };
    const auto run = [](const std::shared_ptr<Editing>& s, std::string& error) {
        Collect out;
        panel::Text why;
        if (!s->panel->unsaved() && !s->panel->fix(why)) {
            EXPECT_FALSE(s->panel->canUndo()) << why.c_str();
            error = why.c_str();
            return 2;
        }
        const int status = s->panel->save(out, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("window fix", stage, run), 0u);
}

// A move in layout mode after an earlier edit, then its undo and redo: each
// allocation fails in turn; a move refused so keeps no edit and the text as it was.
TEST(Memory, TheWindowsMoveRunningOutKeepsNoEdit) {
    const auto stage = [](const fs::path& root) {
        const fs::path cfg = stageExample(root);
        auto s = editing(cfg, readFile(cfg));
        panel::Text why;
        EXPECT_TRUE(s->panel->retitle("Before the move", why)) << why.c_str();
        s->panel->layout().pick(0);
        return s;
    };
    const auto run = [](const std::shared_ptr<Editing>& s, std::string& error) {
        const panel::PanelRequest before = s->panel->asShown();
        const std::string text(before.text, before.length);
        panel::Text why;
        s->panel->layout().pick(0);
        if (!s->panel->nudge(1, 0, why)) {
            const panel::PanelRequest after = s->panel->asShown();
            EXPECT_EQ(std::string(after.text, after.length), text) << why.c_str();
            EXPECT_FALSE(s->panel->canRedo());
            error = why.c_str();
            return 2;
        }
        const bool back = s->panel->undo(why) && s->panel->redo(why) && s->panel->undo(why);
        error = why.c_str();
        return back ? 0 : 2;
    };
    EXPECT_GT(failEachAllocation("window move", stage, run), 0u);
}

// The panel command: its configuration, its runner and a gauge for each library.
TEST(Memory, APanelRunningOutIsNotShown) {
    const auto stage = [](const fs::path& root) { return stageExample(root).string(); };
    const auto run = [](const std::string& cfg, std::string& error) {
        const bench::PanelFile file(cfg, "");
        std::string log;
        bench::PanelHost host(&log);
        panel::Case c;
        panel::Text why;
        const int status =
            panel::runPanelCommand<bench::BatchHost>(host, file.request(0), c, nullptr, nullptr, 0, 0, 1, nullptr, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GE(failEachAllocation("panel", stage, run), 5u) << "the record, the runner and the three libraries";
}

// The panel command saving its picture, with the background's pixels and
// the canvas in the shared memory as gaugehost has them: the runner says
// when either runs out, and no picture is written.
TEST(Memory, APanelsPicturesRunningOutAreNotDrawn) {
    const auto stage = [](const fs::path& root) { return stageExample(root).string(); };
    std::set<std::string> sentences;
    const auto run = [&](const std::string& cfg, std::string& error) {
        const bench::PanelFile file(cfg, "");
        const std::string picture = (fs::path(cfg).parent_path() / "shown.png").string();
        std::string log;
        ScarcePicturesHost host(&log);
        panel::Case c;
        panel::Text why;
        const int status = panel::runPanelCommand<bench::BatchHost>(host, file.request(0), c, nullptr, nullptr, 0, 0,
                                                                    1, picture.c_str(), why);
        error = why.c_str();
        sentences.insert(error);
        return status;
    };
    failEachAllocation("panel pictures", stage, run);
    EXPECT_TRUE(sentences.count("panel.cfg: there is no memory to draw the panel")) << "the canvas";
    EXPECT_TRUE(sentences.count("panel_background.bmp: there is no memory to read its pixels")) << "the background";
}

// The panel drawn still, every library read from its bytes: a still picture
// without memory ends the panel with the sentence and status 2, never a box
// drawn in its place with status 0.
TEST(Memory, APanelsStillPicturesRunningOutAreNotShown) {
    const auto stage = [](const fs::path& root) { return stageExample(root).string(); };
    const auto run = [](const std::string& cfg, std::string& error) {
        const bench::PanelFile file(cfg, "");
        std::string log;
        bench::PanelHost host(&log);
        panel::Case c;
        panel::Text why;
        panel::PanelRequest request = file.request(0);
        request.still = true;
        const int status =
            panel::runPanelCommand<bench::BatchHost>(host, request, c, nullptr, nullptr, 0, 0, 1, nullptr, why);
        error = why.c_str();
        return status;
    };
    failEachAllocation("still panel", stage, run);
}

// check --fix on the example panel saved with a byte order mark and a gap in
// its gauge numbers: every fix or none, and the one sentence.
TEST(Memory, ACheckRunningOutMendsAndWritesNothing) {
    const auto stage = [](const fs::path& root) {
        const fs::path cfg = stageExample(root);
        std::string text = readFile(cfg);
        const size_t at = text.find("gauge02=");
        text.replace(at, 7, "gauge05");
        std::ofstream(cfg, std::ios::binary) << "\xEF\xBB\xBF" << text;
        return cfg.string();
    };
    const auto run = [](const std::string& cfg, std::string& error) {
        const std::string text = readFile(cfg);
        panel::CheckRequest r;
        r.path = cfg.c_str();
        r.text = text.data();
        r.length = text.size();
        r.fix = true;
        bench::PanelHost host;
        Collect out;
        panel::Text why;
        const int status = panel::runCheck(host, out, r, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("check", stage, run), 0u);
}

// The panel window's session, as gaugehost's window drives it: opening a
// panel, a layout gesture, a window edit, Tools > Check panel and Fix. Each
// of their allocations failing in turn ends the operation with the one
// sentence (in the log too) and writes nothing.
namespace {

using Session = panel::WindowSession<bench::PanelHost, bench::BatchHost, bench::PanelHost>;

struct OpenWindow {
    std::string log;
    std::unique_ptr<bench::PanelHost> host = std::make_unique<bench::PanelHost>(&log);
    std::unique_ptr<Session> session = std::make_unique<Session>(*host, *host);
    std::string cfg, text;
};

std::shared_ptr<OpenWindow> openWindow(const fs::path& root) {
    auto w = std::make_shared<OpenWindow>();
    w->cfg = stageExample(root).string();
    // A gap in the gauge numbers, which Fix renumbers.
    w->text = readFile(w->cfg);
    w->text.replace(w->text.find("gauge02="), 8, "gauge04=");
    std::ofstream(w->cfg, std::ios::binary | std::ios::trunc) << w->text;
    EXPECT_TRUE(w->session->open(w->cfg.c_str(), nullptr, w->text.data(), w->text.size())) << w->session->failure();
    return w;
}

// The session's answer as a command's: 0, or 2 with its sentence, which the log has too.
int answered(OpenWindow& w, bool ok, std::string& error) {
    if (ok) return 0;
    error = w.session->failure();
    EXPECT_NE(w.log.find("error: " + error), std::string::npos) << "not in the log: " << error;
    return 2;
}

}  // namespace

TEST(Memory, TheWindowSessionRunningOutSaysSoAndWritesNothing) {
    struct Operation {
        const char* name;
        bool (*run)(Session&);
    };
    const Operation operations[] = {
        {"window gesture",
         [](Session& s) {
             s.setLayoutMode(true);
             s.pointer(150, 80, panel::kPressBits);
             s.pointer(160, 84, panel::kDragBits);
             return s.release();
         }},
        {"window edit", [](Session& s) { return s.setProperty("size_mm", "400"); }},
        {"window check", [](Session& s) { return s.check(); }},
        {"window fix panel", [](Session& s) { return s.fix(); }},
    };
    for (const Operation& o : operations) {
        SCOPED_TRACE(o.name);
        const auto run = [&o](const std::shared_ptr<OpenWindow>& w, std::string& error) {
            return answered(*w, o.run(*w->session), error);
        };
        EXPECT_GT(failEachAllocation(o.name, openWindow, run), 0u);
    }
}

// The session's first window drawn with the background's pixels and the
// canvas in the shared memory, as gaugehost's window has them.
TEST(Memory, TheWindowSessionsPicturesRunningOutSaySo) {
    using ScarceSession = panel::WindowSession<ScarcePicturesHost, bench::BatchHost, ScarcePicturesHost>;
    const auto stage = [](const fs::path& root) { return stageExample(root).string(); };
    std::set<std::string> sentences;
    const auto run = [&](const std::string& cfg, std::string& error) {
        std::string log;
        auto host = std::make_unique<ScarcePicturesHost>(&log);
        auto session = std::make_unique<ScarceSession>(*host, *host);
        const std::string text = readFile(cfg);
        if (session->open(cfg.c_str(), nullptr, text.data(), text.size())) return 0;
        error = session->failure();
        EXPECT_NE(log.find("error: " + error), std::string::npos) << "not in the log: " << error;
        sentences.insert(error);
        return 2;
    };
    failEachAllocation("window pictures", stage, run);
    EXPECT_TRUE(sentences.count("panel.cfg: there is no memory to draw the panel")) << "the canvas";
    EXPECT_TRUE(sentences.count("panel_background.bmp: there is no memory to read its pixels")) << "the background";
}

TEST(Memory, TheWindowSessionsOpeningRunningOutSaysSo) {
    const auto stage = [](const fs::path& root) { return stageExample(root).string(); };
    const auto run = [](const std::string& cfg, std::string& error) {
        OpenWindow w;
        const std::string text = readFile(cfg);
        return answered(w, w.session->open(cfg.c_str(), nullptr, text.data(), text.size()), error);
    };
    EXPECT_GT(failEachAllocation("window opening", stage, run), 0u);
}

// Edit > Add gauge...'s gallery: opened, every face drawn and every item's
// details (a library of two gauges among them, which becomes two items), the
// filter, and the selector placed again as a copy; then the save that makes
// the copy. Each allocation failing in turn says so and places nothing.
namespace {

std::shared_ptr<OpenWindow> openWithTwoGauges(const fs::path& root) {
    auto w = openWindow(root);
    fs::copy_file(fixture("two_gauges"), fs::path(w->cfg).parent_path() / "two_gauges.gau");
    return w;
}

// The selector's copy placed from the gallery; false with the sentence.
bool placeSelectorCopy(Session& s, std::string& error) {
    auto* g = s.openGallery();
    if (!g) return error = s.failure(), false;
    panel::Text why;
    panel::GalleryFace face;
    bool ok = true;
    for (int i = 0; ok && i < g->count(); ++i) {
        panel::Text details;
        ok = g->face(i, face, why) && g->details(i, details, why);
    }
    panel::GalleryPlacement p;
    ok = ok && g->setFilter("FSEL", why) && g->count() == 1 && g->placement(0, true, p, why);
    panel::unmake(g);
    if (!ok) return error = why.c_str(), false;
    if (!s.place(p)) return error = s.failure(), false;
    return true;
}

}  // namespace

TEST(Memory, TheGalleryRunningOutSaysSoAndPlacesNothing) {
    const auto run = [](const std::shared_ptr<OpenWindow>& w, std::string& error) {
        const panel::PanelRequest before = w->session->edited().asShown();
        const std::string text(before.text, before.length);
        if (placeSelectorCopy(*w->session, error)) return 0;
        const panel::PanelRequest after = w->session->edited().asShown();
        EXPECT_EQ(std::string(after.text, after.length), text) << error;
        EXPECT_FALSE(w->session->unsaved()) << error;
        return 2;
    };
    EXPECT_GT(failEachAllocation("window gallery", openWithTwoGauges, run), 0u);
    const auto placed = [](const fs::path& root) {
        auto w = openWithTwoGauges(root);
        std::string error;
        EXPECT_TRUE(placeSelectorCopy(*w->session, error)) << error;
        return w;
    };
    const auto save = [](const std::shared_ptr<OpenWindow>& w, std::string& error) {
        return answered(*w, w->session->save(), error);
    };
    EXPECT_GT(failEachAllocation("window gallery save", placed, save), 0u);
}

// check of an alias of an alias of the example panel: each allocation of
// following them, and of the aliased panel's check, failing in turn.
TEST(Memory, ACheckOfAnAliasRunningOutSaysSo) {
    const auto stage = [](const fs::path& root) {
        stageExample(root);
        for (const auto& [from, to] : {std::pair<const char*, const char*>{"Mine", "Middle"}, {"Middle", "Example"}}) {
            const fs::path dir = root / "sim/Aircraft" / from / "panel";
            fs::create_directories(dir);
            std::ofstream(dir / "panel.cfg", std::ios::binary) << "[fltsim]\r\nalias=" << to << "\\panel\r\n";
        }
        return (root / "sim/Aircraft/Mine/panel/panel.cfg").string();
    };
    const auto run = [](const std::string& cfg, std::string& error) {
        const std::string text = readFile(cfg);
        panel::CheckRequest r;
        r.path = cfg.c_str();
        r.text = text.data();
        r.length = text.size();
        bench::PanelHost host;
        Collect out;
        panel::Text why;
        const int status = panel::runCheck(host, out, r, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("check of an alias", stage, run), 0u);
}
