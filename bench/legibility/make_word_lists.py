#!/usr/bin/python3
"""Writes the word lists of the legibility benchmark from tesseract's own dictionaries.

For every Thai letter, vowel and mark of the font it takes real words that contain it, and for
every consonant a set of syllables (Cา Cี เCา Cอง Cัน ไC Cุ C่า ...), so that each letter is
read in many places. The English list takes common words with every letter, capitals and digits.
The lists are written once and kept with the benchmark; run this again only to change them.

  bench/legibility/make_word_lists.py        (needs tesseract-ocr and tesseract-ocr-tha)
"""
import os
import random
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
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


def write(name, items, per_line):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        for i in range(0, len(items), per_line):
            f.write(" ".join(items[i:i + per_line]) + "\n")


if __name__ == "__main__":
    rng = random.Random(14)
    write("thai.txt", thai_items(rng), 4)
    write("english.txt", english_items(rng), 4)
