#!/usr/bin/env bash
# Fetches @resvg/resvg-js 2.6.2 (MPL-2.0) and its Linux x86-64 binding into the build folder:
# a second SVG renderer, independent of librsvg, that the SVG suite test asks where the
# reference picture and librsvg disagree. The licence file is kept beside it. Quick when
# already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
dest="$KV_BUILD_DIR/_deps/svg-peers"
if [ -f "$dest/complete" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is needed to fetch the SVG test peer; install Node.js with npm" >&2
  exit 1
fi
echo "setup: fetching @resvg/resvg-js@2.6.2 (SVG test peer)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.svg-fetch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# package sha256 folder
fetch() {
  local name=$1 sha256=$2 folder=$3
  npm_pack_checked "$name" 2.6.2 "$sha256" "$tmp"
  mkdir -p "$tmp/out/node_modules/@resvg/$folder"
  tar -xzf "$npm_tarball" -C "$tmp/out/node_modules/@resvg/$folder" --strip-components=1
}
fetch @resvg/resvg-js \
  5b4c67c32d593a42bca6d97320b57465cf340bee441f4cb6bf250b1086872a43 resvg-js
fetch @resvg/resvg-js-linux-x64-gnu \
  ead221101ab0c8f27821c6ad4e65259ff6796d49978831b2992abb0ecdbaf96a resvg-js-linux-x64-gnu
cp "$tmp/out/node_modules/@resvg/resvg-js/LICENSE" "$tmp/out/LICENSE"
touch "$tmp/out/complete"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/out" "$dest"
