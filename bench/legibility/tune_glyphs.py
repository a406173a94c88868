#!/usr/bin/python3
"""Proposes changes to the Thai glyphs of text/font_thai.h, a pixel at a time, for how well
two OCR readers read them. It never writes the font: it prints each glyph it would change, before
and after, and writes the whole proposal to --out (a copy of the header), to be judged by eye in
words and on the benchmark's lists before any of it is drawn into the font.

For each glyph named, it tries every change of one pixel that keeps the glyph a clean stroke
drawing in its place in the cell: a pixel added beside the ink or taken away, or moved by one
place. A change must keep the glyph's top and bottom rows and its use of column 0, the zone of
its kind, the pixels of the glyph it builds on, the number of its separate parts and of its
closed counters, and the distance of the look-alike pairs that the font's tests check. It may not
move a pixel out of the middle of a straight stroke, put a bump on the side of one, nor grow an
ascender or descender where the glyph has none; and the glyph it leaves must have no more stroke
ends, solid 2 by 2 blocks, lone pixels or jogs (a pixel of a straight stroke moved one place
aside, the rule of the font's tests) than the glyph had. That last check looks at the result, so
that no two steps can do what one may not: a pixel added beside a stem and the stem's own pixel
then taken make a jog, which is refused.

Every change is drawn into a tuning list of real Thai words and syllables (made from tesseract's
dictionary, without a word of the benchmark's lists, so that the benchmark stays a fair check) and
read by both readers, tesseract's `tha` and `Thai` models; a change is scored by the characters
both read wrong, plus, for each letter, the reads it lacks to reach its target share (90% for a
consonant, 75% for a vowel or mark; --short-weight counts these more). The best change is taken
into the proposal when it helps both readers' sum by more than noise; rounds go on until none
helps.

The lines are drawn here, not by bilex-specimen, for speed: the glyph pictures are read from the
header and placed by the program's own rules (a mark over the cell before it, a tone mark raised
over an upper vowel, or over the cell before ำ), and a start-up check compares the result with
bilex-specimen pixel for pixel.

  bench/legibility/tune_glyphs.py [--glyphs ฬฒ่] [--rounds 3] [--far] [--short-weight 1]
        [--lines 80] [--jobs 6] [--out proposal.h]
        [--font text/font_thai.h] [--specimen build/bilex-specimen]
"""
import argparse
import collections
import hashlib
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from PIL import Image

import legibility as L
import make_word_lists as M

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

CODE = {ch: 161 + i for i, ch in enumerate("กขคฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรฤลวศษสหฬอฮ")}
CODE.update({"ะ": 204, "า": 206, "ำ": 207, "เ": 208, "แ": 209, "โ": 210, "ใ": 211, "ไ": 212,
             "ๆ": 213, "ฯ": 214, "ฺ": 205, "ุ": 215, "ู": 216, "ิ": 217, "ี": 218, "ึ": 219,
             "ื": 220, "ั": 221, "ํ": 222, "็": 223, "่": 224, "้": 225, "๊": 226, "๋": 227,
             "์": 228})
