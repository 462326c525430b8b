#!/bin/sh
# Stream copy of dezadi next to cp and a GStreamer demux-mux of the same file: a Matroska copy
# and an MP4 copy, each the median wall time of RUNS runs (5 by default), the tools taking
# turns so that a change in the machine's load falls on all of them alike. Prints the ratios
# and the load average before and after, and the part of a copy that comes before its first
# packet (library loading, opening and probing the input).
# Beside the MP4 copy run the floors it is measured against: bench/dezadi_copy_floor, a bare
# single-threaded copy through the same libraries (open, stream information, packets, trailer),
# the same without reading the stream information, with 1 MiB writes and without the parsers
# (each only to show what that step costs: it may change the output), and dd moving the
# bytes through a program's memory in 1 MiB pieces, where cp copies them inside the kernel.
#   copy_ratio.sh BUILD_DIR [MEGABYTES] [RUNS]
# With DEZADI_BEFORE naming another build of dezadi, that one takes its turns as well and its
# ratios are printed beside, so a change is measured under the same load.
# The media (about MEGABYTES each, 400 by default) are made in a fresh folder under TMPDIR and
# removed at the end; the page cache is warmed once before the runs.
set -eu
build=$(cd "$1" && pwd)
megabytes=${2:-400}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
dezadi=${DEZADI:-$build/bin/dezadi}  # another build of dezadi to time, for before and after
media=$(mktemp -d "${TMPDIR:-/tmp}/dezadi-copy-ratio.XXXXXX")
trap 'rm -rf "$media"' EXIT INT TERM
sh "$here/../../../tests/support/make_media.sh" "$media" "$here/../tests/media_list.sh" big "$megabytes" > /dev/null
export GST_REGISTRY="$media/gst-registry.bin"
cd "$media"
gst-launch-1.0 -q filesrc location=big.mkv ! matroskademux name=d \
  d.video_0 ! queue ! h264parse ! mp4mux name=m ! filesink location=big.mp4 \
  d.audio_0 ! queue ! aacparse ! m.
cat big.mkv big.mp4 > /dev/null

milliseconds() {  # runs a command line, prints its wall time in milliseconds
  # The previous run's dirty pages are written back first, outside the time, so that no tool
  # pays for another's writes.
  sync
  start=$(date +%s%N)
  sh -c "$1" > /dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
  end=$(date +%s%N)
  # Outputs are removed at once, so that no run pays for reclaiming the page cache that
  # earlier runs filled.
  rm -f out.*
  echo $(((end - start) / 1000000))
}

