#!/bin/sh
# Encoding throughput of dezadi: 1080p testsrc2 frames -> libx264 -> null output, next to
# gst-launch-1.0 with x264enc at the same preset and frame count, and the overhead of the
# pipeline over the bare encoder fed the same raw frames from a file.
#   encode_throughput.sh BUILD_DIR [FRAMES] [PRESET]
set -eu
build=$(cd "$1" && pwd)
frames=${2:-250}
preset=${3:-veryfast}
dezadi="$build/bin/dezadi"
work="$build/dezadi-bench"
mkdir -p "$work"
cd "$work"
export GST_REGISTRY="$work/gst-registry.bin"

seconds() {  # runs a command line, prints its wall time in seconds
  start=$(date +%s.%N)
  sh -c "$1" > /dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# The same frames as raw I420, so both programs can feed their encoder without a source.
"$dezadi" -hide_banner -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25" \
  -frames:v "$frames" -pix_fmt yuv420p -f rawvideo frames.yuv
cat frames.yuv > /dev/null

t_lavfi=$(seconds "'$dezadi' -hide_banner -nostdin -y -f lavfi -i testsrc2=size=1920x1080:rate=25 \
  -frames:v $frames -c:v libx264 -preset $preset -f null -")
t_raw=$(seconds "'$dezadi' -hide_banner -nostdin -y -f rawvideo -pix_fmt yuv420p -video_size 1920x1080 \
  -framerate 25 -i frames.yuv -c:v libx264 -preset $preset -f null -")
t_gst_src=$(seconds "gst-launch-1.0 -q videotestsrc num-buffers=$frames \
  ! video/x-raw,format=I420,width=1920,height=1080,framerate=25/1 ! x264enc speed-preset=$preset ! fakesink")
t_gst_raw=$(seconds "gst-launch-1.0 -q filesrc location=frames.yuv \
  ! rawvideoparse format=i420 width=1920 height=1080 framerate=25/1 ! x264enc speed-preset=$preset ! fakesink")
rm -f frames.yuv

fps() { echo "$frames / $1" | bc -l; }
printf '%s frames of 1920x1080, libx264/x264enc preset %s\n' "$frames" "$preset"
printf '%-34s %7.2f s %7.1f fps\n' "dezadi, testsrc2 -> null" "$t_lavfi" "$(fps "$t_lavfi")"
printf '%-34s %7.2f s %7.1f fps\n' "gst-launch, videotestsrc -> fakesink" "$t_gst_src" "$(fps "$t_gst_src")"
printf '%-34s %7.2f s %7.1f fps\n' "dezadi, raw frames -> null" "$t_raw" "$(fps "$t_raw")"
printf '%-34s %7.2f s %7.1f fps\n' "gst-launch, raw frames -> fakesink" "$t_gst_raw" "$(fps "$t_gst_raw")"
printf 'time ratio dezadi / gst-launch: %.2f with generated frames, %.2f with raw frames\n' \
  "$(echo "$t_lavfi / $t_gst_src" | bc -l)" "$(echo "$t_raw / $t_gst_raw" | bc -l)"
printf 'dezadi overhead over the bare encoder fed the same raw frames: %.1f%%\n' \
  "$(echo "($t_raw / $t_gst_raw - 1) * 100" | bc -l)"
