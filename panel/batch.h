// Batch cases: a file of cases that either host runs against a library and
// answers in the same words, so that the emulated host (gaugebench) and the
// native one (gaugehost.exe under a real Windows API) compare by plain diff.
//
// One case a line; '#' starts a comment. Numbers may be decimal or 0x hex.
//   library PATH [rebased | at BASE]   load a library (PATH without blanks; rebased: its preferred
//                                      base is taken first, so the loader must move it)
//   exports                            every export, found by name and by ordinal
//   records                            header, element tree and mouse table as the host reads them
//   bitmaps                            every bitmap resource as the host loads it
//   version                            the version block as the host reads it
//   trace                              the whole life cycle, every service call
//   press X Y press|drag [cw W] [answer N] [set TOKEN=V ...]
//                                      a fresh placement, then a mouse event at gauge point X,Y
//   handler ENTRY X Y FLAGS [cw W] [answer N]
//                                      a fresh placement, then the handler of area entry ENTRY (from 1)
//                                      with a point measured from the area's corner
//   callback VALUE [cw W]              a fresh placement, then the icon's value callback with VALUE bound
//   render NAME [set TOKEN=V ...]      a fresh placement, then the gauge drawn (the host saves it as NAME)
//   panel PATH [gauges DIR] [window N] [at X,Y ...] [press | drag] [render NAME] [set TOKEN=V ...]
//                                      a window of a panel configuration, as the panel command shows it
//                                      (needs no library case before it)
//
// cw is the x87 control word the caller runs with (0x027F, double precision,
// unless given); answer is what SendEvent returns (1 unless given).
//
// The runner is a template over the host. A host offers:
//   bool load(const Case&); const char* error();        error(): the last failure, one sentence
//   const char* moduleName(); uint32_t base(); uint32_t preferredBase();
//   size_t exportCount(); ExportFacts exportAt(size_t);
//   bool bitmaps(PictureFacts* out, size_t capacity, size_t& count);
//   bool version(VersionFacts&);
//   bool records(HeaderFacts&, ElementFacts* out, size_t capacity, size_t& count);
//   void resetSimulation(); void setVariable(uint32_t, int32_t); int32_t variable(uint32_t);
//   void bind();
//   bool dllMain(uint32_t reason); bool moduleHook(bool load); bool run(Routine, uint32_t argument);
//   size_t areaCount(); AreaFacts areaAt(size_t);        the installed mouse table
//   void setSendEventResult(uint32_t);
//   bool callHandler(size_t index, int32_t x, int32_t y, uint32_t flags, uint16_t cw, int32_t& result);
//   bool callCallback(int32_t value, uint16_t cw, double& result);
//   bool draw(PictureFacts&, const char* saveAs);
//   size_t callCount(); CallFacts callAt(size_t);
//   size_t commandCount(); CommandFacts commandAt(size_t);
//   size_t hostObjectCount(); HostObject hostObjectAt(size_t);
//   bool panel(const Case&);                             a panel case, its answer in lines, false when it failed
// and the output: void line(const Text&).
#pragma once

#include "panel/panel_rules.h"
#include "panel/text.h"

