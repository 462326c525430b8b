#!/bin/sh
# Draws every file of the SVG test suite with both outside renderers, librsvg (rsvg-convert)
# and resvg (the npm package fetched by tools/setup), each at the size of the file's reference
# picture, into OUT/rsvg and OUT/resvg. The suite test reads them through
#   KV_SVG_SUITE_PEERS=OUT/rsvg,OUT/resvg
# to tell the files whose reference picture a peer confirms. The suite is the one in the
# build folder's fixture folder (its KV_TEST_FIXTURES). resvg does not ask fontconfig
# for a family it lacks, so it is given the families fontconfig substitutes here, as librsvg
# and we get them. Usage: tools/svg_suite_peers.sh [OUT [BUILD_DIR]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/svg-suite-peers}
build=$(cd "${2:-$root/build}" && pwd)
suite=$("$root/tools/fixtures-dir" "$build")/svg-suite
resvg=$build/_deps/svg-peers/node_modules/@resvg/resvg-js
[ -d "$resvg" ] || { echo "resvg is not in $build: run tools/setup" >&2; exit 1; }
command -v rsvg-convert >/dev/null || { echo "rsvg-convert (librsvg2-bin) is needed" >&2; exit 1; }
mkdir -p "$out/rsvg" "$out/resvg"
family() { fc-match -f '%{family[0]}' "$1"; }
# The reference picture's size from its PNG header.
size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }
for svg in "$suite"/*.svg; do
  name=$(basename "$svg" .svg)
  set -- $(size "$suite/$name.png")
  rsvg-convert -w "$1" -h "$2" -o "$out/rsvg/$name.png" "$svg" 2>/dev/null ||
    echo "rsvg-convert refuses $name"
done
# Relative image paths resolve against the working folder.
cd "$suite"
RESVG="$resvg" OUT="$out/resvg" SANS=$(family sans-serif) SERIF=$(family serif) \
  MONO=$(family monospace) node -e '
const { Resvg } = require(process.env.RESVG);
const fs = require("fs");
const font = { loadSystemFonts: true, defaultFontFamily: process.env.SANS,
  sansSerifFamily: process.env.SANS, serifFamily: process.env.SERIF,
  monospaceFamily: process.env.MONO };
for (const file of fs.readdirSync(".").filter(f => f.endsWith(".svg"))) {
  const name = file.slice(0, -4);
  const width = fs.readFileSync(name + ".png").readUInt32BE(16);
  try {
    const picture = new Resvg(fs.readFileSync(file), { fitTo: { mode: "width", value: width }, font });
    fs.writeFileSync(process.env.OUT + "/" + name + ".png", picture.render().asPng());
  } catch (e) { console.log("resvg refuses " + name + ": " + e.message); }
}'
