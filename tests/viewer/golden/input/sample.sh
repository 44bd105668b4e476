#!/bin/sh
# sample.sh: shell for the colouriser's golden test.
set -eu

name="${1:-world}"
count=${#name}
if [ "$count" -gt 3 ]; then
    echo "hello, $name" # greet
elif test -z "$name"; then
    exit 1
fi

for f in *.txt; do
    case "$f" in
        a*) echo 'starts with a' ;;
        *) printf '%s\n' "$f" ;;
    esac
done
