// The libraries under a real Windows API, and the bench proved against it:
// gaugehost.exe ran every case of tests/windows/cases.txt under Wine in the
// emulated PC (the windows_pc_run step); here the bench runs the same cases
// at the same bases, and every answer must be identical. Pictures are compared
// pixel for pixel, and bad input must end gaugehost with one sentence and the
// bench's exit status.
#include <LIEF/PE.hpp>
#include <fstream>
#include <map>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "bench/batch_host.h"
#include "bench/panel_host.h"
#include "panel/check/gauges_command.h"
#include "panel/make/kit_template.h"
#include "panel/session/new_gauge_window.h"
#include "panel/session/new_panel_window.h"
#include "panel/session/window_session.h"
#include "test_support.h"

using namespace bench;
using namespace testing_support;

namespace {

const std::string kResults = WINDOWS_RESULTS;
const std::string kCases = std::string(TESTS_DIR) + "/windows/cases.txt";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Answers per case: the "> case" line and the lines after it.
using Answers = std::vector<std::pair<std::string, std::string>>;
Answers byCase(const std::string& output) {
    Answers out;
    for (const auto& l : lines(output)) {
        if (l.rfind("> ", 0) == 0)
            out.push_back({l.substr(2), ""});
        else if (!out.empty())
            out.back().second += l + "\n";
    }
    return out;
}

std::string nativeOutput() { return readText(kResults + "/1.stdout"); }

// Where Windows put each library, in case order. Not always at its preferred
// base even when that was free to Windows: Wine leaves the range the gauges
// prefer to Linux, whose own mappings there move from run to run.
std::vector<std::string> loadBases(const std::string& native) {
    std::vector<std::string> bases;
    const std::regex loaded(R"(^library \S+ at (0x[0-9A-F]+))");
    for (const auto& l : lines(native)) {
        std::smatch m;
        if (std::regex_search(l, m, loaded)) bases.push_back(m[1]);
    }
    return bases;
}

// The panels the PC showed, laid out again for the bench as they were staged:
// the example where a simulator keeps an aircraft's panel, the odd panel with
// a gauges folder of its own.
std::string stagePanels() {
    namespace fs = std::filesystem;
    const fs::path root = temporary("gauge-panels");
    const fs::path example = root / "sim/Aircraft/Example/panel", odd = root / "odd";
    fs::create_directories(example);
    fs::create_directories(root / "sim/Gauges");
    fs::create_directories(odd / "gauges");
    const auto copy = [](const fs::path& from, const fs::path& to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    };
    const fs::path background = fs::path(ARTWORK_DIR) / "panel_background.bmp";
    copy(fs::path(TESTS_DIR) / "../examples/panel/panel.cfg", example / "panel.cfg");
    copy(background, example / "panel_background.bmp");
    copy(fs::path(TESTS_DIR) / "panels/odd_panel.cfg", odd / "panel.cfg");
    copy(background, odd / "panel_background.bmp");
    for (const auto& g : {kThrottle, kMixture, kSelector}) {
        copy(g, root / "sim/Gauges" / fs::path(g).filename());
        copy(g, odd / "gauges" / fs::path(g).filename());
    }
    copy(fixture("misbehaves_on_update"), odd / "gauges/misbehaves_on_update.gau");
    copy(fixture("no_linkage"), odd / "gauges/no_linkage.gau");
    fs::create_directories(root / "overlays");
    copy(fs::path(TESTS_DIR) / "panels/overlays_panel.cfg", root / "overlays/panel.cfg");
    copy(fs::path(TESTS_DIR) / "panels/stray_black.bmp", root / "overlays/stray_black.bmp");
    for (const auto& g : {kMixture, kSelector}) copy(g, root / "overlays" / fs::path(g).filename());
    fs::create_directories(odd / "big_first_window");
    for (const char* f : {"panel.cfg", "huge.bmp"})
        copy(fs::path(TESTS_DIR) / "panels/big_first_window" / f, odd / "big_first_window" / f);
    return root.string();
}

// The bench's answers to the same cases, with each library loaded where
// Windows loaded it, so that every address compares.
std::string benchAnswers(const std::string& casesText, const std::string& native,
                         const std::function<std::string(const std::string&)>& libraryPath) {
    const auto bases = loadBases(native);
    std::string cases;
    size_t next = 0;
    for (auto l : lines(casesText)) {
        if (l.rfind("library ", 0) == 0) {
            const auto at = l.find(" rebased");
            const std::string name = l.substr(8, at == std::string::npos ? std::string::npos : at - 8);
            l = "library " + libraryPath(name);
            if (next < bases.size()) l += " at " + bases[next++];
        }
        if (l.rfind("panel ", 0) == 0) {
            // The panels' folders, staged for the bench as the PC had them.
            static const std::string root = stagePanels();
            l = std::regex_replace(l, std::regex("^panel (\\S+)"), "panel " + root + "/$1");
            l = std::regex_replace(l, std::regex(" gauges (\\S+)"), " gauges " + root + "/$1");
        }
        cases += l + "\n";
    }
    const std::string file = writeTemp("bench_cases.txt", std::vector<uint8_t>(cases.begin(), cases.end()));
    const auto pictures = std::filesystem::path(file).parent_path() / "pictures";
    std::filesystem::create_directories(pictures);
    const auto r = runBench("batch " + file + " --out " + pictures.string());
    return r.output;
}

std::string benchOutput(const std::string& native) {
    return benchAnswers(readText(kCases), native, [](const std::string& name) { return std::string(GAUGE_DIR) + "/" + name; });
}

// Every file under `windows` is the one under `bench` of its name, byte for
// byte, and no file is one side's only; the bench's names.
std::set<std::string> expectTheSameFiles(const std::filesystem::path& windows, const std::filesystem::path& bench) {
    namespace fs = std::filesystem;
    std::set<std::string> windowsFiles, benchFiles;
    for (const auto& [top, into] : {std::pair{windows, &windowsFiles}, std::pair{bench, &benchFiles}})
        for (const auto& f : fs::recursive_directory_iterator(top))
            if (f.is_regular_file()) into->insert(fs::relative(f.path(), top).generic_string());
    EXPECT_EQ(windowsFiles, benchFiles);
    for (const auto& f : benchFiles)
        EXPECT_EQ(readText((windows / f).string()), readText((bench / f).string())) << f;
    return benchFiles;
}

// How many pixels of a Windows capture differ from the bench's picture, the
// capture lying at (x, y) in it.
int differingPixels(const Image& windows, const Image& bench, int x = 0, int y = 0) {
    int differing = 0;
    for (int row = 0; row < windows.height; ++row)
        for (int column = 0; column < windows.width; ++column)
            differing += !(windows.at(column, row) == bench.at(x + column, y + row));
    return differing;
}

// Without the PC's answers every test fails here: a guard of the whole suite
// would have gtest skip its tests, and a skipped comparison has compared nothing.
class WindowsHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kResults + "/1.stdout"))
            << "the emulated PC left no answers in " << kResults << "; the windows_pc_run step failed";
    }
};

TEST_F(WindowsHost, AnswersEveryCaseAsTheBenchDoes) {
    const std::string native = nativeOutput();
    const Answers windows = byCase(native), bench = byCase(benchOutput(native));
    ASSERT_EQ(windows.size(), bench.size()) << "the hosts answered a different number of cases";
    size_t compared = 0;
    for (size_t i = 0; i < windows.size(); ++i) {
        // The same kind of case (its paths differ from host to host).
        ASSERT_EQ(windows[i].first.substr(0, windows[i].first.find(' ')),
                  bench[i].first.substr(0, bench[i].first.find(' ')))
            << "case " << i + 1;
        EXPECT_EQ(windows[i].second, bench[i].second) << "case " << i + 1 << ": " << windows[i].first;
        EXPECT_EQ(windows[i].second.find("error:"), std::string::npos) << windows[i].first << "\n" << windows[i].second;
        ++compared;
    }
    std::cout << "compared " << compared << " cases\n";
    EXPECT_GT(compared, 200u);
}

// With its preferred base taken, Windows must move each library, and every
// answer above then came from a relocated copy.
TEST_F(WindowsHost, LoadsEveryLibraryAgainWithItsPreferredBaseTaken) {
    const std::regex moved(R"(^library (\S+) at (0x[0-9A-F]+), not its preferred base (0x[0-9A-F]+)$)");
    std::set<std::string> relocated;
    for (const auto& [line, answer] : byCase(nativeOutput())) {
        if (line.rfind("library ", 0) != 0 || line.find(" rebased") == std::string::npos) continue;
        std::smatch m;
        const std::string first = answer.substr(0, answer.find('\n'));
        ASSERT_TRUE(std::regex_match(first, m, moved)) << line << ": " << answer;
        EXPECT_NE(m[2], m[3]);
        relocated.insert(m[1]);
    }
    EXPECT_EQ(relocated,
              (std::set<std::string>{"Ostrin.Lark_Throttle.gau", "Varnel_T8_MIX.gau", "Varnel_T8_FSEL.gau"}));
}

