#!/usr/bin/env bash
# Fetches Android vector drawables nobody here wrote into the build folder: a few icons of
# material-design-icons 3.0.1 (Apache-2.0), each in its drawable XML form and in its SVG form,
# so the drawable tests can compare our reading of one with librsvg's rendering of the other.
# The package's licence file is kept beside them. Quick when already there.
set -euo pipefail
. "$(dirname "$0")/lib/npm_pack_checked.sh"
: "${KV_BUILD_DIR:?}"
dest="$KV_BUILD_DIR/_deps/avd-peers"
icons="action/ic_search action/ic_favorite action/ic_all_out alert/ic_add_alert
image/ic_brightness_7 communication/ic_contacts maps/ic_subway device/ic_battery_50
device/ic_bluetooth_disabled"
if [ -f "$dest/complete" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is needed to fetch the drawable test icons; install Node.js with npm" >&2
  exit 1
fi
echo "setup: fetching material-design-icons@3.0.1 (Android drawable test icons)"
tmp=$(mktemp -d "$KV_BUILD_DIR/.avd-fetch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
npm_pack_checked material-design-icons 3.0.1 e883868c34b21355763fc69d117d658d9c0f4be35711fa6654e57342e6201f7b "$tmp"
tarball=$npm_tarball
members="package/LICENSE"
for icon in $icons; do
  folder=${icon%%/*}
  name=${icon#*/}
  members="$members package/$folder/drawable-anydpi-v21/${name}_black_24dp.xml package/$folder/svg/production/${name}_24px.svg"
done
# shellcheck disable=SC2086
tar -xzf "$tarball" -C "$tmp" $members
mkdir -p "$tmp/out"
cp "$tmp/package/LICENSE" "$tmp/out/LICENSE"
for icon in $icons; do
  folder=${icon%%/*}
  name=${icon#*/}
  cp "$tmp/package/$folder/drawable-anydpi-v21/${name}_black_24dp.xml" "$tmp/out/$name.xml"
  cp "$tmp/package/$folder/svg/production/${name}_24px.svg" "$tmp/out/$name.svg"
done
touch "$tmp/out/complete"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$tmp/out" "$dest"
