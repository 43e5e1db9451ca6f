"""Cuts the game's icon out of one of its own screenshots.

Takes the rectangle X Y W H of SCREENSHOT (an 8-bit RGB or RGBA PNG, as citybus --screenshot
writes), scales it down to fit a SIZE x SIZE square (each new pixel the average of the pixels it
covers), centres it there as a tile with rounded corners and leaves the rest transparent.
Reads PNG with the screenshot test's reader (tests/e2e/png_check.py) and writes it with the
standard library alone, so it needs no extra modules.

usage: make_icon.py SCREENSHOT X Y W H SIZE OUT.png
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from png_check import read_png  # noqa: E402


def write_png(path, size, rgba_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    if len(sys.argv) != 8:
        sys.exit(__doc__.strip().splitlines()[-1])
    shot, out = sys.argv[1], sys.argv[7]
    x0, y0, w, h, size = (int(v) for v in sys.argv[2:7])
    width, height, n, rows = read_png(shot)
    if w <= 0 or h <= 0 or x0 < 0 or y0 < 0 or x0 + w > width or y0 + h > height:
        sys.exit(f"make_icon.py: the rectangle {x0} {y0} {w} {h} is not inside the {width}x{height} screenshot")
    scale = size / max(w, h)
    tw, th = max(1, round(w * scale)), max(1, round(h * scale))
    left, top = (size - tw) // 2, (size - th) // 2
    radius = 0.12 * min(tw, th)
    out_rows = [bytearray(size * 4) for _ in range(size)]
    for ty in range(th):
        sy0, sy1 = y0 + ty * h / th, y0 + (ty + 1) * h / th
        for tx in range(tw):
            sx0, sx1 = x0 + tx * w / tw, x0 + (tx + 1) * w / tw
            total, acc = 0.0, [0.0, 0.0, 0.0]
            for sy in range(int(sy0), min(height, int(sy1 + 0.999999))):
                wy = min(sy + 1, sy1) - max(sy, sy0)
                row = rows[sy]
                for sx in range(int(sx0), min(width, int(sx1 + 0.999999))):
                    wt = wy * (min(sx + 1, sx1) - max(sx, sx0))
                    if wt <= 0:
                        continue
                    p = sx * n
                    acc[0] += row[p] * wt
                    acc[1] += row[p + 1] * wt
                    acc[2] += row[p + 2] * wt
                    total += wt
            # Rounded corners: coverage of this pixel by the tile, sampled 4 x 4.
            inside = 0
            for sub_y in range(4):
                for sub_x in range(4):
                    px, py = tx + (sub_x + 0.5) / 4, ty + (sub_y + 0.5) / 4
                    cx = min(max(px, radius), tw - radius)
                    cy = min(max(py, radius), th - radius)
                    if (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius:
                        inside += 1
            o = (left + tx) * 4
            line = out_rows[top + ty]
            line[o:o + 3] = bytes(round(c / total) for c in acc)
            line[o + 3] = round(255 * inside / 16)
    write_png(out, size, out_rows)


if __name__ == "__main__":
    main()
