// The new-panel command of the bench: the exact bytes of the panel.cfg it
// writes for a picture outside the folder, inside it, and identical to one
// already there under another case, with and without a title; check finding
// each result clean; a table of refusals, each one sentence with the folder
// left as it was; and each writing call failing in turn, the copied picture
// taken back when panel.cfg cannot follow it; and a title judged by the
// rule edit --title judges it by.
#include <map>

#include "bench/panel_files.h"
#include "panel/edit/new_panel_command.h"
#include "edit_support.h"
#include "failing_files.h"
#include "test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

fs::path freshFolder(const std::string& name) { return emptyFolder("gauge-new-panel", name); }

const std::string kArtwork = std::string(ARTWORK_DIR) + "/panel_background.bmp";  // 360 x 200, 8 bits a pixel

// What the builder's guide says a main panel is, around a picture of that name and size.
std::string expectedPanel(const std::string& picture, const std::string& title, const std::string& size) {
    return "[Window Titles]\r\nWindow00=" + title + "\r\n\r\n[Window00]\r\nfile=" + picture + "\r\nsize_mm=" + size +
           "\r\nposition=7\r\nvisible=1\r\nident=MAIN_PANEL\r\n";
}

TEST(NewPanel, WritesTheMainWindowOfThePicturesPixelsAndCheckFindsItClean) {
    const struct {
        const char* name;
        const char* title;      // null: none given
        const char* placed;     // the picture's name already in the folder, or null
        bool fromInside;        // the picture given is the folder's own file
        const char* fileValue;  // file= as written
        const char* says;       // the picture's line of the answer
    } table[] = {
        {"outside", nullptr, nullptr, false, "panel_background.bmp", "copied panel_background.bmp into "},
        {"titled", "Engine controls", nullptr, false, "panel_background.bmp", "copied panel_background.bmp into "},
        {"inside", "Lark", "panel_background.bmp", true, "panel_background.bmp",
         "panel_background.bmp is already in "},
        {"same-file-other-case", nullptr, "PANEL_Background.BMP", false, "PANEL_Background.BMP",
         "PANEL_Background.BMP is already in "},
    };
    for (const auto& t : table) {
        const fs::path dir = freshFolder(t.name);
        if (t.placed) fs::copy_file(kArtwork, dir / t.placed);
        const std::string picture = t.fromInside ? (dir / t.placed).string() : kArtwork;
        std::string args = "new-panel " + dir.string() + " --background " + picture;
        if (t.title) args += std::string(" --title '") + t.title + "'";
        const CommandResult r = runBench(args);
        EXPECT_EQ(r.status, 0) << t.name << "\n" << r.output;
        EXPECT_EQ(r.output, t.says + dir.string() + (t.placed ? ", the same file\n" : "\n") + "wrote panel.cfg in " +
                                dir.string() + ": one window of 360x200 units, the picture's pixels\n")
            << t.name;
        EXPECT_EQ(readFile(dir / "panel.cfg"), expectedPanel(t.fileValue, t.title ? t.title : "Main panel", "360,200"))
            << t.name;
        const auto tree = treeOf(dir);
        EXPECT_EQ(tree.size(), 2u) << t.name << ": panel.cfg and the picture, no file of a save left behind";
        EXPECT_EQ(tree.at(t.fileValue), readFile(kArtwork)) << t.name;

        const CommandResult checked = runBench("check " + (dir / "panel.cfg").string());
        EXPECT_EQ(checked.status, 0) << t.name << "\n" << checked.output;
        EXPECT_EQ(checked.output, "nothing found\n") << t.name;
    }
}

