# The media files the transcoder's end-to-end tests read, for tests/support/make_media.sh:
# MP4, Matroska, WebM, MPEG-TS and FLV (GStreamer), chapters, an attachment, several tracks and
# subtitles (mkvmerge), WAV (sox), MP3 with cover art (lame). Its arguments:
#   (none)     small files for the tests
#   big SIZE   one large MKV of about SIZE megabytes for the benchmark
mode=${1:-short}

if [ "$mode" = big ]; then
  megabytes=${2:-1024}
  if [ ! -s big.mkv ]; then
    # High-bitrate noise so that a short clip reaches the size quickly.
    frames=$((megabytes * 3))
    gst-launch-1.0 -q videotestsrc pattern=snow num-buffers=$frames \
      ! video/x-raw,format=I420,width=1280,height=720,framerate=25/1 \
      ! x264enc speed-preset=ultrafast bitrate=100000 key-int-max=50 ! h264parse \
      ! matroskamux name=m ! filesink location=big.tmp.mkv \
      audiotestsrc num-buffers=$((frames * 1764 / 1024)) samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
      ! audioconvert ! voaacenc ! aacparse ! m.
    mv big.tmp.mkv big.mkv
  fi
  exit 0
fi

if [ ! -s av.mp4 ]; then
  gst-launch-1.0 -q $(video 25 160 120) ! mp4mux name=m ! filesink location=av.tmp.mp4 $(aac 44) ! m.
  mv av.tmp.mp4 av.mp4
fi

if [ ! -s bframes.h264 ]; then
  # A raw H.264 stream with B-frames (two between references, as a pyramid): its packets
  # come without presentation times.
  gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,format=I420,width=160,height=120,framerate=25/1 \
    ! x264enc speed-preset=ultrafast bframes=2 b-adapt=false key-int-max=25 ! h264parse \
    ! video/x-h264,stream-format=byte-stream ! filesink location=bframes.tmp.h264
  mv bframes.tmp.h264 bframes.h264
fi

# The same with three B-frames between references, the middle one a reference itself (a
# pyramid): a picture waits for two later ones, as deep as the stream declares its reordering
# (the two B-frames above need only one).
make bpyramid.h264 videotestsrc num-buffers=50 \
  ! video/x-raw,format=I420,width=160,height=120,framerate=25/1 \
  ! x264enc speed-preset=ultrafast bframes=3 b-pyramid=true b-adapt=false key-int-max=25 \
  ! h264parse ! video/x-h264,stream-format=byte-stream ! filesink location=tmp.bpyramid.h264

if [ ! -s av.mkv ]; then
  gst-launch-1.0 -q $(video 50 160 120) ! matroskamux name=m ! filesink location=av.tmp.mkv $(aac 87) ! m.
  mv av.tmp.mkv av.mkv
fi

if [ ! -s av.ts ]; then
  gst-launch-1.0 -q $(video 25 160 120) ! mpegtsmux name=m ! filesink location=av.tmp.ts \
    audiotestsrc num-buffers=44 samplesperbuffer=1024 ! audioconvert ! lamemp3enc ! mpegaudioparse ! m.
  mv av.tmp.ts av.ts
fi

if [ ! -s av.flv ]; then
  gst-launch-1.0 -q $(video 25 160 120) ! flvmux name=m ! filesink location=av.tmp.flv $(aac 44) ! m.
  mv av.tmp.flv av.flv
fi

if [ ! -s av.webm ]; then
  gst-launch-1.0 -q videotestsrc num-buffers=10 ! video/x-raw,format=I420,width=64,height=48,framerate=10/1 \
    ! av1enc cpu-used=8 ! av1parse ! webmmux name=m ! filesink location=av.tmp.webm \
    audiotestsrc num-buffers=50 samplesperbuffer=960 ! audio/x-raw,rate=48000,channels=1 ! audioconvert \
    ! opusenc ! m.
  mv av.tmp.webm av.webm
fi

if [ ! -s tone.wav ]; then
  sox -n -r 8000 -c 1 -b 16 tone.tmp.wav synth 2 sine 440
  mv tone.tmp.wav tone.wav
fi

if [ ! -s cover.mp3 ]; then
  gst-launch-1.0 -q videotestsrc num-buffers=1 ! video/x-raw,format=RGB,width=64,height=48 ! pngenc \
    ! filesink location=cover.png
  sox -n -r 22050 -c 1 -b 16 song.wav synth 1 sine 660
  lame --quiet --ti cover.png --tt "Cover & title" --ta "Dezadi test" song.wav cover.tmp.mp3
  mv cover.tmp.mp3 cover.mp3
fi

if [ ! -s multi.mkv ]; then
  cat > chapters.txt <<'CHAPTERS'
CHAPTER01=00:00:00.000
CHAPTER01NAME=Opening
CHAPTER02=00:00:00.500
CHAPTER02NAME=Second
CHAPTERS
  two_line_subtitles subs.srt
  printf 'attached notes\n' > notes.txt
  gst-launch-1.0 -q $(video 25 160 120) ! matroskamux ! filesink location=video.mkv
  mkvmerge -q -o multi.tmp.mkv --title "Multi track" --chapters chapters.txt \
    --attachment-mime-type text/plain --attach-file notes.txt \
    video.mkv --language 0:eng --default-track 0:no tone.wav \
    --language 0:fre --track-name 0:Tone --default-track 0:no tone.wav \
    --language 0:eng subs.srt
  mv multi.tmp.mkv multi.mkv
  rm -f notes.txt
fi

if [ ! -s escape.mkv ]; then
  # An attachment whose stored name climbs out of the folder it is dumped into.
  printf 'escaped\n' > escape-source.txt
  mkvmerge -q -o escape.tmp.mkv --attachment-name "../../escaped.txt" --attachment-mime-type text/plain \
    --attach-file escape-source.txt video.mkv
  mv escape.tmp.mkv escape.mkv
  rm -f escape-source.txt
fi
