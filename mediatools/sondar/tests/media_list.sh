# The small media files the prober's end-to-end tests read, for tests/support/make_media.sh:
# MP4, MPEG-TS and Matroska sources (GStreamer), chapters, an attachment, several tracks and
# subtitles (mkvmerge), WAV (espeak-ng and sox), MP3 with cover art (lame). Its argument:
#   (none)   one to two second files for the tests
#   long     a ten-minute MP4 for the benchmark
mode=${1:-short}

if [ "$mode" = long ]; then
  if [ ! -s long.mp4 ]; then
    gst-launch-1.0 -q $(video 15000 320 240 smpte 25) ! mp4mux name=m ! filesink location=long.tmp.mp4 \
      $(aac 25840) ! m.
    mv long.tmp.mp4 long.mp4
  fi
  exit 0
fi

if [ ! -s av.mp4 ]; then
  gst-launch-1.0 -q $(video 25 160 120 smpte 25) ! mp4mux name=m ! filesink location=av.tmp.mp4 \
    $(aac 44) ! m.
  mv av.tmp.mp4 av.mp4
fi

if [ ! -s av.ts ]; then
  gst-launch-1.0 -q $(video 25 160 120 smpte 25) ! mpegtsmux name=m ! filesink location=av.tmp.ts \
    audiotestsrc num-buffers=44 samplesperbuffer=1024 ! audioconvert ! lamemp3enc ! mpegaudioparse ! m.
  mv av.tmp.ts av.ts
fi

if [ ! -s speech.wav ]; then
  espeak-ng -w speech.raw.wav "sondar reads this"
  sox speech.raw.wav -r 22050 speech.tmp.wav
  mv speech.tmp.wav speech.wav
  rm -f speech.raw.wav
fi

if [ ! -s tone.wav ]; then
  sox -n -r 8000 -c 1 -b 16 tone.tmp.wav synth 1 sine 440
  mv tone.tmp.wav tone.wav
fi

if [ ! -s cover.mp3 ]; then
  gst-launch-1.0 -q videotestsrc num-buffers=1 ! video/x-raw,format=RGB,width=64,height=48 ! pngenc \
    ! filesink location=cover.png
  lame --quiet --ti cover.png --tt "Cover & title" --ta "Sondar <test>" speech.wav cover.tmp.mp3
  mv cover.tmp.mp3 cover.mp3
fi

if [ ! -s multi.mkv ]; then
  cat > chapters.txt <<'CHAPTERS'
CHAPTER01=00:00:00.000
CHAPTER01NAME=Opening "scene"
CHAPTER02=00:00:00.500
CHAPTER02NAME=Second, with comma
CHAPTERS
  two_line_subtitles subs.srt
  printf 'attached notes\n' > notes.txt
  gst-launch-1.0 -q $(video 25 160 120 smpte 25) ! matroskamux ! filesink location=video.mkv
  mkvmerge -q -o multi.tmp.mkv --title "Multi track" --chapters chapters.txt \
    --attachment-mime-type text/plain --attach-file notes.txt \
    video.mkv --language 0:eng tone.wav --language 0:fre --track-name 0:Tone speech.wav \
    --language 0:eng subs.srt
  mv multi.tmp.mkv multi.mkv
fi

if [ ! -s frame002.png ]; then
  gst-launch-1.0 -q videotestsrc num-buffers=3 ! video/x-raw,format=RGB,width=32,height=24 ! pngenc \
    ! multifilesink location=frame%03d.png
fi

# Ten pictures of which the eight in the middle are cut short: only the first and last decode.
if [ ! -s broken/img010.png ]; then
  mkdir -p broken
  gst-launch-1.0 -q videotestsrc num-buffers=10 ! video/x-raw,format=RGB,width=64,height=48 ! pngenc \
    ! multifilesink location=broken/tmp%03d.png index=1
  for i in 2 3 4 5 6 7 8 9; do head -c 200 broken/tmp001.png > broken/img00$i.png; done
  mv broken/tmp001.png broken/img001.png
  mv broken/tmp010.png broken/img010.png
  rm -f broken/tmp*.png
fi

if [ ! -s playlist.m3u8 ]; then
  printf '#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nav.ts\n#EXT-X-ENDLIST\n' > playlist.m3u8
fi
