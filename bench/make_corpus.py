#!/usr/bin/env python3
"""Builds the benchmark corpus of Deltrove: a tree of source-like files and one
big text file, the same bytes on every run (fixed seed).

    bench/make_corpus.py [--out DIR] [--files N] [--mb MB] [--big-mb MB] [--seed S]

Layout under DIR (default bench/corpus):
    tree/...      N files in nested folders, MB megabytes (2**20 bytes) in all,
                  sizes from a few hundred bytes to 200 KiB; every tenth file
                  has CR LF line ends
    big/big.txt   one file of BIG-MB megabytes, lines in runs of LF and CR LF
                  line ends (half of the bytes each)
    .corpus-done  marker holding the parameters; when it matches, nothing is done

The contents are cut from pools of pre-built lines (code in several styles,
comments, numbers and prose). The rare literal "zqxjunique" is put into a
fixed number of tree files and a few times into the big file; the pools
never hold it. The counts are written to DIR/corpus.json.
"""

import argparse
import bisect
import json
import os
import random
import shutil
import sys

RARE = "zqxjunique"
MARKER = ".corpus-done"
MIB = 1 << 20
MIN_SIZE = 300
MAX_SIZE = 200 * 1024
FORMAT_VERSION = 1

WORDS = (
    "the of and to in is that it for as with was on be by this are from at or an "
    "which not have has but all can if will one more their there been other when "
    "would into value buffer file folder line search text result count index size "
    "length offset position window block scanner reader writer table entry name "
    "path status message worker thread option format record header column number "
    "first last next previous begin end start stop open close read write find "
    "match pattern error cause check list item node tree walk parent child data "
    "memory cache page order group sequence state update handle return while "
    "function method class object member field type string array vector map set "
    "queue stack byte char integer float double signed unsigned pointer reference "
    "because before after under over between through during without within again "
    "however therefore although simple quick large small empty full every each "
    "some many most few several always never often usually sometimes only also"
).split()

TYPES = ["int", "long", "std::size_t", "bool", "char", "double", "auto", "unsigned",
         "std::string", "const char*", "std::int64_t", "float"]
OPS = ["+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^"]
CMPS = ["<", ">", "<=", ">=", "==", "!="]


def make_identifiers(rng, count):
    syllables = ["ka", "lo", "mi", "nu", "pe", "ra", "si", "to", "ve", "zo", "bar",
                 "fel", "gim", "hon", "jut", "ker", "lin", "mor", "nas", "pol"]
    ids = set()
    while len(ids) < count:
        style = rng.randrange(4)
        a, b = rng.choice(WORDS), rng.choice(WORDS)
        if style == 0:
            ident = a + "_" + b
        elif style == 1:
            ident = a + b.capitalize()
        elif style == 2:
            ident = "".join(rng.choice(syllables) for _ in range(rng.randint(2, 4)))
        else:
            ident = a + str(rng.randrange(100))
        if ident.isidentifier():
            ids.add(ident)
    return sorted(ids)


def make_line(rng, ids):
    """One line of code or prose, without its line end."""
    ind = " " * (4 * rng.randrange(4))
    i = lambda: rng.choice(ids)
    n = lambda: str(rng.choice([0, 1, 2, 8, 16, 42, 100, 255, 1024, rng.randrange(100000)]))
    kind = rng.randrange(24)
    if kind == 0:
        return ind + "return " + i() + ";"
    if kind == 1:
        return ind + "return " + i() + " " + rng.choice(OPS) + " " + n() + ";"
    if kind == 2:
        return ind + "if (" + i() + " " + rng.choice(CMPS) + " " + n() + ") {"
    if kind == 3:
        return ind + "while (" + i() + " " + rng.choice(CMPS) + " " + i() + ") {"
    if kind == 4:
        return ind + "for (" + rng.choice(TYPES) + " " + i() + " = 0; " + i() + " < " + n() + "; ++" + i() + ") {"
    if kind == 5:
        return ind + rng.choice(TYPES) + " " + i() + " = " + i() + "(" + i() + ", " + n() + ");"
    if kind == 6:
        return ind + i() + " = " + i() + " " + rng.choice(OPS) + " " + n() + ";"
    if kind == 7:
        return ind + "// " + " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 12)))
    if kind == 8:
        return ind + "/* " + " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 10))) + " */"
    if kind == 9:
        return ind + "}"
    if kind == 10:
        return ""
    if kind == 11:
        return ind + "} else {"
    if kind == 12:
        return ind + "def " + i() + "(self, " + i() + ", " + i() + "=" + n() + "):"
    if kind == 13:
        return ind + "    if not " + i() + ": return None"
    if kind == 14:
        return "#include \"" + i() + "/" + i() + ".h\""
    if kind == 15:
        return ind + "static const " + rng.choice(TYPES) + " k" + i().capitalize() + " = 0x" + format(rng.randrange(1 << 32), "08x") + ";"
    if kind == 16:
        return ind + "case " + n() + ": " + i() + "(" + i() + "); break;"
    if kind == 17:
        return ind + "std::vector<" + rng.choice(TYPES) + "> " + i() + "(" + n() + ", " + n() + ");"
    if kind == 18:
        return ", ".join(n() for _ in range(rng.randint(4, 16))) + ","
    if kind == 19:
        return ind + "printf(\"%d %s\\n\", " + i() + ", " + i() + ".c_str());"
    # Prose: sentences, some starting with "Return" or holding "return".
    words = [rng.choice(WORDS) for _ in range(rng.randint(6, 22))]
    if rng.randrange(5) == 0:
        words[0] = "return"
    sentence = " ".join(words)
    return sentence[0].upper() + sentence[1:] + rng.choice([".", ".", ",", ";", "?", ":"])


