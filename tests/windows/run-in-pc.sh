#!/usr/bin/env bash
# Test step: stages gaugehost.exe, the gauge libraries, the fixtures and the
# cases, and runs them under Wine in the emulated PC (built on first use).
#   run-in-pc.sh WIN32_OUT FIXTURES RESULTS DAMAGE_LIBRARY ARTWORK
# After the fixed command lines of commands.txt come generated ones: seeded
# damaged copies of the libraries through inspect, trace, render and click,
# and the command line that once crashed after its answer, many times over.
# The command lines as run are kept in RESULTS/commands.txt.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
win32_out=$1 fixtures=$2 results=$3 damager=$4 artwork=$5
damaged_copies=20 repeats=20
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$win32_out/gaugehost.exe" "$win32_out/gaugehostw.exe" "$win32_out"/*.gau "$stage/"
cp "$fixtures/misbehaving.gau" "$fixtures/no_linkage.gau" "$fixtures/hangs_at_load.gau" "$fixtures/window_driver.exe" \
    "$fixtures/desktop_holder.exe" "$stage/"
cp "$here/cases.txt" "$stage/"
echo "this is a text file, not a library" > "$stage/not_a_library.gau"
# Headers intact, sections cut off: only the loader itself can refuse it.
head -c 2048 "$win32_out/Varnel_T8_MIX.gau" > "$stage/truncated.gau"
# Two panels: the example, where a simulator keeps an aircraft's panel (its
# gauges found in the simulator's Gauges folder), and the odd panel with a
# gauges folder of its own.
example="$stage/sim/Aircraft/Example/panel"
mkdir -p "$example" "$stage/sim/Gauges" "$stage/odd/gauges"
cp "$here/../../examples/panel/panel.cfg" "$artwork/panel_background.bmp" "$example/"
cp "$win32_out"/*.gau "$stage/sim/Gauges/"
cp "$here/../panels/odd_panel.cfg" "$stage/odd/panel.cfg"
cp "$artwork/panel_background.bmp" "$stage/odd/"
cp "$win32_out"/*.gau "$fixtures/misbehaves_on_update.gau" "$fixtures/no_linkage.gau" "$stage/odd/gauges/"
# The panel over a picture of stray black, for the overlays.
mkdir -p "$stage/overlays"
cp "$here/../panels/overlays_panel.cfg" "$stage/overlays/panel.cfg"
cp "$here/../panels/stray_black.bmp" "$win32_out/Varnel_T8_MIX.gau" "$win32_out/Varnel_T8_FSEL.gau" "$stage/overlays/"
# A panel whose first window cannot be shown, and whose second can.
cp -r "$here/../panels/big_first_window" "$stage/odd/"
# Copies for the edit and install command lines, which change them: under
# out/ so that they come back as they were left. The example is placed as a
# simulator keeps it, without the mixture lever in its Gauges folder (install
# brings it); the read-only copy must be refused.
edit="$stage/out/edit"
mkdir -p "$edit/sim/Aircraft/Example/panel" "$edit/sim/Gauges" "$edit/odd" "$edit/readonly" "$edit/many" "$edit/newpanel"
cp "$here/../panels/many_windows.cfg" "$edit/many/panel.cfg"
# A picture of the name the example's has, but another: an imported window's copy takes panel_background_2.bmp.
cp "$artwork/selector_background.bmp" "$edit/many/panel_background.bmp"
cp "$here/../../examples/panel/panel.cfg" "$artwork/panel_background.bmp" "$edit/sim/Aircraft/Example/panel/"
cp "$win32_out/Ostrin.Lark_Throttle.gau" "$win32_out/Varnel_T8_FSEL.gau" "$edit/sim/Gauges/"
cp "$here/../panels/odd_panel.cfg" "$edit/odd/panel.cfg"
cp "$here/../../examples/panel/panel.cfg" "$edit/readonly/panel.cfg"
chmod 0444 "$edit/readonly/panel.cfg"
# The overlays' panel again for the window's session, which mends its picture.
mkdir -p "$stage/out/overlays"
cp "$stage/overlays/"* "$stage/out/overlays/"
# A picture of stray black for mend-black, which mends it.
mkdir -p "$edit/mend"
cp "$here/../panels/stray_black.bmp" "$edit/mend/"
# A panel with faults for the check command lines, which mend it.
mkdir -p "$edit/check/gauges"
cp "$here/../panels/check_panel.cfg" "$edit/check/panel.cfg"
cp "$artwork/panel_background.bmp" "$edit/check/"
cp "$win32_out"/*.gau "$edit/check/gauges/"
# Copies for the window's layout sessions, which edit and save them: the
# example as a simulator keeps it with the mixture lever in another folder
# (the session drops it on the panel), and the odd panel.
layout="$stage/out/layout"
mkdir -p "$layout/sim/Aircraft/Example/panel" "$layout/sim/Gauges" "$layout/elsewhere" "$layout/odd"
cp "$here/../../examples/panel/panel.cfg" "$artwork/panel_background.bmp" "$layout/sim/Aircraft/Example/panel/"
cp "$win32_out/Ostrin.Lark_Throttle.gau" "$win32_out/Varnel_T8_FSEL.gau" "$layout/sim/Gauges/"
cp "$win32_out/Varnel_T8_MIX.gau" "$layout/elsewhere/"
cp "$here/../panels/odd_panel.cfg" "$layout/odd/panel.cfg"
cp "$artwork/panel_background.bmp" "$layout/odd/"
# Copies for the window's own edits of a panel, saved: the panel of many
# windows (its backgrounds copies of one picture, its gauges in a folder of
# its own) for the Window menu's dialogs, the odd panel for check and Fix.
windows="$stage/out/windows"
mkdir -p "$windows/many/gauges" "$windows/fix"
cp "$here/../panels/many_windows.cfg" "$windows/many/panel.cfg"
for name in panel_background radio_stack quadrant mini; do cp "$artwork/panel_background.bmp" "$windows/many/$name.bmp"; done
cp "$win32_out"/*.gau "$windows/many/gauges/"
# The session that removes a window and the one that imports one each have a copy of their own.
for copy in remove import; do
    mkdir -p "$windows/$copy/gauges"
    cp "$windows/many/"*.cfg "$windows/many/"*.bmp "$windows/$copy/"
    cp "$win32_out"/*.gau "$windows/$copy/gauges/"
done
cp "$here/../panels/odd_panel.cfg" "$windows/fix/panel.cfg"
cp "$artwork/panel_background.bmp" "$windows/fix/"
# A copy for the gauge gallery's session, which places from it and saves:
# the example panel where a simulator keeps it, our three in its Gauges folder.
gallery="$stage/out/gallery"
mkdir -p "$gallery/sim/Aircraft/Example/panel" "$gallery/sim/Gauges"
cp "$here/../../examples/panel/panel.cfg" "$artwork/panel_background.bmp" "$gallery/sim/Aircraft/Example/panel/"
cp "$win32_out"/*.gau "$gallery/sim/Gauges/"
# The panel a window is imported from: the example beside its libraries, its
# picture another of the same name (the copy takes panel_background_2.bmp).
mkdir -p "$windows/other" "$windows/newpanel"
cp "$here/../../examples/panel/panel.cfg" "$win32_out/Ostrin.Lark_Throttle.gau" "$win32_out/Varnel_T8_MIX.gau" \
    "$win32_out/Varnel_T8_FSEL.gau" "$windows/other/"
cp "$artwork/selector_background.bmp" "$windows/other/panel_background.bmp"
# Gauges made from pictures: the kit's descriptions with their pictures, made
# into out/kit, then run through the cases of ours (out/kit_cases.txt: the
# libraries named in out/kit, the panels left out), so that the answers and
# the made bytes come back to be compared with the bench's.
mkdir -p "$stage/kit" "$stage/out/kit/pictures"
cp "$here/../../examples/kit/"*.gauge "$artwork"/throttle_*.bmp "$artwork"/mixture_*.bmp "$artwork"/selector_*.bmp \
    "$stage/kit/"
sed -e 's|^library |library out/kit/|' -e '/^panel /d' "$here/cases.txt" > "$stage/out/kit_cases.txt"
# A gauge made in the window from a description, which the session edits
# (and one of its pictures) before Reload: the kit's mixture lever.
mkdir -p "$stage/out/newgauge"
cp "$here/../../examples/kit/mixture.gauge" "$artwork/mixture_quadrant.bmp" "$artwork/mixture_knob.bmp" \
    "$artwork/throttle_knob.bmp" "$stage/out/newgauge/"
"$damager" 20261214 "$damaged_copies" "$stage" "$win32_out/Ostrin.Lark_Throttle.gau" "$win32_out/Varnel_T8_MIX.gau" \
    "$win32_out/Varnel_T8_FSEL.gau" > "$stage/damage.txt"
commands="$stage/commands.txt"
{
    cat "$here/commands.txt"
    echo "# Generated: damaged copies, then the repeated command line."
    # Two at a time ("& "): they are independent of one another.
    verbs=(inspect trace "render --set 0x82=8192 -o" "click --at 20,30 --at 60,30")
    i=0
    while read -r name _; do
        # In two groups, so that two PCs share them.
        [ $i -eq 0 ] && echo "@group damaged-a $damaged_copies"
        [ $i -eq $((damaged_copies / 2)) ] && echo "@group damaged-b $damaged_copies"
        set -- ${verbs[$((i % 4))]}
        [ "$1" = render ] && set -- "$@" "out/${name%.gau}.bmp"
        echo "& gaugehost.exe $1 $name ${*:2}"
        i=$((i + 1))
    done < "$stage/damage.txt"
    echo "@group repeated $repeats"
    for ((r = 0; r < repeats; ++r)); do echo "& gaugehost.exe call misbehaving.gau returnsSeven 0"; done
} > "$commands.new"
mv "$commands.new" "$commands"
start=$(date +%s)
rm -rf "$results"
# Each command line has its own limit; the PC's whole-run limit is only the
# last guard, and a busy machine takes longer than the default 900 s allows.
export GAUGE_WINVM_LIMIT=${GAUGE_WINVM_LIMIT:-1800}
status=0
"$here/../../tools/winvm/run-shards.sh" "$results" "$commands" "$stage"/*.exe "$stage"/cases.txt "$stage"/*.gau \
    "$stage/sim" "$stage/odd" "$stage/kit" "$stage/overlays" "$stage/out" || status=$?
took=$(( $(date +%s) - start ))
[ -d "$results" ] || exit $status
cp "$commands" "$stage/damage.txt" "$results/"
echo "$took" > "$results/run-seconds"  # for the report made again once the failure checks add theirs
# Where the time went, kept beside the results.
"$here/time-report.sh" "$results" "$commands" "$took" | tee "$results/time-report.txt"
exit $status
