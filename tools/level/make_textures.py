#!/usr/bin/env python3
"""Writes the level scenes' textures (PNG, standard library only).

AccelerationRoad.png: chevrons pointing along +v, tiling in both directions,
tinted by the road's material colour; the acceleration road scrolls it.

    python3 tools/level/make_textures.py content/Assets/GameMain/Scenes/Level/Textures
"""
import os
import struct
import sys
import zlib

SIZE = 64


def chevron_pixel(x, y):
    u = (x + 0.5) / SIZE
    v = (y + 0.5) / SIZE
    phase = (v + abs(u - 0.5)) * 2.0
    stripe = (phase - int(phase)) < 0.45
    edge = u < 0.06 or u > 0.94
    if stripe or edge:
        return (255, 255, 255, 255)
    return (120, 120, 120, 255)


def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, height - 1 - y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(os.path.join(out_dir, "AccelerationRoad.png"), "wb") as out:
        out.write(png(SIZE, SIZE, chevron_pixel))


if __name__ == "__main__":
    main()
