#!/usr/bin/env bash
# Fetches animated SVG icons made by designers, which the SVG tests open, draw at sampled times
# and compare with headless Chromium playing them: the weather icons of @bybas/weather-icons
# 2.0.0 (MIT, by Bas Milius), saved as weather-fill-NAME.svg and weather-line-NAME.svg, and the
# spinners of @iconify-json/svg-spinners 1.2.4 (MIT, by Utkarsh Verma), whose icon bodies are
# wrapped in an svg element of their 24 x 24 view box and saved as spinner-NAME.svg. Both
# licence files are kept beside them. None of it is committed. Quick when already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
dest="$KV_BUILD_DIR/_deps/svg-animated-icons"
if [ -f "$dest/complete" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
  echo "setup: npm and node are needed to fetch the animated SVG icons; install Node.js with npm" >&2
  exit 1
fi
echo "setup: fetching @bybas/weather-icons@2.0.0 and @iconify-json/svg-spinners@1.2.4 (animated SVG icons)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.svg-animated.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/weather" "$tmp/spinners" "$tmp/out"

npm_pack_checked @bybas/weather-icons 2.0.0 \
  253a95053f54bd85f5274c66f36707d76ab1f93af24f026832be27ce6c8642f9 "$tmp"
tar -xzf "$npm_tarball" -C "$tmp/weather" --strip-components=1 \
  package/LICENSE package/production/fill/all package/production/line/all
for style in fill line; do
  for file in "$tmp/weather/production/$style/all"/*.svg; do
    cp "$file" "$tmp/out/weather-$style-$(basename "$file")"
  done
done
cp "$tmp/weather/LICENSE" "$tmp/out/LICENSE-weather-icons"

npm_pack_checked @iconify-json/svg-spinners 1.2.4 \
  243a55ead4c8e3a5d125afc32ed54c3eb3e50e0e0eec24e5f98d616ed1267b5c "$tmp"
tar -xzf "$npm_tarball" -C "$tmp/spinners" --strip-components=1 package/icons.json package/package.json
OUT="$tmp/out" ICONS="$tmp/spinners/icons.json" node -e '
const fs = require("fs");
const set = JSON.parse(fs.readFileSync(process.env.ICONS, "utf8"));
for (const [name, icon] of Object.entries(set.icons)) {
  const width = icon.width || set.width || 16, height = icon.height || set.height || 16;
  fs.writeFileSync(`${process.env.OUT}/spinner-${name}.svg`,
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" ` +
    `viewBox="0 0 ${width} ${height}">${icon.body}</svg>\n`);
}'
# The package states its licence in package.json only.
cp "$tmp/spinners/package.json" "$tmp/out/LICENSE-svg-spinners.package.json"
touch "$tmp/out/complete"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/out" "$dest"
