#!/bin/sh
# Plays 15 s of 1080p30 H.264 + AAC in a real window on a private Xvfb display, alternately
# with reeler and with GStreamer's playbin (its own conversion to packed RGB and an X image
# sink at the same window size), and prints the median CPU use of each, their ratio and the
# frames reeler dropped (the fd= count of its status line). The file, 8-bit 4:2:0 or 10-bit
# 4:4:4, is made once with GStreamer. Usage:
#   tools/reeler_cpu_ratio.sh [BUILD_DIR [RUNS [WIDTHxHEIGHT|"" [420|444p10]]]]
# (default: build, 5 runs, the picture's own size 1920x1080, 8-bit 4:2:0)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
size=${3:-}
kind=${4:-420}
player=$build/bin/reeler
work=$build/reeler-figures
mkdir -p "$work"
export GST_REGISTRY="$work/gst-registry.bin"
case $kind in
  420) format=I420 ;;
  444p10) format=Y444_10LE ;;
  *) echo "unknown picture kind $kind (420 or 444p10)" >&2; exit 2 ;;
esac
# Without GStreamer's X output (gstreamer1.0-x) playbin would decode and show nothing, and
# its figure would leave out the conversion and drawing that reeler pays for.
if [ "$kind" = 420 ] && ! gst-inspect-1.0 ximagesink >/dev/null 2>&1; then
  echo "GStreamer's ximagesink is missing (package gstreamer1.0-x): no peer to compare with" >&2
  exit 1
fi
media=$work/1080p30-$kind.mp4
frames=450
if [ ! -s "$media" ]; then
  echo "making $media (15 s of 1920x1080 $kind at 30 frames per second)"
  gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=$frames \
    ! video/x-raw,format=$format,width=1920,height=1080,framerate=30/1 \
    ! x264enc speed-preset=ultrafast tune=zerolatency bitrate=8000 key-int-max=60 ! h264parse \
    ! mp4mux name=m ! filesink location="$work/tmp-$kind.mp4" \
    audiotestsrc num-buffers=646 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
    ! audioconvert ! voaacenc ! aacparse ! m.
  mv "$work/tmp-$kind.mp4" "$media"
fi

# The file of an earlier run would name a display that is gone.
rm -f "$work/display30"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display30" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
while [ ! -s "$work/display30" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display30")
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

reeler_size=""
gst_scale=""
if [ -n "$size" ]; then
  reeler_size="-x ${size%x*} -y ${size#*x}"
  gst_scale="! video/x-raw,width=${size%x*},height=${size#*x}"
fi

# One run: prints "CPU-percent dropped-frames".
timed() {  # name, command...
  name=$1
  shift
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr-$name.txt"
  end=$(date +%s.%N)
  read user sys < "$work/time.txt"
  drops=$(tr '\r' '\n' < "$work/stderr-$name.txt" | sed -n 's/.*fd= *\([0-9]*\).*/\1/p' | tail -1)
  awk -v u="$user" -v s="$sys" -v a="$start" -v b="$end" -v d="${drops:-0}" \
    'BEGIN { printf "%.1f %d\n", 100 * (u + s) / (b - a), d }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
: > "$work/reeler.txt"
: > "$work/gst.txt"
i=0
while [ $i -lt "$runs" ]; do
  # shellcheck disable=SC2086
  timed reeler "$player" -hide_banner -autoexit -stats $reeler_size "$media" >> "$work/reeler.txt"
  # GStreamer's decoders here take no 10-bit 4:4:4 H.264, so that kind has no peer run.
  if [ "$kind" = 420 ]; then
    timed gst gst-launch-1.0 -q playbin uri="file://$media" \
      video-sink="videoconvert ! videoscale $gst_scale ! ximagesink" \
      audio-sink="fakesink sync=true" >> "$work/gst.txt"
  fi
  i=$((i + 1))
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

median() {  # file, column
  cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
r=$(median "$work/reeler.txt" 1)
d=$(median "$work/reeler.txt" 2)
echo "reeler CPU per run (%): $(cut -d' ' -f1 "$work/reeler.txt" | tr '\n' ' ')"
echo "reeler dropped frames per run: $(cut -d' ' -f2 "$work/reeler.txt" | tr '\n' ' ')"
if [ -s "$work/gst.txt" ]; then
  g=$(median "$work/gst.txt" 1)
  echo "gst-launch-1.0 playbin CPU per run (%): $(cut -d' ' -f1 "$work/gst.txt" | tr '\n' ' ')"
  awk -v r="$r" -v g="$g" 'BEGIN { printf "median CPU: reeler %.1f%%, playbin %.1f%%, ratio %.2f\n", r, g, r / g }'
else
  echo "median CPU: reeler $r% (no peer run for this kind)"
fi
awk -v d="$d" -v n="$frames" 'BEGIN { printf "median dropped frames: %d of %d (%.2f%%)\n", d, n, 100 * d / n }'
