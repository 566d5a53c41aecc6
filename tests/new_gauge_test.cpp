// new-gauge: the description's grammar and its refusals, the made library's
// records and bytes, and the made library run in the bench as ours are.
#include "bench/panel_files.h"
#include "panel/make/gauge_description.h"
#include "panel/make/kit_template.h"
#include "panel/still/still_gauge.h"
#include "panel/session/new_gauge_window.h"
#include "panel/still/still_picture.h"
#include "test_support.h"

using namespace bench;
using namespace testing_support;
namespace fs = std::filesystem;
namespace K = layout::kit;

namespace {

// A folder holding the build's pictures and a description beside them.
struct Workshop {
    fs::path folder;
    // The folder is emptied before the copies are made, so files of an earlier run cannot stand in
    // for ones this run should have written. folder has to be set first, as the body copies into
    // it.
    explicit Workshop(const std::string& stem) : folder(emptyFolder(stem, "workshop")) {
        for (const char* p : {"throttle_shaft.bmp", "throttle_knob.bmp", "mixture_quadrant.bmp", "mixture_knob.bmp",
                              "selector_background.bmp", "selector_0.bmp", "selector_1.bmp", "selector_left.bmp",
                              "selector_right.bmp"})
            fs::copy_file(fs::path(ARTWORK_DIR) / p, folder / p);
        // An 8 by 8 bitmap at 24 bits a pixel, the input for the refusal of pictures without a
        // colour table.
        std::ofstream(folder / "flat24.bmp", std::ios::binary) << bitmap(8, 8, 24);
    }
    // Binary mode keeps the line ends as given. The stream is a temporary, closed at the end of
    // its statement, so the file is complete before its path is handed on to a command. Writing a
    // name again replaces the text, which the window test uses to edit its description.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }
};

const Workshop& workshop() {
    // Built on first use and then shared by the tests of this program, so the folder is emptied
    // once and not between tests. A test that needs a description, picture or library of its own
    // has to choose a file name no other test writes.
    static const Workshop w("new-gauge");
    return w;
}

const std::string kStill = "[Gauge]\nname=Plain\nbackground=throttle_shaft.bmp\n";

// ---- The grammar -------------------------------------------------------------

struct Refusal {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters and digits.
    const char* name;
    std::string text;
    const char* sentence;  // what the refusal says, after "FILE, line N: "
};

class DescriptionRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(DescriptionRefusals, SayTheFileTheLineAndWhatIsWrong) {
    const Refusal& c = GetParam();
    panel::gaugekit::GaugeDescription d;
    panel::Text why;
    // The reader gets the text and a name for its messages, not a path to open. The whole message
    // is compared, so a change of wording or of the line blamed fails here.
    EXPECT_FALSE(panel::gaugekit::readGaugeDescription("lever.gauge", c.text.data(), c.text.size(), d, why));
    EXPECT_EQ(why.c_str(), std::string("lever.gauge, line ") + c.sentence);
}

const std::string kSlider = kStill + "[Element1]\nkind=slider\npicture=throttle_knob.bmp\nvariable=ThrottleLeverVariable\nscale=-0.0035\n";

INSTANTIATE_TEST_SUITE_P(
    Table, DescriptionRefusals,
    ::testing::Values(
        Refusal{"NoName", "[Gauge]\nbackground=a.bmp\n", "1: the description gives no name= in [Gauge]"},
        Refusal{"NoBackground", "[Gauge]\nname=A\n", "1: the description gives no background= in [Gauge]"},
        Refusal{"KeyBeforeSection", "name=A\n", "1: a key before any section; start with [Gauge]"},
        Refusal{"UnknownSection", kStill + "[Needle1]\n",
                "4: a description has [Gauge], [ElementN] and [AreaN] sections, and no other"},
        Refusal{"UnknownGaugeKey", kStill + "colour=red\n",
                "4: [Gauge] has no such key (name, size, background, resource, flags, tooltip, start, failures)"},
        Refusal{"TooManyElements", kStill + "[Element9]\n",
                "4: a gauge has at most 8 elements, [Element1] to [Element8]"},
        Refusal{"TooManyAreas", kStill + "[Area9]\n", "4: a gauge has at most 8 mouse areas, [Area1] to [Area8]"},
        Refusal{"TooManyPictures", kStill + "[Element1]\nkind=icon\npicture17=a.bmp\n",
                "6: an icon has at most 16 pictures, picture1 to picture16"},
        Refusal{"ElementsOutOfOrder", kStill + "[Element2]\n",
                "4: elements are numbered in order from [Element1], each once"},
        Refusal{"UnknownKind", kStill + "[Element1]\nkind=needle\n", "5: kind must be still, slider or icon"},
        Refusal{"SliderWithoutVariable", kStill + "[Element1]\nkind=slider\npicture=k.bmp\nscale=1\n",
                "4: a slider or an icon needs variable="},
        Refusal{"SliderWithoutScale", kStill + "[Element1]\nkind=slider\npicture=k.bmp\nvariable=128\n",
                "4: a slider needs a scale= other than 0"},
        Refusal{"SliderAlongZ", kSlider + "axis=z\n", "9: a slider's axis must be x or y"},
        Refusal{"UnknownVariable", kStill + "[Element1]\nkind=slider\nvariable=FlapsVariable\n",
                "6: \"FlapsVariable\" is neither a variable the hosts know (ThrottleLeverVariable, "
                "MixtureLeverVariable, SelectorVariable) nor a token number"},
        Refusal{"ScaleNotANumber", kSlider + "scale=fast\n",
                "9: scale must be a decimal number (-0.0035) or a fraction (-85/16384)"},
        Refusal{"PositionOutOfRange", kSlider + "at=5000,0\n", "9: x must be a whole number from -4096 to 4096, not \"5000\""},
        Refusal{"ResourceOutOfRange", kStill + "resource=70000\n",
                "4: resource must be a whole number from 0 to 65535, not \"70000\""},
        Refusal{"RangesWithoutEveryPicture",
                kStill + "[Element1]\nkind=icon\nvariable=SelectorVariable\npicture1=a.bmp\npicture2=b.bmp\nrange1=0,1\n",
                "4: the icon has 2 pictures but 1 ranges; give one range a picture or none"},
        Refusal{"RangeUpsideDown", kStill + "[Element1]\nkind=icon\nrange1=5,1\n", "6: the range's LO is above its HI"},
        Refusal{"PictureTakenTwice", kStill + "resource=0x1100\n" + kSlider.substr(kStill.size()),
                "5: the element's picture number 4352 is taken already (line 3); give another resource="},
        Refusal{"AreaWithoutBox", kStill + "[Area1]\nset=ThrottleLeverCommand,0\n",
                "4: the area needs box=X,Y,WIDTH,HEIGHT"},
        Refusal{"AreaWithoutAction", kStill + "[Area1]\nbox=0,0,10,10\n",
                "4: the area needs an action: set=, step= or drag="},
        Refusal{"TwoActions", kStill + "[Area1]\nset=ThrottleLeverCommand,0\nset=ThrottleLeverCommand,1\n",
                "6: an area takes one action: set, step or drag"},
        Refusal{"EmptyBox", kStill + "[Area1]\nbox=0,0,0,10\n", "5: width must be a whole number from 1 to 4096, not \"0\""},
        Refusal{"BoxOfThreeFields", kStill + "[Area1]\nbox=0,0,10\n", "5: \"0,0,10\" is not of the form X,Y,WIDTH,HEIGHT"},
        Refusal{"UnknownCommand", kStill + "[Area1]\nset=FlapsCommand,1\n",
                "5: \"FlapsCommand\" is neither a command the hosts know (ThrottleLeverCommand, MixtureLeverCommand, "
                "SelectorLeftCommand, SelectorRightCommand) nor a command number"},
        Refusal{"StepOfAnUnknownVariable", kStill + "[Area1]\nbox=0,0,5,5\nstep=0x10123,1,0,10\n",
                "4: a step needs variable=: its command is not one whose variable the hosts know"},
        Refusal{"StepLimitsUpsideDown", kStill + "[Area1]\nstep=ThrottleLeverCommand,1,10,0\n",
                "5: the step's MIN is above its MAX"},
        Refusal{"DragAlongZ", kStill + "[Area1]\ndrag=ThrottleLeverCommand,z,0,1,1\n", "5: the drag's axis must be x or y"},
        Refusal{"DragOverNothing", kStill + "[Area1]\ndrag=ThrottleLeverCommand,y,0,1,0\n",
                "5: OVER must be a whole number from 1 to 4096, not \"0\""},
        Refusal{"NameTooLong", "[Gauge]\nname=" + std::string(64, 'n') + "\n",
                "2: the name is longer than the 63 characters a gauge's name may have"},
        Refusal{"NameWithAComma", "[Gauge]\nname=a,b\n",
                "2: the name holds a character a gauge line cannot carry (a control character, ',' or '!')"},
        Refusal{"NotAKeyLine", kStill + "kind\n", "4: the line is neither a section, a key=value, a comment nor blank"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Description, ReadsEveryKindAndAction) {
    // The pictures a.bmp, b.bmp and c.bmp need not exist, because reading a description does not
    // look at them. One text covers the three element kinds, the three actions, variables given by
    // name and by number, and keys left out so that their defaults show.
    const std::string text = kStill +
                             "tooltip=0xA019\nstart=SelectorLeftCommand,1\n"
                             "[Element1]\nkind=slider\npicture=throttle_knob.bmp\nat=0,78\n"
                             "variable=ThrottleLeverVariable\nscale=-0.0035\n"
                             "[Element2]\nkind=icon\nvariable=0x133\npicture1=a.bmp\npicture2=b.bmp\n"
                             "range1=-5,0\nrange2=1,9\n"
                             "[Element3]\nkind=still\npicture=c.bmp\nat=3,4\n"
                             "[Area1]\nbox=0,0,10,10\nset=SelectorLeftCommand,1\nanswer=event\n"
                             "[Area2]\nbox=0,10,10,10\nstep=ThrottleLeverCommand,-1000,0,16384\ncursor=2\n"
                             "[Area3]\nbox=2,20,8,100\ndrag=ThrottleLeverCommand,y,16384,0,height\nlimits=0,16384\n"
                             "events=both\nanswer=1\n";
    panel::gaugekit::GaugeDescription d;
    panel::Text why;
    ASSERT_TRUE(panel::gaugekit::readGaugeDescription("a.gauge", text.data(), text.size(), d, why)) << why.c_str();
    EXPECT_EQ(d.groupText, 0xA019u);
    EXPECT_TRUE(d.start);
    EXPECT_EQ(d.startEvent, layout::kSelectorLeftCommand);
    ASSERT_EQ(d.elementCount, 3u);
    EXPECT_EQ(d.elements[0].token, layout::kThrottleLeverVariable);
    EXPECT_EQ(d.elements[0].scale, -0.0035);
    // The description gives this variable as the bare number 0x133, which must come out as the
    // same token as the name would.
    EXPECT_EQ(d.elements[1].token, layout::kSelectorVariable);
    EXPECT_EQ(d.elements[1].pictureCount, 2u);
    EXPECT_EQ(d.elements[1].ranges[0].lo, -5);
    // No resource= was given, so the number comes from the element's place: 0x1200 for the second
    // element, as 0x1100 is for the first.
    EXPECT_EQ(d.elements[1].resource, 0x1200u);
    ASSERT_EQ(d.areaCount, 3u);
    // No events= was given for this set area, so it takes presses alone. The third area asks for
    // both and gets the two bits together.
    EXPECT_EQ(d.areas[0].eventMask, layout::kMousePress);
    EXPECT_EQ(d.areas[1].token, layout::kThrottleLeverVariable);  // the command's own variable
    EXPECT_EQ(d.areas[1].value, -1000);
    // The word height in place of a pixel count is kept as this marker, so the reader needs no
    // background size to accept it.
    EXPECT_EQ(d.areas[2].over, K::action::overBackgroundHeight);
    EXPECT_EQ(d.areas[2].eventMask, layout::kMousePress | layout::kMouseDrag);
}

// Decimals and fractions give the float64 the compiler gives the same number.
TEST(Description, ScalesAreTheNearestFloat64) {
    // A want of 0 marks a text that must be refused, here 1e3, since exponents are not part of the
    // grammar. An accepted zero could therefore not be listed in this table without another
    // marker.
    struct Case {
        const char* text;
        double want;
    } cases[] = {{"-0.0035", -0.0035}, {"-85/16384", -85.0 / 16384.0}, {"0.1", 0.1},   {"1", 1.0},
                 {"-1/3", -1.0 / 3.0},  {"123.456", 123.456},           {"2/3", 2.0 / 3.0}, {"0.000001", 0.000001},
                 {"7", 7.0},            {"1e3", 0}};
    for (const Case& c : cases) {
        double got = 0;
        const bool ok = panel::gaugekit::parseScale(panel::Slice{c.text, std::strlen(c.text)}, got);
        if (c.want == 0) {
            EXPECT_FALSE(ok) << c.text;
            continue;
        }
        ASSERT_TRUE(ok) << c.text;
        // Compared exactly and not within a tolerance: a result one unit off in the last place
        // would already give other scale bits in the made library than the compiler's constant
        // has.
        EXPECT_EQ(got, c.want) << c.text;
    }
}

}  // namespace

// ---- Made libraries -----------------------------------------------------------

namespace {

// Makes `description` (a file of examples/kit/ or a text) in the workshop
// with the bench; the made library's path.
std::string madeFrom(const std::string& name, const std::string& text, const std::string& out = "") {
    const std::string path = workshop().write(name, text);
    // Six characters are the length of ".gauge", so "twice.gauge" becomes "twice.gau" beside the
    // description. The name must end that way, or the cut falls in the wrong place.
    const std::string lib = out.empty() ? (workshop().folder / (name.substr(0, name.size() - 6) + ".gau")).string() : out;
    // A library left from an earlier call would be backed up or found to be the same already, and
    // after a failed run it would pass for the new one.
    fs::remove(lib);
    const CommandResult r = runBench("new-gauge " + path + " -o " + lib);
    // A fatal assertion cannot be used in a function that returns a value, so after a failed
    // command the path is still returned and the caller fails when it opens the library.
    EXPECT_EQ(r.status, 0) << r.output;
    return lib;
}

std::string example(const std::string& name) { return readFile(fs::path(EXAMPLE_KIT_DIR) / name); }

// A gauge's service calls with the addresses named by what they are, so that
// two libraries' calls compare by what they hand over.
std::vector<std::string> namedCalls(GaugeHost& host) {
    std::vector<std::string> out;
    // The table's address is looked up in a first pass, so that it can be named in calls made
    // before the one that installs it. If no table is installed it stays 0, and the test of table
    // below keeps plain zero arguments from being called "table".
    uint32_t table = 0;
    for (const ServiceCall& c : host.calls)
        if (c.service == "InstallMouseAreas") table = c.args.at(0);
    for (const ServiceCall& c : host.calls) {
        std::string s = c.caller + ": " + c.service + "(";
        for (uint32_t a : c.args) {
            // The two libraries are laid out differently, so raw addresses would differ even when
            // they point to the same thing. An argument that matches none of the known addresses
            // is kept as its number and has to agree exactly.
            s += a == host.gauge().root.address   ? "root"
                 : a == host.gauge().header       ? "header"
                 : a == table && table            ? "table"
                 : a == host.imageInfo() + 4 && a ? "size pair"
                                                  : hex(a);
            s += " ";
        }
        out.push_back(s + ")");
    }
    return out;
}

// The host must not have been started: this function binds the library and runs the routines
// itself, with the record emptied just before, so the list covers one whole life from binding to
// Kill. The order of the routines is part of what is compared, and the calls are named after Kill
// has run.
std::vector<std::string> lifeCycle(GaugeHost& host) {
    host.calls.clear();
    host.bind();
    for (Routine r : {Routine::Query, Routine::Install, Routine::Initialize, Routine::Update, Routine::Generate,
                      Routine::Draw, Routine::Kill})
        host.run(r, 7);
    return namedCalls(host);
}

struct Remake {
    const char* name;
    // Held by address and followed when a test runs.
    const std::string* original;
    const char* description;
    uint32_t token;
    // Left empty for the levers, which makes sweepOf produce an even sweep; the selector lists its
    // values one by one.
    std::vector<int32_t> values;
};

const std::vector<Remake>& remakes() {
    static const std::vector<Remake> all = {
        {"Throttle", &kThrottle, "throttle.gauge", layout::kThrottleLeverVariable, {}},
        {"Mixture", &kMixture, "mixture.gauge", layout::kMixtureLeverVariable, {}},
        {"Selector", &kSelector, "fuel_selector.gauge", layout::kSelectorVariable, {-1, 0, 1, 2, 3, 4, 7}},
    };
    return all;
}

std::vector<int32_t> sweepOf(const Remake& r) {
    if (!r.values.empty()) return r.values;
    std::vector<int32_t> v;
    // Runs 200 units past both ends of the lever's 0 to 16384, so that the pictures are also
    // compared where the lever is out of range. The step of 37 gives 454 values, from -200 to
    // 16561.
    for (int32_t x = -200; x <= 16584; x += 37) v.push_back(x);
    return v;
}

class Remakes : public ::testing::TestWithParam<Remake> {
protected:
    // Makes the library anew on each call. The prefix keeps these files apart from those of the
    // mouse test, which makes the same examples under other names.
    std::string made() const {
        const Remake& r = GetParam();
        return madeFrom(std::string("remade_") + r.description, example(r.description));
    }
};

TEST_P(Remakes, DrawTheSamePicturesOverASweep) {
    const Remake& r = GetParam();
    GaugeHost original(*r.original), remade(made());
    original.start();
    remade.start();
    for (int32_t v : sweepOf(r)) {
        original.simulation().set(r.token, v);
        remade.simulation().set(r.token, v);
        const Image a = original.draw(), b = remade.draw();
        // The sizes are compared before the pixels, as two pictures of different shape can hold
        // equally many pixels.
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        ASSERT_TRUE(a.pixels == b.pixels) << r.name << " differs at value " << v;
    }
}

TEST_P(Remakes, CallTheSameServicesWithTheSameArguments) {
    const Remake& r = GetParam();
    for (const auto& base : kBases) {
        // New hosts for each base, since lifeCycle needs libraries that have not been started. The
        // lists can be compared as they are because namedCalls has replaced the addresses.
        GaugeHost original(*r.original, at(base)), remade(made(), at(base));
        EXPECT_EQ(lifeCycle(original), lifeCycle(remade)) << r.name;
    }
}

TEST_P(Remakes, HoldTheSameRecords) {
    const Remake& r = GetParam();
    GaugeHost original(*r.original), remade(made());
    original.start();
    remade.start();
    const GaugeView &a = original.gauge(), &b = remade.gauge();
    EXPECT_EQ(a.gaugeName, b.gaugeName);
    EXPECT_EQ(a.defaultSize, b.defaultSize);
    // A std::function, because the lambda calls itself for the children and needs a name to do so.
    // A fatal assertion leaves just the current call, but it does keep the loop from indexing
    // children that the other side lacks. The pictures are compared by count here; what they show
    // is left to the sweep.
    std::function<void(const ElementView&, const ElementView&)> same = [&](const ElementView& x, const ElementView& y) {
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.resourceId, y.resourceId);
        EXPECT_EQ(x.x, y.x);
        EXPECT_EQ(x.y, y.y);
        EXPECT_EQ(x.drawFlags, y.drawFlags);
        EXPECT_EQ(x.varToken, y.varToken);
        // The scale is compared by its bits, so a value that merely rounds to the same text does
        // not pass.
        EXPECT_EQ(x.verticalScaleBits, y.verticalScaleBits);
        EXPECT_EQ(x.pictureCount, y.pictureCount);
        EXPECT_EQ(x.failureWords, y.failureWords);
        ASSERT_EQ(x.pictures.size(), y.pictures.size());
        ASSERT_EQ(x.children.size(), y.children.size());
        for (size_t i = 0; i < x.children.size(); ++i) same(x.children[i], y.children[i]);
    };
    same(a.root, b.root);
    ASSERT_EQ(original.mouseTable().size(), remade.mouseTable().size());
    for (size_t i = 0; i < original.mouseTable().size(); ++i) {
        const MouseAreaView &x = original.mouseTable()[i], &y = remade.mouseTable()[i];
        EXPECT_EQ(std::tie(x.kind, x.x, x.y, x.width, x.height, x.cursor, x.textId, x.eventMask, x.eventId),
                  std::tie(y.kind, y.x, y.y, y.width, y.height, y.cursor, y.textId, y.eventMask, y.eventId))
            << "entry " << i;
        // Handlers are addresses inside two different libraries and cannot be equal. What must
        // agree is whether the entry has one at all.
        EXPECT_EQ(x.handler == 0, y.handler == 0) << "entry " << i;
    }
}

TEST_P(Remakes, DrawTheSameStillPicture) {
    const Remake& r = GetParam();
    const auto a = readBytes(*r.original), b = readBytes(made());
    panel::StillPicture pa, pb;
    int leftA = 0, leftB = 0;
    panel::Text why;
    // Fatal, since the comparisons below read pa and pb, which are of use only after both calls
    // succeed. The same holds for the sizes: they give the length for memcmp, at four bytes a
    // pixel, and both buffers must be that long.
    ASSERT_TRUE(panel::stillPictureOf(a.data(), a.size(), pa, leftA, why)) << why.c_str();
    ASSERT_TRUE(panel::stillPictureOf(b.data(), b.size(), pb, leftB, why)) << why.c_str();
    ASSERT_EQ(pa.width, pb.width);
    ASSERT_EQ(pa.height, pb.height);
    EXPECT_EQ(leftA, leftB);
    EXPECT_EQ(0, std::memcmp(pa.pixels, pb.pixels, size_t(pa.width) * size_t(pa.height) * 4));
}

INSTANTIATE_TEST_SUITE_P(Kit, Remakes, ::testing::ValuesIn(remakes()),
                         [](const auto& info) { return std::string(info.param.name); });

// The answers of every area to presses and drags over the whole gauge and
// past it: which area takes the point, what the handler answers and which
// commands it sends.
struct Answer {
    bool hit = false;
    size_t entry = 0;
    int32_t result = 0;
    std::vector<std::pair<uint32_t, int32_t>> sent;
    // Defaulted, so a field added to Answer takes part in the comparison without a change here.
    bool operator==(const Answer&) const = default;
};

Answer answer(GaugeHost& host, int32_t x, int32_t y, uint32_t bits) {
    // The list is emptied before the press, so sent holds what this one point caused. A point
    // outside the areas gives no hit and is a valid answer too.
    host.commands.clear();
    const PressResult p = host.press(x, y, bits);
    Answer a{p.hit, p.entry, p.result, {}};
    for (const SentCommand& c : host.commands) a.sent.emplace_back(c.eventId, c.value);
    return a;
}

// Presses and drags from 10 pixels before the gauge to 30 past it; for the
// mixture, which cannot match exactly, how far the values sent differ.
TEST(RemadeMouse, AnswersAsTheOriginalsDo) {
    for (const Remake& r : remakes()) {
        GaugeHost original(*r.original), remade(madeFrom(std::string("mouse_") + r.description, example(r.description)));
        original.start();
        remade.start();
        const Picture& bg = original.gauge().root.pictures.front();
        int differ = 0, worst = 0, points = 0;
        for (uint32_t bits : {layout::kMousePress, layout::kMouseDrag})
            for (int32_t y = -10; y < bg.height + 30; ++y)
                for (int32_t x = -10; x < bg.width + 30; x += 3) {
                    const Answer a = answer(original, x, y, bits), b = answer(remade, x, y, bits);
                    ++points;
                    if (a == b) continue;
                    // A difference is accepted for the mixture alone, and there in the value sent:
                    // both sides must still agree on the hit and the result and must send one
                    // command. For the throttle and the selector the first difference ends the
                    // test.
                    ASSERT_EQ(std::string(r.name), "Mixture") << "at " << x << "," << y << " bits " << hex(bits);
                    ASSERT_EQ(a.hit, b.hit);
                    ASSERT_EQ(a.result, b.result);
                    ASSERT_EQ(a.sent.size(), 1u);
                    ASSERT_EQ(b.sent.size(), 1u);
                    ++differ;
                    worst = std::max(worst, std::abs(a.sent[0].second - b.sent[0].second));
                }
        std::cout << r.name << ": " << points << " presses and drags, " << differ << " send another value, by at most "
                  << worst << " lever units\n";
        if (std::string(r.name) == "Mixture") {
            // Two lever units out of 16384 is the limit for the mixture. The line printed above
            // shows how near the values come, also when the test passes.
            EXPECT_LE(worst, 2);
        }
    }
}

TEST(MadeLibrary, TheSameDescriptionMakesTheSameBytes) {
    // The description has the same name both times and the two outputs have names of equal length,
    // so the libraries can be compared byte by byte at the same offsets.
    const std::string a = madeFrom("twice.gauge", example("mixture.gauge"), (workshop().folder / "a.gau").string());
    const std::string b = madeFrom("twice.gauge", example("mixture.gauge"), (workshop().folder / "b.gau").string());
    EXPECT_EQ(readBytes(a).size() > 0, true);
    // The export directory names the file it was written as; the rest agrees.
    auto x = readBytes(a), y = readBytes(b);
    ASSERT_EQ(x.size(), y.size());
    size_t differing = 0;
    for (size_t i = 0; i < x.size(); ++i) differing += x[i] != y[i];
    EXPECT_LE(differing, 8u);  // "a.gau" and "b.gau", the checksum and the version block's file name
    // Made under the first name again, with nothing left to differ, so the bytes must be
    // identical. x was read before this call, which removes and rewrites a.gau.
    const std::string c = madeFrom("twice.gauge", example("mixture.gauge"), (workshop().folder / "a.gau").string());
    EXPECT_EQ(readBytes(c), x);
}

}  // namespace

// ---- What the pictures decide, through the command ----------------------------

namespace {

struct PictureRefusal {
    const char* name;
    std::string text;
    std::string sentence;  // what gaugebench says on its error stream
};

class PictureRefusals : public ::testing::TestWithParam<PictureRefusal> {};

// These faults need the pictures themselves, so they are run through the command and not through
// readGaugeDescription. Status 2, a message that says nothing was written and the missing output
// file are checked together, since a partial library could exist despite the message.
TEST_P(PictureRefusals, WriteNothing) {
    const PictureRefusal& c = GetParam();
    const std::string path = workshop().write(std::string(c.name) + ".gauge", c.text);
    const std::string out = (workshop().folder / (std::string(c.name) + ".gau")).string();
    const CommandResult r = runBench("new-gauge " + path + " -o " + out);
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 matches at the start or not at all. The table gives just the beginning
    // of a sentence where the rest depends on the system's own reason.
    EXPECT_EQ(r.output.rfind("gaugebench: " + c.sentence, 0), 0u) << r.output;
    EXPECT_NE(r.output.find("; nothing written"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
}

// The shaft is 91 pixels wide, so its columns run from 0 to 90 and a box at 91 is the first one
// outside. A missing or unfit picture is blamed on the line of its key, a misplaced box on the
// line of its section.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureRefusals,
    ::testing::Values(
        PictureRefusal{"MissingPicture", "[Gauge]\nname=A\nbackground=nowhere.bmp\n",
                       "MissingPicture.gauge, line 3: the picture nowhere.bmp cannot be read ("},
        PictureRefusal{"PictureOf24Bits", "[Gauge]\nname=A\nbackground=flat24.bmp\n",
                       "PictureOf24Bits.gauge, line 3: the picture flat24.bmp is not 8 bits a pixel with a 256-entry "
                       "colour table, as a gauge's bitmap must be"},
        PictureRefusal{"NotAPicture", "[Gauge]\nname=A\nbackground=throttle.gauge\n",
                       "NotAPicture.gauge, line 3: the picture throttle.gauge "},
        PictureRefusal{"ElementPictureMissing",
                       "[Gauge]\nname=A\nbackground=throttle_shaft.bmp\n[Element1]\nkind=still\npicture=gone.bmp\n",
                       "ElementPictureMissing.gauge, line 6: the picture gone.bmp cannot be read ("},
        PictureRefusal{"BoxOutsideTheGauge",
                       "[Gauge]\nname=A\nbackground=throttle_shaft.bmp\n[Area1]\nbox=91,0,5,5\n"
                       "set=ThrottleLeverCommand,0\n",
                       "BoxOutsideTheGauge.gauge, line 4: the box at 91,0 lies outside the gauge, whose background "
                       "is 91 x 167 pixels"},
        PictureRefusal{"BoxAboveTheGauge",
                       "[Gauge]\nname=A\nbackground=throttle_shaft.bmp\n[Area1]\nbox=0,-1,5,5\n"
                       "set=ThrottleLeverCommand,0\n",
                       "BoxAboveTheGauge.gauge, line 4: the box at 0,-1 lies outside the gauge"}),
    [](const auto& info) { return std::string(info.param.name); });

// No test writes nowhere.gauge. The message here carries the path as it was given, whereas a fault
// inside a description is reported with the file name and the line.
TEST(NewGaugeCommand, NamesADescriptionItCannotRead) {
    const std::string path = (workshop().folder / "nowhere.gauge").string();
    const CommandResult r = runBench("new-gauge " + path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output.rfind("gaugebench: " + path + ": cannot be read (", 0), 0u) << r.output;
}

// ---- Each action and kind, run ------------------------------------------------

const std::string kActions =
    "[Gauge]\nname=Kit_Actions\nbackground=bg.bmp\n"
    "[Element1]\nkind=icon\nvariable=ThrottleLeverVariable\npicture1=dot.bmp\npicture2=dot.bmp\npicture3=dot.bmp\n"
    "range1=0,4999\nrange2=5000,9999\nrange3=10000,16384\n"
    "[Element2]\nkind=still\npicture=dot.bmp\nat=50,0\n"
    "[Area1]\nbox=0,0,10,10\nstep=ThrottleLeverCommand,3000,1000,16000\n"
    "[Area2]\nbox=10,0,10,10\nset=ThrottleLeverCommand,777\nanswer=event\n"
    "[Area3]\nbox=20,0,80,10\ndrag=ThrottleLeverCommand,x,0,16000,80\nanswer=5\n"
    "[Area4]\nbox=0,10,10,10\nstep=ThrottleLeverCommand,-3000,1000,16000\ncursor=2\ntooltip=9\n";

struct ActionGauge {
    GaugeHost host;
    // The library is made and loaded anew for each ActionGauge, so a test starts from the
    // simulation's first values and not from where another test left the lever.
    ActionGauge() : host(prepare()) { host.start(); }
    // Static because it runs while host is still being built, and because the damage test needs
    // the library without a host. The two pictures must be written before madeFrom runs, as the
    // command reads them from beside the description.
    static std::string prepare() {
        std::ofstream(workshop().folder / "bg.bmp", std::ios::binary) << bitmap(100, 50, 8);
        std::ofstream(workshop().folder / "dot.bmp", std::ios::binary) << bitmap(4, 4, 8);
        return madeFrom("actions.gauge", kActions);
    }
    // One press or drag: what the gauge answered and the one value it sent (or -1).
    std::pair<int32_t, int32_t> at(int32_t x, int32_t y, uint32_t bits = layout::kMousePress) {
        // Bindings are refreshed before the press so that the gauge works from the simulation's
        // present value; a step adds to that value, and an old one would give the wrong sum.
        host.refreshBindings();
        const Answer a = answer(host, x, y, bits);
        EXPECT_TRUE(a.hit) << x << "," << y;
        EXPECT_LE(a.sent.size(), 1u);
        return {a.result, a.sent.empty() ? -1 : a.sent[0].second};
    }
};

TEST(MadeActions, StepWithinItsLimits) {
    ActionGauge g;
    // The lever starts at 0 and a press adds 3000. From 15000 the sum would be 18000, which the
    // step's MAX holds at 16000; a further press still sends 16000 and does not fall silent.
    const int32_t up[] = {3000, 6000, 9000, 12000, 15000, 16000, 16000};
    for (int32_t want : up) EXPECT_EQ(g.at(5, 5), std::make_pair(0, want));
    g.host.simulation().set(layout::kThrottleLeverVariable, 2500);
    EXPECT_EQ(g.at(5, 15), std::make_pair(0, 1000));  // 2500 - 3000, raised to the step's MIN
}

TEST(MadeActions, SetAnswersWhatTheHostAnswered) {
    ActionGauge g;
    // The area has answer=event, so the host's reply to the command becomes the handler's own
    // answer. An unusual number shows that it was passed through and is not a fixed answer.
    g.host.sendEventResult = 0x1234;
    EXPECT_EQ(g.at(12, 3), std::make_pair(0x1234, 777));
}

TEST(MadeActions, DragAlongX) {
    ActionGauge g;
    // FROM at the area's left edge, TO after OVER pixels, unlimited past them.
    const std::pair<int32_t, int32_t> cases[] = {{20, 0}, {21, 200}, {60, 8000}, {99, 15800}};
    // The area begins at column 20 and 80 pixels cover 16000 units, so a pixel is worth 200:
    // column 21 gives 200 and column 60 gives 40 * 200 = 8000. Column 99 is the last one in the
    // box, hence 15800 and not 16000. The 5 is the fixed answer= of this area.
    for (auto [x, want] : cases) EXPECT_EQ(g.at(x, 5, layout::kMouseDrag), std::make_pair(5, want)) << x;
    EXPECT_FALSE(answer(g.host, 60, 5, layout::kMousePress).hit);  // a drag's area takes no press
}

TEST(MadeActions, IconPicturesByRange) {
    ActionGauge g;
    const ElementView& icon = g.host.gauge().root.children.at(0);
    // Both ends of a range belong to it: 4999 is still the first picture and 5000 already the
    // second. A value in no range gives -1, here one step past either end.
    const std::pair<int32_t, double> cases[] = {{0, 0}, {4999, 0}, {5000, 1}, {9999, 1}, {10000, 2},
                                                {16384, 2}, {16385, -1}, {-1, -1}};
    for (auto [value, want] : cases) {
        g.host.simulation().set(icon.varToken, value);
        g.host.refreshBindings();
        // The callback is called directly, with the address the gauge bound for its variable, and
        // returns a floating-point number in st0. The value must be set and the bindings refreshed
        // first, or it would judge the previous case.
        EXPECT_EQ(g.host.callValueCallback(icon.valueCallback, icon.varAddress).st0, want) << value;
    }
}

TEST(MadeActions, AreasKeepTheirCursorAndText) {
    ActionGauge g;
    const auto& table = g.host.mouseTable();
    // Entry 0 opens the group, so area N stands at index N and table[4] is [Area4], the one with
    // cursor=2 and tooltip=9.
    ASSERT_EQ(table.size(), 7u);  // GroupBegin, four areas, GroupEnd, EndOfTable
    EXPECT_EQ(table[4].cursor, 2);
    EXPECT_EQ(table[4].textId, 9u);
    EXPECT_EQ(table[6].kind, layout::mouseArea::kindEndOfTable);
    EXPECT_EQ(g.host.gauge().root.children.size(), 2u);
}

}  // namespace

namespace {

// A made library meets the damage ours meet: the bench runs it or says what
// is wrong, and the still reader draws it or says what is wrong.
TEST(MadeLibrary, DamagedCopiesAreRefusedOrRunNeverCrash) {
    DamageTally tally;
    const auto selector = readBytes(madeFrom("damaged_selector.gauge", example("fuel_selector.gauge")));
    runDamagedCopies(selector, 1214u, 600, layout::kSelectorVariable, tally);
    const auto actions = readBytes(ActionGauge::prepare());
    runDamagedCopies(actions, 43u, 600, layout::kThrottleLeverVariable, tally);
    std::cout << "damaged made copies: " << tally.ran << " ran, " << tally.refused << " refused, " << tally.faulted
              << " faulted\n";
    // Both outcomes must occur. If every copy were refused, the gauge code would not have been
    // exercised, and if none were, the damage would not have reached what the loader checks.
    EXPECT_GT(tally.refused, 0);
    EXPECT_GT(tally.ran, 0);

    // The damage tool's copies, at random and where the still reader reads:
    // each is run in the bench and drawn still, and each gives an answer or a sentence.
    const auto dir = temporary("made-damaged");
    // Copies from an earlier run are removed, so the loop cannot read a file the tool did not
    // write this time. The folder must exist again before the command, which also sends its list
    // there.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string selectorPath = writeTemp("made_selector.gau", selector), actionsPath = writeTemp("made_actions.gau", actions);
    for (const char* damage : {"", "--at-records "}) {
        constexpr int kCopies = 400;
        const std::string command = std::string(DAMAGE_LIBRARY) + " " + damage + "20261219 " + std::to_string(kCopies) +
                                    " " + dir.string() + " " + selectorPath + " " + actionsPath + " > " +
                                    (dir / "list.txt").string();
        // Both passes use the same file names. If the second run of the tool failed and the test
        // went on, it would read the first pass's copies again and seem to pass.
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (int i = 1; i <= kCopies; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "damaged_%04d.gau", i);
            const auto bytes = readBytes((dir / name).string());
            panel::StillPicture still;
            int left = 0;
            panel::Text why;
            // Either result is accepted for a damaged copy, but a refusal without a sentence is
            // not.
            if (!panel::stillPictureOf(bytes.data(), bytes.size(), still, left, why)) {
                EXPECT_GT(why.size(), 0u) << name;
            }
            // BadFile and GaugeFault are the two ways the bench may turn a copy down, so they are
            // swallowed. Another standard exception is reported with the copy's name and the loop
            // goes on. A real crash would end the test program itself.
            try {
                GaugeHost host((dir / name).string());
                host.start();
                host.draw();
                host.press(5, 5, layout::kMousePress);
                host.run(Routine::Kill);
            } catch (const BadFile&) {
            } catch (const GaugeFault&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << damage << name << ": " << e.what();
            }
        }
    }
}

}  // namespace

namespace {

// A library already there is kept as a backup; one that already holds the
// made bytes is left alone.
TEST(NewGaugeCommand, WritesByTheSavingRules) {
    const std::string path = workshop().write("saved.gauge", example("throttle.gauge"));
    const std::string out = (workshop().folder / "saved.gau").string();
    // The first run must find neither a library nor a backup, or its output would not be the plain
    // "wrote" line. No -o is given, so the library goes beside the description under the same
    // stem.
    fs::remove(out);
    fs::remove(out + ".bak1");
    CommandResult r = runBench("new-gauge " + path);
    ASSERT_EQ(r.status, 0) << r.output;
    // Named otherwise than its gauge: the line that finds it is said.
    EXPECT_EQ(r.output, "wrote " + out +
                            ": gauge Ostrin.Lark_Throttle.gau, 36352 bytes; a gauge line names it "
                            "saved!Ostrin.Lark_Throttle.gau, as the gauge's name alone looks for Ostrin.Lark_Throttle.gau\n");
    // Kept for the end of the test, where the library written over the foreign file must hold
    // these bytes again.
    const auto made = readBytes(out);
    r = runBench("new-gauge " + path);
    EXPECT_EQ(r.output, out + " already holds gauge Ostrin.Lark_Throttle.gau as made; nothing written\n");
    EXPECT_FALSE(fs::exists(out + ".bak1"));
    // Any other content counts as a different library. This one is not even a valid library, and
    // it must still be kept, unchanged, as the backup.
    std::ofstream(out, std::ios::binary) << "an older library";
    r = runBench("new-gauge " + path);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "kept the library as it was as saved.gau.bak1\nwrote " + out +
                            ": gauge Ostrin.Lark_Throttle.gau, 36352 bytes; a gauge line names it "
                            "saved!Ostrin.Lark_Throttle.gau, as the gauge's name alone looks for Ostrin.Lark_Throttle.gau\n");
    EXPECT_EQ(readFile(out + ".bak1"), "an older library");
    EXPECT_EQ(readBytes(out), made);
    EXPECT_FALSE(fs::exists(out + ".saving"));
}

// --install places the made library as install does.
TEST(NewGaugeCommand, InstallsAsInstallDoes) {
    const auto panel = emptyFolder("new-gauge-install", "panel");
    const auto gauges = emptyFolder("new-gauge-install", "Gauges");
    // The window has no gauge yet, so the new line must become gauge00. The library and the panel
    // get separate folders, to show that the file goes into the one named by --gauges.
    std::ofstream(panel / "panel.cfg", std::ios::binary) << "[Window Titles]\nwindow00=Main\n\n[Window00]\nsize_mm=640,480\n";
    const std::string path = workshop().write("installed.gauge", example("mixture.gauge"));
    const CommandResult r = runBench("new-gauge " + path + " --install " + (panel / "panel.cfg").string() +
                                     " --at 10,20 --gauges " + gauges.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(gauges / "installed.gau")) << r.output;
    EXPECT_NE(readFile(panel / "panel.cfg").find("gauge00=installed!Varnel_T8_MIX, 10, 20"), std::string::npos) << readFile(panel / "panel.cfg");
    // With neither --at nor --gauges the status is 3, distinct from the 2 of a description that is
    // refused.
    const CommandResult without = runBench("new-gauge " + path + " --install " + (panel / "panel.cfg").string());
    EXPECT_EQ(without.status, 3) << without.output;
}

}  // namespace