// A 32-bit top-down BMP as gaugehost writes it.
Image readBmp(const std::string& path) {
    const auto b = readBytes(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
    int32_t width, height;
    uint32_t offset;
    std::memcpy(&offset, &b[10], 4);
    std::memcpy(&width, &b[18], 4);
    std::memcpy(&height, &b[22], 4);
    if (height >= 0 || b.size() < offset + size_t(width) * size_t(-height) * 4) return {};
    Image image(width, -height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = {b[offset + 4 * i + 2], b[offset + 4 * i + 1], b[offset + 4 * i]};
    return image;
}

TEST_F(WindowsHost, DrawsEveryPicturePixelForPixelAsTheBench) {
    const std::regex render(R"(^render (\S+)(?: set (0x[0-9A-Fa-f]+)=(-?\d+))?$)");
    const std::map<std::string, std::string> libraries = {
        {"throttle", kThrottle}, {"mixture", kMixture}, {"selector", kSelector}};
    int pictures = 0;
    for (const auto& l : lines(readText(kCases))) {
        std::smatch m;
        if (!std::regex_match(l, m, render)) continue;
        const std::string name = m[1];
        const Image windows = readBmp(kResults + "/" + name + ".bmp");
        ASSERT_GT(windows.width, 0) << name << ".bmp is missing or not a 32-bit BMP";
        GaugeHost host(libraries.at(name.substr(0, name.find('_'))));
        std::map<uint32_t, int32_t> settings;
        if (m[2].matched) settings[uint32_t(std::stoul(m[2], nullptr, 16))] = std::stoi(m[3]);
        host.start(settings);
        const Image bench = host.draw();
        ASSERT_EQ(windows.width, bench.width) << name;
        ASSERT_EQ(windows.height, bench.height) << name;
        for (int y = 0; y < bench.height; ++y)
            for (int x = 0; x < bench.width; ++x)
                if (!(windows.at(x, y) == bench.at(x, y))) {
                    const Rgb w = windows.at(x, y), e = bench.at(x, y);
                    FAIL() << name << ": pixel " << x << "," << y << " is " << int(w.r) << "," << int(w.g) << ","
                           << int(w.b) << " under Windows and " << int(e.r) << "," << int(e.g) << "," << int(e.b)
                           << " in the bench";
                }
        ++pictures;
    }
    EXPECT_GT(pictures, 40);
}

// Line N of tests/windows/commands.txt, its exit status and what it printed.
struct NativeRun {
    int status;
    std::string out, err;
};
NativeRun nativeRun(int line) {
    const std::string base = kResults + "/" + std::to_string(line);
    const std::string status = readText(base + ".status");
    return {status.empty() ? -1 : std::stoi(status), readText(base + ".stdout"), readText(base + ".stderr")};
}

struct BadInput {
    int line;
    int status;
    std::string says;
    std::string benchArgs;  // the same in the bench, which must agree on the status
};

TEST_F(WindowsHost, EndsBadInputWithOneSentenceAndTheBenchStatus) {
    const std::string misbehaving = fixture("misbehaving");
    const auto mixture = readBytes(kMixture);
    const std::string truncated =
        writeTemp("truncated.gau", std::vector<uint8_t>(mixture.begin(), mixture.begin() + 2048));
    const std::vector<BadInput> table = {
        {2, 2, "missing.gau: there is no such file", ""},
        {3, 2, "not_a_library.gau: is not a Windows library", ""},
        {4, 2, "has no export named Linkage", "inspect " + fixture("no_linkage")},
        {5, 1, "readsNull faulted: exception 0xC0000005 (access violation reading 0x0)",
         "call " + misbehaving + " readsNull 0"},
        {6, 1, "wrongCleanup removed 0 bytes of arguments from the stack", "call " + misbehaving + " wrongCleanup 0"},
        {7, 1, "clobbersEbx changed EBX", "call " + misbehaving + " clobbersEbx 0"},
        {8, 1, "changesControlWord changed the x87 control word from 0x27F to 0xE7F",
         "call " + misbehaving + " changesControlWord 0"},
        {9, 1, "callsSlot30 called slot 30 of the service table, which the host does not offer",
         "call " + misbehaving + " callsSlot30 0"},
        {10, 1, "setsDirectionFlag returned with the direction flag set",
         "call " + misbehaving + " setsDirectionFlag 0"},
        {11, 1, "leavesX87Value left 1 values on the x87 stack; expected 0",
         "call " + misbehaving + " leavesX87Value 0"},
        {12, 0, "", "call " + misbehaving + " returnsSeven 0"},
        {15, 1, "loopsForever ran away: it had not returned after 5 seconds, at ",
         "call " + misbehaving + " loopsForever 0"},
        {16, 2, "truncated.gau: Windows will not load it (error ", "inspect " + truncated},
        // An entry point that never returns, stopped inside the loader.
        {17, 1, "DllMain (called by the Windows loader at load) ran away: it had not returned after 5 seconds", ""},
        {18, 1, "DllMain (called by the Windows loader at load) ran away: it had not returned after 5 seconds",
         "trace " + fixture("hangs_at_load")},
    };
    for (const auto& c : table) {
        const NativeRun r = nativeRun(c.line);
        EXPECT_EQ(r.status, c.status) << "line " << c.line << "\n" << r.out << r.err;
        if (!c.says.empty()) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << "line " << c.line << " said:\n" << r.err;
            const auto ours = lines(r.err);
            EXPECT_EQ(std::count_if(ours.begin(), ours.end(),
                                    [](const std::string& l) { return l.rfind("gaugehost:", 0) == 0; }),
                      1)
                << r.err;
        }
        if (!c.benchArgs.empty()) {
            EXPECT_EQ(runBench(c.benchArgs).status, c.status) << c.benchArgs;
        }
    }
    EXPECT_NE(nativeRun(12).out.find("returnsSeven returned 0x7"), std::string::npos);
}

// The command lines as they ran in the PC, by number (blank, comment and @
// lines do not count), from the copy the run keeps beside its answers.
std::vector<std::string> commandLines() {
    std::vector<std::string> out;
    for (const auto& l : lines(readText(kResults + "/commands.txt")))
        if (!l.empty() && l[0] != '#' && l[0] != '@') out.push_back(l.rfind("& ", 0) == 0 ? l.substr(2) : l);
    return out;
}

// The number of the first command line that starts with `start`.
int lineOf(const std::string& start) {
    const auto commands = commandLines();
    for (size_t n = 0; n < commands.size(); ++n)
        if (commands[n].rfind(start, 0) == 0) return int(n + 1);
    return -1;
}

// The sentence of a library the host cannot use comes from that host's own
// checks (the bench reads the file, Windows' loader maps it); the rest of a
// panel's answer must be the same word for word.
std::string withoutUnusableSentences(const std::string& answer) {
    return std::regex_replace(answer, std::regex("unusable, boxed: [^;\n]*"), "unusable, boxed: ...");
}

TEST_F(WindowsHost, PanelsAnswerAndDrawAsTheBench) {
    const std::string root = stagePanels();
    int panels = 0;
    const auto commands = commandLines();
    for (size_t n = 1; n <= commands.size(); ++n) {
        std::istringstream in(commands[n - 1]);
        std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
        if (words.size() < 3 || words[1] != "panel" || words[2].rfind("out/edit/", 0) == 0) continue;
        std::string gauges, picture;
        int window = 0;
        std::vector<std::pair<uint32_t, int32_t>> settings;
        std::vector<PanelPoint> points;
        bool still = false;
        panel::Overlays overlays;
        const auto flag = [](const std::string& w) { return w == "--still" || w == "--see-through" || w == "--mouse-areas"; };
        for (size_t i = 3; i + 1 < words.size() || (i < words.size() && flag(words[i])); i += 2) {
            if (flag(words[i])) {
                still = still || words[i] == "--still";
                overlays.seeThrough = overlays.seeThrough || words[i] == "--see-through";
                overlays.mouseAreas = overlays.mouseAreas || words[i] == "--mouse-areas";
                --i;  // a flag: no value after it
                continue;
            }
            const std::string& option = words[i];
            const std::string& value = words[i + 1];
            if (option == "--gauges") gauges = root + "/" + value;
            if (option == "--window") window = std::stoi(value);
            if (option == "-o") picture = value.substr(value.find('/') + 1);
            if (option == "--set")
                settings.push_back({uint32_t(std::stoul(value.substr(0, value.find('=')), nullptr, 0)),
                                    std::stoi(value.substr(value.find('=') + 1))});
            if (option == "--at")
                points.push_back({std::stoi(value.substr(0, value.find(','))), std::stoi(value.substr(value.find(',') + 1))});
        }
        const NativeRun windows = nativeRun(int(n));
        const PanelRun bench =
            runPanel(root + "/" + words[2], gauges, window, settings, points, layout::kMousePress, still, overlays);
        EXPECT_EQ(windows.status, bench.status) << "line " << n << ": " << commands[n - 1] << "\n" << windows.err;
        if (bench.status == 2) {
            EXPECT_EQ(lines(windows.err).size(), 1u) << windows.err;
            EXPECT_EQ(windows.err.rfind("gaugehost: ", 0), 0u) << windows.err;
            ++panels;
            continue;
        }
        EXPECT_EQ(withoutUnusableSentences(windows.out), withoutUnusableSentences(bench.output))
            << "line " << n << ": " << commands[n - 1];
        if (!picture.empty()) {
            const Image drawn = readBmp(kResults + "/" + picture);
            ASSERT_EQ(drawn.width, bench.picture.width) << picture;
            ASSERT_EQ(drawn.height, bench.picture.height) << picture;
            const int differing = differingPixels(drawn, bench.picture);
            EXPECT_EQ(differing, 0) << picture << ": " << differing << " pixels differ from the bench's panel";
            if (picture == "panel_example.bmp") writePng(drawn, kResults + "/panel_example.png");
        }
        ++panels;
    }
    EXPECT_EQ(panels, 7);
    // The stray black of the overlays' picture, found by check alike.
    const NativeRun checked = nativeRun(lineOf("gaugehost.exe check overlays/"));
    const CommandResult benchChecked = runBench("check " + root + "/overlays/panel.cfg --stray-black 65");
    EXPECT_EQ(checked.status, benchChecked.status) << checked.err;
    EXPECT_EQ(checked.out, benchChecked.output);
    EXPECT_NE(checked.out.find("of pure black smaller than 65 pixels"), std::string::npos) << checked.out;
}

// The gauges listing of the staged simulator folder: the same words and
// status as the bench's, and its contact sheet the same pixels.
TEST_F(WindowsHost, GaugesListsAndDrawsItsSheetAsTheBench) {
    struct SheetHost : PanelHost {
        Image sheet;
        bool savePicture(const panel::Canvas& c, int, const char*, panel::Text&) {
            sheet = PanelHost::image(c);
            return true;
        }
    };
    const std::string root = stagePanels(), sim = root + "/sim";
    SheetHost host;
    panel::GaugesRequest r;
    r.simulator = sim.c_str();
    r.sheet = "sheet.bmp";
    struct Kept {
        std::string text;
        void line(const panel::Text& t) { text += std::string(t.c_str()) + "\n"; }
    } out;
    panel::Text error;
    const int status = panel::runGauges(host, out, r, error);
    ASSERT_EQ(status, panel::kDone) << error.c_str();
    const int n = lineOf("gaugehost.exe gauges sim");
    ASSERT_GT(n, 0);
    const NativeRun windows = nativeRun(n);
    EXPECT_EQ(windows.status, status) << windows.err;
    EXPECT_EQ(windows.out, out.text);
    const Image drawn = readBmp(kResults + "/gauges_sheet.bmp");
    ASSERT_EQ(drawn.width, host.sheet.width);
    ASSERT_EQ(drawn.height, host.sheet.height);
    const int differing = differingPixels(drawn, host.sheet);
    EXPECT_EQ(differing, 0) << differing << " pixels of gauges_sheet.bmp differ from the bench's sheet";
    // A .png name gets a PNG, written without a compression library, that libpng reads as the same pixels.
    const NativeRun png = nativeRun(lineOf("gaugehost.exe gauges sim --sheet out/gauges_sheet.png"));
    EXPECT_EQ(png.status, status) << png.err;
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = pngPixels(readBytes(kResults + "/gauges_sheet.png"), width, height);
    ASSERT_EQ(width, host.sheet.width);
    ASSERT_EQ(height, host.sheet.height);
    int differ = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        differ += pixels[i] != (uint32_t(host.sheet.pixels[i].r) << 16 | uint32_t(host.sheet.pixels[i].g) << 8 |
                                host.sheet.pixels[i].b);
    EXPECT_EQ(differ, 0) << differ << " pixels of gauges_sheet.png differ from the bench's sheet";
    // Any other ending: refused in the bench's words, nothing written.
    const NativeRun jpg = nativeRun(lineOf("gaugehost.exe gauges sim --sheet out/gauges_sheet.jpg"));
    EXPECT_EQ(jpg.status, panel::kUnusableFile);
    EXPECT_EQ(lines(jpg.err).size(), 1u) << jpg.err;
    EXPECT_NE(jpg.err.find("gauges_sheet.jpg: a contact sheet is a .png or a .bmp file, by its name's ending; nothing "
                           "written"),
              std::string::npos)
        << jpg.err;
    EXPECT_FALSE(std::filesystem::exists(kResults + "/gauges_sheet.jpg"));
    // A Gauges folder given for the simulator's: one sentence naming the folder above it, status 2.
    const NativeRun wrong = nativeRun(lineOf("gaugehost.exe gauges sim/Gauges"));
    EXPECT_EQ(wrong.status, panel::kUnusableFile);
    EXPECT_EQ(lines(wrong.err).size(), 1u) << wrong.err;
    EXPECT_NE(wrong.err.find("Gauges: holds neither a Gauges nor an Aircraft folder, so it is no simulator folder; it "
                             "looks like a Gauges folder: list its simulator folder, "),
              std::string::npos)
        << wrong.err;
}

// The edit, install, check and new-panel command lines, replayed by the bench on copies staged
// as the PC's were: the same statuses and words, every file left byte for byte
// the same (backups included), each backup the file as it was before that
// save, and the edited example panel shown alike.
TEST_F(WindowsHost, EditsAndInstallsLeaveTheFilesTheBenchLeaves) {
    namespace fs = std::filesystem;
    const fs::path root = temporary("gauge-edits");
    fs::remove_all(root);
    const fs::path edit = root / "out/edit", example = edit / "sim/Aircraft/Example/panel";
    for (const fs::path& dir : {example, edit / "sim/Gauges", edit / "odd", edit / "readonly", edit / "check/gauges",
                                edit / "many", edit / "newpanel", edit / "mend"})
        fs::create_directories(dir);
    fs::copy_file(fs::path(TESTS_DIR) / "panels/stray_black.bmp", edit / "mend/stray_black.bmp");
    fs::copy_file(fs::path(TESTS_DIR) / "panels/many_windows.cfg", edit / "many/panel.cfg");
    fs::copy_file(fs::path(ARTWORK_DIR) / "selector_background.bmp", edit / "many/panel_background.bmp");
    const fs::path panelCfg = fs::path(TESTS_DIR) / "../examples/panel/panel.cfg";
    fs::copy_file(panelCfg, example / "panel.cfg");
    fs::copy_file(fs::path(ARTWORK_DIR) / "panel_background.bmp", example / "panel_background.bmp");
    fs::copy_file(kThrottle, edit / "sim/Gauges/Ostrin.Lark_Throttle.gau");
    fs::copy_file(kSelector, edit / "sim/Gauges/Varnel_T8_FSEL.gau");
    fs::copy_file(fs::path(TESTS_DIR) / "panels/odd_panel.cfg", edit / "odd/panel.cfg");
    fs::copy_file(panelCfg, edit / "readonly/panel.cfg");
    fs::permissions(edit / "readonly/panel.cfg", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::copy_file(fs::path(TESTS_DIR) / "panels/check_panel.cfg", edit / "check/panel.cfg");
    fs::copy_file(fs::path(ARTWORK_DIR) / "panel_background.bmp", edit / "check/panel_background.bmp");
    for (const std::string& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, edit / "check/gauges" / fs::path(g).filename());
    const std::string notALibrary = (root / "not_a_library.gau").string();
    std::ofstream(notALibrary) << "this is a text file, not a library\n";

    const auto sortedLines = [](const std::string& text) {
        auto l = lines(text);
        std::sort(l.begin(), l.end());
        return l;
    };
    const auto backups = [](const fs::path& file) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().rfind(file.filename().string() + ".bak", 0) == 0)
                names.insert(e.path().filename().string());
        return names;
    };
    const auto commands = commandLines();
    int replayed = 0, saved = 0;
    for (size_t n = 1; n <= commands.size(); ++n) {
        std::istringstream in(commands[n - 1]);
        std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
        if (words.size() < 3 || (words[1] != "edit" && words[1] != "install" && words[1] != "check" &&
                                  words[1] != "new-panel" && words[1] != "mend-black") ||
            (words[1] == "check" && words[2].rfind("out/", 0) != 0))  // a check of the overlays' panel only reads
            continue;
        std::string args;
        fs::path file;
        for (size_t i = 1; i < words.size(); ++i) {
            std::string w = words[i];
            if (w.rfind("out/", 0) == 0) {
                w = (root / w).string();
                if (file.empty()) file = w;
            } else if (w == "Varnel_T8_MIX.gau") {
                w = kMixture;
            } else if (w == "not_a_library.gau") {
                w = notALibrary;
            }
            args += " " + w;
        }
        if (words[1] == "new-panel") file /= "panel.cfg";  // its first path is the folder it writes into
        const std::string before = readText(file.string());
        const auto backupsBefore = backups(file);
        const CommandResult bench = runBench(args.substr(1));
        const NativeRun windows = nativeRun(int(n));
        EXPECT_EQ(windows.status, bench.status) << "line " << n << ": " << commands[n - 1] << "\n" << windows.err << bench.output;
        std::string benchSaid = std::regex_replace(bench.output, std::regex(root.string() + "/"), "");
        std::string windowsSaid = std::regex_replace(windows.out + windows.err, std::regex("gaugehost: "), "gaugebench: ");
        // A path is each host's own (new-panel's folder, a copy hint's library and --gauges): the PC's
        // folder cut as the bench's root is, and either separator the same.
        windowsSaid = std::regex_replace(windowsSaid, std::regex(R"([A-Za-z]:\\batch\\)"), "");
        for (std::string* said : {&benchSaid, &windowsSaid}) std::replace(said->begin(), said->end(), '\\', '/');
        EXPECT_EQ(sortedLines(windowsSaid), sortedLines(benchSaid)) << "line " << n << ": " << commands[n - 1];
        if (windows.status != 0 && windows.status != panel::kFindings) {
            EXPECT_EQ(lines(windows.err).size(), 1u) << windows.err;
        }
        for (const auto& name : backups(file)) {
            if (backupsBefore.count(name)) continue;
            EXPECT_EQ(readText((file.parent_path() / name).string()), before) << name << " is the file before line " << n;
            ++saved;
        }
        ++replayed;
    }
    EXPECT_EQ(replayed, 22);
    EXPECT_EQ(saved, 10);

    // Every file the PC's command lines left, and only those, byte for byte.
    ASSERT_TRUE(fs::is_directory(kResults + "/edit")) << "the PC brought no edited files back";
    const std::set<std::string> benchFiles = expectTheSameFiles(kResults + "/edit", edit);
    EXPECT_TRUE(benchFiles.count("sim/Gauges/Varnel_T8_MIX.gau"));
    // The imported window's background, copied beside the example under a name of its own.
    EXPECT_TRUE(benchFiles.count("sim/Aircraft/Example/panel/panel_background_2.bmp"));
    EXPECT_EQ(readText((example / "panel_background_2.bmp").string()),
              readText((fs::path(ARTWORK_DIR) / "selector_background.bmp").string()));
    EXPECT_EQ(readText((edit / "sim/Gauges/Varnel_T8_MIX.gau").string()), readText(kMixture));

    // The edited example panel, shown by both.
    const size_t shown = lineOf("gaugehost.exe panel out/edit/");
    const NativeRun windows = nativeRun(int(shown));
    const PanelRun bench = runPanel((example / "panel.cfg").string(), "", 0, {{0x82, 12000}});
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_EQ(windows.out, bench.output);
    EXPECT_EQ(bench.output.find("not found"), std::string::npos) << bench.output;
    const Image drawn = readBmp(kResults + "/panel_edited.bmp");
    ASSERT_EQ(drawn.width, bench.picture.width);
    ASSERT_EQ(drawn.height, bench.picture.height);
    EXPECT_EQ(differingPixels(drawn, bench.picture), 0);
}

