#!/usr/bin/env python3
"""Draws the demo's page artwork: the six images that the pages take from
RIDORuveza beside the library, at the sizes the pages give them.

    make_artwork.py OUTPUT_DIRECTORY

Standard library only. The GIFs are written with an LZW stream that never
grows its code size (a clear code before the table would need a wider
code), which every decoder reads; the JPEG is baseline with fixed-length
Huffman codes. The same input always gives the same bytes.
"""

import math
import os
import struct
import sys

# --- drawing --------------------------------------------------------------


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def fill(image, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(image))):
        row = image[y]
        for x in range(max(x0, 0), min(x1, len(row))):
            row[x] = colour


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


GLYPHS = {
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    " ": ["00000"] * 7,
}


def text(image, x, y, words, scale, colour):
    for letter in words:
        for row, bits in enumerate(GLYPHS[letter]):
            for column, bit in enumerate(bits):
                if bit == "1":
                    fill(image, x + column * scale, y + row * scale,
                         x + (column + 1) * scale, y + (row + 1) * scale,
                         colour)
        x += 6 * scale


# --- GIF ------------------------------------------------------------------


def gif(image, transparent=None):
    height, width = len(image), len(image[0])
    palette = sorted({c for row in image for c in row})
    if len(palette) > 256:
        raise ValueError("more than 256 colours")
    index = {c: i for i, c in enumerate(palette)}
    bits = max(2, (len(palette) - 1).bit_length())
    table = palette + [(0, 0, 0)] * ((1 << bits) - len(palette))

    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0)
    for colour in table:
        out += bytes(colour)
    if transparent is not None:
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 1, 0,
                           index[transparent], 0)
    out += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)

    # Every pixel is a code of bits + 1 bits. The decoder adds a table
    # entry per code after the first; a clear code comes before the entry
    # that would make it read wider codes.
    clear = 1 << bits
    size = bits + 1
    codes = [clear]
    since_clear = 0
    for row in image:
        for colour in row:
            if since_clear == clear - 2:
                codes.append(clear)
                since_clear = 0
            codes.append(index[colour])
            since_clear += 1
    codes.append(clear + 1)
    stream = bytearray()
    accumulator = filled = 0
    for code in codes:
        accumulator |= code << filled
        filled += size
        while filled >= 8:
            stream.append(accumulator & 0xFF)
            accumulator >>= 8
            filled -= 8
    if filled:
        stream.append(accumulator & 0xFF)

    out.append(bits)
    for start in range(0, len(stream), 255):
        block = stream[start:start + 255]
        out.append(len(block))
        out += block
    out += b"\x00\x3B"
    return bytes(out)


# --- JPEG -----------------------------------------------------------------

ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43,
    36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53,
    60, 61, 54, 47, 55, 62, 63
]

# A flat, fine quantiser: the banner is small, and quality matters more.
QUANT = [4] * 64

DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16)
                             for size in range(1, 11)]
# Fixed lengths that a canonical code fits without an all-ones code.
DC_LENGTH = 4
AC_LENGTH = 8


def canonical(symbols):
    return {symbol: code for code, symbol in enumerate(symbols)}


DC_CODES = canonical(DC_SYMBOLS)
AC_CODES = canonical(AC_SYMBOLS)

COSINES = [[math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)]
           for u in range(8)]


SCALES = [math.sqrt(0.5) / 2 if u == 0 else 0.5 for u in range(8)]


def dct(block):
    """The 8x8 forward DCT, rows first, then columns."""
    rows = []
    for y in range(8):
        line = block[y * 8:y * 8 + 8]
        rows.append([
            SCALES[u] * sum(line[x] * COSINES[u][x] for x in range(8))
            for u in range(8)
        ])
    result = [0.0] * 64
    for u in range(8):
        for v in range(8):
            result[v * 8 + u] = SCALES[v] * sum(
                rows[y][u] * COSINES[v][y] for y in range(8))
    return result


class BitWriter:

    def __init__(self):
        self.out = bytearray()
        self.accumulator = 0
        self.filled = 0

    def write(self, value, length):
        for shift in range(length - 1, -1, -1):
            self.accumulator = (self.accumulator << 1) | ((value >> shift) & 1)
            self.filled += 1
            if self.filled == 8:
                self.out.append(self.accumulator)
                if self.accumulator == 0xFF:
                    self.out.append(0)
                self.accumulator = self.filled = 0

    def finish(self):
        if self.filled:
            self.write((1 << (8 - self.filled)) - 1, 8 - self.filled)
        return bytes(self.out)


def magnitude(value):
    size = abs(value).bit_length()
    bits = value if value >= 0 else value + (1 << size) - 1
    return size, bits


def huffman_segment(table_class, symbols, length):
    counts = [0] * 16
    counts[length - 1] = len(symbols)
    body = bytes([table_class]) + bytes(counts) + bytes(symbols)
    return b"\xFF\xC4" + struct.pack(">H", len(body) + 2) + body


