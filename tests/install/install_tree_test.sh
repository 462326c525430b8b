#!/bin/sh
# Installs the build into a folder of its own and runs every program from there, where it
# finds nothing of the build tree: the seven programs, the editor's modules and data.
# Usage: install_tree_test.sh BUILD_DIR PROGRAM...   (the built programs, each installed by name)
set -eu
build=$1
shift
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kv-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
failed=0
check() {
  if ! "$@" >"$prefix/out.txt" 2>&1; then
    echo "FAILED: $*"; cat "$prefix/out.txt"; failed=1
  fi
}
for built in "$@"; do
  program=$(basename "$built")
  [ -x "$prefix/bin/$program" ] || { echo "not installed: bin/$program"; failed=1; }
done
[ -f "$prefix/lib/kelvane/kelvane_window.so" ] || { echo "not installed: the window module"; failed=1; }
[ -d "$prefix/share/kelvane/kelvane/templates" ] || { echo "not installed: the editor's data"; failed=1; }
bin=$prefix/bin
home=$prefix/home
mkdir -p "$home"
# The editor reads a document and writes another without a window, from its own folders.
printf '%s' '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="5" height="5" fill="red"/></svg>' >"$prefix/in.svg"
check env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen "$bin/kelvane" "$prefix/in.svg" -o "$prefix/out.json"
[ -s "$prefix/out.json" ] || { echo "kelvane wrote no document"; failed=1; }
check "$bin/voxscribe" --help
check "$bin/dezadi" -hide_banner -version
check "$bin/sondar" -hide_banner -version
check "$bin/reeler" -hide_banner -version
check "$bin/kiln" -version
# trailcast has no version option: a file that is not a recording is refused with its status.
status=0
"$bin/trailcast" "$prefix/in.svg" >/dev/null 2>&1 || status=$?
[ "$status" -eq 255 ] || { echo "trailcast ended with $status on a file that is no recording"; failed=1; }
exit $failed
