// Running out of memory, at every allocation the shared code makes: each
// command, and the window's save, ends with the one sentence that says so
// and status 2, and leaves every file as it was, with no backup and no
// temporary file behind. The bench's hook fails the Nth allocation, for every
// N up to the number the operation makes when none fails.
#include <fstream>
#include <map>

#include "bench/panel_memory.h"
#include "bench/panel_host.h"
#include "panel/check_command.h"
#include "panel/edit_command.h"
#include "panel/install_command.h"
#include "panel/panel_command.h"
#include "edit_support.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

fs::path freshRoot(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("gauge-memory-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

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

// Every file under a folder and its bytes: what "nothing written" compares.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readFile(e.path());
    return files;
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

TEST(Memory, AnInstallRunningOutCopiesAndWritesNothing) {
    struct Staged {
        std::string cfg, library;
    };
    const auto stage = [](const fs::path& root) {
        return Staged{stageExample(root).string(), (root / "elsewhere/Varnel_T8_MIX_copy.gau").string()};
    };
    const auto run = [](const Staged& s, std::string& error) {
        const std::string text = readFile(s.cfg);
        panel::InstallRequest r;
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
}

// The window's save of an add (its library copied at the save) and a move.
TEST(Memory, TheWindowsSaveRunningOutCopiesAndWritesNothing) {
    struct Staged {
        std::string log;
        std::unique_ptr<bench::PanelHost> host = std::make_unique<bench::PanelHost>(&log);
        std::unique_ptr<bench::EditedPanel> panel = std::make_unique<bench::EditedPanel>(*host);
    };
    const auto stage = [](const fs::path& root) {
        const fs::path cfg = stageExample(root);
        auto s = std::make_shared<Staged>();
        const std::string text = readFile(cfg);
        EXPECT_TRUE(s->panel->open(cfg.string().c_str(), nullptr, text.data(), text.size()));
        EXPECT_EQ(s->panel->show(0), 0) << s->panel->error();
        panel::Text why;
        const std::string mixture = (root / "elsewhere/Varnel_T8_MIX_copy.gau").string();
        EXPECT_TRUE(s->panel->add(mixture.c_str(), 140, 30, why)) << why.c_str();
        EXPECT_TRUE(s->panel->nudge(1, 0, why)) << why.c_str();
        return s;
    };
    const auto run = [](const std::shared_ptr<Staged>& s, std::string& error) {
        Collect out;
        panel::Text why;
        const int status = s->panel->save(out, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("window save", stage, run), 0u);
}

// Tools > Fix panel's edit saved: the window's save applies check's mend
// again, and each of its allocations, and the save's, fails in turn.
TEST(Memory, TheWindowsFixRunningOutWritesNothing) {
    struct Staged {
        std::string log;
        std::unique_ptr<bench::PanelHost> host = std::make_unique<bench::PanelHost>(&log);
        std::unique_ptr<bench::EditedPanel> panel = std::make_unique<bench::EditedPanel>(*host);
    };
    const auto stage = [](const fs::path& root) {
        const fs::path cfg = stageExample(root);
        // A gap in the gauge numbers: gauge02 written as gauge04, which Fix renumbers.
        std::string text = readFile(cfg);
        const size_t at = text.find("gauge02=");
        EXPECT_NE(at, std::string::npos);
        text.replace(at, 8, "gauge04=");
        std::ofstream(cfg, std::ios::binary | std::ios::trunc) << text;
        auto s = std::make_shared<Staged>();
        EXPECT_TRUE(s->panel->open(cfg.string().c_str(), nullptr, text.data(), text.size()));
        EXPECT_EQ(s->panel->show(0), 0) << s->panel->error();
        panel::Text why;
        EXPECT_TRUE(s->panel->fix(why)) << why.c_str();
        return s;
    };
    const auto run = [](const std::shared_ptr<Staged>& s, std::string& error) {
        Collect out;
        panel::Text why;
        const int status = s->panel->save(out, why);
        error = why.c_str();
        return status;
    };
    EXPECT_GT(failEachAllocation("window fix", stage, run), 0u);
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