TEST(NewPanel, RefusesWithOneSentenceAndWritesNothing) {
    const fs::path root = freshFolder("refusals"), empty = root / "empty";
    fs::create_directories(empty);
    const fs::path withPanel = root / "with-panel";
    fs::create_directories(withPanel);
    writeFile(withPanel / "Panel.CFG", "[Window00]\r\n");
    const fs::path clash = root / "clash";
    fs::create_directories(clash);
    std::string other = readFile(kArtwork);
    other.back() ^= 1;
    writeFile(clash / "panel_background.bmp", other);

    std::string bmp = bitmap(64, 32, 8);
    writeFile(root / "text.bmp", "not a picture at all, but long enough to hold a BMP file's header of 54 bytes");
    writeFile(root / "truncated.bmp", bmp.substr(0, bmp.size() - 1));
    std::string four = bmp;
    four[28] = 4;
    writeFile(root / "four_bits.bmp", four);
    std::string wide = bmp;
    wide[18] = char(5000 & 0xFF);
    wide[19] = char(5000 >> 8);
    writeFile(root / "wide.bmp", wide);

    const std::string e = empty.string(), r = root.string();
    const struct {
        std::string args;
        int status;
        std::string says;
    } table[] = {
        {e + " --background " + r + "/missing.bmp", 2, r + "/missing.bmp: cannot be read (there is no such file); nothing written"},
        {r + "/no-such-folder --background " + kArtwork, 2,
         r + "/no-such-folder: there is no such folder; new-panel writes into a folder that exists; nothing written"},
        {withPanel.string() + " --background " + kArtwork, 2,
         withPanel.string() + "/Panel.CFG already exists; new-panel never writes over a panel; nothing written"},
        {clash.string() + " --background " + kArtwork, 2,
         clash.string() + "/panel_background.bmp is a different file of the same name as " + kArtwork + "; nothing written"},
        {e + " --background " + kArtwork + " --title 'Main\npanel'", 2, "--title: a title cannot hold a line break; nothing written"},
        {e + " --background " + kArtwork + " --title 'Main]'", 2,
         "--title: a title cannot hold ']': it would end the section's name; nothing written"},
        {e + " --background " + kArtwork + " --title '[Main'", 2,
         "--title: a title cannot hold '[': the simulator would read the line as a section; nothing written"},
        {e + " --background " + kArtwork + " --title ''", 2, "--title: a window's title cannot be empty; nothing written"},
        {e + " --background " + r + "/text.bmp", 2,
         r + "/text.bmp is not a BMP picture; the hosts cannot show it as a background; nothing written"},
        {e + " --background " + r + "/truncated.bmp", 2,
         r + "/truncated.bmp is truncated; the hosts cannot show it as a background; nothing written"},
        {e + " --background " + r + "/four_bits.bmp", 2,
         r + "/four_bits.bmp is not an uncompressed 8-bit or 24-bit BMP picture; the hosts cannot show it as a "
             "background; nothing written"},
        {e + " --background " + r + "/wide.bmp", 2,
         r + "/wide.bmp: the picture is 5000x32 pixels, larger than 4096x4096; nothing written"},
        {e, 3, "--background is required"},
    };
    const auto before = treeOf(root);
    for (const auto& t : table) {
        const CommandResult result = runBench("new-panel " + t.args);
        EXPECT_EQ(result.status, t.status) << t.args << "\n" << result.output;
        if (t.status == 2) EXPECT_EQ(result.output, "gaugebench: " + t.says + "\n") << t.args;
        else EXPECT_NE(result.output.find(t.says), std::string::npos) << t.args << "\n" << result.output;
        EXPECT_TRUE(treeOf(root) == before) << t.args << ": a refusal wrote a file";
    }
}