// Whatever a line expects, gaugehost itself must end: never by a signal (a
// crash) and never by the PC's per-command limit (a hang).
TEST_F(WindowsHost, EveryCommandLineEndsByItself) {
    const auto commands = commandLines();
    ASSERT_GT(commands.size(), 60u) << "the run kept no list of its command lines";
    for (size_t n = 1; n <= commands.size(); ++n) {
        const NativeRun r = nativeRun(int(n));
        EXPECT_NE(r.status, -1) << "line " << n << " left no status: " << commands[n - 1];
        EXPECT_NE(r.status, 124) << "line " << n << " hung and was stopped at its limit: " << commands[n - 1] << "\n"
                                 << r.err;
        EXPECT_LE(r.status, 128) << "line " << n << " crashed (status " << r.status << "): " << commands[n - 1]
                                 << "\n"
                                 << r.out << r.err;
        // The window driver ends 0 only once every step of its sessions was taken.
        if (commands[n - 1].rfind("window_driver.exe ", 0) == 0) {
            EXPECT_EQ(r.status, 0) << "line " << n << ": the window driver stopped short: " << commands[n - 1] << "\n"
                                   << r.err;
        }
    }
}

// The watchdog stops only routines that truly run away: the planted ones
// (the routine that loops, the library whose entry point never returns) and
// perhaps a damaged copy, never one of our gauges on a busy machine. Each
// stopped call left its readings in N.watchdog; a planted runaway was
// stopped after its 5 seconds, never before.
TEST_F(WindowsHost, TheWatchdogStopsOnlyTheRunawaysAndEachAfterItsTime) {
    const auto commands = commandLines();
    ASSERT_GT(commands.size(), 60u) << "the run kept no list of its command lines";
    const auto planted = [](const std::string& c) {
        return c.find("loopsForever") != std::string::npos || c.find("hangs_at_load") != std::string::npos;
    };
    int plantedStopped = 0;
    for (size_t n = 1; n <= commands.size(); ++n) {
        const std::string& command = commands[n - 1];
        const std::string log = readText(kResults + "/" + std::to_string(n) + ".watchdog");
        // The gauge window's session opens the library that hangs at load.
        const bool mayStop = planted(command) || command.find(" damaged_") != std::string::npos ||
                             command == "window_driver.exe gaugehost.exe gaugehostw.exe out gauges";
        EXPECT_TRUE(log.empty() || mayStop) << "line " << n << " (" << command
                                            << ") had a call stopped as a runaway:\n" << log;
        if (!planted(command)) continue;
        EXPECT_FALSE(log.empty()) << "line " << n << " (" << command << ") left no watchdog readings";
        for (const auto& entry : lines(log)) {
            ++plantedStopped;
            std::smatch m;
            ASSERT_TRUE(std::regex_search(entry, m, std::regex(" and ([0-9]+) ms on the wall, at 0x"))) << entry;
            EXPECT_GE(std::stol(m[1]), 5000) << "stopped before its time: " << entry;
        }
    }
    EXPECT_GE(plantedStopped, 3);
}

// Seeded damaged copies: gaugehost runs the gauge, or says in one sentence
// that the file is unusable (2) or the gauge misbehaved (1); and the command
// line that once died after its answer now always ends cleanly.
TEST_F(WindowsHost, DamagedCopiesEndWithOneSentenceAndTheRepeatedLineNeverCrashes) {
    const auto commands = commandLines();
    int damaged = 0, repeated = 0;
    for (size_t n = 1; n <= commands.size(); ++n) {
        const NativeRun r = nativeRun(int(n));
        if (commands[n - 1].find(" damaged_") != std::string::npos) {
            ++damaged;
            EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2)
                << "line " << n << " ended with " << r.status << ": " << commands[n - 1] << "\n"
                << r.err;
            if (r.status != 0) {
                const auto said = lines(r.err);
                EXPECT_EQ(said.size(), 1u) << "line " << n << ": " << commands[n - 1] << "\n" << r.err;
                EXPECT_TRUE(!said.empty() && said[0].rfind("gaugehost: ", 0) == 0) << r.err;
            }
        } else if (commands[n - 1] == "gaugehost.exe call misbehaving.gau returnsSeven 0") {
            ++repeated;
            EXPECT_EQ(r.status, 0) << "line " << n << "\n" << r.err;
            EXPECT_EQ(r.out, "returnsSeven returned 0x7\n") << "line " << n;
        }
    }
    EXPECT_EQ(damaged, 20);
    EXPECT_GE(repeated, 20);
}

