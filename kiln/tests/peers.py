"""Reads a rendered file with three outside readers and prints what each one found, one
"reader.key=value" a line: picture size, frame rate, frame count and duration in seconds."""
import json
import re
import subprocess
import sys

sondar, path = sys.argv[1], sys.argv[2]


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


probe = json.loads(run(sondar, "-v", "error", "-count_frames", "-select_streams", "v",
                       "-show_entries", "stream=width,height,r_frame_rate,nb_read_frames,duration",
                       "-of", "json", path))
stream = probe["streams"][0]
num, den = stream["r_frame_rate"].split("/")
print(f"sondar.width={stream['width']}")
print(f"sondar.height={stream['height']}")
print(f"sondar.fps={int(num) / int(den):.3f}")
print(f"sondar.frames={stream['nb_read_frames']}")
print(f"sondar.duration={float(stream['duration']):.3f}")

info = json.loads(run("mediainfo", "--Output=JSON", path))
video = [t for t in info["media"]["track"] if t["@type"] == "Video"][0]
print(f"mediainfo.width={video['Width']}")
print(f"mediainfo.height={video['Height']}")
print(f"mediainfo.fps={float(video['FrameRate']):.3f}")
print(f"mediainfo.frames={video['FrameCount']}")
print(f"mediainfo.duration={float(video['Duration']):.3f}")

text = run("gst-discoverer-1.0", "-v", path)
h, m, s = re.search(r"Duration: (\d+):(\d+):([\d.]+)", text).groups()
rate = re.search(r"Frame rate: (\d+)/(\d+)", text).groups()
width = re.search(r"Width: (\d+)", text).group(1)
height = re.search(r"Height: (\d+)", text).group(1)
print(f"gst.width={width}")
print(f"gst.height={height}")
print(f"gst.fps={int(rate[0]) / int(rate[1]):.3f}")
print(f"gst.duration={int(h) * 3600 + int(m) * 60 + float(s):.3f}")
