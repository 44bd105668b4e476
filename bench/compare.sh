#!/usr/bin/env bash
# Times deltrove-find against GNU grep and ripgrep (one thread) on the
# generated corpus, page-cached, output to a pipe; prints each tool's median
# and its ratio to deltrove-find (other / deltrove: >= 1.0 means deltrove-find
# is as fast or faster).
#
#     bench/compare.sh            full corpus (20 000 files, 500 MiB + 1 GiB file)
#     QUICK=1 bench/compare.sh    small corpus, few runs: a smoke run
#
# Environment: ROUNDS (rounds of timing), RUNS (timed runs per command and
# round), CORPUS (corpus folder),
# RESULTS (folder for the hyperfine JSON and the summary), BUILD (build folder).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUICK=${QUICK:-0}
if [[ $QUICK == 1 ]]; then
    CORPUS=${CORPUS:-$ROOT/bench/corpus/quick}
    CORPUS_ARGS=(--files 1000 --mb 20 --big-mb 64 --rare-files 100)
    RUNS=${RUNS:-3}
    ROUNDS=${ROUNDS:-1}
    RESULTS=${RESULTS:-$ROOT/build/bench-results/quick}
else
    CORPUS=${CORPUS:-$ROOT/bench/corpus}
    CORPUS_ARGS=()
    RUNS=${RUNS:-5}
    ROUNDS=${ROUNDS:-3}
    RESULTS=${RESULTS:-$ROOT/build/bench-results/full}
fi

for tool in hyperfine rg grep python3 cmake; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 2; }
done

# --- Build --------------------------------------------------------------------
# The release preset; should it not configure (say, a test source still
# missing), a release folder without the tests is used instead.
TARGETS=(deltrove-find read_floor scan_bench)
build_in() {  # folder, configure command...
    local dir=$1; shift
    if [[ ! -f $dir/build.ninja ]]; then "$@" >"$RESULTS/configure.log" 2>&1 || return 1; fi
    cmake --build "$dir" --target "${TARGETS[@]}" >"$RESULTS/build.log" 2>&1
}
mkdir -p "$RESULTS"
if [[ -n ${BUILD:-} ]]; then
    cmake --build "$BUILD" --target "${TARGETS[@]}" >"$RESULTS/build.log" 2>&1 ||
        { cat "$RESULTS/build.log" >&2; exit 2; }
elif (cd "$ROOT" && build_in build/release cmake --preset release); then
    BUILD=$ROOT/build/release
