"""Checks a screenshot: a PNG of the expected size whose pixels are not all one colour.

With --layout, also that the widgets anchored to the window's corners and edges hold them:
the game's log of the run (its "layout: NAME ANCHOR at X0 Y0 X1 Y1" lines, written when it
takes the picture) must place each widget named by a --corner NAME=ANCHOR inside the picture,
close to its corner's or edge's sides, on pixels that are not one flat colour.

Reads the PNG with the standard library alone (zlib), so the test needs no extra modules.
usage: png_check.py FILE WIDTH HEIGHT [--layout LOG --corner NAME=ANCHOR ...]
"""
import collections
import re
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, color, _, _, interlace = header
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError(f"expected 8-bit RGB or RGBA, not depth {depth} colour type {color}")
    channels = 3 if color == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif kind != 0:
            raise ValueError(f"row {y} has unknown filter {kind}")
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def laid_out(log_path):
    """NAME -> (anchor, x0, y0, x1, y1) from the game's layout lines."""
    found = {}
    pattern = re.compile(r"layout: (\S+) (.+) at (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)$")
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            m = pattern.search(line.rstrip("\n"))
            if m:
                found[m.group(1)] = (m.group(2),) + tuple(float(v) for v in m.groups()[2:])
    return found


def check_corners(path, width, height, channels, rows, log_path, corners):
    """Problems with the anchored widgets, one line each; empty when every corner holds."""
    found, problems = laid_out(log_path), []
    for want in corners:
        name, anchor = want.split("=", 1)
        if name not in found:
            problems.append(f"{path}: {name} is not laid out on the screen (no layout line for it)")
            continue
        got, x0, y0, x1, y1 = found[name]
        where = f"{name} ({got}) at {x0:.0f} {y0:.0f} {x1:.0f} {y1:.0f} of {width} x {height}"
        if got != anchor:
            problems.append(f"{path}: {where}: anchored {got}, expected {anchor}")
        if x0 < -0.5 or y0 < -0.5 or x1 > width + 0.5 or y1 > height + 0.5 or x1 <= x0 or y1 <= y0:
            problems.append(f"{path}: {where}: not inside the picture")
            continue
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        # Close to its edges: within 12% of the width of its side (a widget left where a
        # 16:9 layout had it, in a 21:9 picture, is further) and 15% of the height of its edge.
        sides = {
            "left": cx < width / 2 and x0 < width * 0.12,
            "right": cx > width / 2 and width - x1 < width * 0.12,
            "top": cy < height / 2 and y0 < height * 0.15,
            "bottom": cy > height / 2 and height - y1 < height * 0.15,
        }
        for side in anchor.split():
            if not sides.get(side, False):
                problems.append(f"{path}: {where}: not at the {side} edge")
        colours = set()
        for y in range(int(y0), min(int(y1), height)):
            row = rows[y]
            for x in range(int(x0), min(int(x1), width)):
                colours.add(row[x * channels:x * channels + 3])
        if len(colours) < 2:
            problems.append(f"{path}: {where}: the picture there is one flat colour, no widget")
    return problems


def main():
    path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    log_path, corners, rest = None, [], sys.argv[4:]
    while rest:
        flag, value, rest = rest[0], rest[1] if len(rest) > 1 else None, rest[2:]
        if value is None or flag not in ("--layout", "--corner"):
            print(f"png_check.py: unknown or incomplete option {flag}")
            return 2
        if flag == "--layout":
            log_path = value
        else:
            corners.append(value)
    width, height, channels, rows = read_png(path)
    if (width, height) != (want_w, want_h):
        print(f"{path}: {width} x {height}, expected the window's {want_w} x {want_h}")
        return 1
    counts = collections.Counter()
    for row in rows:
        for x in range(0, len(row), channels):
            counts[row[x:x + 3]] += 1
    common, n = counts.most_common(1)[0]
    share = n / (width * height)
    if len(counts) < 2 or share > 0.995:
        print(f"{path}: one flat colour ({share:.1%} of pixels are {tuple(common)})")
        return 1
    if corners:
        problems = check_corners(path, width, height, channels, rows, log_path, corners)
        for p in problems:
            print(p)
        if problems:
            return 1
    held = f", {len(corners)} anchored widgets in their corners" if corners else ""
    print(f"{path}: {width} x {height}, {len(counts)} colours, the commonest covers {share:.1%}{held}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