def jpeg(image):
    height, width = len(image), len(image[0])
    planes = []
    for row in image:
        planes.append([(0.299 * r + 0.587 * g + 0.114 * b,
                        -0.168736 * r - 0.331264 * g + 0.5 * b + 128,
                        0.5 * r - 0.418688 * g - 0.081312 * b + 128)
                       for r, g, b in row])
    writer = BitWriter()
    previous = [0, 0, 0]
    for top in range(0, height, 8):
        for left in range(0, width, 8):
            for component in range(3):
                block = []
                for y in range(8):
                    source = planes[min(top + y, height - 1)]
                    for x in range(8):
                        block.append(source[min(left + x, width - 1)]
                                     [component] - 128)
                coefficients = dct(block)
                quantised = [
                    round(coefficients[ZIGZAG[k]] / QUANT[k])
                    for k in range(64)
                ]
                difference = quantised[0] - previous[component]
                previous[component] = quantised[0]
                size, bits = magnitude(difference)
                writer.write(DC_CODES[size], DC_LENGTH)
                writer.write(bits, size)
                run = 0
                for k in range(1, 64):
                    if quantised[k] == 0:
                        run += 1
                        continue
                    while run > 15:
                        writer.write(AC_CODES[0xF0], AC_LENGTH)
                        run -= 16
                    size, bits = magnitude(quantised[k])
                    writer.write(AC_CODES[(run << 4) | size], AC_LENGTH)
                    writer.write(bits, size)
                    run = 0
                if run:
                    writer.write(AC_CODES[0x00], AC_LENGTH)
    out = bytearray(b"\xFF\xD8")
    out += b"\xFF\xE0" + struct.pack(">H5sBBBHHBB", 16, b"JFIF\0", 1, 1, 0, 1,
                                     1, 0, 0)
    out += b"\xFF\xDB" + struct.pack(">HB", 67, 0) + bytes(QUANT)
    out += b"\xFF\xC0" + struct.pack(">HBHHB", 17, 8, height, width, 3)
    for component in (1, 2, 3):
        out += bytes([component, 0x11, 0])
    out += huffman_segment(0x00, DC_SYMBOLS, DC_LENGTH)
    out += huffman_segment(0x10, AC_SYMBOLS, AC_LENGTH)
    out += b"\xFF\xDA" + struct.pack(">HB", 12, 3)
    for component in (1, 2, 3):
        out += bytes([component, 0x00])
    out += bytes([0, 63, 0])
    out += writer.finish()
    out += b"\xFF\xD9"
    return bytes(out)


# --- the six pictures -----------------------------------------------------

CELL = hex_colour("#EFF5E4")


def background():
    light, dark = hex_colour("#D9E8C4"), hex_colour("#CCDFB3")
    image = canvas(16, 16, light)
    for y in range(16):
        for x in range(16):
            if (x + y) % 16 < 3:
                image[y][x] = dark
    return image


def button(top, bottom, border):
    width, height = 115, 32
    image = canvas(width, height, CELL)
    for y in range(1, height - 1):
        fill(image, 1, y, width - 1, y + 1,
             mix(top, bottom, (y - 1) / (height - 3)))
    fill(image, 2, 0, width - 2, 1, border)
    fill(image, 2, height - 1, width - 2, height, border)
    fill(image, 0, 2, 1, height - 2, border)
    fill(image, width - 1, 2, width, height - 2, border)
    for x, y in ((1, 1), (width - 2, 1), (1, height - 2),
                 (width - 2, height - 2)):
        image[y][x] = border
    fill(image, 3, 2, width - 3, 3, mix(top, (255, 255, 255), 0.6))
    return image


def banner():
    width, height = 558, 78
    left, right = hex_colour("#2F5B1E"), hex_colour("#8CC152")
    image = canvas(width, height, left)
    for x in range(width):
        colour = mix(left, right, x / (width - 1))
        for y in range(height):
            shade = 1.0 - 0.25 * abs(y - height / 2) / (height / 2)
            image[y][x] = tuple(round(c * shade) for c in colour)
    for i, (cx, radius) in enumerate(((430, 26), (480, 18), (520, 30),
                                      (395, 12))):
        cy = 39 + (i % 2) * 8 - 4
        tint = mix(hex_colour("#FFE27A"), (255, 255, 255), i * 0.15)
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if (0 <= y < height and 0 <= x < width and
                        (x - cx)**2 + (y - cy)**2 <= radius * radius):
                    image[y][x] = mix(image[y][x], tint, 0.55)
    text(image, 23, 23, "RUVOREVIV DEMO", 4, hex_colour("#1B3310"))
    text(image, 20, 20, "RUVOREVIV DEMO", 4, hex_colour("#FFF8DC"))
    return image


def preview():
    width, height = 149, 112
    frame = hex_colour("#435441")
    image = canvas(width, height, frame)
    fill(image, 2, 2, width - 2, height - 2, hex_colour("#1E2A1C"))
    colours = [hex_colour(c) for c in
               ("#E0533D", "#F2B134", "#4FB3BF", "#8CC152", "#9B59B6")]
    columns, rows, cell = 8, 6, 18
    x0 = (width - columns * cell) // 2
    y0 = (height - rows * cell) // 2
    for row in range(rows):
        for column in range(columns):
            colour = colours[(row * 5 + column * 3 + (row ^ column)) % 5]
            x, y = x0 + column * cell, y0 + row * cell
            fill(image, x + 1, y + 1, x + cell - 1, y + cell - 1, colour)
            fill(image, x + 3, y + 3, x + 7, y + 5,
                 mix(colour, (255, 255, 255), 0.6))
    return image


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    transparent = (255, 255, 255)
    pictures = {
        "bg.gif": gif(background()),
        "btn_green2.gif": gif(button(hex_colour("#D4EDA6"),
                                     hex_colour("#8CC152"),
                                     hex_colour("#4E7A2A"))),
        "btn_green2-o.gif": gif(button(hex_colour("#FFF4C2"),
                                       hex_colour("#F2C94C"),
                                       hex_colour("#8A6D1E"))),
        "top.jpg": jpeg(banner()),
        "null.gif": gif(canvas(1, 1, transparent), transparent),
        "gameprv.gif": gif(preview()),
    }
    for name, data in pictures.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
