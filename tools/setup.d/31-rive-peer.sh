#!/usr/bin/env bash
# Fetches the Rive canvas runtime 1.0.79 (MIT) into the build folder: the outside player
# that the Rive preview tests run in headless Chromium. Quick when already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
dest="$KV_BUILD_DIR/_deps/rive-peer"
if [ -f "$dest/rive.js" ] && [ -f "$dest/rive.wasm" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is needed to fetch the Rive test peer; install Node.js with npm" >&2
  exit 1
fi
echo "setup: fetching @rive-app/canvas@1.0.79 (Rive test peer)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.rive-fetch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
npm_pack_checked @rive-app/canvas 1.0.79 465ae57c9d6268d6f25229bef0d9c59a344961a1912d44190dc2f6423347304a "$tmp"
tarball=$npm_tarball
mkdir -p "$tmp/out"
tar -xzf "$tarball" -C "$tmp" package/rive.js package/rive.wasm package/package.json
cp "$tmp/package/rive.js" "$tmp/package/rive.wasm" "$tmp/out/"
cp "$tmp/package/package.json" "$tmp/out/package.json"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/out" "$dest"