def make_pool(rng, ids, nbytes, crlf):
    """A blob of whole lines, at least nbytes long, and the offsets of its lines."""
    end = b"\r\n" if crlf else b"\n"
    parts = []
    size = 0
    while size < nbytes:
        line = make_line(rng, ids).encode("ascii") + end
        parts.append(line)
        size += len(line)
    blob = b"".join(parts)
    starts = [0]
    total = 0
    for line in parts:
        total += len(line)
        starts.append(total)
    return blob, starts


def cut(rng, blob, starts, size):
    """About `size` bytes of whole lines from a random line of the pool."""
    last_start = bisect.bisect_right(starts, len(blob) - size - 1) - 1
    first = rng.randrange(max(1, last_start))
    begin = starts[first]
    stop = bisect.bisect_left(starts, begin + size)
    stop = min(stop, len(starts) - 1)
    return blob[begin:starts[stop]]


def cut_at_most(rng, blob, starts, size):
    """At most `size` bytes of whole lines from a random line of the pool."""
    last_start = bisect.bisect_right(starts, len(blob) - size - 1) - 1
    first = rng.randrange(max(1, last_start))
    begin = starts[first]
    stop = bisect.bisect_right(starts, begin + size) - 1
    return blob[begin:starts[stop]]


def rare_line(rng, ids, crlf):
    text = rng.choice([
        "    return " + RARE + "_" + rng.choice(ids) + ";",
        "// the " + RARE + " marker is here",
        "    " + rng.choice(ids) + " = " + RARE + "(" + str(rng.randrange(1000)) + ");",
        "Found " + RARE + " near the " + rng.choice(WORDS) + " of the " + rng.choice(WORDS) + ".",
    ])
    return text.encode("ascii") + (b"\r\n" if crlf else b"\n")


def insert_line(rng, content, line):
    """`content` with `line` inserted at a random line start."""
    if not content:
        return line
    pos = rng.randrange(len(content))
    nl = content.find(b"\n", pos)
    pos = 0 if nl < 0 else nl + 1
    return content[:pos] + line + content[pos:]


def file_sizes(rng, count, total):
    """Sizes from MIN_SIZE to MAX_SIZE, log-scale skewed so that they sum to
    about `total`: MIN * (MAX/MIN) ** (u ** p), u uniform, p found by bisection."""
    us = [rng.random() for _ in range(count)]
    ratio = MAX_SIZE / MIN_SIZE

    def sizes_for(p):
        return [MIN_SIZE * ratio ** (u ** p) for u in us]

    lo, hi = 0.05, 50.0
    for _ in range(60):
        mid = (lo * hi) ** 0.5
        if sum(sizes_for(mid)) > total:
            lo = mid
        else:
            hi = mid
    sizes = sizes_for((lo * hi) ** 0.5)
    factor = total / sum(sizes)  # 1 unless the total is out of reach
    return [int(min(MAX_SIZE, max(MIN_SIZE, s * factor))) for s in sizes]


def folder_names(rng, count):
    """Nested folder paths, 1 to 4 levels deep, about 40 files each."""
    tops = ["src", "lib", "include", "docs", "tests", "tools", "third_party", "examples"]
    folders = []
    while len(folders) < count:
        depth = rng.randint(1, 4)
        parts = [rng.choice(tops)]
        for _ in range(depth - 1):
            parts.append(rng.choice(WORDS) + "_" + str(rng.randrange(20)))
        folders.append("/".join(parts))
    return folders


EXTENSIONS = [".c", ".h", ".cpp", ".hpp", ".py", ".txt", ".md", ".java", ".rs", ".go"]


