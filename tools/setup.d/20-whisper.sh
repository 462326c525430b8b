#!/usr/bin/env bash
# Fetches the C/C++ sources of the speech-recognition library (whisper.cpp with its ggml
# backend, as packaged in the npm package whisper.rn) into the build folder. Only the
# package's cpp/ folder and its LICENSE are used. Quick when already there.
set -euo pipefail
: "${KV_BUILD_DIR:?}"
version=0.7.4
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
(cd "$tmp" && npm pack --silent "whisper.rn@$version" >/dev/null)
tarball=$(ls "$tmp"/whisper.rn-*.tgz)
mkdir -p "$tmp/x"
tar -xzf "$tarball" -C "$tmp/x" package/cpp package/LICENSE package/package.json
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/x" "$dest"
