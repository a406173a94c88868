#!/usr/bin/python3
"""Legibility benchmark: how well two OCR readers read the program's font, beside TlwgMono.

Draws every word list with bilex-specimen and the same lines in TlwgMono (1-bit, no smoothing,
at the size where its Thai body is 9 pixels tall like ours), enlarges both the same way (nearest
neighbour, x2, x3 and x4), and reads them one line per image (--psm 7) with two tesseract models
that were trained apart: `tha` and the script model `Thai` (package tesseract-ocr-script-thai).
English lists are read with `eng` as well. For each list, scale and reader it prints both faces'
character error rates from the same run and their difference with a 95% bootstrap interval
(lines drawn again with replacement), the misreads among ผ ฝ พ ฟ, and whether each target is met:

  - Thai CER with `Thai` at least 2 points below TlwgMono's at x2, x3 and x4;
  - Thai CER with `tha` no higher than TlwgMono's;
  - misreads among ผ ฝ พ ฟ with `Thai` no more than TlwgMono's;
  - English CER within 0.5 points of TlwgMono's at every scale.

  bench/legibility/legibility.py [--specimen build/bilex-specimen] [--scales 2,3,4]
        [--lists thai,thai-prose,english,english-prose] [--letters] [--keep DIR] [--jobs 6]

--letters adds each letter's share read right, worst first, with what it was read as.
"""
import argparse
import collections
import hashlib
import os
import random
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
BOOTSTRAP_ROUNDS = 2000

CONSONANTS = "กขคฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรฤลวศษสหฬอฮ"
VOWELS = "ะาำเแโใไๆฯ"
MARKS = "ฺุูิีึืัํ็่้๊๋์"
TONES = "่้๊๋"
PHO = "ผฝพฟ"  # letters told apart by one stroke each, counted as a group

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


def draw_ours(lines, specimen, tmp, jobs):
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

    with ThreadPoolExecutor(max_workers=jobs) as pool:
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