namespace {

// Stands for the window's log. It derives from nothing, so its line() method is what
// newGaugeForWindow relies on, and it copies the text because the lines are compared after the
// call.
struct LoggedLines {
    std::vector<std::string> lines;
    void line(const panel::Text& t) { lines.push_back(t.c_str()); }
};

// File > New gauge... and Reload: the gauge shown is let go only when the
// description makes a library, and then before the library is written.
TEST(NewGaugeWindow, LetsTheShownGaugeGoOnlyForAMadeLibrary) {
    const std::string path = workshop().write("window.gauge", example("fuel_selector.gauge"));
    const std::string out = (workshop().folder / "window.gau").string();
    fs::remove(out);
    panel::NewGaugeRequest r;
    r.description = path.c_str();
    r.kit = panel::gaugekit::kKitTemplate;
    r.kitLength = panel::gaugekit::kKitTemplateLength;
    PanelFiles files;
    LoggedLines log;
    char written[panel::kMaxPathChars] = {};
    panel::Text failure;
    int left = 0;
    // Starts as true so that the later check fails if leave is not called at all, and not just if
    // it is called too late.
    bool writtenWhenLeft = true;
    const auto leave = [&] {
        ++left;
        // Looks at the disk at the moment the gauge is let go. The library must not be there yet,
        // since the window may still hold an older one under that path.
        writtenWhenLeft = fs::exists(out);
    };
    ASSERT_TRUE(panel::newGaugeForWindow(files, log, r, leave, written, sizeof written, failure)) << failure.c_str();
    EXPECT_EQ(std::string(written), out);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(writtenWhenLeft);
    EXPECT_EQ(log.lines, std::vector<std::string>{"wrote " + out +
                                                  ": gauge Varnel_T8_FSEL, 62464 bytes; a gauge line names it "
                                                  "window!Varnel_T8_FSEL, as the gauge's name alone looks for "
                                                  "Varnel_T8_FSEL.gau"});

    // An edit that breaks the description: the sentence, and the gauge kept.
    workshop().write("window.gauge", example("fuel_selector.gauge") + "[Area3]\nbox=1,1,2,2\n");
    log.lines.clear();
    // The added [Area3] has a box but no action, so the description is refused before a library is
    // made. left stays at 1, which shows that leave was not called again. The log line carries
    // "error: " in front, and failure holds the bare sentence.
    EXPECT_FALSE(panel::newGaugeForWindow(files, log, r, leave, written, sizeof written, failure));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"error: window.gauge, line 34: the area needs an action: set=, step= or drag="});
    EXPECT_EQ(std::string(failure.c_str()), "window.gauge, line 34: the area needs an action: set=, step= or drag=");
}

}  // namespace

