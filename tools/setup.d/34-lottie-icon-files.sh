#!/usr/bin/env bash
# Fetches animated icons made by designers, which the Lottie tests open, draw and compare with
# rlottie: a few files of react-useanimations 2.10.0 (MIT, by Tuan Phung and Marek Feikus) with
# masks (add, intersect, inverted, on a pre-composition), trim paths and pre-compositions.
# Each file is saved as useanimations-NAME.json; the package's package.json, which states its
# licence and authors, is kept beside them. None of it is committed. Quick when already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
dest="$KV_BUILD_DIR/_deps/lottie-icons"
files="download dribbble youtube2 info skipBack twitter infinity loading2"
if [ -f "$dest/useanimations-loading2.json" ] && [ -f "$dest/package.json" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is needed to fetch the Lottie test files; install Node.js with npm" >&2
  exit 1
fi
name=react-useanimations
version=2.10.0
sha256=31a7e8e26f0c38fdc8a6101fd816c31a56c5a3d458adbef9c9f64cd8afefa7dd
echo "setup: fetching $name@$version (animated icons made by designers)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.lottie-icons.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
npm_pack_checked "$name" "$version" "$sha256" "$tmp"
tarball=$npm_tarball
members=(package/package.json)
for file in $files; do
  members+=("package/lib/$file/$file.json")
done
tar -xzf "$tarball" -C "$tmp" "${members[@]}"
mkdir -p "$tmp/out"
for file in $files; do
  cp "$tmp/package/lib/$file/$file.json" "$tmp/out/useanimations-$file.json"
done
cp "$tmp/package/package.json" "$tmp/out/"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/out" "$dest"
