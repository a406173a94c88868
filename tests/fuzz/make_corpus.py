#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into corpus/TARGET/: a few small inputs that reach
the main paths of each reader. Run it from anywhere; it rewrites the seeds it owns."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def seed(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# UTF-8 both ways: plain, Thai with a tone mark over SARA AM, the joined pair, broken forms.
seed("utf8", "latin", "Hello, world! caf\u00e9")
seed("utf8", "thai", "\u0e19\u0e49\u0e33 \u0e1e\u0e08\u0e19\u0e32\u0e19\u0e38\u0e01\u0e23\u0e21 \u0e31\u0e49")
seed("utf8", "broken", b"A\xc1\x81B\xe0\x81\x81C\xf0\x80\x81\x81D\xed\xa0\x80E\xff")
seed("utf8", "codes", bytes([183, 207, 225, 221, 207, 225, 221, 225, 160, 65, 0, 9, 235]))

# Key scripts: the first byte picks where the script is cut in two.
seed("key_script", "keys", b"\x10\"apple\" Enter wait:500 [ Ctrl-Q Ctrl-C ] shot:a.png Esc")
seed("key_script", "numbers", b"\x07byte:0x41 scan:59 byte:255 wait:0x10 F1 PgDn Alt-X")
seed("key_script", "broken", b"\x03[ [ wait:99999999999 \"a\\q\" ] ]")

# Printer streams: byte 0 picks the paper (odd: A4), byte 1 how the bytes are cut into pieces.
ESC = b"\x1b"


def image(mode, columns):
    return ESC + b"*" + bytes([mode]) + struct.pack("<H", columns) + bytes(
        (i * 37) & 0xFF for i in range(columns))


seed("printout", "images", b"\x00\x05" + ESC + b"@" + ESC + b"3\x18" + image(0, 40) + b"\r\n" +
     image(1, 30) + b"\r\n" + ESC + b"K\x10\x00" + bytes(range(16)) + ESC + b"J\x30" + b"\x0c")
seed("printout", "text", b"\x01\x09" + ESC + b"@Hello" + ESC + b"D\x08\x10\x00\tX\r\n" + ESC +
     b"A\x0c" + ESC + b"$\x10\x00" + image(4, 8) + ESC + b"C\x00\x02\x0c")
# Down to the foot of the first sheet and across it: the lower pins reach the next sheet.
seed("printout", "across-sheets", b"\x00\x03" + ESC + b"@" + (ESC + b"J\xff") * 10 + ESC + b"J\x50" +
     image(1, 24) + b"\r" + ESC + b"J\x06" + image(0, 16) + b"\r\n" + ESC + b"j\x20" + image(3, 8) + b"\x0c")
seed("printout", "cut", b"\x00\x00" + ESC + b"*\x06\xff\x7f\x01\x02")

# The dictionary pair reads its operations from the end of the input and file contents from the
# front (as FuzzedDataProvider does), so its seeds are fixed pseudo-random bytes of a few sizes.
def noise(size, seed_value):
    state = seed_value
    out = bytearray()
    for _ in range(size):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(state >> 16 & 0xFF)
    return bytes(out)


for size, seed_value in ((64, 1), (256, 2), (700, 3), (1500, 4)):
    seed("dict_pair", "noise-%d" % size, noise(size, seed_value))

# LOGO.PIC: byte 0 picks the corner (low bits) and padding to the accepted size (0x80).
def logo(first_column, top, last_column, bottom, tiles):
    return struct.pack("<hHhH", first_column, top, last_column, bottom) + noise(tiles * 8, tiles)


seed("logo", "accepted-size", b"\x80" + logo(0, 0, 44, 199, 12))
seed("logo", "one-row", b"\x01" + logo(3, 10, 7, 10, 5))
seed("logo", "negative-corner", b"\x02" + logo(-2, 100, 2, 115, 10))
seed("logo", "no-columns", b"\x03" + logo(5, 0, 4, 40, 0))
seed("logo", "short", b"\x04" + logo(0, 0, 9, 16, 3))

# TSV import: byte 0 odd asks for --cut; then the lines.
seed("tsv_import", "entries", b"\x00" + "\ufeffapple\t\u0e41\u0e2d\u0e1b\u0e40\u0e1b\u0e34\u0e49\u0e25\ta fruit\r\n"
     "caf\u00e9\tcoffee house\n\u0e19\u0e49\u0e33\twater\t\n".encode("utf-8"))
seed("tsv_import", "refused", b"\x00" + b"0\n\tno headword\na\tb\tc\td\nbad\xc1\x81\n" +
     "pi\t\u03c0\n".encode("utf-8"))
