/*
 * Turns the text of a gauge description into a GaugeDescription, and stops at the first mistake
 * with a sentence naming the file and the line. readGaugeDescription goes through the lines once:
 * a section line points the shared Reader at the gauge, element or area to fill, and each key line
 * after it goes to that section's key function, which checks the value and stores it. Rules that
 * span several keys wait until the last line, because keys may come in any order. Those closing
 * checks also fill in defaults, so the result is complete only when the call returns true.
 */
#include "panel/make/gauge_description.h"

#include "panel/basics/panel_rules.h"

namespace panel::gaugekit {

namespace {

namespace A = K::action;

// The reader's place: the file, the line at hand, and the section it is in.
struct Reader {
    const char* path;
    GaugeDescription& d;
    Text& why;
    // The line a message names. The closing checks set it back to the line where an element or
    // area began, or the reader would blame the last line of the file.
    int line = 0;
    // Of element, area and inGauge one at most is set: section() clears all three before it
    // chooses. The choice of key function relies on this, as it takes the area when the other two
    // are unset.
    ElementDescription* element = nullptr;
    AreaDescription* area = nullptr;
    bool inGauge = false;

    // The result is false in every case, so a refusal and its return are one statement; that also
    // lets fail() stand as the last operand of an && or || chain.
    bool fail(const char* what) {
        why.clear();
        why.str(path).str(", line ").dec(line).str(": ").str(what);
        return false;
    }
    // For messages that carry values: it gives back the text with the place already written, and
    // the caller adds the rest and returns false itself.
    Text& start() {
        why.clear();
        return why.str(path).str(", line ").dec(line).str(": ");
    }
};

bool whole(Slice s, int64_t& v) { return parseNumber(s.p, s.n, v); }

// The value is compared as 64 bits before it is narrowed, so 4294967296 is refused and does not
// wrap to 0. Both bounds must therefore fit in an int32_t. A refused value leaves out as it was.
bool readWhole(Reader& r, Slice s, int32_t& out, int64_t lo, int64_t hi, const char* what) {
    int64_t v = 0;
    if (!whole(s, v) || v < lo || v > hi) {
        r.start().str(what).str(" must be a whole number from ").dec(lo).str(" to ").dec(hi).str(", not \"");
        r.why.str(s.p, s.n).str("\"");
        return false;
    }
    out = int32_t(v);
    return true;
}

// Kept apart from readWhole because limits up to 0xFFFFFFFF do not fit its int32_t result. A bad
// value is handed to readWhole with the same bounds, which must refuse it too and so writes the
// message; v is only there to satisfy the call.
bool readUnsigned(Reader& r, Slice s, uint32_t& out, int64_t hi, const char* what) {
    int32_t v = 0;
    int64_t n = 0;
    if (!whole(s, n) || n < 0 || n > hi) return readWhole(r, s, v, 0, hi, what);
    out = uint32_t(n);
    return true;
}

// The fields of a value, exactly `count` of them, each filled.
bool fields(Reader& r, Slice s, Fields& f, int count, const char* form) {
    // Callers index f.at only after this check has passed, so they stay within the fields the
    // value really has.
    f = Fields(s);
    bool filled = f.count == count;
    for (int i = 0; filled && i < f.count; ++i) filled = !f.at[i].empty();
    if (!filled) {
        r.start().str("\"").str(s.p, s.n).str("\" is not of the form ").str(form);
        return false;
    }
    return true;
}

// Names are tried before numbers, case aside. A number need not be in kCommands: whatever fits in
// 32 bits is taken, 0 included, so a description can send a command that has no name here.
bool readCommand(Reader& r, Slice s, uint32_t& out) {
    for (const CommandInfo& c : kCommands)
        if (sameFolded(s, c.name)) return out = c.eventId, true;
    int64_t v = 0;
    if (whole(s, v) && v >= 0 && v <= 0xFFFFFFFF) return out = uint32_t(v), true;
    r.start().str("\"").str(s.p, s.n).str("\" is neither a command the hosts know (");
    // The entry at the table's last address gets no comma after it, so the list stays right when
    // commands are added.
    for (const CommandInfo& c : kCommands) r.why.str(c.name).str(&c == &kCommands[sizeof kCommands / sizeof *kCommands - 1] ? "" : ", ");
    r.why.str(") nor a command number");
    return false;
}

bool readVariable(Reader& r, Slice s, uint32_t& out) {
    for (const VariableInfo& v : kVariables)
        if (sameFolded(s, v.name)) return out = v.token, true;
    int64_t v = 0;
    // Unlike a command, a token of 0 is refused: finishElement and finishArea read 0 as no
    // variable given.
    if (whole(s, v) && v > 0 && v <= 0xFFFFFFFF) return out = uint32_t(v), true;
    r.start().str("\"").str(s.p, s.n).str("\" is neither a variable the hosts know (");
    for (const VariableInfo& k : kVariables) r.why.str(k.name).str(&k == &kVariables[2] ? "" : ", ");
    r.why.str(") nor a token number");
    return false;
}

bool readYes(Reader& r, Slice s, bool& out) {
    if (sameFolded(s, "yes")) return out = true, true;
    if (sameFolded(s, "no")) return out = false, true;
    return r.fail("the value must be yes or no");
}

// The line is kept beside the name so that distinctResources can say where the background was
// given. A name of exactly kMaxPathChars is refused too, which leaves room for an ending zero.
bool readPicture(Reader& r, Slice s, PictureName& out) {
    if (s.n >= kMaxPathChars) return r.fail("the picture's name is longer than a path may be");
    out = {s, r.line};
    return true;
}

// ---- [Gauge] ----------------------------------------------------------------

bool gaugeKey(Reader& r, Slice key, Slice v) {
    GaugeDescription& d = r.d;
    if (sameFolded(key, "name")) {
        if (v.n >= K::kNameChars) return r.start().str("the name is longer than the ").dec(K::kNameChars - 1).str(" characters a gauge's name may have"), false;
        // The cast matters where char is signed: a byte of 128 or more would be negative, count as
        // below 32 and be refused as a control character.
        for (size_t i = 0; i < v.n; ++i)
            if (uint8_t(v.p[i]) < 32 || v.p[i] == ',' || v.p[i] == '!')
                return r.fail("the name holds a character a gauge line cannot carry (a control character, ',' or '!')");
        d.name = v;
        return true;
    }
    if (sameFolded(key, "size")) return readUnsigned(r, v, d.defaultSize, 0xFFFF, "size");
    if (sameFolded(key, "background")) return readPicture(r, v, d.background);
    // Zero passes the range check and is then refused on its own, with a message that fits it
    // better than the range would.
    if (sameFolded(key, "resource")) return readUnsigned(r, v, d.backgroundResource, 0xFFFF, "resource") && (d.backgroundResource || r.fail("resource 0 is no bitmap number"));
    if (sameFolded(key, "flags")) return readUnsigned(r, v, d.backgroundFlags, 0xFFFFFFFF, "flags");
    if (sameFolded(key, "tooltip")) return readUnsigned(r, v, d.groupText, 0xFFFFFFFF, "tooltip");
    if (sameFolded(key, "failures")) return readYes(r, v, d.backgroundFailures);
    if (sameFolded(key, "start")) {
        Fields f(v);
        if (!fields(r, v, f, 2, "COMMAND,VALUE")) return false;
        d.start = true;
        return readCommand(r, f.at[0], d.startEvent) &&
               readWhole(r, f.at[1], d.startValue, INT32_MIN, INT32_MAX, "the start's value");
    }
    return r.fail("[Gauge] has no such key (name, size, background, resource, flags, tooltip, start, failures)");
}

// ---- [ElementN] -------------------------------------------------------------

bool elementKey(Reader& r, Slice key, Slice v) {
    ElementDescription& e = *r.element;
    if (sameFolded(key, "kind")) {
        if (sameFolded(v, "still")) e.kind = ElementDescription::Kind::Still;
        else if (sameFolded(v, "slider")) e.kind = ElementDescription::Kind::Slider;
        else if (sameFolded(v, "icon")) e.kind = ElementDescription::Kind::Icon;
        else return r.fail("kind must be still, slider or icon");
        return true;
    }
    if (sameFolded(key, "at")) {
        Fields f(v);
        return fields(r, v, f, 2, "X,Y") && readWhole(r, f.at[0], e.x, -4096, 4096, "x") &&
               readWhole(r, f.at[1], e.y, -4096, 4096, "y");
    }
    if (sameFolded(key, "resource"))
        return readUnsigned(r, v, e.resource, 0xFFFF, "resource") && (e.resource || r.fail("resource 0 is no bitmap number"));
    if (sameFolded(key, "flags")) return readUnsigned(r, v, e.drawFlags, 0xFFFFFFFF, "flags");
    if (sameFolded(key, "failures")) return readYes(r, v, e.failures);
    if (sameFolded(key, "variable")) return readVariable(r, v, e.token);
    if (sameFolded(key, "scale")) {
        // A written 0 is accepted here. finishElement refuses it, and for a slider only, since
        // kind= may still follow on a later line.
        if (!parseScale(v, e.scale)) return r.fail("scale must be a decimal number (-0.0035) or a fraction (-85/16384)");
        return true;
    }
    if (sameFolded(key, "axis")) {
        if (sameFolded(v, "y")) return e.axis = K::action::axisY, true;
        if (sameFolded(v, "x")) return e.axis = K::action::axisX, true;
        return r.fail("a slider's axis must be x or y");
    }
    if (sameFolded(key, "picture")) {
        // picture= fills the same slot as picture1=. A count already raised by a higher number is
        // kept: picture3= followed by picture= still counts 3.
        e.pictureCount = e.pictureCount ? e.pictureCount : 1;
        return readPicture(r, v, e.pictures[0]);
    }
    // A negative result means the key is not of this form and falls through to the next test;
    // picture0 is of the form, and gets the message about the numbers allowed.
    if (const int k = numberedName(key, "picture"); k >= 0) {
        if (k < 1 || k > int(K::kMaxPictures))
            return r.start().str("an icon has at most ").dec(K::kMaxPictures).str(" pictures, picture1 to picture").dec(K::kMaxPictures), false;
        // The count is the highest number seen, not how many were given. With picture1= and
        // picture3= it is 3, and finishElement then finds the gap at picture2.
        if (uint32_t(k) > e.pictureCount) e.pictureCount = uint32_t(k);
        return readPicture(r, v, e.pictures[k - 1]);
    }
    if (const int k = numberedName(key, "range"); k >= 0) {
        if (k < 1 || k > int(K::kMaxPictures))
            return r.start().str("an icon has at most ").dec(K::kMaxPictures).str(" ranges, range1 to range").dec(K::kMaxPictures), false;
        Fields f(v);
        ElementDescription::Range& g = e.ranges[k - 1];
        if (!fields(r, v, f, 2, "LO,HI") || !readWhole(r, f.at[0], g.lo, INT32_MIN, INT32_MAX, "LO") ||
            !readWhole(r, f.at[1], g.hi, INT32_MIN, INT32_MAX, "HI"))
            return false;
        // Equal ends pass, so 5,5 is a range of a single value.
        if (g.lo > g.hi) return r.fail("the range's LO is above its HI");
        if (uint32_t(k) > e.rangeCount) e.rangeCount = uint32_t(k);
        return true;
    }
    return r.fail("an element has no such key (kind, at, picture, pictureN, rangeN, resource, flags, variable, scale, axis, failures)");
}

// ---- [AreaN] ----------------------------------------------------------------

bool action(Reader& r, uint32_t kind) {
    if (r.area->action != A::kindNone) return r.fail("an area takes one action: set, step or drag");
    r.area->action = kind;
    return true;
}

bool areaKey(Reader& r, Slice key, Slice v) {
    AreaDescription& a = *r.area;
    Fields f(v);
    // The width is at least 1, which lets finishArea take a width of 0 to mean that no box= was
    // given.
    if (sameFolded(key, "box"))
        return fields(r, v, f, 4, "X,Y,WIDTH,HEIGHT") && readWhole(r, f.at[0], a.x, -4096, 4096, "x") &&
               readWhole(r, f.at[1], a.y, -4096, 4096, "y") && readWhole(r, f.at[2], a.width, 1, 4096, "width") &&
               readWhole(r, f.at[3], a.height, 1, 4096, "height");
    if (sameFolded(key, "cursor")) return readWhole(r, v, a.cursor, INT32_MIN, INT32_MAX, "cursor");
    if (sameFolded(key, "tooltip")) return readUnsigned(r, v, a.textId, 0xFFFFFFFF, "tooltip");
    if (sameFolded(key, "events")) {
        if (sameFolded(v, "press")) a.eventMask = kPressBits;
        else if (sameFolded(v, "drag")) a.eventMask = kDragBits;
        else if (sameFolded(v, "both")) a.eventMask = kPressBits | kDragBits;
        else return r.fail("events must be press, drag or both");
        return true;
    }
    if (sameFolded(key, "answer")) {
        if (sameFolded(v, "event")) return a.answerKind = A::answerEvent, true;
        return readWhole(r, v, a.answer, INT32_MIN, INT32_MAX, "answer");
    }
    if (sameFolded(key, "variable")) return readVariable(r, v, a.token);
    if (sameFolded(key, "set"))
        return action(r, A::kindSet) && fields(r, v, f, 2, "COMMAND,VALUE") && readCommand(r, f.at[0], a.eventId) &&
               readWhole(r, f.at[1], a.value, INT32_MIN, INT32_MAX, "the value");
    if (sameFolded(key, "step")) {
        // The amount may run to 16384 * 64 = 1048576 either way, while MIN and MAX may be any
        // int32_t.
        if (!action(r, A::kindStep) || !fields(r, v, f, 4, "COMMAND,AMOUNT,MIN,MAX") ||
            !readCommand(r, f.at[0], a.eventId) || !readWhole(r, f.at[1], a.value, -16384 * 64, 16384 * 64, "the amount") ||
            !readWhole(r, f.at[2], a.minimum, INT32_MIN, INT32_MAX, "MIN") ||
            !readWhole(r, f.at[3], a.maximum, INT32_MIN, INT32_MAX, "MAX"))
            return false;
        if (a.minimum > a.maximum) return r.fail("the step's MIN is above its MAX");
        // MIN and MAX land in the same fields as those of limits=, so in an area with both keys
        // the later line stands.
        a.limited = true;
        return true;
    }
    if (sameFolded(key, "drag")) {
        if (!action(r, A::kindDrag) || !fields(r, v, f, 5, "COMMAND,AXIS,FROM,TO,OVER") ||
            !readCommand(r, f.at[0], a.eventId))
            return false;
        if (sameFolded(f.at[1], "x")) a.axis = A::axisX;
        else if (sameFolded(f.at[1], "y")) a.axis = A::axisY;
        else return r.fail("the drag's axis must be x or y");
        if (!readWhole(r, f.at[2], a.from, -(int64_t(1) << 30), int64_t(1) << 30, "FROM") ||
            !readWhole(r, f.at[3], a.to, -(int64_t(1) << 30), int64_t(1) << 30, "TO"))
            return false;
        // The word height puts the marker overBackgroundHeight in the field that otherwise holds a
        // number from 1 to 4096.
        if (sameFolded(f.at[4], "height")) return a.over = A::overBackgroundHeight, true;
        return readWhole(r, f.at[4], a.over, 1, 4096, "OVER");
    }
    if (sameFolded(key, "limits")) {
        if (!fields(r, v, f, 2, "MIN,MAX") || !readWhole(r, f.at[0], a.minimum, INT32_MIN, INT32_MAX, "MIN") ||
            !readWhole(r, f.at[1], a.maximum, INT32_MIN, INT32_MAX, "MAX"))
            return false;
        if (a.minimum > a.maximum) return r.fail("the limits' MIN is above their MAX");
        a.limited = true;
        return true;
    }
    return r.fail("an area has no such key (box, cursor, tooltip, events, answer, variable, set, step, drag, limits)");
}

// ---- Sections and what each must hold ----------------------------------------

bool section(Reader& r, Slice name) {
    // Cleared first, so that keys after a new section cannot reach the element or area before it.
    r.element = nullptr;
    r.area = nullptr;
    r.inGauge = false;
    GaugeDescription& d = r.d;
    if (sameFolded(name, "gauge")) return r.inGauge = true, true;
    if (const int n = numberedName(name, "element"); n >= 0) {
        if (n < 1 || n > int(K::kMaxElements))
            return r.start().str("a gauge has at most ").dec(K::kMaxElements).str(" elements, [Element1] to [Element").dec(K::kMaxElements).str("]"), false;
        // The number must be one more than the count so far: after [Element1] only [Element2] is
        // taken, and a repeated [Element1] or an early [Element3] is refused. With the limit
        // checked above, this keeps the index below inside the array.
        if (uint32_t(n) != d.elementCount + 1) return r.fail("elements are numbered in order from [Element1], each once");
        r.element = &d.elements[d.elementCount++];
        r.element->line = r.line;
        // The default picture number, which resource= replaces: 0x1100 for [Element1], 0x1200 for
        // [Element2], 0x1300 for [Element3].
        r.element->resource = 0x1100 + 0x100 * uint32_t(n - 1);
        return true;
    }
    if (const int n = numberedName(name, "area"); n >= 0) {
        if (n < 1 || n > int(K::kMaxAreas))
            return r.start().str("a gauge has at most ").dec(K::kMaxAreas).str(" mouse areas, [Area1] to [Area").dec(K::kMaxAreas).str("]"), false;
        // Areas follow the same rule as elements, with a count of their own, so the two kinds of
        // section may be mixed in the file.
        if (uint32_t(n) != d.areaCount + 1) return r.fail("areas are numbered in order from [Area1], each once");
        r.area = &d.areas[d.areaCount++];
        r.area->line = r.line;
        return true;
    }
    return r.fail("a description has [Gauge], [ElementN] and [AreaN] sections, and no other");
}

// Runs once all keys are known, since kind=, picture= and variable= may come in any order. Its
// messages name the line of the element's section, as what is missing has no line of its own.
bool finishElement(Reader& r, ElementDescription& e) {
    r.line = e.line;
    using Kd = ElementDescription::Kind;
    // This must come before the sum further down, where pictureCount - 1 would wrap round for a
    // count of 0.
    if (!e.pictureCount) return r.fail("the element names no picture");
    for (uint32_t k = 0; k < e.pictureCount; ++k)
        if (e.pictures[k].file.empty()) return r.start().str("the icon has no picture").dec(k + 1), false;
    if (e.kind != Kd::Icon && e.pictureCount > 1) return r.fail("only an icon has pictures picture1 to pictureN; a still or a slider has one picture=");
    if (e.kind != Kd::Still && !e.token) return r.fail("a slider or an icon needs variable=");
    if (e.kind == Kd::Slider && e.scale == 0) return r.fail("a slider needs a scale= other than 0");
    if (e.kind != Kd::Icon && e.rangeCount) return r.fail("only an icon has value ranges");
    // Three pictures take three ranges or none at all.
    if (e.rangeCount && e.rangeCount != e.pictureCount)
        return r.start().str("the icon has ").dec(e.pictureCount).str(" pictures but ").dec(e.rangeCount).str(" ranges; give one range a picture or none"), false;
    // An icon's pictures are numbered pictureStep apart from resource, so the last one can pass 16
    // bits although resource itself was in range. For a still or a slider the count is 1 and the
    // sum is resource alone.
    if (e.resource + layout::icon::pictureStep * (e.pictureCount - 1) > 0xFFFF)
        return r.fail("the icon's last picture would be numbered past 65535; give a lower resource=");
    return true;
}

bool finishArea(Reader& r, AreaDescription& a) {
    r.line = a.line;
    if (!a.width) return r.fail("the area needs box=X,Y,WIDTH,HEIGHT");
    if (a.action == A::kindNone) return r.fail("the area needs an action: set=, step= or drag=");
    // Without events=, a drag area listens for drag events and a set or step area for presses.
    if (!a.eventMask) a.eventMask = a.action == A::kindDrag ? kDragBits : kPressBits;
    // A variable= in the area wins. Otherwise the token comes from the kCommands entry with the
    // step's event number, whether the command was written by name or by number; one that is not
    // listed there, or has no token, must be given variable=.
    if (a.action == A::kindStep && !a.token) {
        for (const CommandInfo& c : kCommands)
            if (c.eventId == a.eventId) a.token = c.token;
        if (!a.token) return r.fail("a step needs variable=: its command is not one whose variable the hosts know");
    }
    return true;
}

// Every picture number a gauge holds, once.
bool distinctResources(Reader& r, const GaugeDescription& d) {
    // Room for the background and for every picture of every element at their limits, so n cannot
    // run past the end.
    uint32_t seen[1 + K::kMaxElements * K::kMaxPictures];
    int lines[sizeof seen / sizeof *seen];
    size_t n = 0;
    seen[n] = d.backgroundResource;
    lines[n++] = d.background.line;
    for (uint32_t i = 0; i < d.elementCount; ++i)
        for (uint32_t k = 0; k < d.elements[i].pictureCount; ++k) {
            // The same numbering as in finishElement, which has to run first: it makes sure that
            // none of these numbers passes 0xFFFF.
            const uint32_t id = d.elements[i].resource + layout::icon::pictureStep * k;
            for (size_t j = 0; j < n; ++j)
                if (seen[j] == id) {
                    // The message is placed at the later element and names the earlier holder's
                    // line: background= for the background, the section line for an element. Two
                    // pictures clash, for example, when [Element2] is given resource=4352, the
                    // default 0x1100 of [Element1].
                    r.line = d.elements[i].line;
                    r.start().str("the element's picture number ").dec(id).str(" is taken already (line ").dec(lines[j]).str("); give another resource=");
                    return false;
                }
            seen[n] = id;
            lines[n++] = d.elements[i].line;
        }
    return true;
}

}  // namespace

bool readGaugeDescription(const char* path, const char* text, size_t length, GaugeDescription& out, Text& why) {
    // Nothing of an earlier description stays behind. After a refusal out holds whatever was read
    // up to that point, so a caller must not use it.
    out = GaugeDescription{};
    Reader r{path, out, why};
    ConfigLines lines(text, length);
    bool anySection = false;
    for (ConfigLine l; lines.next(l);) {
        r.line = l.number;
        switch (l.kind) {
            case ConfigLine::Kind::Blank:
            case ConfigLine::Kind::Comment:
                break;
            case ConfigLine::Kind::Section:
                if (!l.closed) return r.fail("the section's name has no closing ']'");
                if (!section(r, lines.slice(l.name))) return false;
                anySection = true;
                break;
            case ConfigLine::Kind::KeyValue: {
                const Slice key = lines.slice(l.key), value = lines.slice(l.value);
                // Together with section(), whose failure ends the read, this makes sure that a
                // target is set before a key function is chosen; without it a leading key would
                // reach areaKey with a null area.
                if (!anySection) return r.fail("a key before any section; start with [Gauge]");
                // Refused here for all sections at once, so no key function has to handle an empty
                // value.
                if (value.empty()) return r.fail("the key has no value");
                const bool ok = r.inGauge   ? gaugeKey(r, key, value)
                                : r.element ? elementKey(r, key, value)
                                            : areaKey(r, key, value);
                if (!ok) return false;
                break;
            }
            case ConfigLine::Kind::Other:
                return r.fail("the line is neither a section, a key=value, a comment nor blank");
        }
    }
    r.line = 1;
    if (out.name.empty()) return r.fail("the description gives no name= in [Gauge]");
    if (out.background.file.empty()) return r.fail("the description gives no background= in [Gauge]");
    for (uint32_t i = 0; i < out.elementCount; ++i)
        if (!finishElement(r, out.elements[i])) return false;
    for (uint32_t i = 0; i < out.areaCount; ++i)
        if (!finishArea(r, out.areas[i])) return false;
    // Last, because it relies on picture counts and numbers that finishElement has already
    // checked.
    return distinctResources(r, out);
}

}  // namespace panel::gaugekit