// The one rule of a window's title, as both commands judge it: new-panel
// --title and edit --title (the editor's rule, which --add-window and the
// window's dialogs use too) refuse the same titles with the same reason, and
// write a title they take alike, its blanks trimmed off.
TEST(NewPanel, JudgesATitleAsEditsTitleDoes) {
    const std::string longest(255, 'x'), tooLong(256, 'x');
    const struct {
        const char* name;
        std::string title;
        std::string reason;   // "": taken
        std::string written;  // the title line's value once taken
    } table[] = {
        {"a ']', which would close a section's name", "Main ]x", "a title cannot hold ']': it would end the section's name", ""},
        {"a '['", "[Main", "a title cannot hold '[': the simulator would read the line as a section", ""},
        {"two lines", "Main\npanel", "a title cannot hold a line break", ""},
        {"empty", "", "a window's title cannot be empty", ""},
        {"blanks only", "   ", "a window's title cannot be empty", ""},
        {"too long", tooLong, "a title can be at most 255 bytes", ""},
        {"plain", "Engine controls", "", "Engine controls"},
        {"blanks around it", "  Engine controls  ", "", "Engine controls"},
        {"the longest", longest, "", longest},
    };
    const fs::path root = freshFolder("titles");
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        const fs::path made = root / (std::string("new-") + std::to_string(&t - table)),
                       edited = root / (std::string("edit-") + std::to_string(&t - table));
        fs::create_directories(made);
        fs::create_directories(edited);
        ASSERT_EQ(runBench("new-panel " + edited.string() + " --background " + kArtwork).status, 0);
        const std::string before = readFile(edited / "panel.cfg");

        const CommandResult n = runBench("new-panel " + made.string() + " --background " + kArtwork + " --title '" + t.title + "'");
        const CommandResult e = runBench("edit " + (edited / "panel.cfg").string() + " --title '" + t.title + "'");
        if (!t.reason.empty()) {
            EXPECT_EQ(n.status, panel::kUnusableFile) << n.output;
            EXPECT_EQ(e.status, panel::kUnusableFile) << e.output;
            EXPECT_EQ(n.output, "gaugebench: --title: " + t.reason + "; nothing written\n");
            EXPECT_NE(e.output.find(": " + t.reason + "; nothing written"), std::string::npos) << e.output;
            EXPECT_TRUE(fs::is_empty(made)) << "new-panel wrote a panel with a title it refuses";
            EXPECT_EQ(readFile(edited / "panel.cfg"), before) << "edit saved a title new-panel refuses";
        } else {
            EXPECT_EQ(n.status, 0) << n.output;
            EXPECT_EQ(e.status, 0) << e.output;
            EXPECT_EQ(readFile(made / "panel.cfg"), expectedPanel("panel_background.bmp", t.written, "360,200"));
            EXPECT_EQ(readFile(edited / "panel.cfg"), expectedPanel("panel_background.bmp", t.written, "360,200"));
        }
    }
}

// A folder named with separators at its end is the folder itself: the
// answer names it without them (a root keeps its own), as gauges names the
// simulator folder it is given so.
TEST(NewPanel, AFolderWithSeparatorsAtItsEndIsTheFolder) {
    const fs::path dir = freshFolder("trailing");
    const CommandResult r = runBench("new-panel " + dir.string() + "// --background " + kArtwork);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "copied panel_background.bmp into " + dir.string() + "\nwrote panel.cfg in " + dir.string() +
                            ": one window of 360x200 units, the picture's pixels\n");
    const struct {
        const char* path;
        const char* kept;
    } table[] = {{"/a/b//", "/a/b"}, {"C:\\a\\", "C:\\a"}, {"/", "/"}, {"C:\\", "C:\\"}, {"C:\\\\", "C:\\"}, {"a", "a"}};
    for (const auto& t : table) {
        char path[16] = {};
        panel::copyText(path, sizeof path, t.path);
        panel::trimEndSeparators(path);
        EXPECT_STREQ(path, t.kept) << t.path;
    }
}

TEST(NewPanel, EachWriteFailingInTurnLeavesTheFolderAsItWas) {
    const fs::path dir = freshFolder("failing");
    const std::string folder = dir.string();
    panel::NewPanelRequest r;
    r.folder = folder.c_str();
    r.picture = kArtwork.c_str();
    int writes = 0;
    for (int n = 1;; ++n) {
        FailingFiles files(n);
        Collect out;
        panel::Text error;
        const int status = panel::runNewPanel(files, out, r, error);
        if (status == panel::kDone) {
            writes = files.calls;
            break;
        }
        EXPECT_EQ(status, panel::kUnusableFile) << n;
        EXPECT_NE(std::string(error.c_str()).find("(the disk is full); nothing written"), std::string::npos)
            << n << ": " << error.c_str();
        EXPECT_EQ(out.text, "") << n;
        EXPECT_TRUE(fs::is_empty(dir)) << n << ": " << error.c_str();
    }
    EXPECT_EQ(writes, 4) << "the picture and panel.cfg, each written and put in its place";
    EXPECT_EQ(readFile(dir / "panel.cfg"), expectedPanel("panel_background.bmp", "Main panel", "360,200"));
}

}  // namespace