TEST_F(WindowsHost, CommandsAnswerAsTheBenchCommands) {
    const NativeRun click = nativeRun(14);
    EXPECT_EQ(click.status, 0) << click.err;
    EXPECT_EQ(click.out, runBench("click " + kSelector + " --at 60,30 --at 40,30").output);
    const NativeRun render = nativeRun(13);
    EXPECT_EQ(render.status, 0) << render.err;
    GaugeHost host(kMixture);
    host.start({{0x82, 8192}});
    const Image bench = host.draw(), windows = readBmp(kResults + "/render_cli.bmp");
    EXPECT_TRUE(windows.pixels == bench.pixels) << "render -o under Windows differs from the bench";
}

// Gauges made from pictures: gaugehost's new-gauge writes the bench's bytes
// and words for each of the kit's descriptions, leaves a library that already
// holds them alone, and the made libraries answer our cases under Windows as
// the bench's own made libraries answer them.
TEST_F(WindowsHost, MakesTheGaugesTheBenchMakesAndRunsThemAlike) {
    namespace fs = std::filesystem;
    const fs::path kit = temporary("gauge-kit");
    fs::remove_all(kit);
    fs::create_directories(kit / "out");
    for (const auto& e : fs::directory_iterator(fs::path(TESTS_DIR) / "../examples/kit"))
        fs::copy_file(e.path(), kit / e.path().filename());
    for (const auto& e : fs::directory_iterator(ARTWORK_DIR))
        if (e.path().extension() == ".bmp") fs::copy_file(e.path(), kit / e.path().filename());
    const std::pair<std::string, std::string> made[] = {{"throttle.gauge", "Ostrin.Lark_Throttle.gau"},
                                                        {"mixture.gauge", "Varnel_T8_MIX.gau"},
                                                        {"fuel_selector.gauge", "Varnel_T8_FSEL.gau"},
                                                        {"sideways.gauge", "Kit_Sideways.gau"}};
    for (const auto& [description, library] : made) {
        const NativeRun windows = nativeRun(lineOf("gaugehost.exe new-gauge kit/" + description));
        const std::string out = (kit / "out" / library).string();
        const CommandResult bench = runBench("new-gauge " + (kit / description).string() + " -o " + out);
        EXPECT_EQ(windows.status, bench.status) << windows.err;
        EXPECT_EQ(windows.out, std::regex_replace(bench.output, std::regex(kit.string() + "/out"), "out/kit"));
        EXPECT_TRUE(readText(kResults + "/kit/" + library) == readText(out)) << library << " differs between the hosts";
    }
    const NativeRun again = nativeRun(lineOf("gaugehost.exe new-gauge kit/throttle.gauge") + 3);
    EXPECT_EQ(again.out, "out/kit/Ostrin.Lark_Throttle.gau already holds gauge Ostrin.Lark_Throttle.gau as made; "
                         "nothing written\n");

    const NativeRun batch = nativeRun(lineOf("gaugehost.exe batch out/kit_cases.txt"));
    const Answers windows = byCase(batch.out),
                  bench = byCase(benchAnswers(readText(kResults + "/kit_cases.txt"), batch.out,
                                              [&](const std::string& name) {
                                                  return (kit / "out" / fs::path(name).filename()).string();
                                              }));
    ASSERT_EQ(windows.size(), bench.size()) << "the hosts answered a different number of cases";
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i].second, bench[i].second) << "case " << i + 1 << ": " << windows[i].first;
        EXPECT_EQ(windows[i].second.find("error:"), std::string::npos) << windows[i].first << "\n" << windows[i].second;
    }
    EXPECT_GT(windows.size(), 200u);

    // A slider moved along x, drawn by Windows where the bench draws it.
    GaugeHost sideways((kit / "out/Kit_Sideways.gau").string());
    sideways.start({{layout::kThrottleLeverVariable, 8192}});
    const Image drawn = readBmp(kResults + "/kit/sideways_8192.bmp");
    EXPECT_TRUE(drawn.pixels == sideways.draw().pixels) << "the slider moved along x is drawn otherwise under Windows";
}

// The one-gauge window as the bench shows it: the library loaded and placed
// by the batch runner, a trackbar for each variable it follows (in the
// order of the table of variables), the pointer, the zoom and the captures
// of the gauge's part of the screen, each the bench's drawing pixel for
// pixel. The gauge's lines go to `log`.
struct GaugeWindowReplay {
    std::unique_ptr<BatchHost> host;
    std::unique_ptr<panel::BatchRunner<BatchHost, BatchHost>> runner;
    std::vector<uint32_t> tokens;
    std::string log;
    int zoom = 1, captures = 0;

    ::testing::AssertionResult show(const std::string& path) {
        leave();
        log.clear();
        zoom = 1;
        host = std::make_unique<BatchHost>("");
        runner = std::make_unique<panel::BatchRunner<BatchHost, BatchHost>>(*host, *host);
        host->capture = &log;
        panel::Case c;
        std::snprintf(c.path, sizeof c.path, "%s", path.c_str());
        if (!host->load(c)) return ::testing::AssertionFailure() << path << ": " << host->error();
        runner->libraryLoaded();
        if (!runner->place(nullptr)) return ::testing::AssertionFailure() << path << ": " << log;
        uint32_t followed[8];
        const int n = panel::followedVariables([&](auto use) { use(*host); }, followed, 8);
        tokens.assign(followed, followed + n);
        return ::testing::AssertionSuccess();
    }
    void leave() {
        runner.reset();
        host.reset();
    }
    static bool takes(const std::string& verb) {
        return verb == "track" || verb == "press" || verb == "drag" || verb == "release" || verb == "zoom" || verb == "capture";
    }
    // One of the steps `takes` names, "VERB ARG ..." with `in` after ARG.
    void take(const std::string& verb, const std::string& arg, std::istringstream& in) {
        if (verb == "zoom") {
            zoom = std::stoi(arg);
            return;
        }
        if (verb == "release") return;  // the window hands a release only to layout mode, which a gauge's window has not
        ASSERT_TRUE(host) << "no gauge is shown";
        if (verb == "track") {
            int value = 0;
            in >> value;
            const size_t index = std::stoul(arg);
            ASSERT_LT(index, tokens.size()) << "the gauge shown follows no such variable: the window has no such trackbar";
            host->setVariable(tokens[index], value);
            ASSERT_TRUE(host->run(panel::Routine::Update, 0));
        } else if (verb == "press" || verb == "drag") {
            int y = 0;
            in >> y;
            ASSERT_TRUE(runner->pointer(std::stoi(arg), y, verb == "drag" ? panel::kDragBits : panel::kPressBits));
            ASSERT_TRUE(host->run(panel::Routine::Update, 0));
        } else if (verb == "capture") {
            const Image windows = readBmp(kResults + "/" + arg), bench = zoomed(host->gaugeHost().draw(), zoom);
            ASSERT_EQ(windows.width, bench.width) << arg;
            ASSERT_EQ(windows.height, bench.height) << arg;
            const int differing = differingPixels(windows, bench);
            EXPECT_EQ(differing, 0) << arg << ": " << differing << " pixels differ from the bench's drawing";
            ++captures;
        }
    }
};

// Each step of a steps file the driver wrote (in text mode on Windows):
// `take(step, verb, arg, in)`, `in` after the first two words.
void eachStep(const std::string& stepsFile,
              const std::function<void(const std::string&, const std::string&, const std::string&, std::istringstream&)>& take) {
    const std::string stepsText = readText(kResults + "/" + stepsFile);
    ASSERT_FALSE(stepsText.empty()) << "the window driver left no steps in " << stepsFile;
    int line = 0;
    for (auto step : lines(stepsText)) {
        if (!step.empty() && step.back() == '\r') step.pop_back();
        SCOPED_TRACE(stepsFile + " line " + std::to_string(++line) + ": " + step);
        std::istringstream in(step);
        std::string verb, arg;
        in >> verb >> arg;
        take(step, verb, arg, in);
    }
}

// The preview window, worked by the driver under Wine on a virtual display:
// every step is replayed in the bench; each capture of the gauge's part of the
// screen must equal the bench's drawing, and the log pane must hold the lines
// that the bench's click reports for the same points.
TEST_F(WindowsHost, PreviewWindowShowsAndWorksTheGaugeAsTheBench) {
    ASSERT_FALSE(readText(kResults + "/window_steps.txt").empty()) << "the window driver left no steps:\n"
        << readText(kResults + "/" + std::to_string(lineOf("window_driver.exe gaugehost.exe gaugehostw.exe out gauges")) + ".stderr");
    GaugeWindowReplay g;
    int logs = 0;
    std::string refused;
    auto commandLines = [](const std::string& text) {
        std::string kept;
        for (auto l : lines(text)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.rfind("at ", 0) == 0 || l.rfind("  sent ", 0) == 0) kept += l + "\n";
        }
        return kept;
    };
    eachStep("window_steps.txt", [&](const std::string& step, const std::string& verb, const std::string& arg,
                                     std::istringstream& in) {
        if (GaugeWindowReplay::takes(verb)) {
            g.take(verb, arg, in);
        } else if (verb == "open") {
            ASSERT_TRUE(g.show(std::string(GAUGE_DIR) + "/" + arg));
        } else if (verb == "refuse") {
            g.leave();
            refused = arg;
        } else if (verb == "message") {
            // The box begins with the sentence, after the library's folder;
            // the runaway's ends with where it was stopped, which differs from run to run.
            const std::map<std::string, std::string> says = {
                {"no_linkage.gau", "no_linkage.gau: has no export named Linkage, so it is not a gauge library"},
                {"hangs_at_load.gau",
                 "hangs_at_load.gau: DllMain (called by the Windows loader at load) ran away: it had not returned "
                 "after 5 seconds, at 0x"}};
            ASSERT_TRUE(says.count(refused)) << step;
            const std::string said = std::regex_replace(step.substr(verb.size() + 1), std::regex("^[^ ]*[\\\\/]"), "");
            EXPECT_EQ(said.substr(0, says.at(refused).size()), says.at(refused)) << step;
            if (refused == "no_linkage.gau") {
                EXPECT_EQ(said, says.at(refused));
            }
            refused.clear();
        } else if (verb == "log" && !g.host) {
            const std::string log = readText(kResults + "/" + arg);
            const size_t first = log.find("error: ");
            EXPECT_NE(first, std::string::npos) << "the refused library is not in the log";
            EXPECT_EQ(log.find("error: ", first + 1), std::string::npos) << "reported twice:\n" << log;
            ++logs;
        } else if (verb == "log") {
            EXPECT_EQ(commandLines(readText(kResults + "/" + arg)), commandLines(g.log)) << arg;
            EXPECT_FALSE(commandLines(g.log).empty());
            ++logs;
        } else if (verb == "closed") {
            EXPECT_EQ(arg, "0") << "the window did not end cleanly";
        } else {
            ADD_FAILURE() << "the step word \"" << verb << "\" is not one the replay knows";
        }
    });
    EXPECT_EQ(g.captures, 13);
    EXPECT_EQ(logs, 5);
    const Image screenshot = readBmp(kResults + "/window_screenshot.bmp");
    ASSERT_GT(screenshot.width, 200);
    writePng(screenshot, std::string(WINDOWS_RESULTS) + "/window_screenshot.png");
}

