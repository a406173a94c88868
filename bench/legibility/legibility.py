#!/usr/bin/python3
"""Legibility benchmark: how well OCR reads the program's font, beside TlwgMono in the same run.

Draws the Thai and English word lists with bilex-specimen, draws the same lines in TlwgMono
(1-bit, no smoothing, at the size where its Thai body is 9 pixels tall like ours), enlarges both
the same way (nearest neighbour), reads them with tesseract (-l tha / -l eng, --psm 7, one line
per image) and prints, for each face, the character error rate and the share of each letter read
right, worst first, with what it was read as. Targets: Thai CER no higher than TlwgMono's, every
consonant right in at least 90% of its samples, every vowel and mark in at least 75%.

  bench/legibility/legibility.py [--specimen build/bilex-specimen] [--scale 4] [--keep DIR]
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TLWG_MONO = "/usr/share/fonts/truetype/tlwg/TlwgMono.ttf"
BODY_ROWS = 9  # rows 3-11 of the program's cell: the height of a Thai consonant
MARGIN = 6  # blank pixels around the ink of a line, before enlarging

CONSONANTS = "กขคฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรฤลวศษสหฬอฮ"
VOWELS = "ะาำเแโใไๆฯ"
MARKS = "ฺุูิีึืัํ็่้๊๋์"
TONES = "่้๊๋"

# The specimen draws its first line at row 20; its glyphs reach 14 rows above the line's cell and
# 18 below it.
SHEET_FIRST_LINE = 20


def normalise(text):
    """The same text however OCR spells it: no spaces, ำ as one character, tone before ำ."""
    text = "".join(text.split())
    text = text.replace("\u0e4d\u0e32", "\u0e33")
    out = list(text)
    for i in range(len(out) - 1):
        if out[i] == "\u0e33" and out[i + 1] in TONES:
            out[i], out[i + 1] = out[i + 1], out[i]
    return "".join(out)


def align(truth, read):
    """Levenshtein alignment: the edit distance and, for each character of truth, what it was
    read as ('' when dropped)."""
    n, m = len(truth), len(read)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (truth[i - 1] != read[j - 1]))
    got = [""] * n
    i, j = n, m
    while i > 0 and j > 0:
        if d[i][j] == d[i - 1][j - 1] + (truth[i - 1] != read[j - 1]):
            got[i - 1] = read[j - 1]
            i, j = i - 1, j - 1
        elif d[i][j] == d[i - 1][j] + 1:
            i -= 1
        else:
            j -= 1
    return d[n][m], got


def ink_crop(img):
    """Black ink on white, trimmed to the ink with a margin: the same framing for both faces."""
    box = img.getbbox()
    if box is None:
        box = (0, 0, 1, 1)
    ink = img.crop(box)
    framed = Image.new("L", (ink.width + 2 * MARGIN, ink.height + 2 * MARGIN), 0)
    framed.paste(ink, (MARGIN, MARGIN))
    return framed.point(lambda v: 0 if v else 255)


def draw_ours(lines, specimen, tmp):
    # One sheet per line: on a shared sheet the lower marks of a line (rows 13-17) reach into
    # the rows above the next line's cell, and OCR would read that stray ink as part of it.
    def draw(i):
        sheet_path = os.path.join(tmp, f"sheet-{i:04d}.png")
        width = len(lines[i]) * 8 + 64
        subprocess.run([specimen, "--width", str(width), "--out", sheet_path],
                       input=lines[i].encode() + b"\n", check=True)
        sheet = Image.open(sheet_path).convert("L")
        y = SHEET_FIRST_LINE
        return ink_crop(sheet.crop((0, y - 14, width, y + 14 + 4)))

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        return list(pool.map(draw, range(len(lines))))


def tlwg_size():
    for size in range(8, 40):
        font = ImageFont.truetype(TLWG_MONO, size)
        img = Image.new("1", (64, 64), 0)
        draw = ImageDraw.Draw(img)
        draw.fontmode = "1"
        draw.text((8, 8), "ก", font=font, fill=1)
        box = img.getbbox()
        if box and box[3] - box[1] >= BODY_ROWS:
            return size
    sys.exit("legibility: TlwgMono never reaches a 9-pixel body")


def draw_tlwg(lines, size):
    # One glyph at a time in its monospace cell, each mark at the origin of the cell it belongs
    # to: the font draws its marks inside that cell. (Text layout through HarfBuzz puts them one
    # cell too far right with this font.)
    font = ImageFont.truetype(TLWG_MONO, size, layout_engine=ImageFont.Layout.BASIC)
    advance = font.getlength("ก")
    images = []
    for line in lines:
        img = Image.new("1", (int(len(line) * advance) + 64, size * 3), 0)
        draw = ImageDraw.Draw(img)
        draw.fontmode = "1"
        x = cell_x = 16.0
        for ch in line:
            if ch in MARKS:
                draw.text((cell_x, size), ch, font=font, fill=1)
            else:
                cell_x = x
                draw.text((x, size), ch, font=font, fill=1)
                x += advance
        images.append(ink_crop(img.convert("L")))
    return images


def ocr(images, lang, scale, tmp, tag):
    paths = []
    for i, img in enumerate(images):
        path = os.path.join(tmp, f"{tag}-{i:04d}.png")
        img.resize((img.width * scale, img.height * scale), Image.NEAREST).save(path)
        paths.append(path)

    def read(path):
        out = subprocess.run(["tesseract", path, "stdout", "-l", lang, "--psm", "7"],
                             capture_output=True, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
        return out.stdout.decode("utf-8", "replace")

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        return list(pool.map(read, paths))


def score(lines, reads):
    errors = total = 0
    seen = collections.Counter()
    right = collections.Counter()
    misread = collections.defaultdict(collections.Counter)
    for truth, read in zip(lines, reads):
        t, r = normalise(truth), normalise(read)
        distance, got = align(t, r)
        errors += distance
        total += len(t)
        for ch, g in zip(t, got):
            seen[ch] += 1
            if g == ch:
                right[ch] += 1
            else:
                misread[ch][g or "(none)"] += 1
    share = {ch: right[ch] / seen[ch] for ch in seen}
    return errors / max(total, 1), share, seen, misread


def report(name, result, letters):
    cer, share, seen, misread = result
    print(f"  {name}: character error rate {100 * cer:.1f}%")
    rows = sorted((share[ch], ch) for ch in letters if ch in seen)
    cells = []
    for s, ch in rows:
        shown = ("อ" + ch) if ch in MARKS else ch
        worst = ",".join(g if g != "(none)" else "-" for g, _ in misread[ch].most_common(2))
        cells.append(f"{shown} {100 * s:3.0f}% of {seen[ch]:<3d}" + (f" -> {worst}" if worst else ""))
    for i in range(0, len(cells), 4):
        print("    " + " | ".join(c.ljust(26) for c in cells[i:i + 4]))


def targets(ours, tlwg):
    cer, share, seen, _ = ours
    failed = []
    if cer > tlwg[0]:
        failed.append(f"CER {100 * cer:.1f}% above TlwgMono's {100 * tlwg[0]:.1f}%")
    for ch in CONSONANTS:
        if ch in seen and share[ch] < 0.9:
            failed.append(f"{ch} {100 * share[ch]:.0f}%")
    for ch in VOWELS + MARKS:
        if ch in seen and share[ch] < 0.75:
            failed.append(("อ" + ch if ch in MARKS else ch) + f" {100 * share[ch]:.0f}%")
    print("  targets: " + ("all met" if not failed else "missed: " + ", ".join(failed)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--specimen", default=os.path.join(ROOT, "build", "bilex-specimen"))
    parser.add_argument("--scale", type=int, default=4)
    parser.add_argument("--keep", help="keep the line images in this folder")
    parser.add_argument("--only", choices=["thai", "english"])
    args = parser.parse_args()

    size = tlwg_size()
    tmp_holder = None
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        tmp = args.keep
    else:
        tmp_holder = tempfile.TemporaryDirectory()
        tmp = tmp_holder.name
    for script, lang, letters in (("thai", "tha", CONSONANTS + VOWELS + MARKS),
                                  ("english", "eng", [chr(c) for c in range(33, 127)])):
        if args.only and args.only != script:
            continue
        with open(os.path.join(HERE, script + ".txt"), encoding="utf-8") as f:
            lines = [l.rstrip("\n") for l in f if l.strip()]
        print(f"{script}: {len(lines)} lines, enlarged x{args.scale}, TlwgMono at {size} px")
        ours = score(lines, ocr(draw_ours(lines, args.specimen, tmp), lang, args.scale, tmp,
                                script + "-bilex"))
        tlwg = score(lines, ocr(draw_tlwg(lines, size), lang, args.scale, tmp, script + "-tlwg"))
        report("bilex", ours, letters)
        report("TlwgMono", tlwg, letters)
        if script == "thai":
            targets(ours, tlwg)


if __name__ == "__main__":
    main()
