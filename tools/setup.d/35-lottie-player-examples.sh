#!/usr/bin/env bash
# Fetches the example animations two Lottie players ship in their own npm packages, which the
# Lottie tests open, draw and compare with rlottie: icons of @lordicon/element 2.3.1 (MIT, by
# Lordicon) with inverted mattes ("tt": 2), mattes named by "tp", a matted pre-composition
# shown later than its matte, trim paths and time remapping; and test animations of lottie-web
# 5.12.2 (MIT, by Airbnb) with text drawn from glyphs ("chars"), a subtract mask, gradients and
# a file of format 4.0, and one of image layers whose pictures lie beside it in images/ (with
# text layers and a data layer). None holds a repeater.
# Each file is saved as PACKAGE-NAME.json; each package's licence file is kept beside its files
# as PACKAGE-LICENSE.md. None of it is committed. Quick when already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
dest="$KV_BUILD_DIR/_deps/lottie-examples"
if [ -f "$dest/lottie-web-banner.json" ] && [ -f "$dest/images/img_1.jpg" ] &&
  [ -f "$dest/lordicon-LICENSE.md" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is needed to fetch the Lottie test files; install Node.js with npm" >&2
  exit 1
fi
echo "setup: fetching @lordicon/element@2.3.1 and lottie-web@5.12.2 (players' example animations)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.lottie-examples.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/out"

# package version sha256 prefix folder-in-package licence files...
fetch() {
  local name=$1 version=$2 sha256=$3 prefix=$4 folder=$5 licence=$6
  shift 6
  npm_pack_checked "$name" "$version" "$sha256" "$tmp"
  local tarball=$npm_tarball
  local members=("package/$licence") file
  for file in "$@"; do
    members+=("package/$folder/$file.json")
  done
  mkdir -p "$tmp/$prefix"
  tar -xzf "$tarball" -C "$tmp/$prefix" "${members[@]}"
  for file in "$@"; do
    cp "$tmp/$prefix/package/$folder/$file.json" "$tmp/out/$prefix-$file.json"
  done
  cp "$tmp/$prefix/package/$licence" "$tmp/out/$prefix-LICENSE.md"
}

fetch @lordicon/element 2.3.1 b77e3098953d853f0ae66ba9df1c70af4a849c5baac3bdbf36c74c71f9170363 \
  lordicon examples/icons LICENSE.md \
  legacy-man morph-search puzzle morph-account trash legacy-lock coins lock
fetch lottie-web 5.12.2 8600b50a5cecc3d327f32e62f744812f4dbe9279469280117d7e64f59fb343c2 \
  lottie-web test/animations LICENSE.md \
  banner bm_ronda ripple lights adrock
# The file of image layers names its pictures by the folder beside it.
footage=package/test/animations/footage
tar -xzf "$tmp/lottie-web-5.12.2.tgz" -C "$tmp/lottie-web" "$footage"
cp "$tmp/lottie-web/$footage/data.json" "$tmp/out/lottie-web-footage.json"
cp -r "$tmp/lottie-web/$footage/images" "$tmp/out/images"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/out" "$dest"
