#!/bin/sh
# Renders every frame of each Lottie file given (or listed, one a line, in a file given as
# @LIST) to PNG, alternately with kelvane (`kelvane FILE -r out/f.png --frame all`) and with
# rlottie_frames (rlottie writing PNG at zlib's fastest level), both held to the same cores,
# and prints for each file and in sum the median wall time, processor time (user + sys) and
# peak memory of each, with kelvane's over rlottie's. Usage:
#   tools/lottie_frames_ratio.sh [-b BUILD_DIR] [-c CORES] [-r RUNS] [-k] FILE|@LIST...
# (default: build, cores 0,1,2, 3 runs each). Paths in a list are taken from the build folder.
# -k keeps the frames of the last run of each file, under BUILD_DIR/lottie-frames/NAME/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
cores=0,1,2
runs=3
keep=false
while getopts b:c:r:k option; do
  case $option in
    b) build=$OPTARG ;;
    c) cores=$OPTARG ;;
    r) runs=$OPTARG ;;
    k) keep=true ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(cd "$build" && pwd)
kelvane=$build/bin/kelvane
peer=$build/bench/rlottie_frames
for program in "$kelvane" "$peer"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: build the targets kelvane and rlottie_frames" >&2
    exit 1
  fi
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [-b BUILD_DIR] [-c CORES] [-r RUNS] [-k] FILE|@LIST..." >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lottie-frames.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# One run into an empty folder: appends "wall user+sys peak-KiB" to the file named first.
timed() {  # figures, out-folder, command...
  figures=$1
  out=$2
  shift 2
  rm -rf "$out"
  mkdir -p "$out"
  if ! /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" taskset -c "$cores" "$@" \
    >"$work/stdout.txt" 2>"$work/stderr.txt"; then
    echo "failed: $*" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  fi
  awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' "$work/time.txt" >>"$figures"
}

median() {  # file, column
  cut -d' ' -f"$2" "$1" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

files=$work/files.txt
: >"$files"
for argument in "$@"; do
  case $argument in
    @*) sed "/^$/d; s|^\([^/]\)|$build/\1|" "${argument#@}" >>"$files" ;;
    *) echo "$argument" >>"$files" ;;
  esac
done

echo "cores $cores, $runs runs each, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %7s %7s %5s  %7s %7s %5s  %6s %6s %5s\n' file wall rlottie ratio \
  cpu rlottie ratio 'MB' rlottie ratio
totals=$work/totals.txt
: >"$totals"
while read -r file; do
  name=$(basename "$file" .json)
  : >"$work/ours.txt"
  : >"$work/peer.txt"
  i=0
  while [ $i -lt "$runs" ]; do
    timed "$work/ours.txt" "$work/ours" "$kelvane" "$file" -r "$work/ours/f.png" --frame all
    timed "$work/peer.txt" "$work/peer" "$peer" "$file" "$work/peer/f" png 1
    i=$((i + 1))
  done
  if $keep; then
    rm -rf "$build/lottie-frames/$name"
    mkdir -p "$build/lottie-frames"
    mv "$work/ours" "$build/lottie-frames/$name"
  fi
  line="$(median "$work/ours.txt" 1) $(median "$work/peer.txt" 1)"
  line="$line $(median "$work/ours.txt" 2) $(median "$work/peer.txt" 2)"
  line="$line $(median "$work/ours.txt" 3) $(median "$work/peer.txt" 3)"
  echo "$line" >>"$totals"
  echo "$name $line" | awk '
    function ratio(a, b) { return b > 0 ? sprintf("%5.2f", a / b) : "    -" }
    { printf "%-28s %7.2f %7.2f %s  %7.2f %7.2f %s  %6.1f %6.1f %s\n", $1,
        $2, $3, ratio($2, $3), $4, $5, ratio($4, $5), $6 / 1024, $7 / 1024, ratio($6, $7) }'
done <"$files"
awk 'function ratio(a, b) { return b > 0 ? sprintf("%5.2f", a / b) : "    -" }
  { for (i = 1; i <= 6; i++) s[i] += $i; if ($1 > $2) slower++ }
  END {
    printf "%-28s %7.2f %7.2f %s  %7.2f %7.2f %s  %6.1f %6.1f %s\n", "SUM", s[1], s[2],
      ratio(s[1], s[2]), s[3], s[4], ratio(s[3], s[4]), s[5] / 1024, s[6] / 1024, ratio(s[5], s[6])
    printf "files slower than rlottie: %d\n", slower
  }' "$totals"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