// The panel window's steps, as the driver noted them under Wine, replayed
// on the bench's window session: the same session, runner, layout editor,
// editor and saving rules the window runs, so that only what Windows itself
// does is tried here. Each capture of the picture's part of the screen must
// equal the bench's picture pixel for pixel, the log must hold the bench's
// lines, the status bar the picked gauge's line, the clipboard the exact
// line, and the caption the file's name and its star.
struct WindowReplay {
    using Session = panel::WindowSession<PanelHost, BatchHost, PanelHost>;
    std::string root;  // the bench's copies of the staged files
    std::string benchLog, refused;
    std::unique_ptr<PanelHost> host;
    std::unique_ptr<Session> session;
    // Window > Import window...'s list, its still pictures drawn by a host of their own.
    std::string unsaid;
    PanelHost pictures{&unsaid};
    std::unique_ptr<panel::ImportChoice<PanelHost, BatchHost>> choice;
    bool opened = false;
    int zoom = 1, captures = 0, logs = 0, statuses = 0, sessions = 0, saves = 0, scrollX = 0, scrollY = 0, newPanels = 0;
    std::vector<std::string> copied, titles;
    std::string gaugesGiven;  // the window's --gauges, absolute ("" without one), as it was started
    // The message box the window showed last, held until the step after it
    // says what it was for (the driver notes a box, then what it answered);
    // `refusing`: the step before was a refused start, whose box says why.
    std::optional<std::string> message;
    bool refusing = false;
    bool answeredAtClose = false;  // the save question answered, or seen not to come, since the last close

    static std::string withoutCr(std::string t) {
        t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
        return t;
    }
    // A host's own paths, each cut to its last name: folders differ from host to host.
    static std::string withoutFolders(const std::string& t) {
        return std::regex_replace(t, std::regex("[^\\s\"]*[\\\\/]"), "");
    }
    // The properties dialog's fields as the driver notes them.
    static std::string dialogFields(const panel::WindowProperties& p) {
        return "title=" + std::string(p.title.c_str()) + "|file=" + p.file.c_str() + "|size_mm=" + p.size.c_str() +
               "|position=" + std::to_string(p.position) + "|visible=" + std::to_string(p.visible) +
               "|ident=" + p.ident.c_str();
    }
    std::string shownFields() {
        panel::WindowProperties p;
        session->properties(p);
        return dialogFields(p);
    }
    // OK in the properties dialog with the fields as the driver left them.
    void applyDialog(const std::string& left) {
        std::map<std::string, std::string> f;
        std::istringstream in(left);
        for (std::string field; std::getline(in, field, '|');) f[field.substr(0, field.find('='))] = field.substr(field.find('=') + 1);
        panel::WindowProperties was, now;
        session->properties(was);
        now.title.str(f["title"].c_str());
        now.file.str(f["file"].c_str());
        now.size.str(f["size_mm"].c_str());
        now.ident.str(f["ident"].c_str());
        now.position = std::stoi(f["position"]);
        now.visible = std::stoi(f["visible"]);
        session->applyProperties(was, now);
    }

    // A session as the program was started, "[window] PANEL [--gauges DIR]":
    // the bench's window session on the same files (`sameLog`: a panel
    // opened later in the same window, whose log goes on). True when its
    // first window is shown.
    bool startSession(const std::string& arguments, bool sameLog = false) {
        std::istringstream words(arguments);
        std::string word, path, gauges;
        while (words >> word) {
            if (word == "--gauges")
                words >> gauges;
            else if (word != "window")
                path = word;
        }
        gaugesGiven = gauges.empty() ? "" : root + "/" + gauges;
        return openSession(root + "/" + path, gaugesGiven, sameLog);
    }
    // The same, the panel and its gauges folder given absolute ("": none).
    bool openSession(const std::string& path, const std::string& gauges, bool sameLog) {
        session.reset();
        if (!sameLog) benchLog.clear();
        host = std::make_unique<PanelHost>(&benchLog);
        session = std::make_unique<Session>(*host, *host);
        const PanelFile file(path, gauges);
        zoom = 1;
        const bool shown = file.refusal.empty() && session->open(file.path.c_str(), file.gauges.empty() ? nullptr : file.gauges.c_str(),
                                                                 file.text.data(), file.text.size());
        opened = file.refusal.empty() && session->windowCount() > 0;
        if (!file.refusal.empty()) refused = file.refusal;
        return shown;
    }
    static int second(const std::string& step) { return std::stoi(step.substr(step.rfind(' ') + 1)); }

    // The question the bench asks before `what` (when `asks`) is the box the
    // window showed, word for word, and a box the window showed is a question
    // the bench asks.
    void expectAsked(bool asks, const std::string& question, const char* what) {
        if (asks && !message) {
            ADD_FAILURE() << "the bench asks \"" << question << "\" before " << what << "; the window asked nothing";
        } else if (!asks && message) {
            ADD_FAILURE() << "the window asked \"" << *message << "\" before " << what << "; the bench asks nothing";
        } else if (asks) {
            EXPECT_EQ(*message, question) << "before " << what;
        }
        message.reset();
    }
    // The box of a refusal is the bench's sentence of it, word for word (each host's folders left out).
    void expectSaid(bool refused, const char* sentence, const char* what) {
        if (!refused) {
            ADD_FAILURE() << "the bench did not refuse " << what << (message ? "; the window said: " + *message : "");
        } else if (!message) {
            ADD_FAILURE() << "the bench refused " << what << " with \"" << sentence << "\"; the window showed no message";
        } else {
            EXPECT_EQ(withoutFolders(*message), withoutFolders(sentence)) << what;
        }
        message.reset();
    }
    // A step the window does without a box, or refuses with one ("WORD refused").
    void expectDone(bool done, bool refused, const char* what) {
        if (refused) return expectSaid(!done, session->failure(), what);
        expectAsked(false, "", what);
        EXPECT_TRUE(done) << session->failure();
    }
    std::string saveQuestion() {
        panel::Text t;
        if (session) session->saveQuestion(t);
        return t.c_str();
    }
    bool unsaved() const { return opened && session && session->unsaved(); }