namespace panel {

// ---- Cases -----------------------------------------------------------------

enum class CaseKind { None, Library, Exports, Records, Bitmaps, Version, Trace, Press, Handler, Callback, Render, Panel };
enum class LoadMode { Preferred, Rebased, At };

constexpr uint16_t kDefaultControlWord = 0x027F;

struct Case {
    static constexpr int kMaxSettings = 8;
    CaseKind kind = CaseKind::None;
    char path[260] = {};
    char name[260] = {};
    LoadMode mode = LoadMode::Preferred;
    uint32_t base = 0;
    int32_t x = 0, y = 0, value = 0;
    uint32_t flags = 0;
    size_t entry = 0;
    uint16_t controlWord = kDefaultControlWord;
    uint32_t answer = kSendEventResult;
    int settings = 0;
    uint32_t tokens[kMaxSettings] = {};
    int32_t values[kMaxSettings] = {};
    // A panel case: its gauges folder (empty: found from the panel's place),
    // window, and the panel points of its mouse events.
    static constexpr int kMaxPoints = 8;
    char gauges[260] = {};
    int window = 0;
    int points = 0;
    int32_t xs[kMaxPoints] = {}, ys[kMaxPoints] = {};
};

namespace detail {

inline bool same(const char* a, size_t n, const char* word) {
    size_t i = 0;
    for (; i < n; ++i)
        if (!word[i] || a[i] != word[i]) return false;
    return word[i] == 0;
}

// Words of a line, separated by blanks, up to a '#'.
struct Words {
    static constexpr int kMax = 32;
    const char* at[kMax];
    size_t length[kMax];
    int count = 0;
    explicit Words(const char* line) {
        const char* p = line;
        while (*p && *p != '#' && count < kMax) {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
            if (!*p || *p == '#') break;
            at[count] = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
            length[count] = size_t(p - at[count]);
            ++count;
        }
    }
    bool is(int i, const char* word) const { return i < count && same(at[i], length[i], word); }
};

inline bool parseNumber(const char* s, size_t n, int64_t& out) {
    bool negative = false;
    size_t i = 0;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n) return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
        const char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return false;
        if (d >= base) return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFull) return false;
    }
    const int64_t signedV = negative ? -int64_t(v) : int64_t(v);
    if (signedV < INT32_MIN) return false;
    out = signedV;
    return true;
}

}  // namespace detail