def build_tree(rng, root, nfiles, total_bytes, rare_files, pools, ids):
    lf_blob, lf_starts, crlf_blob, crlf_starts = pools
    sizes = file_sizes(rng, nfiles, total_bytes)
    folders = folder_names(rng, max(1, nfiles // 40))
    rare_set = set(rng.sample(range(nfiles), min(rare_files, nfiles)))
    made = set()
    written = 0
    for n, size in enumerate(sizes):
        folder = folders[n % len(folders)]
        crlf = n % 10 == 9
        blob, starts = (crlf_blob, crlf_starts) if crlf else (lf_blob, lf_starts)
        content = cut(rng, blob, starts, size)
        if n in rare_set:
            content = insert_line(rng, content, rare_line(rng, ids, crlf))
        directory = os.path.join(root, folder)
        if directory not in made:
            os.makedirs(directory, exist_ok=True)
            made.add(directory)
        name = "%s_%05d%s" % (rng.choice(ids)[:24], n, rng.choice(EXTENSIONS))
        with open(os.path.join(directory, name), "wb", buffering=0) as f:
            f.write(content)
        written += len(content)
    return written, len(rare_set)


def build_big(rng, path, nbytes, rare_count, pools, ids):
    """Runs of about 1 MiB alternate between LF and CR LF line ends."""
    lf_blob, lf_starts, crlf_blob, crlf_starts = pools
    os.makedirs(os.path.dirname(path), exist_ok=True)
    chunk = MIB
    nchunks = max(1, nbytes // chunk)
    rare_chunks = set(rng.sample(range(nchunks), min(rare_count, nchunks)))
    rare_made = 0
    written = 0
    with open(path, "wb", buffering=0) as f:
        buf = []
        buffered = 0
        c = 0
        while nbytes - written - buffered > 256:
            crlf = c % 2 == 1
            blob, starts = (crlf_blob, crlf_starts) if crlf else (lf_blob, lf_starts)
            want = min(chunk, nbytes - written - buffered)
            extra = rare_line(rng, ids, crlf) if c in rare_chunks else b""
            content = cut_at_most(rng, blob, starts, want - len(extra))
            if extra:
                content = insert_line(rng, content, extra)
                rare_made += 1
            buf.append(content)
            buffered += len(content)
            c += 1
            if buffered >= 32 * MIB:
                f.write(b"".join(buf))
                written += buffered
                buf, buffered = [], 0
        f.write(b"".join(buf))
        written += buffered
        # Fill up to the exact size with one short line.
        if written < nbytes:
            pad = nbytes - written
            f.write(b"x" * (pad - 1) + b"\n")
            written = nbytes
    return written, rare_made


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(here, "corpus"), help="corpus folder")
    ap.add_argument("--files", type=int, default=20000, help="files in the tree")
    ap.add_argument("--mb", type=int, default=500, help="megabytes in the tree")
    ap.add_argument("--big-mb", type=int, default=1024, help="megabytes of big/big.txt (0: none)")
    ap.add_argument("--rare-files", type=int, default=300, help="tree files holding the rare literal")
    ap.add_argument("--seed", type=int, default=20240611)
    args = ap.parse_args()

    params = {"version": FORMAT_VERSION, "files": args.files, "mb": args.mb,
              "big_mb": args.big_mb, "rare_files": args.rare_files, "seed": args.seed}
    marker = os.path.join(args.out, MARKER)
    try:
        with open(marker) as f:
            if json.load(f) == params:
                print("corpus up to date: %s" % args.out)
                return 0
    except (OSError, ValueError):
        pass

    # Start from nothing so that no file of other parameters stays behind.
    for sub in ("tree", "big"):
        shutil.rmtree(os.path.join(args.out, sub), ignore_errors=True)
    for leftover in (marker, os.path.join(args.out, "corpus.json")):
        if os.path.exists(leftover):
            os.remove(leftover)
    os.makedirs(args.out, exist_ok=True)

    rng = random.Random(args.seed)
    ids = make_identifiers(rng, 3000)
    pool_bytes = 24 * MIB if args.mb >= 100 else 4 * MIB
    lf_blob, lf_starts = make_pool(rng, ids, pool_bytes, crlf=False)
    crlf_blob, crlf_starts = make_pool(rng, ids, pool_bytes // 2, crlf=True)
    pools = (lf_blob, lf_starts, crlf_blob, crlf_starts)
    assert RARE.encode() not in lf_blob and RARE.encode() not in crlf_blob

    tree_bytes, rare_in_tree = build_tree(rng, os.path.join(args.out, "tree"), args.files,
                                          args.mb * MIB, args.rare_files, pools, ids)
    big_bytes, rare_in_big = 0, 0
    if args.big_mb > 0:
        big_bytes, rare_in_big = build_big(rng, os.path.join(args.out, "big", "big.txt"),
                                           args.big_mb * MIB, 12, pools, ids)

    info = dict(params, tree_bytes=tree_bytes, big_bytes=big_bytes, rare_literal=RARE,
                rare_lines_in_tree=rare_in_tree, rare_lines_in_big=rare_in_big)
    with open(os.path.join(args.out, "corpus.json"), "w") as f:
        json.dump(info, f, indent=2)
        f.write("\n")
    with open(marker, "w") as f:
        json.dump(params, f)
    print("corpus built: %s: %d files, %.1f MiB in tree/, %.1f MiB in big/big.txt, "
          "%d + %d lines with %s" % (args.out, args.files, tree_bytes / MIB, big_bytes / MIB,
                                      rare_in_tree, rare_in_big, RARE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
