# The media files the player's tests play, for tests/support/make_media.sh: MP4 and Matroska
# with H.264 and AAC (GStreamer), a WAV tone (sox), an MP3 with cover art (lame), subtitle
# tracks and chapters (mkvmerge) and a file cut short (mkvinfo finds the cut).

audio() {  # buffers of 1024 samples, frequency
  echo "audiotestsrc wave=sine freq=$2 volume=0.5 num-buffers=$1 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! voaacenc bitrate=128000 ! aacparse"
}

# Twenty seconds of picture and sound for the key tests.
make av20.mp4 $(video 500 320 240 ball) ! mp4mux name=m ! filesink location=tmp.av20.mp4 \
  $(audio 862 440) ! m.
# Four seconds of sound with pictures that start one second late, for the sync.
make late.mp4 videotestsrc pattern=ball timestamp-offset=1000000000 num-buffers=75 \
  ! video/x-raw,format=I420,width=320,height=240,framerate=25/1 \
  ! x264enc speed-preset=ultrafast key-int-max=5 ! h264parse ! mp4mux name=m ! filesink location=tmp.late.mp4 \
  $(audio 172 440) ! m.
# One second of large pictures with sound, whose first picture the decoder takes a while to
# produce, for the start of playback.
make start1080.mp4 $(video 25 1920 1080 ball) ! mp4mux name=m ! filesink location=tmp.start1080.mp4 \
  $(audio 44 440) ! m.
# Still colour bars without sound, for the screenshot.
make bars.mp4 $(video 50 320 240 smpte) ! mp4mux ! filesink location=tmp.bars.mp4
# Ninety seconds of moving pictures without sound, for seeking.
make long.mp4 $(video 2250 160 120 ball) ! mp4mux ! filesink location=tmp.long.mp4
# Ten seconds of red pictures, then ten of blue ones, for seeking while paused.
make colours.mp4 concat name=c ! videoconvert ! video/x-raw,format=I420 \
  ! x264enc speed-preset=ultrafast key-int-max=5 ! h264parse ! mp4mux ! filesink location=tmp.colours.mp4 \
  videotestsrc pattern=red num-buffers=250 ! video/x-raw,width=160,height=120,framerate=25/1 ! c. \
  videotestsrc pattern=blue num-buffers=250 ! video/x-raw,width=160,height=120,framerate=25/1 ! c.
# Six seconds of pictures with two seconds of sound, for pictures that go on after the sound.
make short_sound.mkv $(video 150 320 240 ball) ! matroskamux name=m ! filesink location=tmp.short_sound.mkv \
  $(audio 87 440) ! m.
# Six seconds of picture and sound with B-frames, and its first half as a download cut short
# leaves it. The cut (found with mkvinfo) falls after the first picture past the middle that
# comes 0.16 s after the one before it, the B-frames between them lost: the last picture is
# late, after the end of the sound.
make bframes.mkv videotestsrc pattern=ball num-buffers=150 \
  ! video/x-raw,format=I420,width=320,height=240,framerate=25/1 \
  ! x264enc speed-preset=ultrafast bframes=3 b-adapt=false key-int-max=25 ! h264parse \
  ! matroskamux name=m ! filesink location=tmp.bframes.mkv $(audio 259 440) ! m.
if [ ! -s half.mkv ]; then
  cut=$(mkvinfo -v -z -P bframes.mkv | awk -v half=$(($(stat -c %s bframes.mkv) / 2)) '
    /Simple block: .*track number 1,/ {
      split($0, a, "timestamp "); split(a[2], b, " "); split(b[1], t, ":")
      ts = t[1] * 3600 + t[2] * 60 + t[3]
      match($0, /at [0-9]+ size [0-9]+/); split(substr($0, RSTART, RLENGTH), p, " ")
      if (p[2] > half && ts - latest > 0.1) { print p[2] + p[4]; exit }
      if (ts > latest) latest = ts
    }')
  head -c "$cut" bframes.mkv > tmp.half.mkv
  mv tmp.half.mkv half.mkv
fi
# Picture and two sound tracks of different pitch, for stream cycling.
make two_audio.mkv $(video 500 320 240 ball) ! matroskamux name=m ! filesink location=tmp.two_audio.mkv \
  $(audio 862 440) ! m. $(audio 862 880) ! m.
# The same pictures decoded by GStreamer to packed RGB, the reference for the screenshot.
if [ ! -s bars.rgb ]; then
  gst-launch-1.0 -q filesrc location=bars.mp4 ! decodebin ! videoconvert ! video/x-raw,format=RGB \
    ! filesink location=tmp.bars.rgb
  head -c 230400 tmp.bars.rgb > bars.rgb
  rm -f tmp.bars.rgb
fi

if [ ! -s tone.wav ]; then
  sox -n -r 44100 -c 2 -b 16 tmp.tone.wav synth 2 sine 440 vol 0.5
  mv tmp.tone.wav tone.wav
fi
if [ ! -s cover.mp3 ]; then
  gst-launch-1.0 -q videotestsrc pattern=smpte num-buffers=1 ! video/x-raw,width=200,height=200 \
    ! jpegenc ! filesink location=cover.jpg
  lame --quiet --ti cover.jpg tone.wav tmp.cover.mp3
  mv tmp.cover.mp3 cover.mp3
fi
if [ ! -s cover.wav ]; then
  gst-launch-1.0 -q filesrc location=cover.mp3 ! decodebin ! audioconvert ! audio/x-raw,format=S16LE \
    ! wavenc ! filesink location=tmp.cover.wav
  mv tmp.cover.wav cover.wav
fi
# The twenty-second file again with two text subtitle tracks and four chapters (mkvmerge).
if [ ! -s chapters.mkv ]; then
  printf '1\n00:00:00,500 --> 00:00:19,000\nfirst\n' > first.srt
  printf '1\n00:00:00,500 --> 00:00:19,000\nsecond\n' > second.srt
  printf 'CHAPTER01=00:00:00.000\nCHAPTER01NAME=one\nCHAPTER02=00:00:05.000\nCHAPTER02NAME=two\nCHAPTER03=00:00:10.000\nCHAPTER03NAME=three\nCHAPTER04=00:00:15.000\nCHAPTER04NAME=four\n' > chapters.txt
  mkvmerge -q -o tmp.chapters.mkv --chapters chapters.txt av20.mp4 first.srt second.srt
  mv tmp.chapters.mkv chapters.mkv
fi
