#!/usr/bin/env bash
# Times deltrove-find over chains of nested one-letter folders (d/d/.../d),
# with needle.txt at the middle and at the bottom: wall time and peak memory
# per depth, to show that both grow linearly with the depth.
#
#     bench/deep_walk.sh [DEPTH...]        default 5000 10000 20000 100000
#
# Environment: BUILD (build folder, default build/release), TREES (where the
# trees are made, default /dev/shm or the temporary folder). The trees are
# made and removed with *at calls (Python's dir_fd), as their paths are far
# longer than PATH_MAX.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build/release}
FIND=$BUILD/deltrove-find
DEPTHS=("$@")
[[ ${#DEPTHS[@]} -gt 0 ]] || DEPTHS=(5000 10000 20000 100000)
if [[ -z ${TREES:-} ]]; then
    if [[ -w /dev/shm ]]; then TREES=/dev/shm; else TREES=${TMPDIR:-/tmp}; fi
fi

make_tree() {  # ROOT DEPTH
    python3 - "$1" "$2" <<'PY'
import os, sys
root, depth = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
for level in range(1, depth + 1):
    os.mkdir("d", dir_fd=fd)
    nfd = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = nfd
    if level in (depth // 2, depth):
        f = os.open("needle.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
        os.write(f, b"a needle here\n")
        os.close(f)
os.close(fd)
PY
}

remove_tree() {  # ROOT: down by name, up by "..", one descriptor open
    python3 - "$1" <<'PY'
import os, sys
root = sys.argv[1]
fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW)
names = []
while True:
    sub = None
    for e in os.scandir(fd):
        if e.is_dir(follow_symlinks=False):
            sub = e.name
            break
        os.unlink(e.name, dir_fd=fd)
    if sub is not None:
        nfd = os.open(sub, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=fd)
        os.close(fd)
        fd = nfd
        names.append(sub)
        continue
    if not names:
        break
    up = os.open("..", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = up
    os.rmdir(names.pop(), dir_fd=fd)
os.close(fd)
os.rmdir(root)
PY
}

for depth in "${DEPTHS[@]}"; do
    tree=$(mktemp -u "$TREES/deltrove-deep-XXXXXX")
    make_tree "$tree" "$depth"
    "$FIND" '*.txt' needle "$tree" > /dev/null || true  # warm the cache
    report=$(mktemp)
    status=0
    /usr/bin/time -v "$FIND" --format jsonl '*.txt' needle "$tree" 2> "$report" > "$report.out" || status=$?
    files=$(grep -c '"type":"file"' "$report.out" || true)
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$report")
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$report")
    echo "depth $depth: exit $status, $files file records, wall $wall, max RSS $rss KB"
    rm -f "$report" "$report.out"
    remove_tree "$tree"
done