median() {  # median of the numbers in a file, one a line
  sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

gst_mkv="gst-launch-1.0 -q filesrc location=big.mkv ! matroskademux name=d \
  d.video_0 ! queue ! h264parse ! m. d.audio_0 ! queue ! aacparse ! m. \
  matroskamux name=m ! filesink location=out.gst.mkv"
gst_mp4="gst-launch-1.0 -q filesrc location=big.mp4 ! qtdemux name=d \
  d.video_0 ! queue ! h264parse ! m. d.audio_0 ! queue ! aacparse ! m. \
  mp4mux name=m ! filesink location=out.gst.mp4"
copy="'$dezadi' -hide_banner -nostdin -y"
floor="'$build/bench/dezadi_copy_floor'"
before=${DEZADI_BEFORE:-}

dezadi_copy() {  # times dezadi's copy of big.EXT, and the earlier build's right beside it
  # The two builds take the first turn in alternate runs: the turn after cp is not alike.
  if [ -n "$before" ] && [ $((run % 2)) = 0 ]; then
    milliseconds "'$before' -hide_banner -nostdin -y -i big.$1 -map 0 -c copy out.before.$1" \
      >> "before_$1"
  fi
  milliseconds "$copy -i big.$1 -map 0 -c copy out.dezadi.$1" >> "dezadi_$1"
  if [ -n "$before" ] && [ $((run % 2)) = 1 ]; then
    milliseconds "'$before' -hide_banner -nostdin -y -i big.$1 -map 0 -c copy out.before.$1" \
      >> "before_$1"
  fi
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for run in $(seq "$runs"); do
  milliseconds "cp big.mkv out.cp.mkv" >> cp_mkv
  dezadi_copy mkv
  milliseconds "$gst_mkv" >> gst_mkv
  milliseconds "cp big.mp4 out.cp.mp4" >> cp_mp4
  dezadi_copy mp4
  # The muxer's queue holds 8 packets by default; with 64 the threads hand packets over in
  # fewer, longer turns, which shows what the hand-offs cost.
  milliseconds "$copy -i big.mp4 -map 0 -c copy -thread_queue_size 64 out.dezadi-q64.mp4" \
    >> dezadi_mp4_q64
  milliseconds "$floor big.mp4 out.floor.mp4" >> floor_mp4
  milliseconds "$floor -noprobe big.mp4 out.floor-noprobe.mp4" >> floor_noprobe
  milliseconds "$floor -noprobe -buffer 1048576 big.mp4 out.floor-buffer.mp4" >> floor_buffer
  milliseconds "$floor -noparse big.mp4 out.floor-noparse.mp4" >> floor_noparse
  milliseconds "'$build/bench/dezadi_copy_floor' || true" >> floor_load
  milliseconds "dd if=big.mp4 of=out.dd.mp4 bs=1M" >> dd_mp4
  milliseconds "$gst_mp4" >> gst_mp4
  # What the copy pays before its packets: loading the libraries, then opening and probing
  # the input and starting an output that takes one packet a stream (a duration of 1 µs).
  # (Without arguments dezadi only prints its usage and fails, with the libraries a copy
  # loads; -version would load the device and filter libraries as well.)
  milliseconds "'$dezadi' -hide_banner || true" >> dezadi_load
  milliseconds "$copy -i big.mkv -t 0.000001 -map 0 -c copy -f null -" >> dezadi_open
  milliseconds "$copy -i big.mp4 -t 0.000001 -map 0 -c copy -f null -" >> dezadi_open_mp4
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
sync
"$build/bench/dezadi_copy_floor" -times big.mp4 out.floor.mp4 2> floor_steps
rm -f out.*

for name in cp_mkv dezadi_mkv gst_mkv cp_mp4 dezadi_mp4 gst_mp4 dezadi_load dezadi_open \
  dezadi_open_mp4 dezadi_mp4_q64 floor_mp4 floor_noprobe floor_buffer floor_noparse floor_load \
  dd_mp4; do
  eval "m_$name=$(median $name)"
done
printf 'inputs: big.mkv %s MiB, big.mp4 %s MiB; median of %s runs; %s cores\n' \
  $(($(stat -c %s big.mkv) / 1048576)) $(($(stat -c %s big.mp4) / 1048576)) "$runs" "$(nproc)"
printf 'load average before %s, after %s\n' "$load_before" "$load_after"
printf '%-28s %6s ms\n' "cp (Matroska file)" "$m_cp_mkv" "dezadi Matroska copy" "$m_dezadi_mkv" \
  "GStreamer Matroska remux" "$m_gst_mkv" "cp (MP4 file)" "$m_cp_mp4" \
  "dezadi MP4 copy" "$m_dezadi_mp4" "  with a 64-packet queue" "$m_dezadi_mp4_q64" \
  "GStreamer MP4 remux" "$m_gst_mp4" \
  "dezadi library loading" "$m_dezadi_load" "dezadi open, probe, no copy" "$m_dezadi_open" \
  "the same, MP4" "$m_dezadi_open_mp4" "bare MP4 copy (floor)" "$m_floor_mp4" \
  "  without stream information" "$m_floor_noprobe" "  and with 1 MiB writes" "$m_floor_buffer" \
  "  without the parsers" "$m_floor_noparse" "  library loading" "$m_floor_load" \
  "dd bs=1M (MP4 file)" "$m_dd_mp4"
ratio() { echo "scale=2; $1 / $2" | bc -l; }
printf 'Matroska: dezadi / GStreamer = %s, dezadi / cp = %s\n' \
  "$(ratio "$m_dezadi_mkv" "$m_gst_mkv")" "$(ratio "$m_dezadi_mkv" "$m_cp_mkv")"
printf 'MP4:      dezadi / cp = %s, floor / cp = %s, dezadi / floor = %s, dezadi / GStreamer = %s\n' \
  "$(ratio "$m_dezadi_mp4" "$m_cp_mp4")" "$(ratio "$m_floor_mp4" "$m_cp_mp4")" \
  "$(ratio "$m_dezadi_mp4" "$m_floor_mp4")" "$(ratio "$m_dezadi_mp4" "$m_gst_mp4")"
echo "the bare MP4 copy's steps, one run:"
grep ' ms$' floor_steps | sed 's/^/  /'
if [ -n "$before" ]; then
  m_before_mkv=$(median before_mkv)
  m_before_mp4=$(median before_mp4)
  printf 'before (%s): Matroska %s ms (%s x GStreamer, %s x cp), MP4 %s ms (%s x cp)\n' "$before" \
    "$m_before_mkv" "$(ratio "$m_before_mkv" "$m_gst_mkv")" "$(ratio "$m_before_mkv" "$m_cp_mkv")" \
    "$m_before_mp4" "$(ratio "$m_before_mp4" "$m_cp_mp4")"
fi