TONE_OR_THANTHAKHAT = {224, 225, 226, 227, 228}
MARK_CODES = {92, 205, 235} | set(range(215, 229))
SHIFTED_MARKS = {205, 222, 224, 225, 226, 227, 228, 235}
RAISING = set(range(217, 223))
BUILDS_ON = {185: 184, 187: 186, 189: 188, 194: 180, 197: 163, 199: 195, 207: 206, 218: 217}
TOUCH_COLUMN_0 = {164, 169, 173, 174, 175, 183, 198, 200}
TARGET = {ch: 0.9 if ch in L.CONSONANTS else 0.75 for ch in L.CONSONANTS + L.VOWELS + L.MARKS}
# The look-alike pairs of tests/test_text_font.cpp with the distance each must keep.
PAIRS = [("ม", "บ", 6), ("ม", "น", 6), ("น", "แ", 6), ("ท", "ก", 6), ("ท", "ห", 6), ("ด", "ค", 6),
         ("ด", "ต", 4), ("ด", "ถ", 4), ("ถ", "ภ", 4), ("ภ", "ฎ", 4), ("ฎ", "ฏ", 4), ("ข", "ช", 2),
         ("ข", "บ", 6), ("ข", "ย", 6), ("บ", "ย", 6), ("ซ", "ช", 6), ("ผ", "พ", 5), ("ฝ", "ฟ", 5),
         ("ฟ", "ฬ", 4), ("ร", "ธ", 6), ("ว", "ร", 6), ("ว", "ค", 6), ("ง", "ย", 6), ("จ", "อ", 6),
         ("จ", "ฉ", 3), ("อ", "ฮ", 3), ("ค", "ศ", 2), ("ล", "ส", 2), ("ล", "ถ", 6), ("บ", "ป", 3),
         ("ผ", "ฝ", 3), ("พ", "ฟ", 3), ("ถ", "ฤ", 2), ("ณ", "ญ", 4), ("ฒ", "ณ", 4), ("ฑ", "ท", 6),
         ("ษ", "บ", 6), ("ฯ", "ๆ", 6), ("ั", "้", 6), ("ั", "ิ", 6), ("ุ", "ู", 6), ("ิ", "ี", 3),
         ("ี", "ื", 2), ("ิ", "ึ", 3), ("๊", "้", 6), ("่", "์", 6)]
SCALE = 4
# A glyph's picture in the header: own(code, R"(rows)", top, left) or whole(code, base, ...).
BLOCK = r'(?:own|whole)\(%d(?:, \d+)?,\s*R"\((.*?)\)"(?:,\s*(-?\d+))?(?:,\s*(-?\d+))?'


# The font as the header draws it.

def picture_rows(text):
    return [r.strip() for r in text.strip("\n").split("\n") if r.strip()]


def pixels_of(rows, top, left=0):
    return {(left + x, top + y) for y, r in enumerate(rows) for x, ch in enumerate(r) if ch == "#"}


def read_font(source):
    glyphs = {}
    for m in re.finditer(BLOCK.replace("%d", r"(\d+)"), source, re.S):
        glyphs[int(m.group(1))] = pixels_of(picture_rows(m.group(2)), int(m.group(3) or 0),
                                            int(m.group(4) or 0))
    mai_tho = re.search(r'kMaiTho = R"\((.*?)\)"', source, re.S).group(1)
    glyphs[225] = pixels_of(picture_rows(mai_tho), -4)
    glyphs[235] = glyphs[221] | {(x, y - 5) for x, y in glyphs[225]}
    return glyphs


def write_font(source, glyphs):
    """The header with the pictures of every changed glyph redrawn in their frames."""
    before = read_font(source)
    for code, px in glyphs.items():
        if code in (225, 235) or px == before.get(code):
            continue
        m = re.search(BLOCK % code, source, re.S)
        top, left = int(m.group(2) or 0), int(m.group(3) or 0)
        source = source[:m.start(1)] + redraw(m.group(1), px, top, left) + source[m.end(1):]
    if glyphs[225] != before[225]:
        m = re.search(r'kMaiTho = R"\((.*?)\)"', source, re.S)
        source = source[:m.start(1)] + redraw(m.group(1), glyphs[225], -4, 0) + source[m.end(1):]
    return source


def redraw(body, px, top, left):
    rows = picture_rows(body)
    first = body.strip("\n").split("\n")[0]
    indent = first[:len(first) - len(first.lstrip())]
    height, width = len(rows), len(rows[0])
    assert all(top <= y < top + height and left <= x < left + width for x, y in px)
    lines = [indent + "".join("#" if (left + x, top + y) in px else "." for x in range(width))
             for y in range(height)]
    return "\n" + "\n".join(lines) + "\n" + body.split("\n")[-1]


