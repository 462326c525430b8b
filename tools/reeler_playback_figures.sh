#!/bin/sh
# Plays a 1080p60 H.264 + AAC file for 30 seconds in a real window on a private Xvfb display
# and reports the player's CPU use and the frames it dropped (the fd= count of its status
# line). The file is made once with GStreamer. Usage:
#   tools/reeler_playback_figures.sh [BUILD_DIR]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
player=$build/bin/reeler
work=$build/reeler-figures
mkdir -p "$work"
export GST_REGISTRY="$work/gst-registry.bin"
media=$work/1080p60.mp4
if [ ! -s "$media" ]; then
  echo "making $media (30 s of 1920x1080 at 60 frames per second)"
  gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=1800 \
    ! video/x-raw,format=I420,width=1920,height=1080,framerate=60/1 \
    ! x264enc speed-preset=ultrafast tune=zerolatency bitrate=8000 key-int-max=60 ! h264parse \
    ! mp4mux name=m ! filesink location="$work/tmp.mp4" \
    audiotestsrc num-buffers=1292 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
    ! audioconvert ! voaacenc ! aacparse ! m.
  mv "$work/tmp.mp4" "$media"
fi

# The file of an earlier run would name a display that is gone.
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

start=$(date +%s.%N)
/usr/bin/time -f "%U %S %M" -o "$work/time.txt" \
  "$player" -hide_banner -autoexit -stats "$media" 2>"$work/stderr.txt"
end=$(date +%s.%N)
read user sys rss < "$work/time.txt"
drops=$(tr '\r' '\n' < "$work/stderr.txt" | sed -n 's/.*fd= *\([0-9]*\).*/\1/p' | tail -1)
awk -v u="$user" -v s="$sys" -v a="$start" -v b="$end" -v d="$drops" -v m="$rss" 'BEGIN {
  wall = b - a
  printf "wall %.1f s, user %.1f s, system %.1f s, CPU %.0f%% of one core, peak RSS %d MiB\n", wall, u, s, 100 * (u + s) / wall, m / 1024
  printf "dropped frames %d of 1800 (%.2f%%)\n", d, 100 * d / 1800
}'
