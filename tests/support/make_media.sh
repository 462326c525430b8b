#!/bin/sh
# Makes the media files of one suite's tests with independent tools (GStreamer, sox, lame,
# mkvmerge, espeak-ng), following the suite's list: a shell fragment of recipes run in the
# media folder, with the helpers below. Files already present are kept, so a second run is
# quick. Usage:
#   tests/support/make_media.sh DIR LIST [ARGS...]     ARGS go to the list (its modes)
set -eu
dir=$1
list=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
cd "$dir"
# Test processes run side by side; one makes the files while the others wait.
exec 9>"$dir/.make-media.lock"
flock 9
export GST_REGISTRY="$dir/gst-registry.bin"

# H.264 pictures of GStreamer's test source at 25 frames a second:
#   video FRAMES WIDTH HEIGHT [PATTERN [KEY_FRAME_INTERVAL]]
video() {
  echo "videotestsrc pattern=${4:-smpte} num-buffers=$1 ! video/x-raw,format=I420,width=$2,height=$3,framerate=25/1 ! x264enc speed-preset=ultrafast key-int-max=${5:-5} ! h264parse"
}
# AAC sound of GStreamer's test source, in buffers of 1024 samples at 44.1 kHz: aac BUFFERS
aac() {
  echo "audiotestsrc num-buffers=$1 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! voaacenc ! aacparse"
}
# Two subtitle lines within the first second, in SubRip form: two_line_subtitles FILE
two_line_subtitles() {
  printf '1\n00:00:00,100 --> 00:00:00,600\nFirst line\n\n2\n00:00:00,700 --> 00:00:00,900\nSecond line\n' > "$1"
}
# Runs the pipeline, which writes tmp.NAME, unless NAME is there; then names the file:
#   make NAME PIPELINE...
make() {
  name=$1
  shift
  if [ ! -s "$name" ]; then
    gst-launch-1.0 -q "$@"
    mv "tmp.$name" "$name"
  fi
}

. "$list"
