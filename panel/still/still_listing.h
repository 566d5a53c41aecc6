// What `inspect` says of a library's still picture, alike in both hosts: the
// elements as the still reader finds them in the file, without running the
// library, so a builder sees what a panel will show of a gauge that cannot
// run (and which of its elements are of kinds left out).
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/still/still_gauge.h"
#include "panel/basics/text.h"

namespace panel {

template <class Out>
    requires Lines<Out>
void listStillElements(const uint8_t* bytes, size_t size, Out& out) {
    StillGauge gauge;
    Text why;
    if (!readStillGauge(bytes, size, gauge, why)) {
        Text t;
        out.line(t.str("still picture: none, ").str(why.c_str()));
        return;
    }
    Text t;
    t.str("still picture ").dec(gauge.width()).ch('x').dec(gauge.height()).str(": ").dec(gauge.count);
    t.str(gauge.count == 1 ? " element" : " elements");
    if (gauge.leftOut) t.str(", ").dec(gauge.leftOut).str(" of them of kinds left out");
    out.line(t);
    for (int i = 0; i < gauge.count; ++i) {
        Text line;
        describeStillElement(gauge.elements[i], line);
        out.line(line);
    }
}

}  // namespace panel