    void step(std::string step, const std::string& where) {
        if (!step.empty() && step.back() == '\r') step.pop_back();  // written in text mode on Windows
        std::istringstream in(step);
        std::string verb, arg;
        in >> verb >> arg;
        const std::string rest = step.size() > verb.size() ? step.substr(verb.size() + 1) : "";
        SCOPED_TRACE(where + ": " + step);
        Session* s = session.get();
        // A box is judged by the step that follows it; no other step follows one.
        static const std::set<std::string> afterABox = {"answer", "remove-window", "save", "fix"};
        if (message && !afterABox.count(verb) && verb != "message") {
            ADD_FAILURE() << "the window showed \"" << *message << "\", which the bench neither asks nor says here";
            message.reset();
        }
        if (verb == "message") {
            if (message) ADD_FAILURE() << "a second message box before the first was answered: " << *message;
            message = rest;
            if (!refusing) return;
            refusing = false;
            expectSaid(true, opened ? s->failure() : refused.c_str(), "opening the panel");
        } else if (verb == "answer") {  // the save question answered: "answer no", "answer yes" or "answer cancel"
            expectAsked(unsaved(), saveQuestion(), "unsaved edits are lost");
            if (arg == "yes") {
                EXPECT_TRUE(s->save()) << s->failure();
            }
            answeredAtClose = answeredAtClose || arg != "cancel";
        } else if (step == "no question") {  // the driver waited for the save question and none came
            expectAsked(unsaved(), saveQuestion(), "unsaved edits are lost");
            answeredAtClose = true;
        } else if (verb == "panel") {
            ASSERT_TRUE(startSession(rest)) << (opened ? session->failure() : refused);
            ++sessions;
        } else if (verb == "track") {
            uint32_t tokens[8];
            const int n = s->variables(tokens, 8);
            const int index = std::stoi(arg);
            ASSERT_LT(index, n);
            s->setVariable(tokens[index], second(step));
        } else if (verb == "press" || verb == "drag") {
            s->pointer(std::stoi(arg), second(step), verb == "drag" ? panel::kDragBits : panel::kPressBits);
        } else if (verb == "release") {
            s->buttonUp();
        } else if (verb == "zoom") {
            zoom = std::stoi(arg);
        } else if (verb == "window") {
            // Another window: its gauges afresh, the simulation as the last
            // window shown left it (none shown yet: as the gauges begin it).
            ASSERT_TRUE(s->showWindow(std::stoi(arg))) << s->failure();
        } else if (verb == "layout") {
            s->setLayoutMode(arg == "on");
        } else if (verb == "still") {
            ASSERT_TRUE(s->setStillPictures(arg == "on")) << s->failure();
        } else if (verb == "nudge") {
            s->arrowKey(std::stoi(arg), second(step));
        } else if (verb == "remove") {
            s->removeGauge();
        } else if (verb == "drop") {
            std::istringstream d(rest);
            std::string library;
            int x = 0, y = 0;
            d >> library >> x >> y;
            s->add((root + "/" + library).c_str(), x, y);
        } else if (verb == "gallery" || verb == "gallery-place") {
            // Edit > Add gauge...: "FILTER|COUNT|DETAILS" before Place, "FILTER|copy or itself|QUESTION" after it.
            const size_t bar = rest.find('|'), next = rest.find('|', bar + 1);
            ASSERT_NE(next, std::string::npos);
            const std::string filter = rest.substr(0, bar), middle = rest.substr(bar + 1, next - bar - 1),
                              last = rest.substr(next + 1);
            auto* g = s->openGallery();
            ASSERT_NE(g, nullptr) << s->failure();
            panel::Text error, t;
            panel::GalleryPlacement p;
            bool placing = false;
            if (!g->setFilter(filter.c_str(), error)) {
                ADD_FAILURE() << error.c_str();
            } else if (verb == "gallery") {
                EXPECT_EQ(std::to_string(g->count()), middle);
                EXPECT_TRUE(g->count() == 0 || g->details(0, t, error)) << error.c_str();
                EXPECT_EQ(last, t.c_str());
            } else {
                g->placeQuestion(0, t);
                EXPECT_EQ(last, t.c_str());
                placing = g->count() > 0 && g->placement(0, middle == "copy", p, error);
                EXPECT_TRUE(placing) << error.c_str();
            }
            panel::unmake(g);
            // At the top-left of what the window shows: its sessions here are not scrolled.
            if (placing) {
                EXPECT_TRUE(s->place(p, 0, 0)) << s->failure();
            }
        } else if (verb == "new-window") {
            s->addWindow(rest.c_str());
        } else if (verb == "dialog-shows") {
            EXPECT_EQ(rest, shownFields());
        } else if (verb == "properties") {
            applyDialog(rest);
        } else if (verb == "remove-window") {
            panel::Text t;
            s->removeQuestion(t);
            expectAsked(s->shownWindow() > 0, t.c_str(), "a window goes");
            s->removeWindow();
        } else if (verb == "new-panel") {
            // File > New panel...: new-panel's files and lines, then the panel opened in the same window.
            expectAsked(unsaved(), saveQuestion(), "the panel is left for a new one");
            std::istringstream d(rest);
            std::string picture, folder;
            d >> picture >> folder;
            panel::NewPanelOpening next;
            panel::Text failure;
            ASSERT_TRUE(panel::newPanelForWindow(*host, *host, (root + "/" + folder).c_str(), (root + "/" + picture).c_str(),
                                                 panel::NewPanelRequest::kDefaultTitle,
                                                 gaugesGiven.empty() ? nullptr : gaugesGiven.c_str(), next, failure))
                << failure.c_str();
            ASSERT_TRUE(openSession(next.path, next.gaugesFolder() ? next.gaugesFolder() : "", true)) << session->failure();
            ++newPanels;
        } else if (verb == "import-list") {
            choice = std::make_unique<panel::ImportChoice<PanelHost, BatchHost>>(pictures);
            EXPECT_TRUE(s->importChoices((root + "/" + arg).c_str(), *choice)) << s->failure();
        } else if (verb == "import-shows") {
            ASSERT_TRUE(choice);
            std::string titles;
            for (int i = 0; i < choice->windowCount(); ++i) titles += (i ? "|" : "") + std::string(choice->title(i));
            EXPECT_EQ(rest, titles);
        } else if (verb == "import-window") {
            EXPECT_TRUE(s->importWindow((root + "/" + arg).c_str(), second(step))) << s->failure();
        } else if (verb == "fix") {  // "fix", or "fix refused" once its message box is answered
            expectDone(s->fix(), arg == "refused", "the fix");
        } else if (verb == "check") {
            s->check();
        } else if (verb == "dblclick") {
            panel::LineTarget::Kind found = panel::LineTarget::Kind::Nothing;
            ASSERT_TRUE(s->showFinding(rest.c_str(), found)) << s->failure();
            EXPECT_NE(found, panel::LineTarget::Kind::Nothing);
        } else if (verb == "see-through") {
            ASSERT_TRUE(s->setSeeThrough(arg == "on")) << s->failure();
        } else if (verb == "mouse-areas") {
            ASSERT_TRUE(s->setMouseAreas(arg == "on")) << s->failure();
        } else if (verb == "hover") {
            s->hover(std::stoi(arg), second(step));
        } else if (verb == "hover-status") {
            panel::Text t;
            s->status(t);
            EXPECT_EQ(rest, t.c_str());
            EXPECT_NE(rest.find(", which takes the clicks there"), std::string::npos) << "no dead area under the pointer";
            ++statuses;
        } else if (verb == "mend") {
            EXPECT_TRUE(s->mendStrayBlack()) << s->failure();
        } else if (verb == "undo" || verb == "redo") {
            verb == "undo" ? s->undo() : s->redo();
        } else if (verb == "save") {  // "save", or "save refused" once its message box is answered
            expectDone(s->save(), arg == "refused", "the save");
            ++saves;
        } else if (verb == "modify") {
            std::ofstream(root + "/" + arg, std::ios::binary | std::ios::app) << "; changed by someone else\r\n";
        } else if (verb == "title") {
            panel::Text caption;
            s->caption(caption);
            EXPECT_EQ(rest, "gaugehost - " + std::string(caption.c_str()));
            titles.push_back(rest);
        } else if (verb == "status") {
            panel::Text t;
            if (s->pickedLine(t)) {
                EXPECT_EQ(rest, t.c_str());
            } else {
                EXPECT_EQ(rest.rfind("gauge", 0), std::string::npos) << "a gauge line with no gauge picked";
            }
            ++statuses;
        } else if (verb == "copy") {
            panel::Text t;
            ASSERT_TRUE(s->pickedLine(t)) << "nothing picked to copy";
            copied.push_back(t.c_str());
            s->copied(t);
        } else if (verb == "clipboard") {
            ASSERT_FALSE(copied.empty());
            EXPECT_EQ(rest, copied.back());
        } else if (verb == "capture") {
            s->redraw();
            const Image windows = readBmp(kResults + "/" + arg), bench = zoomed(PanelHost::image(s->picture()), zoom);
            ASSERT_EQ(windows.width, bench.width) << arg;
            ASSERT_EQ(windows.height, bench.height) << arg;
            const int differing = differingPixels(windows, bench);
            EXPECT_EQ(differing, 0) << arg << ": " << differing << " pixels differ from the bench's panel";
            ++captures;
        } else if (verb == "scrolled") {
            scrollX = std::stoi(arg);
            scrollY = second(step);
            EXPECT_GT(scrollX, 0) << "a picture larger than the screen did not scroll";
            EXPECT_GT(scrollY, 0) << "a picture larger than the screen did not scroll";
        } else if (verb == "capture-part") {
            // The part the window shows, scrolled: that part of the bench's picture.
            s->redraw();
            const Image windows = readBmp(kResults + "/" + arg), bench = zoomed(PanelHost::image(s->picture()), zoom);
            ASSERT_LE(scrollX + windows.width, bench.width) << arg;
            ASSERT_LE(scrollY + windows.height, bench.height) << arg;
            ASSERT_LT(windows.width, bench.width) << "the whole picture fits: nothing scrolled";
            const int differing = differingPixels(windows, bench, scrollX, scrollY);
            EXPECT_EQ(differing, 0) << arg << ": " << differing << " pixels differ from the bench's panel";
            ++captures;
        } else if (verb == "refuse") {
            // A panel the window refuses, or whose first window it cannot show
            // (the window stays, with the others): its box comes next.
            ASSERT_FALSE(startSession(rest));
            refusing = true;
        } else if (verb == "log" && !opened) {
            const std::string log = readText(kResults + "/" + arg);
            const size_t first = log.find("error: ");
            EXPECT_NE(first, std::string::npos) << "the refused panel is not in the log";
            EXPECT_EQ(log.find("error: ", first + 1), std::string::npos) << "reported twice:\n" << log;
            ++logs;
        } else if (verb == "log") {
            EXPECT_EQ(withoutFolders(withoutUnusableSentences(withoutCr(readText(kResults + "/" + arg)))),
                      withoutFolders(withoutUnusableSentences(benchLog)))
                << arg;
            ++logs;
        } else if (verb == "closed") {
            EXPECT_EQ(arg, "0") << "the window did not end cleanly";
            if (!answeredAtClose) expectAsked(unsaved(), saveQuestion(), "the window closes");
            answeredAtClose = false;
        } else {
            ADD_FAILURE() << "the step word \"" << verb << "\" is not one the replay knows";
        }
    }

    void replay(const std::string& stepsFile) {
        const std::string stepsText = readText(kResults + "/" + stepsFile);
        ASSERT_FALSE(stepsText.empty()) << "the window driver left no steps in " << stepsFile;
        int line = 0;
        for (const auto& s : lines(stepsText)) step(s, stepsFile + " line " + std::to_string(++line));
        if (message) ADD_FAILURE() << stepsFile << " ends with a message box no step answered: " << *message;
    }
};

// The panel window, worked by the driver under Wine, replayed on the bench.
TEST_F(WindowsHost, PanelWindowShowsAndWorksThePanelAsTheBench) {
    WindowReplay r;
    r.root = stagePanels();
    r.replay("panel_steps.txt");
    EXPECT_EQ(r.sessions, 3);
    EXPECT_EQ(r.captures, 22);
    EXPECT_EQ(r.logs, 5);
    EXPECT_EQ(r.statuses, 5);
    // What a builder pastes: the line as the file now has it.
    EXPECT_EQ(r.copied, (std::vector<std::string>{"gauge01=Varnel_T8_MIX, 140, 48, 70",
                                                  "gauge08=VARNEL_T8_FSEL!varnel_t8_fsel, 115, 39, 50, 46, extra words"}));
    const Image screenshot = readBmp(kResults + "/panel_screenshot.bmp");
    ASSERT_GT(screenshot.width, 360);
    writePng(screenshot, kResults + "/panel_screenshot.png");
}

