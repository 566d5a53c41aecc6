// The runner of batch cases (batch_cases.h): one case at a time, answered in
// the words both hosts print, so that their answers compare by plain diff.
//
// The runner is a template over the host, a GaugeHost, and its output,
// Lines (host_contracts.h).
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/run/batch_cases.h"
#include "panel/basics/host_facts.h"
#include "panel/basics/panel_rules.h"
#include "panel/basics/text.h"

namespace panel {

// Out is checked where the runner is made: a window that is its own output
// holds a runner while it is still an incomplete type.
template <GaugeHost Host, class Out>
class BatchRunner {
public:
    // Host and output are held by reference, so both must outlive the runner.
    BatchRunner(Host& host, Out& out)
        requires Lines<Out>
        : host_(host), out_(out) {}

    // Runs one case; false when it failed (the failure is reported as a line).
    bool run(const Case& c) {
        // These three kinds come before the test of loaded_: an empty case is a success, a library
        // case is what sets the flag, and a panel case goes straight to the host.
        if (c.kind == CaseKind::None) return true;
        if (c.kind == CaseKind::Library) return library(c);
        if (c.kind == CaseKind::Panel) return host_.panel(c);
        // A library case whose load failed clears the flag, so the cases after it end here until
        // another load succeeds.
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
            // A line too long for the buffer is cut to its first kCapacity - 1 characters. The
            // rest is dropped, not read as a case of its own, because the next line starts from
            // `end`.
            size_t n = size_t(end - p) < sizeof line - 1 ? size_t(end - p) : sizeof line - 1;
            for (size_t i = 0; i < n; ++i) line[i] = p[i];
            line[n] = 0;
            // Made anew for each line, so no setting carries over from the case before.
            Case c;
            Text error;
            // A line that cannot be parsed is echoed before its error, and the run goes on with
            // the next line.
            if (!parseCase(line, c, error)) {
                t_.clear();
                emit(t_.str("> ").str(line));
                fail(error.c_str());
                ++failed;
            } else if (c.kind != CaseKind::None) {
                // The echo goes out before the case runs, because the case builds its own lines in
                // t_. A line that parses to no case prints nothing and is not counted.
                t_.clear();
                emit(t_.str("> ").str(trimmed(line)));
                if (!run(c)) ++failed;
            }
            // Steps over the newline but stays on the closing zero, which ends the loop; a last
            // line without a newline is still run.
            p = *end ? end + 1 : end;
        }
        return failed;
    }

    // The click command of both hosts: one placement with the case's
    // settings, then a mouse event at each point in turn, and the variables
    // that changed.
    bool click(const Case& settings, const int32_t* xs, const int32_t* ys, size_t points, uint32_t bits) {
        if (!place(&settings)) return false;
        // Taken after the placement, so the settings and whatever the gauge changed while starting
        // are not reported, only what the mouse events changed.
        Variables before;
        for (const auto& v : kVariables) before.set(v.token, host_.variable(v.token));
        // The first event that fails ends the click without the list of changed variables.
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
        // The index counts the host's area entries from 0; a negative one means that no area takes
        // this point with these bits.
        const int i = hitTest(
            host_.areaCount(), [&](size_t k) { return host_.areaAt(k).box(); }, x, y, bits);
        if (i < 0) {
            // A miss is an answer, not a failure, so the points after it are still tried.
            emit(start().str("at ").dec(x).ch(',').dec(y).str(": no area takes a ").str(event).str(" here"));
            return true;
        }
        const AreaBox a = host_.areaAt(size_t(i)).box();
        int32_t result = 0;
        // Marks where this event's commands begin, so printCommands() leaves out those of earlier
        // points.
        commandsSeen_ = host_.commandCount();
        // The handler gets the point relative to its area's corner: with an area at 40,20 a click
        // at 45,23 arrives as 5,3.
        if (!host_.callHandler(size_t(i), x - a.x, y - a.y, bits, kDefaultControlWord, result)) return hostFailed();
        // Entries are printed counting from 1, so index 0 reads "area entry 1"; records() and
        // trace() number them the same way.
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
        // The order matters: the reset comes first so that nothing of an earlier case remains, and
        // the event answer is set before any gauge routine can ask for it.
        host_.resetSimulation();
        host_.setSendEventResult(c ? c->answer : kSendEventResult);
        host_.bind();
        if (!host_.run(Routine::Install, 0) || !host_.run(Routine::Initialize, 0)) return hostFailed();
        // Set after Initialize and before Update, so the gauge's first update already sees the
        // case's values. The test of `c` comes first because a placement without a case passes
        // null.
        for (int i = 0; c && i < c->settings; ++i) host_.setVariable(c->tokens[i], c->values[i]);
        if (!host_.run(Routine::Update, 0)) return hostFailed();
        // Commands sent during the placement itself count as seen and are not printed later.
        commandsSeen_ = host_.commandCount();
        return true;
    }