seed("tsv_import", "cut", b"\x01" + b"a headword far longer than twenty\tshort\t" + b"x" * 60 + b"\n")

# The help source: the first page of the shipped pages, and lines the builder refuses.
with open(os.path.join(HERE, "..", "..", "data", "help", "help.txt"), "rb") as shipped:
    pages = shipped.read().split(b"\n==== ")
seed("help_source", "shipped-page", pages[0] + b"\n")
seed("help_source", "two-pages", "\ufeff==== 1\r\nHello\r\n\u0e19\u0e49\u0e33 \u0e01\u0e34\u0e19\n\n==== 2\n   \nlast\n\n")
seed("help_source", "refused", b"before\n====\n\xe0\x81\x81\n`key\n\xe0\xb8\xb4 no letter\n" + b"x" * 80 +
     b"\n====\n" + b"a\n" * 11)

# The help viewer: byte 0 the number of keys (0x80: pad the file to whole pages), a byte a key
# (Enter PgDn PgUp Home End Esc a Home-by-scan PgDn-by-scan), then HELP.VGA.
def help_page(lines):
    record = b""
    for line in lines:
        record += bytes([len(line)]) + line + bytes(160 - len(line))
    return record + bytes(1610 - len(record))


seed("help_viewer", "three-pages", bytes([6, 1, 1, 2, 4, 3, 0]) + help_page([b"one", b"\xa1\xe8"]) +
     help_page([b"two"]) + help_page([b"three", b"x" * 160])[:500])
seed("help_viewer", "part-page", bytes([0x83, 4, 2, 2]) + help_page([b"only"])[:700])
seed("help_viewer", "long-lengths", bytes([2, 6, 7]) + bytes([255]) + b"\xff" * 200)
seed("help_viewer", "empty", bytes([1, 0]))


# The desktop dictionary formats: byte 0 the form (0 StarDict, 1 dictd, 2 dictzip; +4 written
# by the writer, +8 a gzipped .idx), byte 1 the StarDict type sequence, the lengths of the two
# files that follow (the .idx or .index and the .syn, or the reads' offsets), then the .dict.
def dict_formats(form, types, one, two, rest):
    return bytes([form, types]) + struct.pack("<HH", len(one), len(two)) + one + two + rest


def idx(words):
    out, offset = b"", 0
    for word, text in words:
        out += word + b"\0" + struct.pack(">II", offset, len(text))
        offset += len(text)
    return out


def dictzip(text, chunk=16):
    import zlib
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunks = [packer.compress(text[at:at + chunk]) + packer.flush(zlib.Z_FULL_FLUSH)
              for at in range(0, len(text), chunk)]
    end = packer.flush(zlib.Z_FINISH)
    table = struct.pack("<HHH", 1, chunk, len(chunks)) + b"".join(struct.pack("<H", len(c)) for c in chunks)
    extra = b"RA" + struct.pack("<H", len(table)) + table
    header = b"\x1f\x8b\x08\x04\0\0\0\0\x02\x03" + struct.pack("<H", len(extra)) + extra
    return header + b"".join(chunks) + end + struct.pack("<II", zlib.crc32(text), len(text))


thai_words = [(b"cat", "\u0e41\u0e21\u0e27\n\u0e2a\u0e31\u0e15\u0e27\u0e4c".encode()), (b"dog", b"a dog")]
seed("dict_formats", "stardict-m", dict_formats(0, 1, idx(thai_words), b"kitty\0\0\0\0\0",
                                                b"".join(t for _, t in thai_words)))
typed = [(b"bee", b"h<b>bee</b><br>&amp;x\0tbi"), (b"ox", b"W\0\0\0\2abx<k>ox</k>ok")]
seed("dict_formats", "stardict-typed", dict_formats(8, 0, idx(typed), b"",
                                                    b"".join(t for _, t in typed)))
seed("dict_formats", "dictd", dict_formats(1, 0, b"00databaseshort\tA\tI\ncat\tI\tJ\tCat\nbad line\n",
                                           b"", b"00-db\n x\ncat\n\xe0\xb8\x81\n"))
seed("dict_formats", "dictzip-written", dict_formats(6, 0, b"\0\0\x10\0\x0e\0\x08\0", b"",
                                                     b"text of the file, in more than one chunk"))
seed("dict_formats", "dictzip-made", dict_formats(2, 0, b"\x03\0\x20\0", b"",
                                                  dictzip(b"a dictzip file of several chunks, each on its own")))