def ocr(images, lang, scale, tmp, jobs):
    """Tesseract over all the images, in one batch per worker (a list file each, so that the
    model is loaded once per batch); the texts in the order of the images."""
    paths = []
    for img in images:
        big = img.resize((img.width * scale, img.height * scale), Image.NEAREST)
        key = hashlib.sha1(big.tobytes() + bytes(str(big.size), "ascii")).hexdigest()
        paths.append(os.path.join(tmp, f"{key}.png"))
        if not os.path.exists(paths[-1]):
            big.save(paths[-1])
    order = list(range(len(paths)))
    batches = [order[w::jobs] for w in range(jobs)]

    def read(batch):
        if not batch:
            return {}
        listing = os.path.join(tmp, f"list-{lang}-{scale}-{batch[0]}-{len(batch)}.txt")
        with open(listing, "w") as f:
            f.write("".join(paths[i] + "\n" for i in batch))
        out = subprocess.run(["tesseract", listing, "stdout", "-l", lang, "--psm", "7"],
                             capture_output=True, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
        texts = out.stdout.decode("utf-8", "replace").split("\f")
        return {i: texts[k] if k < len(texts) else "" for k, i in enumerate(batch)}

    found = {}
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for part in pool.map(read, batches):
            found.update(part)
    return [found[i] for i in order]


def line_scores(lines, reads):
    """Per line: (errors, characters, {letter: (seen, right)}, misreads among ผ ฝ พ ฟ),
    and over all lines what each letter was read as."""
    scores = []
    misread = collections.defaultdict(collections.Counter)
    for truth, read in zip(lines, reads):
        t, r = normalise(truth), normalise(read)
        distance, got = align(t, r)
        letters = collections.defaultdict(lambda: [0, 0])
        pho_confused = 0
        for ch, g in zip(t, got):
            letters[ch][0] += 1
            if g == ch:
                letters[ch][1] += 1
            else:
                misread[ch][g or "(none)"] += 1
                pho_confused += ch in PHO and g in PHO and g != ""
        scores.append((distance, len(t), dict(letters), pho_confused))
    return scores, misread


def cer(scores, picks=None):
    picks = range(len(scores)) if picks is None else picks
    errors = sum(scores[i][0] for i in picks)
    total = sum(scores[i][1] for i in picks)
    return errors / max(total, 1)


def pho_misreads(scores, picks=None):
    """Misreads of one of ผ ฝ พ ฟ as another of them, per 100 of their occurrences."""
    picks = range(len(scores)) if picks is None else picks
    seen = sum(scores[i][2].get(ch, (0, 0))[0] for i in picks for ch in PHO)
    return 100 * sum(scores[i][3] for i in picks) / max(seen, 1)


def difference(ours, theirs, measure, rng):
    """ours - theirs on the same lines, with a 95% bootstrap interval over the lines."""
    n = len(ours)
    point = measure(ours) - measure(theirs)
    spread = []
    for _ in range(BOOTSTRAP_ROUNDS):
        picks = [rng.randrange(n) for _ in range(n)]
        spread.append(measure(ours, picks) - measure(theirs, picks))
    spread.sort()
    return point, spread[int(0.025 * BOOTSTRAP_ROUNDS)], spread[int(0.975 * BOOTSTRAP_ROUNDS) - 1]


def letter_report(name, scores, misread, letters):
    seen, right = collections.Counter(), collections.Counter()
    for _, _, per_letter, _ in scores:
        for ch, (s, r) in per_letter.items():
            seen[ch] += s
            right[ch] += r
    rows = sorted((right[ch] / seen[ch], ch) for ch in letters if seen[ch])
    cells = []
    for share, ch in rows:
        shown = ("อ" + ch) if ch in MARKS else ch
        worst = ",".join(g if g != "(none)" else "-" for g, _ in misread[ch].most_common(2))
        cells.append(f"{shown} {100 * share:3.0f}% of {seen[ch]:<3d}" + (f" -> {worst}" if worst else ""))
    print(f"      {name}:")
    for i in range(0, len(cells), 4):
        print("        " + " | ".join(c.ljust(26) for c in cells[i:i + 4]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--specimen", default=os.path.join(ROOT, "build", "bilex-specimen"))
    parser.add_argument("--scales", default="2,3,4")
    parser.add_argument("--lists", default="thai,thai-prose,english,english-prose")
    parser.add_argument("--letters", action="store_true")
    parser.add_argument("--keep", help="keep the line images in this folder")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 2),
                        help="tesseract processes at a time (default: the cores, at most 6)")
    args = parser.parse_args()
    scales = [int(s) for s in args.scales.split(",")]

    size = tlwg_size()
    holder = None
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        tmp = args.keep
    else:
        holder = tempfile.TemporaryDirectory()
        tmp = holder.name
    rng = random.Random(2027)
    missed = []
    for name in args.lists.split(","):
        with open(os.path.join(HERE, name + ".txt"), encoding="utf-8") as f:
            lines = [l.rstrip("\n") for l in f if l.strip()]
        thai = name.startswith("thai")
        langs = ["Thai", "tha"] + ([] if thai else ["eng"])
        letters = CONSONANTS + VOWELS + MARKS if thai else [chr(c) for c in range(33, 127)]
        print(f"{name}: {len(lines)} lines, TlwgMono at {size} px; CER in %, bilex - TlwgMono "
              "with its 95% interval")
        faces = {"bilex": draw_ours(lines, args.specimen, tmp, args.jobs),
                 "TlwgMono": draw_tlwg(lines, size)}
        for scale in scales:
            for lang in langs:
                result = {face: line_scores(lines, ocr(images, lang, scale, tmp, args.jobs))
                          for face, images in faces.items()}
                ours, theirs = result["bilex"][0], result["TlwgMono"][0]
                d, low, high = difference(ours, theirs, cer, rng)
                row = (f"  x{scale} {lang:<4}  bilex {100 * cer(ours):5.2f}  TlwgMono "
                       f"{100 * cer(theirs):5.2f}  difference {100 * d:+5.2f} "
                       f"[{100 * low:+5.2f}, {100 * high:+5.2f}]")
                if thai:
                    p, plow, phigh = difference(ours, theirs, pho_misreads, rng)
                    row += (f"   ผฝพฟ misreads per 100: {pho_misreads(ours):4.1f} vs "
                            f"{pho_misreads(theirs):4.1f} ({p:+.1f} [{plow:+.1f}, {phigh:+.1f}])")
                print(row, flush=True)
                where = f"{name} x{scale} {lang}"
                if thai and lang == "Thai" and scale in (2, 3, 4) and d > -0.02:
                    missed.append(f"{where}: CER {100 * d:+.2f} points, not 2 below TlwgMono")
                if thai and lang == "tha" and d > 0:
                    missed.append(f"{where}: CER {100 * d:+.2f} points above TlwgMono")
                if thai and lang == "Thai" and p > 0:
                    missed.append(f"{where}: {p:+.1f} more ผฝพฟ misreads per 100 than TlwgMono")
                if not thai and lang == "eng" and d > 0.005:
                    missed.append(f"{where}: CER {100 * d:+.2f} points above TlwgMono")
                if args.letters:
                    for face, (scores, misread) in result.items():
                        letter_report(face, scores, misread, letters)
    print("targets: " + ("all met" if not missed else "missed:\n  " + "\n  ".join(missed)))


if __name__ == "__main__":
    main()