    // Ends a placement as the host does when a gauge is removed.
    bool kill() { return host_.run(Routine::Kill, 0) || hostFailed(); }

private:
    // Trims in place and returns a pointer into the same buffer. Dropping a trailing carriage
    // return makes the echo the same for either kind of line ending.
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
    // Returns false so that a caller can report and leave in one statement. It clears t_, so a
    // half-built line is lost and `why` must not point into t_.
    bool fail(const char* why) {
        emit(start().str("error: ").str(why));
        return false;
    }
    bool hostFailed() { return fail(host_.error()); }

    bool library(const Case& c) {
        // Assigned whatever the outcome: a failed load also withdraws the earlier library from the
        // cases that follow.
        loaded_ = host_.load(c);
        if (!loaded_) return hostFailed();
        start().str("library ").str(host_.moduleName()).str(" at ").hex(host_.base());
        // Added only when the module was loaded elsewhere, which shifts the absolute addresses in
        // the later listings.
        if (host_.base() != host_.preferredBase()) t_.str(", not its preferred base ").hex(host_.preferredBase());
        emit(t_);
        return true;
    }

    // Exports are listed in the host's own order, unsorted, so two hosts compare equal only if
    // they enumerate them alike.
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

    // Header and elements are read without a placement; the mouse entries are listed between
    // place() and kill().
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
            // Two spaces a level, so an element at depth 2 is indented by four.
            for (int d = 0; d < e.depth; ++d) t_.str("  ");
            t_.str("element at ").hex(e.address).str(": kind ").udec(e.kind).str(", resource ").hex(e.resourceId);
            t_.str(", position ").dec(e.x).ch(',').dec(e.y).str(", gauge ").hex(e.gauge).str(", next list ");
            t_.hex(e.nextList).str(", draw flags ").hex(e.drawFlags).str(", failure list ");
            // A zero address prints "none", and the loop below then reads no words.
            if (!e.failureList) t_.str("none");
            for (uint32_t k = 0; e.failureList && k < layout::failureList::words; ++k)
                t_.str(k ? "," : "").udec(e.failureWords[k]);
            // The same varToken field is printed under different words for a slider and for an
            // icon; other kinds print neither.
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
        // No case, so no variables are set and the default event answer applies.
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

    // Appends to a line the caller has begun, so bitmap and render cases describe a picture in the
    // same form.
    Text& pictureLine(Text& t, const PictureFacts& p) {
        return t.hex(p.id).ch(' ').dec(p.width).ch('x').dec(p.height).str(" rgb ").hex(p.rgb);
    }

    // Four 16-bit parts, high half first: ms 0x00010002 and ls 0x00030004 give 1.2.3.4.
    static Text& version4(Text& t, uint32_t ms, uint32_t ls) {
        return t.udec(ms >> 16).ch('.').udec(ms & 0xFFFF).ch('.').udec(ls >> 16).ch('.').udec(ls & 0xFFFF);
    }

