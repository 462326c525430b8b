#!/bin/sh
# Start-up of a probe: `sondar -hide_banner -show_format -show_streams` on a ten-second MP4,
# next to mediainfo on the same file and next to sondar_open_floor, which links the libraries
# a probe needs and only opens the file and reads its stream information. Median wall time
# of RUNS runs (21 by default), the three taking turns; prints the ratios and the load average.
#   startup_ratio.sh BUILD_DIR [RUNS]
# With SONDAR_BEFORE naming another build of sondar, that one takes its turns as well.
set -eu
build=$(cd "$1" && pwd)
runs=${2:-21}
sondar=${SONDAR:-$build/bin/sondar}  # another build of sondar to time, for before and after
floor="$build/bench/sondar_open_floor"
before=${SONDAR_BEFORE:-}
media=$(mktemp -d "${TMPDIR:-/tmp}/sondar-startup.XXXXXX")
trap 'rm -rf "$media"' EXIT INT TERM
export GST_REGISTRY="$media/gst-registry.bin"
cd "$media"
gst-launch-1.0 -q videotestsrc num-buffers=250 ! video/x-raw,width=640,height=360,framerate=25/1 \
  ! x264enc speed-preset=ultrafast ! h264parse ! mp4mux name=m ! filesink location=probe.mp4 \
  audiotestsrc num-buffers=430 ! audioconvert ! voaacenc ! aacparse ! m.
cat "$sondar" "$floor" probe.mp4 > /dev/null

microseconds() {  # runs a command line, prints its wall time in microseconds
  start=$(date +%s%N)
  sh -c "exec $1" > /dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() {
  sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for run in $(seq "$runs"); do
  microseconds "'$sondar' -hide_banner -show_format -show_streams probe.mp4" >> sondar
  microseconds "mediainfo probe.mp4" >> mediainfo
  microseconds "'$floor' probe.mp4" >> floor
  if [ -n "$before" ]; then
    microseconds "'$before' -hide_banner -show_format -show_streams probe.mp4" >> before
  fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

s=$(median sondar)
m=$(median mediainfo)
f=$(median floor)
printf 'median of %s runs; %s cores; load average before %s, after %s\n' \
  "$runs" "$(nproc)" "$load_before" "$load_after"
printf '%-20s %8.1f ms\n' sondar "$(echo "$s / 1000" | bc -l)" mediainfo \
  "$(echo "$m / 1000" | bc -l)" "open floor" "$(echo "$f / 1000" | bc -l)"
printf 'sondar / mediainfo = %.2f, sondar / open floor = %.2f, open floor / mediainfo = %.2f\n' \
  "$(echo "$s / $m" | bc -l)" "$(echo "$s / $f" | bc -l)" "$(echo "$f / $m" | bc -l)"
if [ -n "$before" ]; then
  b=$(median before)
  printf 'before (%s): %.1f ms, %.2f x mediainfo, %.2f x open floor\n' "$before" \
    "$(echo "$b / 1000" | bc -l)" "$(echo "$b / $m" | bc -l)" "$(echo "$b / $f" | bc -l)"
fi
