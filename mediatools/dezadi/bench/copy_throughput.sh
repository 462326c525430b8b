#!/bin/sh
# Stream-copy throughput of dezadi on a large Matroska file (about 1 GB by default), next to
# cat copying the same bytes and next to gst-launch-1.0 remuxing the same streams.
#   copy_throughput.sh BUILD_DIR [MEGABYTES]
# Each tool writes its output into the same folder as the input; the page cache is warmed
# once before the runs, so the figures compare the tools rather than the disk.
set -eu
build=$(cd "$1" && pwd)
megabytes=${2:-1024}
here=$(cd "$(dirname "$0")" && pwd)
media="$build/dezadi-bench"
sh "$here/../../../tests/support/make_media.sh" "$media" "$here/../tests/media_list.sh" big "$megabytes"
export GST_REGISTRY="$media/gst-registry.bin"
cd "$media"
bytes=$(stat -c %s big.mkv)
cat big.mkv > /dev/null

seconds() {  # runs a command line, prints its wall time in seconds
  start=$(date +%s.%N)
  sh -c "$1" > /dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

t_cat=$(seconds "cat big.mkv > out.cat.mkv")
t_dezadi=$(seconds "'$build/bin/dezadi' -hide_banner -nostdin -y -i big.mkv -map 0 -c copy out.dezadi.mkv")
# The Matroska muxer of these libraries checksums every element by default; without the
# checksums the figure shows the pipeline itself.
t_nocrc=$(seconds "'$build/bin/dezadi' -hide_banner -nostdin -y -i big.mkv -map 0 -c copy -write_crc32 0 out.dezadi.mkv")
t_gst=$(seconds "gst-launch-1.0 -q filesrc location=big.mkv ! matroskademux name=d \
  d.video_0 ! queue ! h264parse ! m. d.audio_0 ! queue ! aacparse ! m. \
  matroskamux name=m ! filesink location=out.gst.mkv")
rm -f out.cat.mkv out.gst.mkv

mb=$(echo "$bytes / 1048576" | bc -l)
printf 'input: %.0f MiB (%s)\n' "$mb" "$media/big.mkv"
printf '%-14s %8.2f s %9.1f MiB/s\n' cat "$t_cat" "$(echo "$mb / $t_cat" | bc -l)"
printf '%-14s %8.2f s %9.1f MiB/s  (%.2fx the time of cat)\n' dezadi "$t_dezadi" \
  "$(echo "$mb / $t_dezadi" | bc -l)" "$(echo "$t_dezadi / $t_cat" | bc -l)"
printf '%-14s %8.2f s %9.1f MiB/s  (%.2fx the time of cat)\n' "dezadi, no CRC" "$t_nocrc" \
  "$(echo "$mb / $t_nocrc" | bc -l)" "$(echo "$t_nocrc / $t_cat" | bc -l)"
printf '%-14s %8.2f s %9.1f MiB/s  (%.2fx the time of dezadi)\n' gst-launch-1.0 "$t_gst" \
  "$(echo "$mb / $t_gst" | bc -l)" "$(echo "$t_gst / $t_dezadi" | bc -l)"
"$build/bin/dezadi" -hide_banner -nostdin -y -benchmark -i big.mkv -map 0 -c copy out.dezadi.mkv 2>&1 \
  | grep '^bench:' || true
rm -f out.dezadi.mkv