    bool version() {
        VersionFacts v;
        if (!host_.version(v)) return hostFailed();
        // A library without version information is a valid answer; only a failed read fails the
        // case.
        if (!v.present) {
            emit(start().str("version: none"));
            return true;
        }
        // version4() returns t_ itself, so the next two statements go on with this same line; a
        // start() between them would lose it.
        version4(start().str("version file "), v.fileVersionMS, v.fileVersionLS).str(", product ");
        version4(t_, v.productVersionMS, v.productVersionLS).str(", flags ").hex(v.fileFlags).str(" of mask ");
        emit(t_.hex(v.fileFlagsMask)
                 .str(", OS ")
                 .hex(v.fileOS)
                 .str(", type ")
                 .udec(v.fileType)
                 .str(", subtype ")
                 .udec(v.fileSubtype));
        // Low half first: 0x04B00409 gives the language 0x409, then the code page 0x4B0.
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

    // An address inside a known host object is printed as its name and offset, so traces compare
    // even when the objects lie at different addresses.
    Text& argument(Text& t, uint32_t value) {
        for (size_t i = 0; i < host_.hostObjectCount(); ++i) {
            const HostObject o = host_.hostObjectAt(i);
            // Testing the lower bound first keeps the subtraction from wrapping, and comparing the
            // difference avoids overflow in address + size. For an object at 0x5000 of size 0x20,
            // 0x5008 is offset 8 and 0x5020 is outside.
            if (value >= o.address && value - o.address < o.size) {
                t.str(o.name);
                return value == o.address ? t : t.ch('+').hex(value - o.address);
            }
        }
        return t.hex(value);
    }

    template <class Step>
    bool step(const char* what, Step&& body) {
        // Counted before the body runs, so exactly the calls made during this step are printed
        // under its heading. They are printed even when the step fails, ahead of the error, to
        // show how far it got.
        const size_t from = host_.callCount();
        emit(start().str(what));
        const bool ok = body();
        printCalls(from);
        return ok || hostFailed();
    }

    // Walks a gauge's whole life without place(), since each phase needs its own heading. A failed
    // step ends the trace, and the steps after it, unloading included, are not run.
    bool trace() {
        host_.resetSimulation();
        host_.setSendEventResult(kSendEventResult);
        // DllMain's reason codes: 1 is process attach, and 0, used at the end, is process detach.
        bool ok = step("load: DllMain(process attach)", [&] { return host_.dllMain(1); }) &&
                  step("bind: services at HostServices",
                       [&] {
                           host_.bind();
                           return true;
                       }) &&
                  step("onModuleLoad", [&] { return host_.moduleHook(true); });
        // Routine numbers and kRoutineNames share one index, so r + 1 selects both.
        for (int r = 0; ok && r < 5; ++r)  // install, initialize, update, generate, draw
            ok = step(kRoutineNames[r + 1], [&] { return host_.run(Routine(r + 1), 0); });
        PictureFacts drawn;
        ok = ok && step("draw", [&] { return host_.draw(drawn, nullptr); });
        for (size_t i = 0; ok && i < host_.areaCount(); ++i) {
            const AreaFacts a = host_.areaAt(i);
            // Entries of other kinds are skipped but still counted, so the printed numbers stay
            // those of the table.
            if (a.words[0] != layout::mouseArea::kindArea) continue;
            // A text of its own: step() clears t_ before it copies the heading.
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

    // Does not move the mark itself; place() and pointer() set it before the commands to be shown.
    void printCommands() {
        for (size_t i = commandsSeen_; i < host_.commandCount(); ++i) emit(commandLine(start(), host_.commandAt(i)));
    }
    // Prints every variable in table order, changed or not, unlike click(), which prints only the
    // changes.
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
        // A press that hits nothing still prints the variables and ends the placement, and is not
        // a failure.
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

    // Calls the named entry directly, without a hit test, and passes x and y as they stand: they
    // are already relative to the area, where press() takes gauge points.
    bool handler(const Case& c) {
        if (!place(&c)) return false;
        // The range is tested first, so areaAt() is not asked for an entry beyond the table.
        if (c.entry >= host_.areaCount() || host_.areaAt(c.entry).words[0] != layout::mouseArea::kindArea)
            return fail("the mouse table has no area at that entry");
        int32_t result = 0;
        if (!host_.callHandler(c.entry, c.x, c.y, c.flags, c.controlWord, result)) return hostFailed();
        emit(start().str("returned ").dec(result));
        printCommands();
        printVariables();
        return kill();
    }

    // The control word goes to the host with the value, so a case can choose the floating-point
    // mode the callback runs in.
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
    // The one line buffer most lines are built in. start() clears it, so a line must be emitted
    // before the next is begun.
    Text t_;
    bool loaded_ = false;
    // Index of the first command not yet accounted for; printCommands() starts here.
    size_t commandsSeen_ = 0;
};

}  // namespace panel
