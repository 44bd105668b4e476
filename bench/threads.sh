#!/usr/bin/env bash
# Times deltrove-find on all threads against ripgrep and ugrep (their default
# threads), its scaling from one thread to every core, and one thread against
# ripgrep and GNU grep on one thread: page-cached, output to a pipe, hyperfine
# side by side. Prints the means and keeps the hyperfine JSON.
#
#     bench/threads.sh               tree of 61 000 files (1 GB) and the 1 GiB file
#     QUICK=1 bench/threads.sh       small corpus, few runs: a smoke run
#
# Environment: CORPUS (corpus folder), RUNS (timed runs per command), RESULTS
# (folder for the JSON), DF (the deltrove-find to time; default the release
# build), BEFORE (a second deltrove-find, timed beside it, e.g. an older build).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ ${QUICK:-0} == 1 ]]; then
    CORPUS=${CORPUS:-$ROOT/bench/corpus/threads-quick}
    CORPUS_ARGS=(--files 2000 --mb 30 --big-mb 64 --rare-files 100)
    RUNS=${RUNS:-3}
    RESULTS=${RESULTS:-$ROOT/build/bench-results/threads-quick}
else
    CORPUS=${CORPUS:-$ROOT/bench/corpus/threads}
    CORPUS_ARGS=(--files 61000 --mb 1000 --big-mb 1024)
    RUNS=${RUNS:-10}
    RESULTS=${RESULTS:-$ROOT/build/bench-results/threads}
fi
for tool in hyperfine rg ugrep grep python3; do
    command -v "$tool" >/dev/null || { echo "threads.sh: $tool is missing" >&2; exit 2; }
done
mkdir -p "$RESULTS"
if [[ -z ${DF:-} ]]; then
    (cd "$ROOT" && cmake --preset release >/dev/null && cmake --build --preset release \
        --target deltrove-find >/dev/null)
    DF=$ROOT/build/release/deltrove-find
fi
python3 "$ROOT/bench/make_corpus.py" --out "$CORPUS" "${CORPUS_ARGS[@]}"
TREE=$CORPUS/tree
BIG=$CORPUS/big/big.txt
CORES=$(nproc)
echo "cores: $CORES; deltrove-find: $DF"
find "$TREE" -type f -exec cat {} + >/dev/null  # page cache
cat "$BIG" >/dev/null

RG=(rg -n --column --no-heading -F --no-ignore --hidden -a)
run() {  # name, commands...
    local name=$1; shift
    hyperfine -N --output=pipe -w 2 -r "$RUNS" --export-json "$RESULTS/$name.json" "$@" |
        grep -E '^Benchmark|Time \(mean'
}

for text in return zqxjunique; do
    cmds=("$DF -c * $text $TREE" "${RG[*]} $text $TREE" "ugrep -r -n -k -F $text $TREE")
    [[ -n ${BEFORE:-} ]] && cmds+=("$BEFORE -c * $text $TREE")
    run "tree-$text" "${cmds[@]}"
done

scaling=()
for j in 1 2 4 8 12 16 24 32 48; do
    ((j < CORES)) && scaling+=("$DF -c -j$j * return $TREE")
done
scaling+=("$DF -c -j$CORES * return $TREE")
run scaling "${scaling[@]}"

run one-thread "$DF -c -j1 * return $TREE" "${RG[*]} -j1 return $TREE" "grep -r -n -F return $TREE"

hyperfine -N --output=pipe -w 1 -r "$(( RUNS < 7 ? RUNS : 7 ))" --export-json "$RESULTS/big.json" \
    "$DF -c * return $BIG" "${RG[*]} return $BIG" | grep -E '^Benchmark|Time \(mean'

# Context switches of one search on every core, and per file.
files=$(find "$TREE" -type f | wc -l)
/usr/bin/time -f "%w %c" -o "$RESULTS/switches.txt" "$DF" -c '*' return "$TREE" >/dev/null
read -r voluntary involuntary <"$RESULTS/switches.txt"
echo "context switches: $voluntary voluntary, $involuntary involuntary, $files files:" \
    "$(python3 -c "print(f'{($voluntary + $involuntary) / $files:.3f}')") per file"
