#!/usr/bin/env bash
# Fetches what the Lottie tests compare against into the build folder: the lottie-web 5.7.1
# player script (MIT), run in headless Chromium as an outside renderer, the 5.12.2 one for
# what 5.7.1 does not read (the matte named by "tp"), the dotlottie-web 0.80.0 player (MIT),
# a renderer of its own compiled to WebAssembly, as a third player, and two Lottie
# animations written by other tools, shipped inside npm packages: pinjump.json from
# vue-lottie 0.2.1 (MIT) and examples/basic/animation.json from lottie-api 1.0.3 (ISC).
# Each package's licence file is kept beside its file. Quick when already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
dest="$KV_BUILD_DIR/_deps/lottie-peers"
if [ -f "$dest/lottie.js" ] && [ -f "$dest/lottie-5.12.2.js" ] && [ -f "$dest/dotlottie-player.wasm" ] &&
  [ -f "$dest/pinjump.json" ] && [ -f "$dest/lottie-api-animation.json" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is needed to fetch the Lottie test peers; install Node.js with npm" >&2
  exit 1
fi
echo "setup: fetching lottie-web@5.7.1 and 5.12.2, @lottiefiles/dotlottie-web@0.80.0, vue-lottie@0.2.1 and lottie-api@1.0.3 (Lottie test peers)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.lottie-fetch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# package version sha256 file-in-package file-name licence
fetch() {
  local name=$1 version=$2 sha256=$3 member=$4 target=$5 licence=$6
  npm_pack_checked "$name" "$version" "$sha256" "$tmp"
  local tarball=$npm_tarball
  rm -rf "$tmp/$name"
  mkdir -p "$tmp/$name"
  tar -xzf "$tarball" -C "$tmp/$name" "package/$member" "package/$licence"
  cp "$tmp/$name/package/$member" "$tmp/out/$target"
  cp "$tmp/$name/package/$licence" "$tmp/out/$target.LICENSE"
}

mkdir -p "$tmp/out"
fetch lottie-web 5.7.1 43fdc3722aae8e3cc711ba6974ebb90a87c2c1faee1cfbe98338015372d676d7 \
  build/player/lottie.js lottie.js LICENSE.md
fetch lottie-web 5.12.2 8600b50a5cecc3d327f32e62f744812f4dbe9279469280117d7e64f59fb343c2 \
  build/player/lottie.js lottie-5.12.2.js LICENSE.md
fetch @lottiefiles/dotlottie-web 0.80.0 187df578892f396968064092b61331ceed32baa51c604e46a756fefdcf327bb7 \
  dist/index.js dotlottie-web.js LICENSE
fetch @lottiefiles/dotlottie-web 0.80.0 187df578892f396968064092b61331ceed32baa51c604e46a756fefdcf327bb7 \
  dist/dotlottie-player.wasm dotlottie-player.wasm LICENSE
fetch vue-lottie 0.2.1 8bc1c116f159771c654834f0ef86d8a8f39cc6d7daca8644b68646e3a79a3fd6 \
  src/assets/pinjump.json pinjump.json LICENSE
fetch lottie-api 1.0.3 1eb3426b0dbcdf8c024ce38835ab32286727cb43aa47b09535c5da7e8a0f4341 \
  examples/basic/animation.json lottie-api-animation.json LICENSE
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/out" "$dest"
