#!/usr/bin/env bash
# Fetches Lottie animations made by designers, which the Lottie tests open, draw and compare
# with rlottie: the thirteen files of @coinbase/cds-lottie-files 3.3.4 (trim paths, gradients,
# alpha mattes, pre-compositions; no images or text). The package states no licence of its own; its
# package.json and README.md, which name its authors, are kept beside the files. None of it
# is committed. Quick when already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
dest="$KV_BUILD_DIR/_deps/lottie-real"
if [ -f "$dest/watchListStar.json" ] && [ -f "$dest/package.json" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is needed to fetch the Lottie test files; install Node.js with npm" >&2
  exit 1
fi
name=@coinbase/cds-lottie-files
version=3.3.4
sha256=ff82839c12934d35f97dd0cc97a905f781976f64ac108b207ce7ade26a6b06b9
echo "setup: fetching $name@$version (Lottie files made by designers)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.lottie-real.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
npm_pack_checked "$name" "$version" "$sha256" "$tmp"
tarball=$npm_tarball
tar -xzf "$tarball" -C "$tmp" package/esm package/package.json package/README.md
mkdir -p "$tmp/out"
cp "$tmp"/package/esm/*/*.json "$tmp/out/"
cp "$tmp/package/package.json" "$tmp/package/README.md" "$tmp/out/"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/out" "$dest"
