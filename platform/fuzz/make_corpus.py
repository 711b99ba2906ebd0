#!/usr/bin/env python3
"""Writes the seed images of image_decode_fuzzer: one tiny file of each
format the decoders read (PNG with alpha, interlaced PNG, GIF with a
transparent index, 8-bit and 24-bit BMP, baseline JPEG), all made here."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "image_decode_fuzzer")


def png(width, height, interlace):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"".join(bytes([x * 60, y * 60, 128, 255 - x * 40]) for x in range(width))
                    for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    if interlace:
        # Adam7 with every pass stored unfiltered: the same pixels per pass.
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        rows = b""
        for x0, y0, dx, dy in passes:
            xs = range(x0, width, dx)
            for y in range(y0, height, dy):
                if len(xs):
                    rows += b"\0" + b"".join(bytes([x * 60, y * 60, 128, 255 - x * 40]) for x in xs)
        header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
            chunk(b"IEND", b""))


def gif():
    return (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00" + b"!\xf9\x04\x01\x00\x00\x00\x00" +
            b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;")


def bmp(bits):
    width, height = 3, 2
    palette = b"".join(bytes([i * 80, 255 - i * 80, 40, 0]) for i in range(4)) if bits == 8 else b""
    stride = (width * bits + 31) // 32 * 4
    if bits == 8:
        rows = b"".join((bytes([(x + y) % 4 for x in range(width)])).ljust(stride, b"\0") for y in range(height))
    else:
        rows = b"".join(b"".join(bytes([x * 90, y * 90, 200]) for x in range(width)).ljust(stride, b"\0")
                        for y in range(height))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2835, 2835,
                       len(palette) // 4, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + info + palette + rows


def jpeg():
    """An 8x8 mid-grey baseline JPEG: one block whose DC difference and AC
    run are both coded with one-bit Huffman codes."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data
    quantisation = segment(0xDB, b"\x00" + b"\x01" * 64)
    frame = segment(0xC0, b"\x08" + struct.pack(">HH", 8, 8) + b"\x01" + b"\x01\x11\x00")
    one_code = b"\x01" + b"\x00" * 15 + b"\x00"  # one code of length 1 for symbol 0
    huffman = segment(0xC4, b"\x00" + one_code + b"\x10" + one_code)
    scan = segment(0xDA, b"\x01" + b"\x01\x00" + b"\x00\x3f\x00")
    return b"\xff\xd8" + quantisation + frame + huffman + scan + b"\x3f" + b"\xff\xd9"


def main():
    os.makedirs(HERE, exist_ok=True)
    seeds = {
        "alpha.png": png(3, 2, False),
        "interlaced.png": png(3, 3, True),
        "transparent.gif": gif(),
        "palette.bmp": bmp(8),
        "truecolour.bmp": bmp(24),
        "grey.jpg": jpeg(),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as file:
            file.write(data)


if __name__ == "__main__":
    main()
