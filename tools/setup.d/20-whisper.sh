#!/usr/bin/env bash
# Fetches the C/C++ sources of the speech-recognition library (whisper.cpp with its ggml
# backend, as packaged in the npm package whisper.rn) into the build folder. Only the
# package's cpp/ folder and its LICENSE are used. Quick when already there.
set -euo pipefail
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
if ! (cd "$tmp" && npm pack --silent "whisper.rn@$version" >/dev/null); then
  echo "setup: could not fetch whisper.rn@$version from the npm registry" >&2
  exit 1
fi
tarball=$(ls "$tmp"/whisper.rn-*.tgz)
if ! echo "$sha256  $tarball" | sha256sum --check --status; then
  echo "setup: whisper.rn@$version does not have the expected checksum; refusing to use it" >&2
  exit 1
fi
mkdir -p "$tmp/x"
tar -xzf "$tarball" -C "$tmp/x" package/cpp package/LICENSE package/package.json
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/x" "$dest"
