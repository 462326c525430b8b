#!/bin/sh
# Where reeler's CPU time goes while it plays 15 s of 1080p30 H.264 + AAC in a real window on
# a private Xvfb display: perf samples the whole run, and the CPU seconds are printed by the
# library that spent them (libavcodec: decoding; libSDL2: YUV to RGB conversion and the copy
# into the window's image; libc: plain copies such as gathering the planes for SDL; the
# kernel; the dynamic loader: start-up) and by thread (the decoder's worker threads carry the
# name of the thread that opened the decoder, read_thread; "reeler" is the main thread, which
# converts, draws and presents). The file is the one of
# tools/reeler_cpu_ratio.sh (made there when missing). Usage:
#   tools/reeler_cpu_profile.sh [BUILD_DIR [420|444p10]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
kind=${2:-420}
work=$build/reeler-figures
media=$work/1080p30-$kind.mp4
command -v perf >/dev/null || { echo "perf is not installed" >&2; exit 1; }
if [ ! -s "$media" ]; then
  "$root/tools/reeler_cpu_ratio.sh" "$build" 1 "" "$kind" >/dev/null 2>&1 || true
fi
[ -s "$media" ] || { echo "could not make $media" >&2; exit 1; }

rm -f "$work/display-profile"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display-profile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
while [ ! -s "$work/display-profile" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display-profile")
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

frequency=999
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
perf record -q -F $frequency -o "$work/profile.data" \
  "$build/bin/reeler" -hide_banner -autoexit -stats "$media" >/dev/null 2>"$work/stderr-profile.txt"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
drops=$(tr '\r' '\n' < "$work/stderr-profile.txt" | sed -n 's/.*fd= *\([0-9]*\).*/\1/p' | tail -1)
echo "dropped frames: ${drops:-?} of 450"

# perf prints "percent  name" lines; the number of samples gives the seconds.
samples=$(perf script -i "$work/profile.data" -F comm 2>/dev/null | wc -l)
for key in dso comm; do
  echo "CPU by ${key} (seconds, share):"
  perf report -q -i "$work/profile.data" --sort "$key" --stdio 2>/dev/null |
    awk -v n="$samples" -v f=$frequency 'NF >= 2 && $1 ~ /%$/ {
      p = $1; sub("%", "", p); $1 = ""
      if (p >= 0.5) printf "  %-32s %6.2f s %5.1f%%\n", $0, n * p / 100 / f, p }'
done
awk -v n="$samples" -v f=$frequency 'BEGIN { printf "total: %.2f s of CPU in 15 s of playback\n", n / f }'
