#!/usr/bin/env python3
"""Converts every file of the SVG test suite one process each, as users run it, with kelvane
(`kelvane FILE -r OUT.png`) and with rsvg-convert (`rsvg-convert FILE -o OUT.png`), both at the
file's own size, side by side on one core. Prints the median, the 90th percentile and the total
of kelvane's time over rsvg-convert's, each file's time the fastest of RUNS runs, and the median
peak memory of each program. The runs of one file take turns, so that a slower spell of the
machine slows them all alike.

Usage: tools/svg_suite_speed.py [--build BUILD_DIR] [--program KELVANE] [--before KELVANE]
                                [--runs N] [--core N] [--existing] [--json FILE] [FILE.svg...]
--before times a second kelvane (an earlier build) in the same turns and reports it first.
Without --existing each run writes a new output (the one of the run before is removed first);
with it each run replaces the output of the run before. Peak memory is taken from one more run
of each under GNU time: a child's own figure would start from the size of this script.
"""
import argparse
import glob
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GNU_TIME = "/usr/bin/time"


def suite_folder(build):
    fixtures = subprocess.run([os.path.join(ROOT, "tools", "fixtures-dir"), build],
                              check=True, capture_output=True, text=True).stdout.strip()
    return os.path.join(fixtures, "svg-suite")


def timed_run(command, output, fresh, env):
    """Seconds taken by one run of command, which writes output, and whether it succeeded."""
    if fresh and os.path.exists(output):
        os.unlink(output)
    start = time.perf_counter()
    code = subprocess.call(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - start, code == 0


def peak_memory(command, output, fresh, env):
    """Peak resident memory of one run of command, in KiB."""
    if fresh and os.path.exists(output):
        os.unlink(output)
    with tempfile.NamedTemporaryFile("r") as figure:
        subprocess.call([GNU_TIME, "-o", figure.name, "-f", "%M"] + command,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        return int(figure.read().split()[-1])


def measure(files, programs, runs, fresh, work):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    results = {}
    for svg in files:
        commands = {}
        for name, program in programs.items():
            output = os.path.join(work, name + ".png")
            commands[name] = ([program, svg, "-r", output], output)
        theirs = os.path.join(work, "rsvg.png")
        commands["rsvg"] = (["rsvg-convert", svg, "-o", theirs], theirs)

        best = {name: float("inf") for name in commands}
        for _ in range(runs):
            for name, (command, output) in commands.items():
                seconds, ok = timed_run(command, output, fresh, env)
                if not ok:
                    print(f"{name} fails on {os.path.basename(svg)}", file=sys.stderr)
                best[name] = min(best[name], seconds)
        results[os.path.basename(svg)] = {
            name: {"seconds": best[name], "peak_kib": peak_memory(command, output, fresh, env)}
            for name, (command, output) in commands.items()
        }
    return results


def report(results, name, worst):
    rows = sorted((value[name]["seconds"] / value["rsvg"]["seconds"], file,
                   value[name]["seconds"], value["rsvg"]["seconds"])
                  for file, value in results.items())
    ratios = [row[0] for row in rows]
    ours = sum(row[2] for row in rows)
    theirs = sum(row[3] for row in rows)
    p90 = statistics.quantiles(ratios, n=10)[8] if len(ratios) > 1 else ratios[0]
    memory = statistics.median(value[name]["peak_kib"] for value in results.values()) / 1024
    peer_memory = statistics.median(value["rsvg"]["peak_kib"] for value in results.values()) / 1024
    print(f"{name}: files {len(rows)}  time over rsvg-convert's: median {statistics.median(ratios):.3f}"
          f"  p90 {p90:.3f}  total {ours:.2f} s / {theirs:.2f} s = {ours / theirs:.3f}")
    print(f"  median peak memory {memory:.1f} MiB, rsvg-convert's {peer_memory:.1f} MiB")
    for ratio, file, mine, peer in rows[-worst:]:
        print(f"  {ratio:.2f}  {file}  {mine * 1000:.1f} ms / {peer * 1000:.1f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--program", help="kelvane to time (default: BUILD_DIR/bin/kelvane)")
    parser.add_argument("--before", help="an earlier kelvane to time beside it")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--core", type=int, default=3, help="the core every run is pinned to")
    parser.add_argument("--existing", action="store_true",
                        help="replace the output of the run before rather than write a new one")
    parser.add_argument("--json", help="also write every file's figures here")
    parser.add_argument("--worst", type=int, default=5, help="how many slowest files to name")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()

    if not os.access(GNU_TIME, os.X_OK):
        sys.exit(f"{GNU_TIME} (package time) is needed for the peak memory")
    programs = {}
    if args.before:
        programs["before"] = args.before
    programs["kelvane"] = args.program or os.path.join(args.build, "bin", "kelvane")
    files = args.files or sorted(glob.glob(os.path.join(suite_folder(args.build), "*.svg")))
    # The runs inherit the core; taskset would add a program start to each.
    os.sched_setaffinity(0, {args.core})
    with tempfile.TemporaryDirectory(prefix="svg-suite-speed-") as work:
        results = measure(files, programs, args.runs, not args.existing, work)
    if args.json:
        with open(args.json, "w") as file:
            json.dump(results, file, indent=1)
    for name in programs:
        report(results, name, args.worst)


if __name__ == "__main__":
    main()
