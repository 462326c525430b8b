#!/usr/bin/env bash
# Makes the speech recordings of the voxscribe tests with espeak-ng and sox: 16 kHz mono,
# stereo with one voice per channel, 30 s for the benchmark, and the formats the program
# refuses (44.1 kHz, 8-bit, 32-bit float, three channels).
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
espeak-ng -s 160 -w raw-a.wav "Hello world. This is a test of the speech recognition program."
espeak-ng -s 160 -v en+f3 -w raw-b.wav "The quick brown fox jumps over the lazy dog."
sox raw-a.wav -r 16000 -c 1 -b 16 -e signed-integer a16.wav
sox raw-b.wav -r 16000 -c 1 -b 16 -e signed-integer b16.wav
sox a16.wav b16.wav speech.wav
# Stereo: the first voice on the left channel, then the second voice on the right one.
a_len=$(soxi -s a16.wav)
b_len=$(soxi -s b16.wav)
sox a16.wav left.wav pad 0 "${b_len}s"
sox b16.wav right.wav pad "${a_len}s" 0
sox -M left.wav right.wav stereo.wav
sox speech.wav -r 44100 speech-44k.wav
sox speech.wav -b 8 -e unsigned-integer speech-8bit.wav
sox speech.wav -b 32 -e floating-point speech-float.wav
sox -M speech.wav speech.wav speech.wav speech-3ch.wav
sox speech.wav speech-30s.wav repeat 5 trim 0 30
rm -f raw-a.wav raw-b.wav a16.wav b16.wav left.wav right.wav
