#!/usr/bin/python3
"""Probes media files with sondar in all seven output formats and checks each output with an
independent reader (json, xml.etree and xmllint, csv, configparser, a POSIX shell sourcing the
flat form) and against mediainfo's view of the same file.

usage: check_outputs.py SONDAR FILE...
Prints one line per problem and exits 1 when there is any."""
import configparser
import csv
import io
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SHOW = ["-show_format", "-show_streams", "-show_packets", "-show_frames", "-show_chapters"]
problems = []


def fail(name, text):
    problems.append(f"{name}: {text}")


def run(cmd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def probe(sondar, path, writer):
    rc, out, err = run([sondar, "-v", "error", *SHOW, "-of", writer, path])
    if rc != 0:
        fail(path, f"{writer}: exit status {rc}: {err.strip()}")
    return out


def counts_from_json(doc):
    items = doc.get("packets_and_frames", [])
    packets = sum(1 for i in items if i.get("type") == "packet")
    frames = sum(1 for i in items if i.get("type") in ("frame", "subtitle"))
    return packets, frames


def check_mediainfo(path, doc):
    rc, out, err = run(["mediainfo", "--Output=JSON", path])
    if rc != 0:
        fail(path, f"mediainfo failed: {err}")
        return
    tracks = json.loads(out)["media"]["track"]
    general = next(t for t in tracks if t["@type"] == "General")
    fmt = doc["format"]
    if "Duration" in general and "duration" in fmt:
        # Container-level durations differ by up to a packet between readers: one counts the
        # longest stream, the other the video, or leaves out the MP3 encoder delay.
        if abs(float(general["Duration"]) - float(fmt["duration"])) > 0.12:
            fail(path, f"duration {fmt['duration']} but mediainfo says {general['Duration']}")
    kinds = {"Video": "video", "Audio": "audio", "Text": "subtitle"}
    ours = sorted(s["codec_type"] for s in doc["streams"]
                  if s["codec_type"] in kinds.values() and not s["disposition"]["attached_pic"])
    theirs = sorted(kinds[t["@type"]] for t in tracks if t["@type"] in kinds)
    if ours != theirs:
        fail(path, f"streams {ours} but mediainfo lists {theirs}")
    names = {"AVC": "h264", "AAC": "aac", "MPEG Audio": "mp3", "UTF-8": "subrip", "PCM": "pcm"}
    ours = sorted(s["codec_name"][:3] if s["codec_name"].startswith("pcm") else s["codec_name"]
                  for s in doc["streams"] if s["codec_type"] in kinds.values()
                  and not s["disposition"]["attached_pic"])
    theirs = sorted(names.get(t.get("Format"), t.get("Format")) for t in tracks if t["@type"] in kinds)
    if ours != theirs:
        fail(path, f"codecs {ours} but mediainfo names {theirs}")
    for t in tracks:
        if t["@type"] != "Video" or "Duration" not in t:
            continue
        video = [s for s in doc["streams"] if s["codec_type"] == "video" and "duration" in s]
        if video and abs(float(video[0]["duration"]) - float(t["Duration"])) > 0.06:
            fail(path, f"video duration {video[0]['duration']} but mediainfo says {t['Duration']}")


def check_json(path, text):
    try:
        doc = json.loads(text.decode("utf-8"))
    except Exception as e:  # noqa: BLE001
        fail(path, f"json does not parse: {e}")
        return None
    for key in ("format", "streams", "packets_and_frames", "chapters"):
        if key not in doc:
            fail(path, f"json lacks {key}")
            return None
    if int(doc["format"]["nb_streams"]) != len(doc["streams"]):
        fail(path, "json nb_streams differs from the streams listed")
    check_mediainfo(path, doc)
    return doc


def check_xml(path, text, doc):
    p = subprocess.run(["xmllint", "--noout", "-"], input=text, stderr=subprocess.PIPE)
    if p.returncode != 0:
        fail(path, f"xmllint refuses the xml: {p.stderr.decode()[:300]}")
        return
    root = ET.fromstring(text)
    fmt = root.find("format")
    if fmt is None or int(fmt.get("nb_streams")) != len(doc["streams"]):
        fail(path, "xml format element disagrees with json")
    packets = len(root.findall("./packets_and_frames/packet"))
    if packets != counts_from_json(doc)[0]:
        fail(path, f"xml has {packets} packets, json {counts_from_json(doc)[0]}")


def check_csv(path, text, doc):
    rows = list(csv.reader(io.StringIO(text.decode("utf-8"))))
    packets = sum(1 for r in rows if r and r[0] == "packet")
    if packets != counts_from_json(doc)[0]:
        fail(path, f"csv has {packets} packet rows, json {counts_from_json(doc)[0]}")
    fmt = [r for r in rows if r and r[0] == "format"]
    if len(fmt) != 1 or fmt[0][2] != str(len(doc["streams"])):
        fail(path, f"csv format row wrong: {fmt}")


def check_default_and_compact(path, default_text, compact_text, doc):
    stack = []
    packets = 0
    for line in default_text.decode("utf-8").splitlines():
        m = re.fullmatch(r"\[(/?)([A-Z_]+)\]", line)
        if not m:
            continue
        if m.group(1):
            if not stack or stack.pop() != m.group(2):
                fail(path, f"default writer closes {m.group(2)} out of order")
                return
        else:
            stack.append(m.group(2))
            packets += m.group(2) == "PACKET"
    if stack or packets != counts_from_json(doc)[0]:
        fail(path, f"default writer blocks unbalanced or {packets} packets")
    lines = compact_text.decode("utf-8").splitlines()
    if sum(1 for l in lines if l.startswith("packet|")) != counts_from_json(doc)[0]:
        fail(path, "compact packet lines disagree with json")


def check_flat(sondar, path, text, doc):
    for line in text.decode("utf-8").splitlines():
        if not re.fullmatch(r'[A-Za-z0-9_.]+=(-?[0-9]+|"([^"\\$`]|\\.)*")', line):
            fail(path, f"flat line is not a plain assignment: {line[:120]}")
            return
    rc, out, err = run([sondar, "-v", "error", *SHOW, "-of", "flat=s=_", "-o", "/dev/stdout", path])
    script = out.decode("utf-8")
    sh = subprocess.run(["sh", "-c", '. /dev/stdin; printf "%s\\n" "$format_nb_streams" "$format_filename"'],
                        input=script.encode(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    got = sh.stdout.decode().splitlines()
    if sh.returncode != 0 or got != [str(len(doc["streams"])), doc["format"]["filename"]]:
        fail(path, f"sourcing the flat output gave {got} ({sh.stderr.decode()[:200]})")


def check_ini(path, text, doc):
    parser = configparser.ConfigParser(interpolation=None, strict=False, delimiters=("=",))
    try:
        parser.read_string(text.decode("utf-8"))
    except configparser.Error as e:
        fail(path, f"ini does not parse: {e}")
        return
    if parser.get("format", "nb_streams", fallback=None) != str(len(doc["streams"])):
        fail(path, "ini format group disagrees with json")
    if not parser.has_section("streams.stream.0"):
        fail(path, "ini lacks the first stream group")


def main():
    sondar, files = sys.argv[1], sys.argv[2:]
    for path in files:
        doc = check_json(path, probe(sondar, path, "json"))
        if doc is None:
            continue
        check_xml(path, probe(sondar, path, "xml"), doc)
        check_csv(path, probe(sondar, path, "csv"), doc)
        check_default_and_compact(path, probe(sondar, path, "default"), probe(sondar, path, "compact"), doc)
        check_flat(sondar, path, probe(sondar, path, "flat"), doc)
        check_ini(path, probe(sondar, path, "ini"), doc)
        packets, frames = counts_from_json(doc)
        if packets == 0 or frames == 0:
            fail(path, f"read {packets} packets and {frames} frames")
    for p in problems:
        print(p)
    bad = len({p.split(":")[0] for p in problems})
    print(f"checked {len(files)} files, {bad} with problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