# Lines drawn as the program draws them.

def codes_of(text):
    out, chars, k = [], list(text), 0
    while k < len(chars):
        u = chars[k]
        after = chars[k + 1] if k + 1 < len(chars) else ""
        if u == "ั" and after == "้":
            out.append(235)
            k += 2
            continue
        code = CODE.get(u, ord(u) if ord(u) < 127 else 63)
        if code in TONE_OR_THANTHAKHAT and after == "ำ":
            out += [207, code]
            k += 2
            continue
        out.append(code)
        k += 1
    return out


def draw_line(glyphs, text, arrays):
    codes = codes_of(text)
    sheet = np.zeros((40, len(codes) * 8 + 64), dtype=np.uint8)
    pen, previous = 8, 32
    for c in codes:
        x, y = pen, 20
        if c in MARK_CODES:
            if c in SHIFTED_MARKS and previous == 207:
                x, y = x - 8, y - 5
            elif c in SHIFTED_MARKS and previous in RAISING:
                y -= 5
            x -= 8
        elif c == 32:
            pen += 8
            previous = c
            continue
        if c not in MARK_CODES:
            pen += 8
        previous = c
        x0, y0, a = glyph_array(glyphs[c], arrays)
        sheet[y + y0:y + y0 + a.shape[0], x + x0:x + x0 + a.shape[1]] |= a
    return sheet


def glyph_array(px, arrays):
    key = frozenset(px)
    if key not in arrays:
        x0, y0 = min(x for x, _ in px), min(y for _, y in px)
        a = np.zeros((max(y for _, y in px) - y0 + 1, max(x for x, _ in px) - x0 + 1), np.uint8)
        for x, y in px:
            a[y - y0, x - x0] = 1
        arrays[key] = (x0, y0, a)
    return arrays[key]


def line_image(glyphs, text, arrays):
    """Black on white, cut to the ink with the benchmark's margin, enlarged."""
    a = draw_line(glyphs, text, arrays)
    ys, xs = np.nonzero(a)
    a = a[ys.min():ys.max() + 1, xs.min():xs.max() + 1] if len(ys) else np.zeros((1, 1), np.uint8)
    a = np.where(np.pad(a, L.MARGIN) > 0, 0, 255).astype(np.uint8)
    return np.repeat(np.repeat(a, SCALE, axis=0), SCALE, axis=1)


def check_drawing(glyphs, lines, specimen):
    """The lines drawn here must be the lines bilex-specimen draws."""
    arrays = {}
    with tempfile.TemporaryDirectory() as tmp:
        for line in lines:
            width = len(codes_of(line)) * 8 + 64
            path = os.path.join(tmp, "line.png")
            subprocess.run([specimen, "--width", str(width), "--out", path],
                           input=line.encode() + b"\n", check=True)
            theirs = np.array(Image.open(path).convert("L"))[:40, :width] > 0
            if not (theirs == (draw_line(glyphs, line, arrays) > 0)).all():
                sys.exit(f"tune_glyphs: the drawing differs from bilex-specimen's in: {line}")


# Reading.