// Parses one line. Returns false with a sentence in `error` for a bad line; a
// blank or comment line gives kind None.
inline bool parseCase(const char* line, Case& c, Text& error) {
    using detail::Words;
    c = Case{};
    const Words w(line);
    if (w.count == 0) return true;
    auto number = [&](int i, int64_t& v) {
        if (i < w.count && detail::parseNumber(w.at[i], w.length[i], v)) return true;
        error.str("'").str(i < w.count ? w.at[i] : "", i < w.count ? w.length[i] : 0).str("' is not a 32-bit number");
        return false;
    };
    auto copy = [&](int i, char* to, size_t capacity) {
        if (w.length[i] >= capacity) {
            error.str("'").str(w.at[i], w.length[i]).str("' is too long");
            return false;
        }
        for (size_t k = 0; k < w.length[i]; ++k) to[k] = w.at[i][k];
        to[w.length[i]] = 0;
        return true;
    };
    // Optional trailing words: cw W, answer N, set TOKEN=V ...
    auto options = [&](int from) {
        for (int i = from; i < w.count; ++i) {
            int64_t v = 0;
            if (w.is(i, "cw")) {
                if (!number(++i, v)) return false;
                c.controlWord = uint16_t(v);
            } else if (w.is(i, "answer")) {
                if (!number(++i, v)) return false;
                c.answer = uint32_t(v);
            } else if (w.is(i, "set")) {
                while (i + 1 < w.count) {
                    const char* s = w.at[i + 1];
                    size_t eq = 0;
                    while (eq < w.length[i + 1] && s[eq] != '=') ++eq;
                    if (eq == w.length[i + 1]) break;
                    int64_t token = 0, value = 0;
                    if (!detail::parseNumber(s, eq, token) ||
                        !detail::parseNumber(s + eq + 1, w.length[i + 1] - eq - 1, value)) {
                        error.str("'").str(s, w.length[i + 1]).str("' is not TOKEN=VALUE");
                        return false;
                    }
                    if (c.settings == Case::kMaxSettings) {
                        error.str("a case sets at most 8 variables");
                        return false;
                    }
                    c.tokens[c.settings] = uint32_t(token);
                    c.values[c.settings++] = int32_t(value);
                    ++i;
                }
            } else {
                error.str("'").str(w.at[i], w.length[i]).str("' is not an option of this case");
                return false;
            }
        }
        return true;
    };
    int64_t a = 0, b = 0, d = 0;
    if (w.is(0, "library") && w.count >= 2) {
        c.kind = CaseKind::Library;
        if (!copy(1, c.path, sizeof c.path)) return false;
        if (w.is(2, "rebased") && w.count == 3)
            c.mode = LoadMode::Rebased;
        else if (w.is(2, "at") && w.count == 4) {
            if (!number(3, a)) return false;
            c.mode = LoadMode::At;
            c.base = uint32_t(a);
        } else if (w.count != 2) {
            error.str("a library line is: library PATH [rebased | at BASE]");
            return false;
        }
        return true;
    }
    struct Simple {
        const char* word;
        CaseKind kind;
    };
    constexpr Simple simple[] = {{"exports", CaseKind::Exports},
                                 {"records", CaseKind::Records},
                                 {"bitmaps", CaseKind::Bitmaps},
                                 {"version", CaseKind::Version},
                                 {"trace", CaseKind::Trace}};
    for (const auto& s : simple)
        if (w.is(0, s.word) && w.count == 1) {
            c.kind = s.kind;
            return true;
        }
    if (w.is(0, "press") && w.count >= 4) {
        c.kind = CaseKind::Press;
        if (!number(1, a) || !number(2, b)) return false;
        c.x = int32_t(a);
        c.y = int32_t(b);
        if (w.is(3, "press"))
            c.flags = kPressBits;
        else if (w.is(3, "drag"))
            c.flags = kDragBits;
        else {
            error.str("the event of a press case is press or drag");
            return false;
        }
        return options(4);
    }
    if (w.is(0, "handler") && w.count >= 5) {
        c.kind = CaseKind::Handler;
        if (!number(1, a) || !number(2, b) || !number(3, d)) return false;
        int64_t flags = 0;
        if (!number(4, flags)) return false;
        if (a < 1) {
            error.str("area entries count from 1");
            return false;
        }
        c.entry = size_t(a - 1);
        c.x = int32_t(b);
        c.y = int32_t(d);
        c.flags = uint32_t(flags);
        return options(5);
    }
    if (w.is(0, "callback") && w.count >= 2) {
        c.kind = CaseKind::Callback;
        if (!number(1, a)) return false;
        c.value = int32_t(a);
        return options(2);
    }
    if (w.is(0, "panel") && w.count >= 2) {
        c.kind = CaseKind::Panel;
        c.flags = kPressBits;
        if (!copy(1, c.path, sizeof c.path)) return false;
        for (int i = 2; i < w.count; ++i) {
            int64_t v = 0;
            if (w.is(i, "gauges") && i + 1 < w.count) {
                if (!copy(++i, c.gauges, sizeof c.gauges)) return false;
            } else if (w.is(i, "window")) {
                if (!number(++i, v)) return false;
                c.window = int(v);
            } else if (w.is(i, "render") && i + 1 < w.count) {
                if (!copy(++i, c.name, sizeof c.name)) return false;
            } else if (w.is(i, "press") || w.is(i, "drag")) {
                c.flags = w.is(i, "drag") ? kDragBits : kPressBits;
            } else if (w.is(i, "at") && i + 1 < w.count) {
                ++i;
                size_t comma = 0;
                while (comma < w.length[i] && w.at[i][comma] != ',') ++comma;
                int64_t x = 0, y = 0;
                if (comma == w.length[i] || c.points == Case::kMaxPoints ||
                    !detail::parseNumber(w.at[i], comma, x) ||
                    !detail::parseNumber(w.at[i] + comma + 1, w.length[i] - comma - 1, y)) {
                    error.str("'").str(w.at[i], w.length[i]).str("' is not a point X,Y (at most 8 a case)");
                    return false;
                }
                c.xs[c.points] = int32_t(x);
                c.ys[c.points++] = int32_t(y);
            } else if (w.is(i, "set")) {
                return options(i);
            } else {
                error.str("'").str(w.at[i], w.length[i]).str("' is not an option of a panel case");
                return false;
            }
        }
        return true;
    }
    if (w.is(0, "render") && w.count >= 2) {
        c.kind = CaseKind::Render;
        if (!copy(1, c.name, sizeof c.name)) return false;
        return options(2);
    }
    error.str("'").str(line).str("' is not a case");
    return false;
}

// ---- What hosts report -----------------------------------------------------

struct ExportFacts {
    uint32_t ordinal = 0;
    const char* name = "";
    uint32_t rva = 0;        // as the export directory gives it
    uint32_t byName = 0;     // what a look-up by name finds, as an offset from the base; 0: nothing
    uint32_t byOrdinal = 0;  // the same by ordinal
};

struct PictureFacts {
    uint32_t id = 0;
    int32_t width = 0, height = 0;
    uint64_t rgb = 0;  // Fnv1a over R, G, B of every pixel, top row first
};