else
    echo "compare.sh: the release preset does not build; using build/bench-release (no tests)" >&2
    BUILD=$ROOT/build/bench-release
    build_in "$BUILD" cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DDELTROVE_BUILD_TESTS=OFF || { cat "$RESULTS"/*.log >&2; exit 2; }
fi
DF=$BUILD/deltrove-find
FLOOR=$BUILD/bench/read_floor
echo "binaries: $BUILD"

# --- Corpus -------------------------------------------------------------------
python3 "$ROOT/bench/make_corpus.py" --out "$CORPUS" "${CORPUS_ARGS[@]}"
TREE=$CORPUS/tree
BIG=$CORPUS/big
RARE=zqxjunique

echo "warming the page cache"
for _ in 1 2; do
    find "$TREE" "$BIG" -type f -print0 | xargs -0 cat >/dev/null
done

# --- Machine ------------------------------------------------------------------
{
    echo "date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
    echo "nproc: $(nproc)"
    echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
    echo "kernel: $(uname -sr)"
    echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
    echo "locale: LANG=${LANG:-} LC_ALL=${LC_ALL:-}"
    echo "binaries: $BUILD (deltrove-find built $(date -u -r "$DF" +%Y-%m-%dT%H:%M:%SZ))"
    echo "source: $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null)$(git -C "$ROOT" diff --quiet HEAD -- src 2>/dev/null || echo ' (src modified)')"
    echo "grep: $(grep --version | head -1)"
    echo "rg: $(rg --version | head -1)"
    echo "hyperfine: $(hyperfine --version)"
    echo "compiler: $(grep -m1 CMAKE_CXX_COMPILER: "$BUILD/CMakeCache.txt" | sed 's/.*=//') $(c++ --version | head -1)"
    echo "corpus: $(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("%d files, %d bytes in tree; %d bytes in big/big.txt" % (d["files"], d["tree_bytes"], d["big_bytes"]))' "$CORPUS/corpus.json")"
    echo "runs: $ROUNDS rounds of $RUNS runs (+1 warmup) per command"
} | tee "$RESULTS/machine.txt"

# --- Tasks --------------------------------------------------------------------
# name | text | deltrove flags | grep flags | rg flags | folder
TASKS=(
    "tree-common|return|-c||-|$TREE"
    "tree-rare|$RARE|-c||-|$TREE"
    "tree-nocase|Return||-i|-i|$TREE"
    "big-common|return|-c||-|$BIG"
)
RG_BASE="-j1 -n --column --no-heading --no-ignore --hidden -a"

if hyperfine --help | grep -q -- '--output'; then
    HF_OUT=(-N --output=pipe)
    wrap() { printf '%s' "$1"; }
else
    HF_OUT=()
    wrap() { printf "sh -c '%s | cat > /dev/null'" "$1"; }
fi

# Lines with a hit, per tool, from one run each: the tools must agree.
echo "checking that the tools agree"
printf '%-12s %14s %14s %14s %14s\n' task deltrove-lines deltrove-hits grep-lines rg-lines | tee "$RESULTS/check.txt"
for task in "${TASKS[@]}"; do
    IFS='|' read -r name text dflags gflags rflags dir <<<"$task"
    [[ $rflags == - ]] && rflags=""
    counts=$("$DF" --format jsonl $dflags '*' "$text" "$dir" | python3 -c '
import json, sys
lines = hits = 0
for row in sys.stdin:
    rec = json.loads(row)
    if rec.get("type") == "file":
        hs = [h for h in rec["hits"] if h["line"] >= 1]
        hits += len(hs)
        lines += len({h["line"] for h in hs})
print(lines, hits)')
    g=$(grep -rn $gflags "$text" "$dir" | wc -l)
    r=$(rg $RG_BASE $rflags "$text" "$dir" | wc -l)
    printf '%-12s %14s %14s %14s %14s\n' "$name" ${counts% *} ${counts#* } "$g" "$r" | tee -a "$RESULTS/check.txt"
done

# Each task is timed in ROUNDS rounds of RUNS runs per command, the order of
# the commands rotated from round to round, so that a drift of the machine's
# speed (other work on it) spreads over all tools alike; the summary takes
# the median over all runs of all rounds.
rm -f "$RESULTS"/*.r*.json
for ((round = 1; round <= ROUNDS; ++round)); do
    for task in "${TASKS[@]}"; do
        IFS='|' read -r name text dflags gflags rflags dir <<<"$task"
        [[ $rflags == - ]] && rflags=""
        cmds=(
            deltrove-find "$(wrap "$DF --format jsonl $dflags '*' $text $dir")"
            grep "$(wrap "grep -rn $gflags $text $dir")"
            "rg -j1" "$(wrap "rg $RG_BASE $rflags $text $dir")"
            floor "$(wrap "$FLOOR $dir")"
        )
        args=()
        for ((k = 0; k < 4; ++k)); do
            j=$(( (k + round - 1) % 4 ))
            args+=(-n "${cmds[2 * j]}" "${cmds[2 * j + 1]}")
        done
        echo
        echo "=== round $round/$ROUNDS, $name: \"$text\" in $dir"
        hyperfine "${HF_OUT[@]}" --warmup 1 --runs "$RUNS" --style basic \
            --export-json "$RESULTS/$name.r$round.json" "${args[@]}"
    done
    # The floor with line feeds counted (memchr), for reference.
    hyperfine "${HF_OUT[@]}" --warmup 1 --runs "$RUNS" --style basic \
        --export-json "$RESULTS/floor-lf.r$round.json" \
        -n "floor+lf tree" "$(wrap "$FLOOR --lf $TREE")" \
        -n "floor+lf big" "$(wrap "$FLOOR --lf $BIG")"
done

# --- Summary ------------------------------------------------------------------
cp "$CORPUS/corpus.json" "$RESULTS/corpus.json"
echo
python3 - "$RESULTS" <<'EOF' | tee "$RESULTS/summary.md"
import glob, json, os, statistics, sys

results = sys.argv[1]
corpus = json.load(open(os.path.join(results, "corpus.json")))
MIB = 1 << 20
big = corpus["big_bytes"]
big_title = "%g GiB file" % (big / (1 << 30)) if big >= (1 << 30) else "%g MiB file" % (big / MIB)
tasks = [
    ("tree-common", 'tree, "return" (case-sensitive)'),
    ("tree-rare", 'tree, "zqxjunique" (case-sensitive)'),
    ("tree-nocase", 'tree, "Return" case-insensitive'),
    ("big-common", big_title + ', "return" (case-sensitive)'),
]
tools = ["deltrove-find", "grep", "rg -j1", "floor"]

def load(name):
    """Every run of every round, per command: median, min, max, count."""
    times = {}
    for file in sorted(glob.glob(os.path.join(results, name + ".r*.json"))):
        with open(file) as f:
            for r in json.load(f)["results"]:
                times.setdefault(r["command"], []).extend(r["times"])
    return {c: {"median": statistics.median(t), "min": min(t), "max": max(t), "n": len(t)}
            for c, t in times.items()}

print("| task | deltrove-find | grep | grep / deltrove | rg -j1 | rg / deltrove | read floor | floor / deltrove |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for name, title in tasks:
    rows = load(name)
    base = rows["deltrove-find"]["median"]
    cells = ["%.3f s" % base]
    for tool in tools[1:]:
        m = rows[tool]["median"]
        cells += ["%.3f s" % m, "%.2f" % (m / base)]
    print("| %s | %s |" % (title, " | ".join(cells)))
print()
lf = load("floor-lf")
print("Corpus: %d files, %.1f MiB in the tree; %s." % (corpus["files"], corpus["tree_bytes"] / MIB, big_title))
print("Floor with line feeds counted by memchr: tree %.3f s, %s %.3f s (medians)." % (
    lf["floor+lf tree"]["median"], big_title, lf["floor+lf big"]["median"]))
print()
print("Runs per command: %d. Spread (min .. max, seconds):" % load(tasks[0][0])["deltrove-find"]["n"])
for name, title in tasks:
    rows = load(name)
    print("- %s: %s" % (title, "; ".join(
        "%s %.3f..%.3f" % (t, rows[t]["min"], rows[t]["max"]) for t in tools)))
EOF
echo
echo "results in $RESULTS"