// View > See-through and View > Mouse areas under Wine, the pointer over a
// dead area, Tools > Mend stray black, undone and made again: the bench
// replays every step on its own copies; every capture is its picture, the
// status line its words, every file the window left its file, and the
// mended picture what mend-black writes.
TEST_F(WindowsHost, OverlaysAndTheMendShowAndSaveAsTheBench) {
    namespace fs = std::filesystem;
    const fs::path root = temporary("gauge-overlays-window");
    fs::remove_all(root);
    const fs::path dir = root / "out/overlays";
    fs::create_directories(dir);
    fs::copy_file(fs::path(TESTS_DIR) / "panels/overlays_panel.cfg", dir / "panel.cfg");
    fs::copy_file(fs::path(TESTS_DIR) / "panels/stray_black.bmp", dir / "stray_black.bmp");
    for (const auto& g : {kMixture, kSelector}) fs::copy_file(g, dir / fs::path(g).filename());
    WindowReplay r;
    r.root = root.string();
    r.replay("overlays_steps.txt");
    EXPECT_EQ(r.sessions, 1);
    EXPECT_EQ(r.captures, 5);
    EXPECT_EQ(r.statuses, 1);
    EXPECT_EQ(r.logs, 1);
    const std::set<std::string> files = expectTheSameFiles(kResults + "/overlays", dir);
    EXPECT_TRUE(files.count("stray_black.bmp.bak3"));
    const fs::path fresh = temporary("gauge-overlays-mend");
    fs::create_directories(fresh);
    fs::copy_file(fs::path(TESTS_DIR) / "panels/stray_black.bmp", fresh / "stray_black.bmp",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(runBench("mend-black " + (fresh / "stray_black.bmp").string()).status, 0);
    EXPECT_EQ(readText(kResults + "/overlays/stray_black.bmp"), readText((fresh / "stray_black.bmp").string()));
}

// File > New gauge... and Reload gauge under Wine: the bench makes the same
// gauges from its own copies of the same files as the steps go (the
// description and a picture changed, then a fault put in), through the same
// window code and the saving rules. Every capture is the bench's drawing of
// the library it made, the caption names it, the refusal is the bench's
// sentence, the log holds the bench's lines, every file the window left is
// the bench's, and the library Reload wrote is what gaugebench new-gauge
// writes for the description as it was then.
TEST_F(WindowsHost, TheWindowMakesAndReloadsAGaugeAsNewGaugeDoes) {
    namespace fs = std::filesystem;
    const fs::path root = temporary("gauge-new-gauge-window");
    fs::remove_all(root);
    const fs::path dir = root / "out/newgauge";
    fs::create_directories(dir);
    fs::copy_file(fs::path(TESTS_DIR) / "../examples/kit/mixture.gauge", dir / "mixture.gauge");
    for (const char* picture : {"mixture_quadrant.bmp", "mixture_knob.bmp", "throttle_knob.bmp"})
        fs::copy_file(fs::path(ARTWORK_DIR) / picture, dir / picture);
    const fs::path byCommand = root / "by_command";
    fs::copy(dir, byCommand);
    std::string benchLog;

    GaugeWindowReplay g;
    PanelHost maker(&benchLog);  // the bench's files, new-gauge's lines to its log
    std::string description, shown;
    std::optional<std::string> message;
    int made = 0, refusals = 0, logs = 0;
    // The description made as the window makes it: the gauge shown let go
    // once it makes a library, then the library shown; false with the sentence.
    const auto make = [&](panel::Text& failure) {
        panel::NewGaugeRequest r;
        r.description = description.c_str();
        r.kit = panel::gaugekit::kKitTemplate;
        r.kitLength = panel::gaugekit::kKitTemplateLength;
        char written[panel::kMaxPathChars] = {};
        if (!panel::newGaugeForWindow(maker, maker, r, [&] { g.leave(); }, written, sizeof written, failure)) return false;
        EXPECT_TRUE(g.show(written));
        shown = panel::baseNameOf(written);
        return true;
    };
    eachStep("new_gauge_steps.txt", [&](const std::string& step, const std::string& verb, const std::string& arg,
                                        std::istringstream& in) {
        const std::string rest = step.size() > verb.size() ? step.substr(verb.size() + 1) : "";
        if (message && verb != "reload") {
            ADD_FAILURE() << "the window showed \"" << *message << "\", which the bench neither asks nor says here";
            message.reset();
        }
        panel::Text failure;
        if (GaugeWindowReplay::takes(verb)) {
            g.take(verb, arg, in);
        } else if (verb == "open") {
            ASSERT_TRUE(g.show(std::string(GAUGE_DIR) + "/" + arg));
            shown = arg;
        } else if (verb == "new-gauge") {
            description = (root / arg).string();
            EXPECT_TRUE(make(failure)) << failure.c_str();
            ++made;
        } else if (verb == "reload" && arg == "refused") {
            EXPECT_FALSE(make(failure)) << "the bench made the gauge the window refused";
            EXPECT_EQ(WindowReplay::withoutFolders(message.value_or("(no message)")),
                      WindowReplay::withoutFolders(failure.c_str()));
            message.reset();
            ++refusals;
        } else if (verb == "reload") {
            EXPECT_TRUE(make(failure)) << failure.c_str();
            ++made;
        } else if (verb == "message") {
            message = rest;
        } else if (verb == "change") {
            // "change FILE|FROM|TO": the first FROM in the file became TO.
            const size_t bar = rest.find('|'), next = rest.find('|', bar + 1);
            ASSERT_NE(next, std::string::npos);
            const std::string path = (root / rest.substr(0, bar)).string(), from = rest.substr(bar + 1, next - bar - 1);
            std::string text = readText(path);
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << path;
            text.replace(at, from.size(), rest.substr(next + 1));
            std::ofstream(path, std::ios::binary) << text;
        } else if (verb == "copy") {
            std::string to;
            in >> to;
            fs::copy_file(root / arg, root / to, fs::copy_options::overwrite_existing);
        } else if (verb == "title") {
            EXPECT_EQ(rest, "gaugehost - " + shown);
        } else if (verb == "log") {
            // new-gauge's lines, as the bench's making wrote them.
            const auto ofMaking = [](const std::string& text) {
                std::string kept;
                for (const auto& l : lines(WindowReplay::withoutCr(text)))
                    if (l.rfind("wrote ", 0) == 0 || l.rfind("kept ", 0) == 0 || l.rfind("error: ", 0) == 0) kept += l + "\n";
                return WindowReplay::withoutFolders(kept);
            };
            EXPECT_EQ(ofMaking(readText(kResults + "/" + arg)), ofMaking(benchLog)) << arg;
            EXPECT_NE(benchLog.find("error: "), std::string::npos) << "the refusal is not in the log";
            ++logs;
        } else if (verb == "closed") {
            EXPECT_EQ(arg, "0") << "the window did not end cleanly";
        } else {
            ADD_FAILURE() << "the step word \"" << verb << "\" is not one the replay knows";
        }
    });
    EXPECT_EQ(made, 2);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(g.captures, 5);
    EXPECT_EQ(logs, 1);
    const std::set<std::string> files = expectTheSameFiles(kResults + "/newgauge", dir);
    EXPECT_TRUE(files.count("mixture.gau.bak1")) << "Reload kept no backup of the library it replaced";
    // The command's way, on the description and picture as Reload read them.
    fs::copy_file(byCommand / "throttle_knob.bmp", byCommand / "mixture_knob.bmp", fs::copy_options::overwrite_existing);
    std::string text = readText((byCommand / "mixture.gauge").string());
    ASSERT_NE(text.find("at=6,85"), std::string::npos);
    text.replace(text.find("at=6,85"), 7, "at=6,70");
    std::ofstream((byCommand / "mixture.gauge").string(), std::ios::binary) << text;
    const CommandResult r = runBench("new-gauge " + (byCommand / "mixture.gauge").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(readText(kResults + "/newgauge/mixture.gau") == readText((byCommand / "mixture.gau").string()))
        << "the library Reload wrote under Windows is not new-gauge's";
}

// Layout mode's edits under Wine, saved: the bench replays every step on its
// own copies of the same files, and every file the window left (the saved
// panels, their backups, the copied library, the file changed on disk) must
// be byte for byte the bench's; the saved example must also be what
// gaugebench edit and install write for the same edits.
TEST_F(WindowsHost, LayoutModeSavesWhatTheBenchSaves) {
    namespace fs = std::filesystem;
    WindowReplay r;
    r.root = stagePanels();
    const fs::path bench = fs::path(r.root) / "out/layout", windows = fs::path(kResults) / "layout";
    const fs::path example = "sim/Aircraft/Example/panel";
    fs::remove_all(bench);
    for (const auto& d : {example, fs::path("sim/Gauges"), fs::path("elsewhere"), fs::path("odd")})
        fs::create_directories(bench / d);
    const fs::path background = fs::path(ARTWORK_DIR) / "panel_background.bmp";
    fs::copy_file(fs::path(TESTS_DIR) / "../examples/panel/panel.cfg", bench / example / "panel.cfg");
    fs::copy_file(background, bench / example / "panel_background.bmp");
    fs::copy_file(kThrottle, bench / "sim/Gauges/Ostrin.Lark_Throttle.gau");
    fs::copy_file(kSelector, bench / "sim/Gauges/Varnel_T8_FSEL.gau");
    fs::copy_file(kMixture, bench / "elsewhere/Varnel_T8_MIX.gau");
    fs::copy_file(fs::path(TESTS_DIR) / "panels/odd_panel.cfg", bench / "odd/panel.cfg");
    fs::copy_file(background, bench / "odd/panel_background.bmp");
    // The command's way, on a copy of the example as it was.
    const fs::path byCommand = fs::path(r.root) / "by_command";
    fs::remove_all(byCommand);
    fs::create_directories(byCommand / "sim/Gauges");
    fs::copy(bench, byCommand, fs::copy_options::recursive);

    r.replay("layout_steps.txt");
    ASSERT_TRUE(fs::is_directory(windows)) << "the PC brought no saved files back";
    EXPECT_EQ(r.sessions, 2);
    EXPECT_EQ(r.saves, 3);
    EXPECT_EQ(r.logs, 2);
    EXPECT_EQ(r.titles, (std::vector<std::string>{"gaugehost - panel.cfg*", "gaugehost - panel.cfg", "gaugehost - panel.cfg*",
                                                  "gaugehost - panel.cfg", "gaugehost - panel.cfg*", "gaugehost - panel.cfg*"}));

    // Every file the window left is the bench's.
    const std::set<std::string> benchFiles = expectTheSameFiles(windows, bench);
    EXPECT_TRUE(benchFiles.count("sim/Gauges/Varnel_T8_MIX.gau")) << "the dropped library was not copied";
    EXPECT_EQ(readText((windows / example / "panel.cfg.bak1").string()),
              readText((fs::path(TESTS_DIR) / "../examples/panel/panel.cfg").string()));
    EXPECT_EQ(readText((windows / "odd/panel.cfg.bak1").string()),
              readText((fs::path(TESTS_DIR) / "panels/odd_panel.cfg").string()));

    const std::string cfg = (byCommand / example / "panel.cfg").string();
    ASSERT_EQ(runBench("edit " + cfg + " --move gauge00=26,20 --size gauge02=80 --remove gauge01").status, 0);
    ASSERT_EQ(runBench("install " + (byCommand / "elsewhere/Varnel_T8_MIX.gau").string() + " " + cfg + " --at 140,30").status, 0);
    EXPECT_EQ(readText((windows / example / "panel.cfg").string()), readText(cfg));

    const Image screenshot = readBmp(kResults + "/layout_screenshot.bmp");
    ASSERT_GT(screenshot.width, 360);
    writePng(screenshot, kResults + "/layout_screenshot.png");
}

// The Window menu's dialogs and check in the panel window under Wine, saved,
// each session on a copy of its own of the panel of many windows: a new
// window filled in through New window and Properties, a gauge dropped on it;
// another window removed, undone and redone; another panel's window
// imported, and a new panel begun; then the odd panel's
// findings, double-clicked to show what they are about, and Fix. The bench
// replays every step on its own copies; every file the window left must be
// the bench's, byte for byte, and each saved copy of the panel of many
// windows what gaugebench edit writes for the same edits.
TEST_F(WindowsHost, WindowMenuAndCheckSaveWhatTheBenchSaves) {
    namespace fs = std::filesystem;
    WindowReplay r;
    r.root = stagePanels();
    const fs::path bench = fs::path(r.root) / "out/windows", windows = fs::path(kResults) / "windows";
    fs::remove_all(bench);
    fs::create_directories(bench / "fix");
    const fs::path background = fs::path(ARTWORK_DIR) / "panel_background.bmp";
    // The panel of many windows, a copy for each of its three sessions.
    for (const char* copy : {"many", "remove", "import"}) {
        fs::create_directories(bench / copy / "gauges");
        fs::copy_file(fs::path(TESTS_DIR) / "panels/many_windows.cfg", bench / copy / "panel.cfg");
        for (const char* name : {"panel_background.bmp", "radio_stack.bmp", "quadrant.bmp", "mini.bmp"})
            fs::copy_file(background, bench / copy / name);
        for (const auto& g : {kThrottle, kMixture, kSelector})
            fs::copy_file(g, bench / copy / "gauges" / fs::path(g).filename());
    }
    fs::copy_file(fs::path(TESTS_DIR) / "panels/odd_panel.cfg", bench / "fix/panel.cfg");
    fs::copy_file(background, bench / "fix/panel_background.bmp");
    // The panel a window is imported from: the example, its picture another of the same name.
    fs::create_directories(bench / "other");
    fs::create_directories(bench / "newpanel");
    fs::copy_file(fs::path(TESTS_DIR) / "../examples/panel/panel.cfg", bench / "other/panel.cfg");
    fs::copy_file(fs::path(ARTWORK_DIR) / "selector_background.bmp", bench / "other/panel_background.bmp");
    for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, bench / "other" / fs::path(g).filename());
    const fs::path byCommand = fs::path(r.root) / "windows_by_command";
    fs::remove_all(byCommand);
    fs::copy(bench, byCommand, fs::copy_options::recursive);

    r.replay("window_edits_steps.txt");
    ASSERT_TRUE(fs::is_directory(windows)) << "the PC brought no saved files back";
    EXPECT_EQ(r.sessions, 4);
    EXPECT_EQ(r.saves, 4);
    EXPECT_EQ(r.logs, 4);
    EXPECT_EQ(r.newPanels, 1);
    EXPECT_EQ(r.captures, 11);
    const std::string edited = "gaugehost - panel.cfg*", saved = "gaugehost - panel.cfg";
    EXPECT_EQ(r.titles, (std::vector<std::string>{edited, saved,                 // a new window
                                                  edited, saved,                 // a window removed
                                                  edited, saved, saved, saved,  // a window imported, Fix, a new panel
                                                  edited, saved, saved}));       // check's Fix
    const std::set<std::string> files = expectTheSameFiles(windows, bench);
    EXPECT_TRUE(files.count("import/panel_background_2.bmp")) << "the imported window's picture was not copied";
    for (const char* copy : {"many", "remove", "import"}) {
        EXPECT_EQ(readText((windows / copy / "panel.cfg.bak1").string()),
                  readText((fs::path(TESTS_DIR) / "panels/many_windows.cfg").string()))
            << copy;
    }
    EXPECT_EQ(readText((windows / "fix/panel.cfg.bak1").string()),
              readText((fs::path(TESTS_DIR) / "panels/odd_panel.cfg").string()));

    // The same edits by the command lines: edit, and check --fix.
    const std::pair<const char*, std::string> edits[] = {
        {"many", "--add-window Autopilot --set file=radio_stack.bmp --set size_mm=120,40 --set position=2"
                 " --set visible=0 --set ident=AUTOPILOT --add Varnel_T8_MIX=10,7"},
        {"remove", "--window 1 --remove-window"},
        {"import", "--import-window " + (byCommand / "other/panel.cfg").string() + ":00"}};
    for (const auto& [copy, options] : edits) {
        const std::string cfg = (byCommand / copy / "panel.cfg").string();
        ASSERT_EQ(runBench("edit " + cfg + " " + options).status, 0) << copy;
        EXPECT_EQ(readText((windows / copy / "panel.cfg").string()), readText(cfg)) << copy;
    }
    const CommandResult begun = runBench("new-panel " + (byCommand / "newpanel").string() + " --background " +
                                         (byCommand / "other/panel_background.bmp").string());
    ASSERT_EQ(begun.status, 0) << begun.output;
    EXPECT_EQ(readText((windows / "newpanel/panel.cfg").string()), readText((byCommand / "newpanel/panel.cfg").string()));
    const std::string fix = (byCommand / "fix/panel.cfg").string();
    EXPECT_EQ(runBench("check " + fix + " --gauges " + r.root + "/odd/gauges --fix").status, panel::kFindings);
    EXPECT_EQ(readText((windows / "fix/panel.cfg").string()), readText(fix));
}

// Edit > Add gauge...'s gallery under Wine, saved: the selector placed again
// as a copy and the throttle as itself. The bench replays every step on its
// own copy; every file the window left (the copy among them) must be the
// bench's, and the panel what gaugebench install writes for the same
// placements.
TEST_F(WindowsHost, TheGallerySavesWhatInstallSaves) {
    namespace fs = std::filesystem;
    WindowReplay r;
    r.root = stagePanels();
    const fs::path bench = fs::path(r.root) / "out/gallery", windows = fs::path(kResults) / "gallery";
    const fs::path example = "sim/Aircraft/Example/panel";
    fs::remove_all(bench);
    fs::create_directories(bench / example);
    fs::create_directories(bench / "sim/Gauges");
    fs::copy_file(fs::path(TESTS_DIR) / "../examples/panel/panel.cfg", bench / example / "panel.cfg");
    fs::copy_file(fs::path(ARTWORK_DIR) / "panel_background.bmp", bench / example / "panel_background.bmp");
    for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, bench / "sim/Gauges" / fs::path(g).filename());
    const fs::path byCommand = fs::path(r.root) / "gallery_by_command";
    fs::remove_all(byCommand);
    fs::copy(bench, byCommand, fs::copy_options::recursive);

    r.replay("gallery_steps.txt");
    ASSERT_TRUE(fs::is_directory(windows)) << "the PC brought no saved files back";
    EXPECT_EQ(r.sessions, 1);
    EXPECT_EQ(r.saves, 1);
    EXPECT_EQ(r.captures, 2);
    EXPECT_EQ(r.titles, (std::vector<std::string>{"gaugehost - panel.cfg"}));
    expectTheSameFiles(windows, bench);
    EXPECT_EQ(readText((windows / "sim/Gauges/Varnel_T8_FSEL_2.gau").string()), readText(kSelector));

    const std::string cfg = (byCommand / example / "panel.cfg").string();
    ASSERT_EQ(runBench("install " + (byCommand / "sim/Gauges/Varnel_T8_FSEL.gau").string() + " " + cfg +
                       " --at 0,0 --as Varnel_T8_FSEL_2.gau").status, 0);
    ASSERT_EQ(runBench("install " + (byCommand / "sim/Gauges/Ostrin.Lark_Throttle.gau").string() + " " + cfg + " --at 0,0").status,
              0);
    EXPECT_EQ(readText((windows / example / "panel.cfg").string()), readText(cfg));
}

}  // namespace

