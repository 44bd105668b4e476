#!/usr/bin/env python3
"""Writes a UTF-8 copy of a corpus text file with non-ASCII text in it.

    bench/make_utf8_file.py SOURCE TARGET

Every "ae", "oe", "ue", "ss" and "for" becomes "ä", "ö", "ü", "ß" and "für",
an "e" before a blank "é", and the words "data", "value" and "index" become
Russian, Greek and German ones ("данные", "λόγος", "Größe"): about half of the lines hold characters of two bytes.
ASCII words such as "return" stay. The same source gives the same
bytes on every run.
"""
import sys

REPLACEMENTS = [
    (b"data", "данные".encode()),
    (b"value", "λόγος".encode()),
    (b"index", "Größe".encode()),
    (b"ae", "ä".encode()),
    (b"oe", "ö".encode()),
    (b"ue", "ü".encode()),
    (b"ss", "ß".encode()),
    (b"e ", "é ".encode()),
    (b"for", "für".encode()),
]


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as source, open(sys.argv[2], "wb") as target:
        rest = b""
        while True:
            chunk = source.read(32 << 20)
            if not chunk:
                break
            # Whole lines only, so that no word is cut between two chunks.
            data = rest + chunk
            cut = data.rfind(b"\n") + 1
            data, rest = data[:cut], data[cut:]
            for old, new in REPLACEMENTS:
                data = data.replace(old, new)
            target.write(data)
        for old, new in REPLACEMENTS:
            rest = rest.replace(old, new)
        target.write(rest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
