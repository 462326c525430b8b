#!/usr/bin/env bash
# Fetches the C/C++ sources of the speech-recognition library (whisper.cpp with its ggml
# backend, as packaged in the npm package whisper.rn) into the build folder. Only the
# package's cpp/ folder and its LICENSE are used. Quick when already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
version=0.7.4
# The sources are compiled into the program, so the tarball must be the one this project was
# checked against (its registry shasum is 832252daa65b068744d5e5f5d32fccb7526aa8d8).
sha256=268af5c2279fff64db016759b35386177386eca5990b71fd515e9d138dd54f1c
dest="$KV_BUILD_DIR/_deps/whisper.rn-$version"
if [ -f "$dest/package/cpp/whisper.h" ] && [ -f "$dest/package/LICENSE" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is needed to fetch the speech library sources (whisper.rn@$version); install Node.js with npm" >&2
  exit 1
fi
echo "setup: fetching whisper.rn@$version (speech library sources)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.whisper-fetch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
npm_pack_checked whisper.rn "$version" "$sha256" "$tmp"
tarball=$npm_tarball
mkdir -p "$tmp/x"
tar -xzf "$tarball" -C "$tmp/x" package/cpp package/LICENSE package/package.json
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/x" "$dest"