// The executable itself, no PC needed: what it imports, and that it can be
// loaded by the oldest Windows a panel builder may have.
// gaugehost.exe is a console program, gaugehostw.exe (window only) a Windows one.
class WindowsHostImage : public ::testing::TestWithParam<std::pair<const char*, int>> {};
INSTANTIATE_TEST_SUITE_P(Programs, WindowsHostImage,
                         ::testing::Values(std::pair<const char*, int>{"gaugehost.exe", 3},
                                           std::pair<const char*, int>{"gaugehostw.exe", 2}),
                         [](const auto& info) { return info.param.second == 3 ? "Console" : "Windows"; });

TEST_P(WindowsHostImage, ImportsOnlyWhatWindows95AndNT4Have) {
    const auto [program, subsystem] = GetParam();
    const auto bin = LIEF::PE::Parser::parse(std::string(GAUGE_DIR) + "/" + program);
    ASSERT_TRUE(bin) << program;
    // Every one of these was in Windows 95 and NT 4.0 (common controls 4.0).
    const std::map<std::string, std::set<std::string>> allowed = {
        {"kernel32.dll", {"CloseHandle",      "CreateFileA",       "EnumResourceNamesA", "ExitProcess",
                          "FreeLibrary",      "GetCommandLineA",   "GetFileAttributesA", "GetFileSize",
                          "GetFullPathNameA", "GetLastError",      "GetProcAddress",     "GetProcessHeap",
                          "GetStdHandle",     "HeapAlloc",         "HeapFree",           "LoadLibraryA",
                          "RaiseException",   "ReadFile",          "SetErrorMode",       "VirtualAlloc",
                          "VirtualFree",      "WriteFile",         "GetModuleHandleA",   "CreateThread",
                          "DuplicateHandle",  "GetCurrentProcess", "GetCurrentThread",   "GetThreadContext",
                          "GetTickCount",     "ResumeThread",      "SetThreadContext",   "Sleep",
                          "SuspendThread",    "CreateEventA",      "SetEvent",           "WaitForSingleObject",
                          "TerminateThread",  "VirtualQuery",      "DisableThreadLibraryCalls",
                          "FindFirstFileA",   "FindNextFileA",     "FindClose",          "SetUnhandledExceptionFilter",
                          "TerminateProcess", "GlobalAlloc",       "GlobalFree",         "GlobalLock",
                          "GlobalUnlock",     "MoveFileA",         "DeleteFileA",        "FlushFileBuffers",
                          "GetEnvironmentVariableA", "SetFilePointer", "GetFileInformationByHandle"}},
        {"user32.dll",
         {"LoadImageA",
          "AdjustWindowRect",
          "AppendMenuA",
          "BeginPaint",
          "CheckMenuItem",
          "CreateAcceleratorTableA",
          "CreateMenu",
          "CreatePopupMenu",
          "CreateWindowExA",
          "DefWindowProcA",
          "DestroyAcceleratorTable",
          "DestroyWindow",
          "DispatchMessageA",
          "EndPaint",
          "FillRect",
          "GetCapture",
          "GetClientRect",
          "GetMenu",
          "GetMessageA",
          "GetWindowTextLengthA",
          "InvalidateRect",
          "IsDialogMessageA",
          "LoadCursorA",
          "MessageBoxA",
          "MoveWindow",
          "PostQuitMessage",
          "RegisterClassA",
          "ReleaseCapture",
          "SendMessageA",
          "SetCapture",
          "SetFocus",
          "SetWindowPos",
          "SetWindowTextA",
          "ShowWindow",
          "TranslateAcceleratorA",
          "TranslateMessage",
          "UpdateWindow",
          "CloseClipboard",
          "DeleteMenu",
          "DrawMenuBar",
          "EmptyClipboard",
          "EnableMenuItem",
          "GetFocus",
          "GetMenuItemCount",
          "GetWindowRect",
          "MessageBeep",
          "OpenClipboard",
          "SetClipboardData",
          "GetScrollInfo",
          "GetSystemMetrics",
          "SetScrollInfo",
          "SystemParametersInfoA",
          "MapWindowPoints",
          "CheckDlgButton",
          "DialogBoxIndirectParamA",
          "EndDialog",
          "GetDlgItemTextA",
          "GetWindowLongA",
          "IsDlgButtonChecked",
          // The gallery's owner-drawn list.
          "DrawFocusRect",
          "DrawTextA",
          "FrameRect",
          "GetDlgItem",
          "GetSysColor",
          "GetSysColorBrush",
          "PostMessageA",
          "SendDlgItemMessageA",
          "SetDlgItemTextA",
          "SetWindowLongA",
          "CallWindowProcA",
          "GetDlgItem",
          "SendDlgItemMessageA"}},
        {"gdi32.dll",
         {"BitBlt", "CreateBitmap", "CreateCompatibleDC", "CreateDIBSection", "DeleteDC", "DeleteObject", "GdiFlush",
          "GetDIBits", "GetObjectA", "SelectObject", "SetBkColor", "SetTextColor", "GetStockObject", "StretchDIBits",
          "CreateSolidBrush", "SetBkMode", "SetStretchBltMode"}},
        {"comctl32.dll", {"InitCommonControls"}},
        {"comdlg32.dll", {"GetOpenFileNameA", "GetSaveFileNameA"}},
        {"shell32.dll", {"DragQueryFileA", "DragQueryPoint", "DragFinish"}},
        {"version.dll", {"GetFileVersionInfoA", "GetFileVersionInfoSizeA", "VerQueryValueA"}},
    };
    for (const LIEF::PE::Import& import : bin->imports()) {
        std::string dll = import.name();
        std::transform(dll.begin(), dll.end(), dll.begin(), ::tolower);
        ASSERT_TRUE(allowed.count(dll)) << "imports from " << dll;
        for (const LIEF::PE::ImportEntry& e : import.entries())
            EXPECT_TRUE(allowed.at(dll).count(e.name())) << dll << "!" << e.name();
    }
    const auto& opt = bin->optional_header();
    EXPECT_EQ(int(opt.subsystem()), subsystem) << program;
    EXPECT_EQ(opt.major_subsystem_version(), 4);
    EXPECT_EQ(opt.major_operating_system_version(), 4);
    EXPECT_EQ(opt.dll_characteristics() & 0x0400, 0u) << "it needs structured exception handling";
}
