#!/usr/bin/env bash
# Builds everything: the three gauge libraries into dist/, the bench, and the
# preview pictures into dist/preview/, the example panel into dist/example/,
# plus the cost report dist/report.txt.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

rm -rf dist
mkdir -p dist/preview
cp build/win32/out/*.gau build/win32/out/gaugehost.exe build/win32/out/gaugehostw.exe dist/
bench=build/bench/gaugebench
throttle="dist/Ostrin.Lark_Throttle.gau"
mixture="dist/Varnel_T8_MIX.gau"
selector="dist/Varnel_T8_FSEL.gau"
for v in 0 8192 16384; do
    $bench render "$throttle" --set 0x80=$v --zoom 2 -o "dist/preview/throttle_$v.png"
    $bench render "$mixture" --set 0x82=$v --zoom 3 -o "dist/preview/mixture_$v.png"
done
$bench sweep "$throttle" --var 0x80 --steps 5 --zoom 2 -o dist/preview/throttle_travel.png
$bench sweep "$mixture" --var 0x82 --steps 5 --zoom 3 -o dist/preview/mixture_travel.png
for v in 0 1 2 3; do
    $bench render "$selector" --set 0x133=$v --zoom 2 -o "dist/preview/selector_$v.png"
done
$bench click "$selector" --at 20,30 --zoom 2 -o dist/preview/selector_left_click.png > /dev/null
$bench click "$selector" --at 60,30 --zoom 2 -o dist/preview/selector_right_click.png > /dev/null
# The example panel, as the release carries it, and its picture.
mkdir -p dist/example
cp examples/panel/panel.cfg build/artwork/panel_background.bmp dist/example/
$bench panel dist/example/panel.cfg --gauges dist --set 0x80=6000 --set 0x82=12000 --zoom 2 \
    -o dist/preview/example_panel.png > /dev/null
# The builder's guide's pictures of where the sky shows through and where
# clicks go (docs/see_through.png, docs/mouse_areas.png), over the overlays' test panel.
overlays=$(mktemp -d)
cp tests/panels/overlays_panel.cfg "$overlays/panel.cfg"
cp tests/panels/stray_black.bmp "$overlays/"
$bench panel "$overlays/panel.cfg" --gauges dist --see-through --zoom 4 -o dist/preview/see_through.png > /dev/null
$bench panel "$overlays/panel.cfg" --gauges dist --mouse-areas --zoom 4 -o dist/preview/mouse_areas.png > /dev/null
rm -rf "$overlays"
if $bench report --help > /dev/null 2>&1; then
    $bench report "$throttle" "$mixture" "$selector" > dist/report.txt
fi
tools/release/make-release.sh dist dist/release > /dev/null
echo "Built: $(ls dist/*.gau dist/*.exe dist/release/*.zip | tr '\n' ' ')"