namespace {

// A slider moved along x: drawn at its column moved by value x scale, in the
// bench as under Windows (the Windows test renders the same description).
TEST(MadeSlider, MovesAlongX) {
    GaugeHost host(madeFrom("sideways.gauge", example("sideways.gauge")));
    host.start();
    const Picture& knob = host.gauge().root.children.at(0).pictures.front();
    // The bare shaft: the knob moved past the gauge's right edge.
    host.simulation().set(layout::kThrottleLeverVariable, 30000);
    const Image background = host.draw();
    for (int32_t value : {0, 8192, 16384, 1000}) {
        host.simulation().set(layout::kThrottleLeverVariable, value);
        const Image drawn = host.draw();
        int column = 0;
        // sliderRow serves columns as well as rows. Starting at column 10 with 60 pixels for the
        // full travel, 0 gives 10, 8192 gives 40 and 16384 gives 70.
        ASSERT_TRUE(panel::sliderRow(10, value, 60.0 / 16384.0, column));
        // The leftmost column that differs from the bare shaft in the knob's rows is the knob's.
        int first = -1;
        // Columns are scanned from the left, and the test of first ends the outer loop once the
        // inner one has found a difference. If nothing differs, first stays -1 and fails the check
        // below.
        for (int x = 0; x < drawn.width && first < 0; ++x)
            for (int y = 60; y < 60 + knob.height; ++y)
                if (!(drawn.at(x, y) == background.at(x, y))) {
                    first = x;
                    break;
                }
        EXPECT_GE(first, column) << value;
        // A range and not one exact column, because the knob's leftmost pixels may be holes or
        // match the shaft behind them.
        EXPECT_LT(first, column + knob.width) << value;
    }
    // A drag along x sets the lever from the pointer's column, kept within its limits.
    host.commands.clear();
    host.press(30, 5, layout::kMouseDrag);
    ASSERT_EQ(host.commands.size(), 1u);
    // The pointer at 30 is half of the 60 pixels, which gives 8192. At 90 the sum would be 24576,
    // and the area's limits hold it at 16384.
    EXPECT_EQ(host.commands[0].value, 16384 * 30 / 60);
    host.commands.clear();
    host.press(90, 5, layout::kMouseDrag);
    EXPECT_EQ(host.commands.at(0).value, 16384);
}

}  // namespace