class Reader:
    """One tesseract model over many line images at once, a batch per worker, remembered by
    their pixels."""

    def __init__(self, lang, workers):
        self.known = {}
        self.lang = lang
        self.workers = workers

    def read(self, images):
        keys = [hashlib.sha1(bytes(str(a.shape), "ascii") + a.tobytes()).hexdigest()
                for a in images]
        new = {}
        for k, a in zip(keys, images):
            if k not in self.known:
                new.setdefault(k, a)
        batches = [list(new.items())[i::self.workers] for i in range(self.workers)]
        with tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None) \
                as tmp, ThreadPoolExecutor(self.workers) as pool:
            for batch in pool.map(lambda b: self.read_batch(b, tmp), batches):
                self.known.update(batch)
        return [self.known[k] for k in keys]

    def read_batch(self, batch, tmp):
        if not batch:
            return {}
        paths = []
        for k, a in batch:
            paths.append(os.path.join(tmp, k + ".pgm"))
            with open(paths[-1], "wb") as f:
                f.write(b"P5\n%d %d\n255\n" % (a.shape[1], a.shape[0]) + a.tobytes())
        listing = os.path.join(tmp, batch[0][0] + ".txt")
        with open(listing, "w") as f:
            f.write("\n".join(paths) + "\n")
        out = subprocess.run(["tesseract", listing, "stdout", "-l", self.lang, "--psm", "7"],
                             capture_output=True, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
        texts = out.stdout.decode("utf-8", "replace").split("\f")
        return {k: texts[i] if i < len(texts) else "" for i, (k, _) in enumerate(batch)}


# The search.

def zone(code):
    if code == 207:
        return -3, 11, -5, 7
    if 161 <= code <= 214 and code != 205:
        return 0, 13, 0 if code in TOUCH_COLUMN_0 else 1, 7
    return {205: (13, 14, 1, 7), 215: (13, 17, 1, 7), 216: (13, 17, 1, 7), 222: (-3, 0, 1, 7),
            223: (-6, -1, 1, 7), 225: (-4, -1, 1, 8), 227: (-4, 0, 1, 8),
            228: (-4, 0, 1, 7)}.get(code, (-4, -1, 1, 7))


def parts(px):
    left, count = set(px), 0
    while left:
        count += 1
        stack = [left.pop()]
        while stack:
            x, y = stack.pop()
            for q in ((x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                if q in left:
                    left.remove(q)
                    stack.append(q)
    return count


def counters(px):
    """The number of closed counters: blank regions that do not reach the glyph's edge."""
    xs, ys = [x for x, _ in px], [y for _, y in px]
    box = (min(xs) - 1, max(xs) + 1, min(ys) - 1, max(ys) + 1)
    blank = {(x, y) for x in range(box[0], box[1] + 1) for y in range(box[2], box[3] + 1)} - px
    count = 0
    while blank:
        stack = [blank.pop()]
        edge = False
        while stack:
            x, y = stack.pop()
            edge |= x in (box[0], box[1]) or y in (box[2], box[3])
            for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if q in blank:
                    blank.remove(q)
                    stack.append(q)
        count += not edge
    return count


def jogs(px):
    """The places where a straight stroke steps one pixel aside, as tests/test_text_font.cpp
    finds them: an open blank place with ink before and after it along the stroke (for a
    horizontal stroke two places on either side), and ink on one side only that stands alone
    across the stroke."""
    xs, ys = [x for x, _ in px], [y for _, y in px]
    box = (min(xs) - 1, max(xs) + 1, min(ys) - 1, max(ys) + 1)
    outside, stack = set(), [(box[0], box[2])]
    while stack:
        x, y = stack.pop()
        if not (box[0] <= x <= box[1] and box[2] <= y <= box[3]) or (x, y) in px or \
                (x, y) in outside:
            continue
        outside.add((x, y))
        stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    found = set()
    for x, y in outside:
        for dx, dy, sx, sy in ((0, 1, 1, 0), (1, 0, 0, 1)):
            if (x - dx, y - dy) not in px or (x + dx, y + dy) not in px:
                continue
            if dx and ((x - 2, y) not in px or (x + 2, y) not in px):
                continue
            one, other = (x + sx, y + sy) in px, (x - sx, y - sy) in px
            if one == other:
                continue
            s = 1 if one else -1
            bx, by = x + s * sx, y + s * sy
            if (bx - dx, by - dy) not in px and (bx + dx, by + dy) not in px:
                found.add((x, y))
    return found


def untidiness(px):
    """Stroke ends, solid 2 by 2 blocks, lone pixels and jogs: none of them may grow."""
    def neighbours(x, y):
        return [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                if (dx or dy) and (x + dx, y + dy) in px]

    def is_end(x, y):  # one neighbour, or two that touch each other: the tip of a stroke
        n = neighbours(x, y)
        return len(n) == 1 or (len(n) == 2 and max(abs(n[0][0] - n[1][0]),
                                                   abs(n[0][1] - n[1][1])) == 1)
    ends = sum(is_end(x, y) for x, y in px)
    lone = sum(not neighbours(x, y) for x, y in px)
    blocks = sum({(x + 1, y), (x, y + 1), (x + 1, y + 1)} <= px for x, y in px)
    return ends, blocks, lone, len(jogs(px))


def distance(a, b):
    return min(len(a ^ {(x + dx, y) for x, y in b}) for dx in (-1, 0, 1))


def in_straight_stroke(px, p):
    x, y = p
    up_down = (x, y - 1) in px and (x, y + 1) in px
    sideways = (x - 1, y) in px and (x + 1, y) in px
    return (up_down and (x - 1, y) not in px and (x + 1, y) not in px) or \
           (sideways and (x, y - 1) not in px and (x, y + 1) not in px)


def bump(px, p):
    """p would stick out of the side of a straight stroke, touching nothing else."""
    x, y = p
    for (qx, qy), vertical in (((x - 1, y), True), ((x + 1, y), True), ((x, y - 1), False),
                               ((x, y + 1), False)):
        if (qx, qy) not in px:
            continue
        if vertical and (qx, qy - 1) in px and (qx, qy + 1) in px:
            if not any((x + dx, y + dy) in px for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                       if (dx or dy) and x + dx != qx):
                return True
        if not vertical and (qx - 1, qy) in px and (qx + 1, qy) in px:
            if not any((x + dx, y + dy) in px for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                       if (dx or dy) and y + dy != qy):
                return True
    return False


def changes(glyphs, code, far=False):
    """Every allowed one-pixel change of the glyph: (what, new pixels). With far, a pixel may
    also move to any free place beside the ink."""
    px = glyphs[code]
    top, bottom, left, right = zone(code)
    under = glyphs[BUILDS_ON[code]] if code in BUILDS_ON else set()
    first_row, last_row = min(y for _, y in px), max(y for _, y in px)
    first_col, last_col = min(x for x, _ in px), max(x for x, _ in px)
    count = parts(px)
    closed = counters(px)
    untidy = untidiness(px)
    base_letter = 161 <= code <= 214 and code != 207

    def allowed(new):
        if not new or min(y for _, y in new) != first_row or max(y for _, y in new) != last_row:
            return False
        xs = [x for x, _ in new]
        if min(xs) < left or max(xs) > right or (code in TOUCH_COLUMN_0) != (min(xs) == 0):
            return False
        if code == 207 and ((min(xs), max(xs)) != (first_col, last_col) or
                            any(x >= 0 for x, _ in new ^ px)):
            return False  # only the circle is ำ's own; the rest is า
        if not under <= new or parts(new) > count or counters(new) != closed:
            return False
        if any(now > before for now, before in zip(untidiness(new), untidy)):
            return False
        for p in new - px:  # no new ascender or descender
            if base_letter and (p[1] < 3 or p[1] > 11):
                if not any(abs(q[0] - p[0]) + abs(q[1] - p[1]) == 1 and (q[1] < 3) == (p[1] < 3)
                           and (q[1] < 3 or q[1] > 11) for q in px):
                    return False
        return True

    near = {(x + dx, y + dy) for x, y in px for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    found = []
    for p in sorted(near):
        if (p in px and in_straight_stroke(px, p)) or (p not in px and bump(px, p)):
            continue
        if allowed(px ^ {p}):
            found.append((f"{'take' if p in px else 'add'} {p}", px ^ {p}))
    for p in sorted(px):
        if in_straight_stroke(px, p):
            continue
        for q in ((p[0] + 1, p[1]), (p[0] - 1, p[1]), (p[0], p[1] + 1), (p[0], p[1] - 1)):
            new = (px - {p}) | {q}
            if q not in px and not bump(px, q) and allowed(new):
                found.append((f"move {p} to {q}", new))
        if far:
            for q in sorted(near - px):
                new = (px - {p}) | {q}
                if abs(q[0] - p[0]) + abs(q[1] - p[1]) > 1 and not bump(px, q) and allowed(new):
                    found.append((f"move {p} to {q}", new))
    return found


def with_glyph(glyphs, code, px):
    """The font with one glyph changed, and the glyphs built on it following."""
    font = dict(glyphs)
    font[code] = px
    for c, b in BUILDS_ON.items():
        if b == code:
            font[c] = px | (glyphs[c] - glyphs[code])
    font[235] = font[221] | {(x, y - 5) for x, y in font[225]}
    return font, {c for c in font if font[c] != glyphs.get(c)}


def pairs_kept(font, changed):
    return all(distance(font[CODE[a]], font[CODE[b]]) >= least for a, b, least in PAIRS
               if CODE[a] in changed or CODE[b] in changed)


READERS = ("tha", "Thai")


class Tuner:
    """The search over one tuning list, read by both readers; a line's stats hold both reads."""

    def __init__(self, glyphs, lines, workers):
        self.glyphs, self.lines = glyphs, lines
        self.codes = [set(codes_of(line)) for line in lines]
        self.readers = [Reader(lang, workers) for lang in READERS]
        self.arrays, self.scored = {}, {}
        self.stats = self.read(glyphs, range(len(lines)))

    def read(self, font, indexes):
        indexes = list(indexes)
        images = [line_image(font, self.lines[i], self.arrays) for i in indexes]
        texts = list(zip(*(reader.read(images) for reader in self.readers)))
        return [self.both_scores(self.lines[i], t) for i, t in zip(indexes, texts)]

    def both_scores(self, truth, reads):
        """The stats of one line summed over the readers' reads of it."""
        errors, seen, right = 0, collections.Counter(), collections.Counter()
        for read in reads:
            e, s, r = self.line_score(truth, read)
            errors, seen, right = errors + e, seen + s, right + r
        return errors, seen, right

    def line_score(self, truth, read):
        if (truth, read) not in self.scored:
            t = L.normalise(truth)
            errors, got = L.align(t, L.normalise(read))
            right = collections.Counter(ch for ch, g in zip(t, got) if g == ch)
            self.scored[truth, read] = (errors, collections.Counter(t), right)
        return self.scored[truth, read]

    short_weight = 1.0
    line_limit = None  # at most this many lines read for each change

    def cost(self, stats):
        seen, right = collections.Counter(), collections.Counter()
        for _, s, r in stats:
            seen.update(s)
            right.update(r)
        short = sum(max(0.0, TARGET[ch] * seen[ch] - right[ch]) for ch in TARGET if seen[ch])
        return sum(e for e, _, _ in stats) + self.short_weight * short

    def round(self, code, far=False):
        """Keeps the best change of the glyph if it helps; returns what it did."""
        tried = []
        for what, px in changes(self.glyphs, code, far):
            font, changed = with_glyph(self.glyphs, code, px)
            if pairs_kept(font, changed):
                lines = [i for i, cs in enumerate(self.codes) if cs & changed][:self.line_limit]
                tried.append((what, px, font, lines))
        images = [line_image(font, self.lines[i], self.arrays)
                  for _, _, font, lines in tried for i in lines]
        texts = iter(list(zip(*(reader.read(images) for reader in self.readers))))
        now = self.cost(self.stats)
        best = None
        for what, px, font, lines in tried:
            stats = list(self.stats)
            for i in lines:
                stats[i] = self.both_scores(self.lines[i], next(texts))
            key = (self.cost(stats), len(px))
            if best is None or key < best[0]:
                best = (key, what, font, stats)
        if best is None or best[0][0] > now - 3:  # a gain of a read or two is within the noise
            return None, now
        self.glyphs, self.stats = best[2], best[3]
        return best[1], best[0][0]


def tuning_lines():
    """Real words with each letter and syllables of each consonant, none in thai.txt."""
    rng = random.Random(2027)
    benchmark = set()
    for name in ("thai.txt", "thai-prose.txt"):
        with open(os.path.join(HERE, name), encoding="utf-8") as f:
            benchmark |= set(f.read().split())
    words = [w for w in M.dictionary("tha")
             if set(w) <= M.THAI and 2 <= len(w) <= 9 and w not in benchmark]
    items = []
    for letter in M.CONSONANTS + M.VOWELS + M.MARKS:
        having = sorted(w for w in words if letter in w)
        items += rng.sample(having, min(48, len(having)))
    for c in M.CONSONANTS:
        if c == "ฤ":
            items += ["พฤกษ์", "ทฤษฎี", "พฤติ"]
            continue
        items += [c + "ะ", c + "าย", c + "ิ่ง", c + "ู้", c + "ื่อ", "เ" + c + "ิน", "โ" + c + "น",
                  c + "ี่", c + "ั่ว", c + "ัก", c + "ึ้น", c + "่ำ", c + "ุ่ม", c + "ิ๊ก", c + "ั๋ว",
                  c + "็ก", c + "์", "ใ" + c, c + "อ", "แ" + c + "ง"]
    rng.shuffle(items)
    return [" ".join(items[i:i + 4]) for i in range(0, len(items), 4)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=os.path.join(ROOT, "text", "font_thai.h"))
    parser.add_argument("--specimen", default=os.path.join(ROOT, "build", "bilex-specimen"))
    parser.add_argument("--glyphs", default=L.CONSONANTS + L.VOWELS + L.MARKS.replace("ฺ", ""))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--short-weight", type=float, default=1.0,
                        help="weight of the reads the letters lack to reach their targets")
    parser.add_argument("--far", action="store_true",
                        help="let a pixel move anywhere beside the ink (slower)")
    parser.add_argument("--lines", type=int, help="read at most this many lines for a change")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 2),
                        help="tesseract processes at a time (default: the cores, at most 6)")
    parser.add_argument("--out", default="proposal.h", help="where the proposal is written")
    args = parser.parse_args()

    with open(args.font, encoding="utf-8") as f:
        source = f.read()
    lines = tuning_lines()
    glyphs = read_font(source)
    check_drawing(glyphs, lines[:40], args.specimen)
    tuner = Tuner(glyphs, lines, args.jobs)
    tuner.short_weight = args.short_weight
    tuner.line_limit = args.lines
    print(f"{len(lines)} tuning lines, cost {tuner.cost(tuner.stats):.1f} (both readers)",
          flush=True)
    for n in range(args.rounds):
        changed_any = False
        for ch in args.glyphs:
            before = tuner.glyphs[CODE[ch]]
            what, cost = tuner.round(CODE[ch], args.far)
            if what:
                changed_any = True
                print(f"round {n + 1} {ch}: {what}, cost {cost:.1f}", flush=True)
                print(side_by_side(before, tuner.glyphs[CODE[ch]]), flush=True)
                with open(args.out, "w", encoding="utf-8") as f:
                    f.write(write_font(source, tuner.glyphs))
        if not changed_any:
            break
    print(f"proposal in {args.out}; nothing of it is in {args.font} until it is drawn there")


def side_by_side(before, after):
    """The glyph before and after a change, as the header draws it."""
    both = before | after
    xs, ys = [x for x, _ in both], [y for _, y in both]
    rows = []
    for y in range(min(ys), max(ys) + 1):
        row = [("#" if (x, y) in px else ".") for px in (before, after)
               for x in range(min(xs), max(xs) + 1)]
        width = max(xs) - min(xs) + 1
        rows.append("    " + "".join(row[:width]) + "  ->  " + "".join(row[width:]))
    return "\n".join(rows)


if __name__ == "__main__":
    main()
