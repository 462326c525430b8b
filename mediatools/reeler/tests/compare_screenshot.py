#!/usr/bin/env python3
"""Compares the middle of an X11 window dump (xwd) with a packed RGB reference picture of the
same size. Prints the mean absolute difference per colour channel and exits 0 when it is
below the limit. Usage: compare_screenshot.py SHOT.xwd REF.rgb WIDTH HEIGHT LIMIT
With --lit instead of the reference: exits 0 when more than LIMIT (a fraction) of the
window's pixels are not black, and --white counts only nearly white pixels.
Usage: compare_screenshot.py SHOT.xwd --lit|--white LIMIT
With --colour: exits 0 when the middle of the window differs from the colour R G B by less
than LIMIT on average. Usage: compare_screenshot.py SHOT.xwd --colour R G B LIMIT"""
import struct
import sys


def read_xwd(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    offset = header_size + ncolors * 12
    if bits_per_pixel != 32:
        sys.exit('unsupported xwd depth %d' % bits_per_pixel)
    order = '<' if byte_order == 0 else '>'

    def pixel(x, y):
        value = struct.unpack_from(order + 'I', data, offset + y * bytes_per_line + x * 4)[0]
        out = []
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            out.append((value & mask) >> shift)
        return out
    return width, height, pixel


def lit_fraction(shot, white):
    w, h, pixel = read_xwd(shot)
    lit = 0
    total = 0
    for y in range(0, h, 2):
        for x in range(0, w, 2):
            p = pixel(x, y)
            lit += min(p) > 200 if white else max(p) > 30
            total += 1
    return lit / total


def colour_difference(shot, want):
    w, h, pixel = read_xwd(shot)
    total = 0
    count = 0
    for y in range(h // 4, 3 * h // 4, 2):
        for x in range(w // 4, 3 * w // 4, 2):
            total += sum(abs(a - b) for a, b in zip(pixel(x, y), want))
            count += 3
    return total / count


def main():
    if sys.argv[2] == '--colour':
        mean = colour_difference(sys.argv[1], [int(v) for v in sys.argv[3:6]])
        print('mean difference %.2f' % mean)
        return 0 if mean < float(sys.argv[6]) else 1
    if sys.argv[2] in ('--lit', '--white'):
        fraction = lit_fraction(sys.argv[1], sys.argv[2] == '--white')
        print('lit fraction %.4f' % fraction)
        return 0 if fraction > float(sys.argv[3]) else 1
    shot, ref, width, height, limit = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    w, h, pixel = read_xwd(shot)
    if (w, h) != (width, height):
        print('window is %dx%d, picture %dx%d' % (w, h, width, height))
        return 1
    reference = open(ref, 'rb').read()
    total = 0
    count = 0
    # The middle half of the picture, away from scaling edges.
    for y in range(height // 4, 3 * height // 4, 2):
        for x in range(width // 4, 3 * width // 4, 2):
            got = pixel(x, y)
            i = (y * width + x) * 3
            want = reference[i:i + 3]
            total += sum(abs(a - b) for a, b in zip(got, want))
            count += 3
    mean = total / count
    print('mean difference %.2f' % mean)
    return 0 if mean < limit else 1


sys.exit(main())
