// The release a panel builder downloads: opened with libzip (not the tool
// that wrote it), its entries, sums, line endings and libraries checked
// against dist/, and two builds of it compared byte for byte.
#include <openssl/evp.h>
#include <zip.h>

#include <map>
#include <set>
#include <sstream>

#include "test_support.h"

using namespace testing_support;

namespace {

// Reads the finished zip and holds its contents against dist/ and against its own sums. Before
// each test the fixture loads the whole zip into a map from entry name to bytes, and the content
// tests work on that map. Looking up a name with [] adds an empty entry when the zip lacks it, so
// a check of which names exist has to come before such lookups. The last test runs the release
// tool twice and compares each result with the same zip.
const std::string kDist = DIST_DIR;
const std::string kZip = kDist + "/release/gauges-" + RELEASE_VERSION + ".zip";

// EVP_Digest sets length to 32 for SHA-256, so the result is 64 lower-case hex digits, the high
// half of each byte first: 0xA5 gives a5. Sums are compared as text, so those in SHA256SUMS must
// be lower-case too.
std::string sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::ostringstream hex;
    for (unsigned int i = 0; i < length; ++i)
        hex << "0123456789abcdef"[digest[i] >> 4] << "0123456789abcdef"[digest[i] & 15];
    return hex.str();
}

// Every entry of a zip, by name, with its contents.
std::map<std::string, std::string> readZip(const std::string& path) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) throw std::runtime_error(path + " cannot be opened as a zip (libzip error " + std::to_string(error) + ")");
    std::map<std::string, std::string> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        std::string data(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // An entry that did not open counts as -1 bytes, so the one comparison below catches both
        // a failed open and a short read.
        const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
        if (f) zip_fclose(f);
        if (got != zip_int64_t(st.size)) throw std::runtime_error(std::string("cannot read ") + st.name);
        entries[st.name] = data;
    }
    zip_close(z);
    return entries;
}

std::string fileText(const std::string& path) {
    const auto b = readBytes(path);
    return {b.begin(), b.end()};
}

// Without the zip every test fails here: a guard of the whole suite would
// have gtest skip its tests, and a release not checked is not a good one.
class Release : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT or an exception in SetUp makes gtest skip the test's body, so the tests
        // can take entries as loaded.
        ASSERT_TRUE(std::filesystem::exists(kZip)) << kZip << " is missing: ./build.sh makes it";
        entries = readZip(kZip);
    }
    std::map<std::string, std::string> entries;
};

TEST_F(Release, HoldsWhatAPanelBuilderNeedsAndNothingElse) {
    std::set<std::string> expected = {"Ostrin.Lark_Throttle.gau",
                                      "Varnel_T8_MIX.gau",
                                      "Varnel_T8_FSEL.gau",
                                      "gaugehost.exe",
                                      "gaugehostw.exe",
                                      "README.txt",
                                      "LICENSE",
                                      "SHA256SUMS",
                                      "example/panel.cfg",
                                      "example/panel_background.bmp"};
    // The preview names come from the folder itself: a picture added to dist/preview must be in
    // the zip too, and one removed must be gone from it.
    for (const auto& p : std::filesystem::directory_iterator(kDist + "/preview"))
        expected.insert("preview/" + p.path().filename().string());
    std::set<std::string> names;
    // Collected before the lookups below, because entries[lib] would add a missing library as an
    // empty entry and hide it from this comparison.
    for (const auto& [name, data] : entries) names.insert(name);
    EXPECT_EQ(names, expected);
    for (const char* lib : {"Ostrin.Lark_Throttle.gau", "Varnel_T8_MIX.gau", "Varnel_T8_FSEL.gau", "gaugehost.exe",
                            "gaugehostw.exe"})
        EXPECT_TRUE(entries[lib] == fileText(kDist + "/" + lib)) << lib << " differs from dist/";
    EXPECT_NE(entries["LICENSE"].find("MIT License"), std::string::npos);
    EXPECT_NE(entries["LICENSE"].find("Copyright (c) the authors of this project"), std::string::npos);
}

TEST_F(Release, SumsCoverEveryOtherEntry) {
    std::map<std::string, std::string> sums;
    std::istringstream in(entries["SHA256SUMS"]);
    for (std::string line; std::getline(in, line);) {
        // A line is 64 hex digits, two spaces and a name of at least one character, hence more
        // than 66. A carriage return at its end would stay part of the name and match no entry.
        ASSERT_GT(line.size(), 66u) << line;
        ASSERT_EQ(line.substr(64, 2), "  ") << line;
        sums[line.substr(66)] = line.substr(0, 64);
    }
    // Equal counts, with a sum found for each entry below, leave no room for a sum that names
    // something not in the zip.
    EXPECT_EQ(sums.size(), entries.size() - 1);
    for (const auto& [name, data] : entries) {
        if (name == "SHA256SUMS") continue;
        ASSERT_TRUE(sums.count(name)) << name << " has no sum";
        EXPECT_EQ(sums[name], sha256(data)) << name;
    }
}

TEST_F(Release, ReadmeHasWindowsLineEndings) {
    const std::string& text = entries["README.txt"];
    ASSERT_FALSE(text.empty());
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        ++lines;
        // The test of i comes first, so a newline at the very start is a failure and not a read
        // before the text.
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "line " << lines << " ends without a carriage return";
    }
    EXPECT_EQ(text.back(), '\n');
    EXPECT_GT(lines, 50u);
    for (const char* name : {"Ostrin.Lark_Throttle.gau", "Varnel_T8_MIX", "Varnel_T8_FSEL", "0x100A1", "0x100ED",
                             "0x101A5", "0x101A6", "91 x 167", "47 x 76", "100 x 92", "gaugehost", RELEASE_VERSION})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

// A newcomer writes gauge lines from README.txt alone: the lines it shows are
// the example panel's own, and the example's panel.cfg reads on Windows.
TEST_F(Release, ReadmeShowsTheExamplePanelsGaugeLines) {
    const std::string& cfg = entries["example/panel.cfg"];
    ASSERT_FALSE(cfg.empty());
    // With no newline at all the left side is npos and the right side wraps round to 0, so that
    // fails as well.
    EXPECT_EQ(cfg.find("\n"), cfg.find("\r\n") + 1) << "panel.cfg has Windows line endings";
    std::istringstream in(cfg);
    int gaugeLines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("gauge", 0) != 0) continue;
        ++gaugeLines;
        // getline drops only the newline, so line still ends in its carriage return; README.txt
        // must show it after five spaces with the full Windows ending.
        EXPECT_NE(entries["README.txt"].find("     " + line + "\n"), std::string::npos) << line;
    }
    // Without this count a panel.cfg with no gauge lines would pass the loop unchecked.
    EXPECT_EQ(gaugeLines, 3);
}

TEST_F(Release, TwoBuildsGiveTheSameBytes) {
    const auto dir = temporary("gauge-release");
    for (const char* again : {"first", "second"}) {
        const auto out = dir / again;
        const std::string command = std::string(MAKE_RELEASE) + " " + kDist + " " + out.string() + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Each rebuild is held against the released zip, so the two also equal each other.
        // readBytes gives nothing for a file that was not made, so a missing rebuild fails here.
        EXPECT_TRUE(readBytes((out / ("gauges-" + std::string(RELEASE_VERSION) + ".zip")).string()) == readBytes(kZip))
            << "the " << again << " rebuild differs from dist/release";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
