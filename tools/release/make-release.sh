#!/usr/bin/env bash
# Packs the release a panel builder downloads: the three gauges, gaugehost.exe
# and gaugehostw.exe,
# README.txt (Windows line endings), LICENSE, the example panel (its panel.cfg
# with Windows line endings), the preview pictures and
# SHA256SUMS, as OUT_DIR/gauges-VERSION.zip. The zip is reproducible: fixed
# time stamps, a fixed order, no owners or extra attributes.
#   tools/release/make-release.sh DIST_DIR OUT_DIR
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
dist=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(tr -d ' \r\n' < "$top/VERSION")
[ -n "$version" ] || { echo "make-release: VERSION is empty" >&2; exit 1; }
command -v zip > /dev/null || { echo "make-release: zip is missing (tools/install-deps.sh installs it)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$dist"/Ostrin.Lark_Throttle.gau "$dist"/Varnel_T8_MIX.gau "$dist"/Varnel_T8_FSEL.gau "$dist"/gaugehost.exe "$dist"/gaugehostw.exe "$stage/"
cp "$top/LICENSE" "$stage/LICENSE"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$top/tools/release/README.txt" > "$stage/README.txt"
mkdir "$stage/example"
sed -e 's/\r*$/\r/' "$dist/example/panel.cfg" > "$stage/example/panel.cfg"
cp "$dist/example/panel_background.bmp" "$stage/example/"
mkdir "$stage/preview"
cp "$dist"/preview/*.png "$stage/preview/"
# The sums are written beside the stage first, so that they cannot list themselves.
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum) > "$stage.sums"
mv "$stage.sums" "$stage/SHA256SUMS"

# The same bytes from every build of the same sources: one time stamp (the
# DOS epoch), one mode, and the entries in byte order of their names.
find "$stage" -type f -exec chmod 0644 {} +
find "$stage" -exec touch -h -d '1980-01-01 00:00:00 UTC' {} +
zip_file="$out/gauges-$version.zip"
rm -f "$zip_file"
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 "$zip_file" -@)
echo "$zip_file"
