#!/usr/bin/env python3
"""Draws the language library's pictures (toolbar glyphs, model pictures, splash, report logo, icons) as PNG
files in en/. Run by hand after changing a picture; the PNG files are kept in the repository."""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "en")


class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[bg for _ in range(w)] for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c, t=1):
        self.rect(x0, y0, x1, y0 + t, c)
        self.rect(x0, y1 - t, x1, y1, c)
        self.rect(x0, y0, x0 + t, y1, c)
        self.rect(x1 - t, y0, x1, y1, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.px[y][x] = c

    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(max(0, int(round(a))), min(self.w, int(round(b)))):
                    self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, t=2):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            self.rect(int(x - t / 2), int(y - t / 2), int(x - t / 2) + t, int(y - t / 2) + t, c)

    def blit(self, other, ox):
        for y in range(other.h):
            for x in range(other.w):
                self.dot(ox + x, y, other.px[y][x])

    def save(self, name):
        raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(HERE, name + ".png"), "wb") as f:
            f.write(png)


NAVY = (31, 63, 120, 255)
RED = (190, 40, 40, 255)
GREEN = (40, 140, 70, 255)
GREY = (150, 150, 150, 255)
LIGHT = (235, 240, 248, 255)
WHITE = (255, 255, 255, 255)
DARK = (40, 40, 40, 255)


def monitor(c, col):
    c.rect(8, 5, 24, 27, col)
    c.rect(10, 8, 22, 15, LIGHT)
    c.disc(16, 21, 3, WHITE)


def arrow(c, up, col):
    if up:
        c.poly([(16, 1), (25, 9), (7, 9)], col)
    else:
        c.poly([(16, 31), (25, 23), (7, 23)], col)


def glyph(kind, col):
    c = Canvas(32, 32)
    if kind == "upload":
        monitor(c, col)
        arrow(c, False, GREEN)
    elif kind == "download":
        monitor(c, col)
        arrow(c, True, GREEN)
    elif kind == "bpdata":
        c.rect(3, 3, 29, 29, WHITE)
        c.frame(3, 3, 29, 29, col)
        for i, h in enumerate((10, 16, 8, 20, 13)):
            c.rect(6 + i * 4, 26 - h, 9 + i * 4, 26, RED if i % 2 else col)
    elif kind == "edit":
        c.rect(5, 3, 23, 29, WHITE)
        c.frame(5, 3, 23, 29, col)
        c.line(12, 24, 27, 7, RED, 3)
    elif kind == "print":
        c.rect(9, 3, 23, 12, WHITE)
        c.frame(9, 3, 23, 12, col)
        c.rect(4, 12, 28, 24, col)
        c.rect(9, 20, 23, 29, WHITE)
        c.frame(9, 20, 23, 29, col)
    elif kind == "preview":
        c.rect(4, 3, 20, 27, WHITE)
        c.frame(4, 3, 20, 27, col)
        c.disc(20, 19, 6, col)
        c.disc(20, 19, 4, LIGHT)
        c.line(24, 23, 29, 29, col, 3)
    elif kind == "page":
        c.rect(7, 3, 25, 29, WHITE)
        c.frame(7, 3, 25, 29, col)
        for y in (9, 13, 17, 21):
            c.rect(10, y, 22, y + 2, GREY)
    elif kind == "pdf":
        c.rect(6, 3, 26, 29, WHITE)
        c.frame(6, 3, 26, 29, col)
        c.rect(9, 12, 23, 20, RED)
    elif kind == "help":
        c.disc(16, 16, 13, col)
        c.disc(16, 16, 10, WHITE)
        c.rect(14, 21, 18, 25, col)
        c.rect(14, 14, 18, 19, col)
        c.rect(11, 9, 21, 12, col)
        c.rect(18, 9, 21, 15, col)
    elif kind == "exit":
        c.rect(6, 3, 22, 29, col)
        c.rect(9, 6, 19, 29, LIGHT)
        c.line(16, 16, 30, 16, RED, 3)
        c.poly([(31, 16), (25, 10), (25, 22)], RED)
    return c


def greyed(c):
    """The disabled look of a glyph: every colour, red and green included, washed to a pale grey by its
    lightness, so that no part of a disabled button still looks live."""
    g = Canvas(c.w, c.h)
    for y in range(c.h):
        for x in range(c.w):
            r, gr, b, a = c.px[y][x]
            if a:
                v = 150 + round((0.30 * r + 0.59 * gr + 0.11 * b) * 0.4)
                g.px[y][x] = (v, v, v, a)
    return g


def strip(kind):
    s = Canvas(64, 32)
    s.blit(glyph(kind, NAVY), 0)
    s.blit(greyed(glyph(kind, NAVY)), 32)
    return s


def main():
    for name, kind in (("sbtUpload", "upload"), ("sbtDownload", "download"), ("sbtBPData", "bpdata"),
                       ("sbtEdit", "edit"), ("sbtHelp", "help"), ("sbtExit", "exit")):
        glyph(kind, NAVY).save(name)
    for name, kind in (("sbtPrint", "print"), ("sbtPrintPreview", "preview"), ("sbtPrintPage", "page"),
                       ("sbtPrintPDF", "pdf")):
        strip(kind).save(name)
    for model, col in (("Quel", (120, 60, 140, 255)), ("Merlo2", NAVY), ("Corra", (20, 120, 120, 255))):
        glyph("upload", col).save("sbtUpload" + model)
        glyph("download", col).save("sbtDownload" + model)
    splash = Canvas(400, 240, LIGHT)
    splash.rect(0, 0, 400, 48, NAVY)
    for x in range(20, 380):
        y = 150 - int(40 * math.sin(x / 30.0) * math.exp(-((x - 200) / 150.0) ** 2))
        splash.rect(x, y, x + 2, y + 3, RED)
    splash.disc(200, 200, 18, NAVY)
    splash.save("imgSplash")
    logo = Canvas(160, 48, WHITE)
    logo.rect(0, 0, 48, 48, NAVY)
    logo.disc(24, 24, 14, WHITE)
    logo.line(52, 24, 156, 24, RED, 3)
    logo.save("bmpReportLogo")
    for name, size in (("QUELVIN", 32), ("QUELVIN_DESKTOP", 64)):
        c = Canvas(size, size)
        c.disc(size / 2, size / 2, size / 2 - 1, NAVY)
        c.disc(size / 2, size / 2, size / 3, WHITE)
        c.rect(int(size * 0.45), int(size * 0.2), int(size * 0.55), int(size * 0.6), RED)
        c.save(name)


if __name__ == "__main__":
    main()
