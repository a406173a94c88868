#!/usr/bin/python3
"""Writes the word lists of the legibility benchmark from tesseract's own dictionaries.

For every Thai letter, vowel and mark of the font it takes real words that contain it, and for
every consonant a set of syllables (Cา Cี เCา Cอง Cัน ไC Cุ C่า ...), so that each letter is
read in many places. The English list takes common words with every letter, capitals and digits.
With --prose it writes instead the two lists of running text, made from the project's own
writing rather than from tesseract's dictionary: Thai phrases from the starter dictionary's
translations and explanations and from the help pages, and English phrases from the READMEs.
The lists are written once and kept with the benchmark; run this again only to change them.

  bench/legibility/make_word_lists.py [--prose]   (needs tesseract-ocr and tesseract-ocr-tha)
"""
import glob
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TESSDATA = "/usr/share/tesseract-ocr/5/tessdata"

CONSONANTS = "กขคฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรฤลวศษสหฬอฮ"
VOWELS = "ะาำเแโใไๆฯ"
MARKS = "ฺุูิีึืัํ็่้๊๋์"
THAI = set(CONSONANTS + VOWELS + MARKS)
WORDS_PER_LETTER = 8


def dictionary(lang):
    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, lang + ".")
        subprocess.run(["combine_tessdata", "-u", os.path.join(TESSDATA, lang + ".traineddata"),
                        prefix], check=True, capture_output=True)
        out = os.path.join(tmp, "words.txt")
        subprocess.run(["dawg2wordlist", prefix + "lstm-unicharset", prefix + "lstm-word-dawg",
                        out], check=True, capture_output=True)
        with open(out, encoding="utf-8") as f:
            return [w.strip() for w in f if w.strip()]


def thai_items(rng):
    words = [w for w in dictionary("tha") if set(w) <= THAI and 2 <= len(w) <= 9]
    items = []
    for letter in CONSONANTS + VOWELS + MARKS:
        having = sorted(w for w in words if letter in w)
        items += rng.sample(having, min(WORDS_PER_LETTER, len(having)))
    for c in CONSONANTS:
        if c == "ฤ":
            items += ["ฤดู", "ฤทธิ์", "ฤกษ์", "อังกฤษ"]
            continue
        items += [c + "า", c + "ี", "เ" + c + "า", c + "อง", c + "ัน", "ไ" + c, c + "ุ", c + "่า",
                  c + "ิด", c + "ู", c + "ึก", c + "ือ", c + "้", "แ" + c + "่", c + "ำ", c + "ั้ง"]
    rng.shuffle(items)
    return items


def english_items(rng):
    words = [w for w in dictionary("eng") if w.isascii() and w.isalpha() and 3 <= len(w) <= 9]
    words = sorted(set(w.lower() for w in words))
    common = rng.sample(words, 300)
    items = []
    for i, w in enumerate(common):
        items.append(w if i % 3 else w.capitalize())
    items += [w.upper() for w in rng.sample(words, 80)]
    for letter in "abcdefghijklmnopqrstuvwxyz":
        having = [w for w in words if letter in w]
        items += rng.sample(having, 3)
    for _ in range(60):
        items.append(str(rng.randint(0, 99999)))
    items += ["QUEEN", "Quiet", "QUOTA", "MAIN", "MIMIC", "MOMENT", "1995", "10.50", "2001",
              "5551", "105", "50%", "(15)", "0.01", "ill", "1ll", "I1l", "Q0O", "S5S", "SOS"]
    rng.shuffle(items)
    return items


def thai_phrases(rng, count=250):
    """Lines of 20-40 cells: phrases from the dictionary's Thai fields and the help pages."""
    texts = []
    with open(os.path.join(ROOT, "data", "starter-dictionary.tsv"), encoding="utf-8") as f:
        for line in f:
            texts += line.rstrip("\n").split("\t")[1:]
    with open(os.path.join(ROOT, "data", "help", "help.txt"), encoding="utf-8") as f:
        texts += [l for l in f if not l.startswith("====")]
    runs = set()
    for text in texts:
        for run in re.findall(r"[\u0e01-\u0e5b]+(?: [\u0e01-\u0e5b]+)*", text):
            cells = sum(1 for ch in run if ch not in MARKS)
            if 2 <= cells <= 24:
                runs.add(run)
    runs = sorted(runs)
    rng.shuffle(runs)
    lines, line = [], []
    for run in runs:
        line.append(run)
        cells = sum(1 for ch in " ".join(line) if ch not in MARKS)
        if cells >= 20:
            if cells <= 40:
                lines.append(" ".join(line))
            line = []
    return lines[:count]


def english_phrases(rng, count=150):
    """Plain sentences of the READMEs cut into runs of three to six words."""
    words = []
    for path in sorted(glob.glob(os.path.join(ROOT, "**", "README.md"), recursive=True)):
        if "/build" in path:
            continue
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"`[^`]*`|\([^)]*\)|\[[^\]]*\]", " ", f.read())
        for line in text.splitlines():
            if line.startswith(("#", "    ", "|")):
                continue
            words += [w for w in line.split() if re.fullmatch(r"[A-Za-z0-9][A-Za-z0-9'%-]*[,.;:]?", w)]
    runs = []
    i = 0
    while i < len(words):
        n = rng.randint(3, 6)
        runs.append(" ".join(words[i:i + n]))
        i += n
    return rng.sample([r for r in runs if 12 <= len(r) <= 40], count)


def write(name, items, per_line):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        for i in range(0, len(items), per_line):
            f.write(" ".join(items[i:i + per_line]) + "\n")


if __name__ == "__main__":
    if "--prose" in sys.argv[1:]:
        rng = random.Random(22)
        write("thai-prose.txt", thai_phrases(rng), 1)
        write("english-prose.txt", english_phrases(rng), 1)
    else:
        rng = random.Random(14)
        write("thai.txt", thai_items(rng), 4)
        write("english.txt", english_items(rng), 4)
