#!/usr/bin/env bash
# Render speed of a 10-second 1080p playlist (two 5-second clips) through the avformat
# consumer, in frames per second; with dezadi built beside kiln, the same encode by dezadi
# and the ratio of the two.
# Usage: kiln/bench/render_fps.sh [build folder]   (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
kiln=$build/bin/kiln
dezadi=$build/bin/dezadi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for clip in a b; do
  gst-launch-1.0 -q videotestsrc num-buffers=125 pattern=$([ $clip = a ] && echo smpte || echo ball) \
    ! video/x-raw,width=1920,height=1080,framerate=25/1 ! x264enc speed-preset=ultrafast ! mp4mux name=m \
    ! filesink location=$clip.mp4 audiotestsrc num-buffers=235 ! audio/x-raw,rate=48000 ! voaacenc ! m.
done

frames=250
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc -l; }

kiln_time=$(seconds "$kiln" a.mp4 b.mp4 -consumer avformat:kiln.mp4 vcodec=libx264 acodec=aac -silent)
kiln_fps=$(echo "$frames / $kiln_time" | bc -l)
printf 'kiln:   %d frames in %.2f s = %.1f fps\n' $frames "$kiln_time" "$kiln_fps"

if [ -x "$dezadi" ]; then
  dezadi_time=$(seconds "$dezadi" -y -i a.mp4 -i b.mp4 \
    -filter_complex '[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a]' -map '[v]' -map '[a]' \
    -c:v libx264 -preset veryfast -c:a aac dezadi.mp4)
  dezadi_fps=$(echo "$frames / $dezadi_time" | bc -l)
  printf 'dezadi: %d frames in %.2f s = %.1f fps\n' $frames "$dezadi_time" "$dezadi_fps"
  printf 'ratio kiln/dezadi: %.2f\n' "$(echo "$kiln_fps / $dezadi_fps" | bc -l)"
else
  echo "dezadi: not built in $build (no comparison)"
fi