struct VersionFacts {
    static constexpr int kMaxStrings = 16;
    bool present = false;
    uint32_t fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
    uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    uint32_t translation = 0;  // the first: language in the low half, code page in the high half
    int strings = 0;
    const char* names[kMaxStrings] = {};
    const char* values[kMaxStrings] = {};
};

// The string names a version block may hold that a host can ask for by name.
inline constexpr const char* kVersionStringNames[] = {
    "Comments",        "CompanyName",      "FileDescription", "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "PrivateBuild",    "ProductName", "ProductVersion", "SpecialBuild"};

struct HeaderFacts {
    uint32_t address = 0, headerVersion = 0, elementList = 0, defaultSize = 0;
    uint32_t routines[7] = {};
    const char* name = "";
};

struct ElementFacts {
    int depth = 0;
    uint32_t address = 0, kind = 0, resourceId = 0;
    int32_t x = 0, y = 0;
    uint32_t gauge = 0, nextList = 0, failureList = 0, drawFlags = 0;
    uint32_t failureWords[layout::failureList::words] = {};
    uint32_t varToken = 0;  // slider: verticalVar; icon: valueVar
    uint64_t scaleBits = 0;
    uint32_t valueCallback = 0, pictureCount = 0;
};

struct AreaFacts {
    uint32_t address = 0;
    uint32_t words[layout::mouseArea::size / 4] = {};
    AreaBox box() const {
        return {words[0], int32_t(words[1]), int32_t(words[2]), int32_t(words[3]), int32_t(words[4]), words[7]};
    }
    uint32_t handler() const { return words[layout::mouseArea::handler / 4]; }
};

struct CallFacts {
    const char* caller = "";
    const char* service = "";
    uint32_t argCount = 0;
    uint32_t args[3] = {};
};

struct CommandFacts {
    uint32_t eventId = 0;
    int32_t value = 0;
    bool known = false;
};

// A piece of the host's own memory, named in reports instead of its address,
// which differs from host to host.
struct HostObject {
    uint32_t address = 0, size = 0;
    const char* name = "";
};

// A command a gauge sent, as every report words it.
inline Text& commandLine(Text& t, const CommandFacts& k) {
    t.str("  sent ").hex(k.eventId).str(" value ").dec(k.value);
    const CommandInfo* info = findCommand(k.eventId);
    if (info) t.str(" (").str(info->name).ch(')');
    if (!k.known) t.str(" (unknown command, ignored)");
    return t;
}

// A variable a run changed.
inline Text& variableChange(Text& t, uint32_t token, int32_t before, int32_t after) {
    return t.str("variable ").hex(token).str(": ").dec(before).str(" -> ").dec(after);
}

// ---- The runner --------------------------------------------------------------

template <class Host, class Out>
class BatchRunner {
public:
    BatchRunner(Host& host, Out& out) : host_(host), out_(out) {}

    // Runs one case; false when it failed (the failure is reported as a line).
    bool run(const Case& c) {
        if (c.kind == CaseKind::None) return true;
        if (c.kind == CaseKind::Library) return library(c);
        if (c.kind == CaseKind::Panel) return host_.panel(c);
        if (!loaded_) return fail("no library is loaded");
        switch (c.kind) {
            case CaseKind::Exports:
                return exports();
            case CaseKind::Records:
                return records();
            case CaseKind::Bitmaps:
                return bitmaps();
            case CaseKind::Version:
                return version();
            case CaseKind::Trace:
                return trace();
            case CaseKind::Press:
                return press(c);
            case CaseKind::Handler:
                return handler(c);
            case CaseKind::Callback:
                return callback(c);
            case CaseKind::Render:
                return render(c);
            default:
                return true;
        }
    }

    // For a command that loaded the library itself rather than by a case.
    void libraryLoaded() { loaded_ = true; }

    // Runs every line of a cases text; returns the number of failed cases.
    int runAll(const char* text) {
        int failed = 0;
        const char* p = text;
        while (*p) {
            const char* end = p;
            while (*end && *end != '\n') ++end;
            char line[Text::kCapacity];
            size_t n = size_t(end - p) < sizeof line - 1 ? size_t(end - p) : sizeof line - 1;
            for (size_t i = 0; i < n; ++i) line[i] = p[i];
            line[n] = 0;
            Case c;
            Text error;
            if (!parseCase(line, c, error)) {
                t_.clear();
                emit(t_.str("> ").str(line));
                fail(error.c_str());
                ++failed;
            } else if (c.kind != CaseKind::None) {
                t_.clear();
                emit(t_.str("> ").str(trimmed(line)));
                if (!run(c)) ++failed;
            }
            p = *end ? end + 1 : end;
        }
        return failed;
    }

    // The click command of both hosts: one placement with the case's
    // settings, then a mouse event at each point in turn, and the variables
    // that changed.
    bool click(const Case& settings, const int32_t* xs, const int32_t* ys, size_t points, uint32_t bits) {
        if (!place(&settings)) return false;
        Variables before;
        for (const auto& v : kVariables) before.set(v.token, host_.variable(v.token));
        for (size_t p = 0; p < points; ++p)
            if (!pointer(xs[p], ys[p], bits)) return false;
        for (const auto& v : kVariables)
            if (host_.variable(v.token) != before.get(v.token))
                emit(variableChange(start(), v.token, before.get(v.token), host_.variable(v.token)));
        return true;
    }

    // One mouse event at gauge point x, y on the placed gauge: the area that
    // takes it, its handler's result and the commands it sent.
    bool pointer(int32_t x, int32_t y, uint32_t bits) {
        const char* event = bits == kDragBits ? "drag" : "press";
        const int i = hitTest(
            host_.areaCount(), [&](size_t k) { return host_.areaAt(k).box(); }, x, y, bits);
        if (i < 0) {
            emit(start().str("at ").dec(x).ch(',').dec(y).str(": no area takes a ").str(event).str(" here"));
            return true;
        }
        const AreaBox a = host_.areaAt(size_t(i)).box();
        int32_t result = 0;
        commandsSeen_ = host_.commandCount();
        if (!host_.callHandler(size_t(i), x - a.x, y - a.y, bits, kDefaultControlWord, result)) return hostFailed();
        emit(start()
                 .str("at ")
                 .dec(x)
                 .ch(',')
                 .dec(y)
                 .str(": area entry ")
                 .udec(size_t(i) + 1)
                 .str(" returned ")
                 .dec(result));
        printCommands();
        return true;
    }

    // A fresh placement: the simulation at rest, bound, installed, initialized,
    // the case's variables set (none without a case), updated.
    bool place(const Case* c) {
        host_.resetSimulation();
        host_.setSendEventResult(c ? c->answer : kSendEventResult);
        host_.bind();
        if (!host_.run(Routine::Install, 0) || !host_.run(Routine::Initialize, 0)) return hostFailed();
        for (int i = 0; c && i < c->settings; ++i) host_.setVariable(c->tokens[i], c->values[i]);
        if (!host_.run(Routine::Update, 0)) return hostFailed();
        commandsSeen_ = host_.commandCount();
        return true;
    }

    // Ends a placement as the host does when a gauge is removed.
    bool kill() { return host_.run(Routine::Kill, 0) || hostFailed(); }

private:
    static const char* trimmed(char* line) {
        while (*line == ' ' || *line == '\t') ++line;
        char* end = line;
        while (*end) ++end;
        while (end > line && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) *--end = 0;
        return line;
    }
    void emit(const Text& t) { out_.line(t); }
    Text& start() {
        t_.clear();
        return t_;
    }
    bool fail(const char* why) {
        emit(start().str("error: ").str(why));
        return false;
    }
    bool hostFailed() { return fail(host_.error()); }

    bool library(const Case& c) {
        loaded_ = host_.load(c);
        if (!loaded_) return hostFailed();
        start().str("library ").str(host_.moduleName()).str(" at ").hex(host_.base());
        if (host_.base() != host_.preferredBase()) t_.str(", not its preferred base ").hex(host_.preferredBase());
        emit(t_);
        return true;
    }

    bool exports() {
        for (size_t i = 0; i < host_.exportCount(); ++i) {
            const ExportFacts e = host_.exportAt(i);
            emit(start()
                     .str("export @")
                     .udec(e.ordinal)
                     .ch(' ')
                     .str(e.name)
                     .str(" rva ")
                     .hex(e.rva)
                     .str(", by name ")
                     .hex(e.byName)
                     .str(", by ordinal ")
                     .hex(e.byOrdinal));
        }
        return true;
    }

    bool records() {
        HeaderFacts h;
        ElementFacts elements[16];
        size_t count = 0;
        if (!host_.records(h, elements, 16, count)) return hostFailed();
        start().str("header at ").hex(h.address).str(": version ").udec(h.headerVersion).str(", name \"");
        emit(t_.str(h.name).str("\", element list ").hex(h.elementList).str(", default size ").udec(h.defaultSize));
        start().str("routines");
        for (int i = 0; i < 7; ++i) t_.ch(' ').str(kRoutineNames[i]).ch('=').hex(h.routines[i]);
        emit(t_);
        for (size_t i = 0; i < count; ++i) {
            const ElementFacts& e = elements[i];
            start();
            for (int d = 0; d < e.depth; ++d) t_.str("  ");
            t_.str("element at ").hex(e.address).str(": kind ").udec(e.kind).str(", resource ").hex(e.resourceId);
            t_.str(", position ").dec(e.x).ch(',').dec(e.y).str(", gauge ").hex(e.gauge).str(", next list ");
            t_.hex(e.nextList).str(", draw flags ").hex(e.drawFlags).str(", failure list ");
            if (!e.failureList) t_.str("none");
            for (uint32_t k = 0; e.failureList && k < layout::failureList::words; ++k)
                t_.str(k ? "," : "").udec(e.failureWords[k]);
            if (e.kind == layout::element::kindSlider)
                t_.str(", vertical variable ").hex(e.varToken).str(", scale bits ").hex(e.scaleBits);
            if (e.kind == layout::element::kindIcon)
                t_.str(", value variable ")
                    .hex(e.varToken)
                    .str(", callback ")
                    .hex(e.valueCallback)
                    .str(", pictures ")
                    .udec(e.pictureCount);
            emit(t_);
        }
        if (!place(nullptr)) return false;
        for (size_t i = 0; i < host_.areaCount(); ++i) {
            const AreaFacts a = host_.areaAt(i);
            start().str("mouse entry ").udec(i + 1).str(" at ").hex(a.address).ch(':');
            for (uint32_t wd : a.words) t_.ch(' ').hex(wd);
            emit(t_);
        }
        return kill();
    }

    bool bitmaps() {
        PictureFacts pictures[32];
        size_t count = 0;
        if (!host_.bitmaps(pictures, 32, count)) return hostFailed();
        for (size_t i = 0; i < count; ++i) emit(pictureLine(start().str("bitmap "), pictures[i]));
        return true;
    }

    Text& pictureLine(Text& t, const PictureFacts& p) {
        return t.hex(p.id).ch(' ').dec(p.width).ch('x').dec(p.height).str(" rgb ").hex(p.rgb);
    }

    static Text& version4(Text& t, uint32_t ms, uint32_t ls) {
        return t.udec(ms >> 16).ch('.').udec(ms & 0xFFFF).ch('.').udec(ls >> 16).ch('.').udec(ls & 0xFFFF);
    }

    bool version() {
        VersionFacts v;
        if (!host_.version(v)) return hostFailed();
        if (!v.present) {
            emit(start().str("version: none"));
            return true;
        }
        version4(start().str("version file "), v.fileVersionMS, v.fileVersionLS).str(", product ");
        version4(t_, v.productVersionMS, v.productVersionLS).str(", flags ").hex(v.fileFlags).str(" of mask ");
        emit(t_.hex(v.fileFlagsMask)
                 .str(", OS ")
                 .hex(v.fileOS)
                 .str(", type ")
                 .udec(v.fileType)
                 .str(", subtype ")
                 .udec(v.fileSubtype));
        emit(start().str("version translation ").hex(v.translation & 0xFFFF).ch(' ').hex(v.translation >> 16));
        for (int i = 0; i < v.strings; ++i)
            emit(start().str("version string ").str(v.names[i]).str(" = \"").str(v.values[i]).ch('"'));
        return true;
    }

    // Service calls from `from` on, in the bench's trace format.
    void printCalls(size_t from) {
        for (size_t i = from; i < host_.callCount(); ++i) {
            const CallFacts c = host_.callAt(i);
            start().str("  ").str(c.caller).str(" -> ").str(c.service).ch('(');
            for (uint32_t a = 0; a < c.argCount; ++a) argument(t_.str(a ? ", " : ""), c.args[a]);
            emit(t_.ch(')'));
        }
    }

    Text& argument(Text& t, uint32_t value) {
        for (size_t i = 0; i < host_.hostObjectCount(); ++i) {
            const HostObject o = host_.hostObjectAt(i);
            if (value >= o.address && value - o.address < o.size) {
                t.str(o.name);
                return value == o.address ? t : t.ch('+').hex(value - o.address);
            }
        }
        return t.hex(value);
    }

    template <class Step>
    bool step(const char* what, Step&& body) {
        const size_t from = host_.callCount();
        emit(start().str(what));
        const bool ok = body();
        printCalls(from);
        return ok || hostFailed();
    }

    bool trace() {
        host_.resetSimulation();
        host_.setSendEventResult(kSendEventResult);
        bool ok = step("load: DllMain(process attach)", [&] { return host_.dllMain(1); }) &&
                  step("bind: services at HostServices",
                       [&] {
                           host_.bind();
                           return true;
                       }) &&
                  step("onModuleLoad", [&] { return host_.moduleHook(true); });
        for (int r = 0; ok && r < 5; ++r)  // install, initialize, update, generate, draw
            ok = step(kRoutineNames[r + 1], [&] { return host_.run(Routine(r + 1), 0); });
        PictureFacts drawn;
        ok = ok && step("draw", [&] { return host_.draw(drawn, nullptr); });
        for (size_t i = 0; ok && i < host_.areaCount(); ++i) {
            const AreaFacts a = host_.areaAt(i);
            if (a.words[0] != layout::mouseArea::kindArea) continue;
            Text what;
            what.str("press in area entry ").udec(i + 1).str(" at its corner, event bits ").hex(a.words[7]);
            int32_t result = 0;
            ok =
                step(what.c_str(), [&] { return host_.callHandler(i, 0, 0, a.words[7], kDefaultControlWord, result); });
        }
        ok = ok && step("onKill", [&] { return host_.run(Routine::Kill, 0); }) &&
             step("onModuleUnload", [&] { return host_.moduleHook(false); }) &&
             step("unload: DllMain(process detach)", [&] { return host_.dllMain(0); });
        return ok;
    }

    void printCommands() {
        for (size_t i = commandsSeen_; i < host_.commandCount(); ++i) emit(commandLine(start(), host_.commandAt(i)));
    }
    void printVariables() {
        start().str("  variables");
        for (const auto& v : kVariables) t_.ch(' ').hex(v.token).ch('=').dec(host_.variable(v.token));
        emit(t_);
    }

    bool press(const Case& c) {
        if (!place(&c)) return false;
        const size_t n = host_.areaCount();
        const int i = hitTest(
            n, [&](size_t k) { return host_.areaAt(k).box(); }, c.x, c.y, c.flags);
        if (i < 0) {
            emit(start().str("no area takes it"));
        } else {
            const AreaBox a = host_.areaAt(size_t(i)).box();
            int32_t result = 0;
            if (!host_.callHandler(size_t(i), c.x - a.x, c.y - a.y, c.flags, c.controlWord, result))
                return hostFailed();
            emit(start().str("area entry ").udec(size_t(i) + 1).str(" returned ").dec(result));
            printCommands();
        }
        printVariables();
        return kill();
    }

    bool handler(const Case& c) {
        if (!place(&c)) return false;
        if (c.entry >= host_.areaCount() || host_.areaAt(c.entry).words[0] != layout::mouseArea::kindArea)
            return fail("the mouse table has no area at that entry");
        int32_t result = 0;
        if (!host_.callHandler(c.entry, c.x, c.y, c.flags, c.controlWord, result)) return hostFailed();
        emit(start().str("returned ").dec(result));
        printCommands();
        printVariables();
        return kill();
    }

    bool callback(const Case& c) {
        if (!place(&c)) return false;
        double k = 0;
        if (!host_.callCallback(c.value, c.controlWord, k)) return hostFailed();
        emit(start().str("returned ").number(k));
        return kill();
    }

    bool render(const Case& c) {
        if (!place(&c)) return false;
        PictureFacts p;
        if (!host_.draw(p, c.name)) return hostFailed();
        emit(pictureLine(start().str("picture "), p));
        return kill();
    }

    Host& host_;
    Out& out_;
    Text t_;
    bool loaded_ = false;
    size_t commandsSeen_ = 0;
};

}  // namespace panel
