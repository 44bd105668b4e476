#!/usr/bin/env python3
"""Checks that the man page of deltrove-find describes exactly the options
that `deltrove-find --help` prints: the same long options, each short option
beside its long one, and a page that groff reads without a warning.

    man_page_test.py DELTROVE_FIND MAN_PAGE
"""
import re
import shlex
import shutil
import subprocess
import sys

LONG_OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
SHORT_AND_LONG = re.compile(r"^\s*(-[a-zA-Z]), (--[a-z][a-z0-9-]*)", re.MULTILINE)


def man_text(source):
    """The page's words without roff: escapes resolved, macro lines' arguments
    joined as they are set (".BR \\-c \", \" \\-\\-case" gives "-c, --case")."""
    lines = []
    for line in source.splitlines():
        if line.startswith('.\\"'):
            continue
        line = re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace("\\(aq", "'")
        if line.startswith("."):
            macro, _, rest = line.partition(" ")
            try:
                line = "".join(shlex.split(rest))
            except ValueError:
                line = rest
        lines.append(line)
    return "\n".join(lines)


def main():
    tool, page = sys.argv[1], sys.argv[2]
    usage = subprocess.run([tool, "--help"], capture_output=True, text=True, timeout=10)
    if usage.returncode != 0 or not usage.stdout:
        sys.exit(f"{tool} --help: exit status {usage.returncode}, {usage.stderr!r}")
    with open(page, encoding="utf-8") as f:
        source = f.read()
    text = man_text(source)

    faults = []
    in_usage = set(LONG_OPTION.findall(usage.stdout))
    in_page = set(LONG_OPTION.findall(text))
    faults += [f"{o}: in --help, not in the man page" for o in sorted(in_usage - in_page)]
    faults += [f"{o}: in the man page, not in --help" for o in sorted(in_page - in_usage)]
    for short, long in SHORT_AND_LONG.findall(usage.stdout):
        if f"{short}, {long}" not in text:
            faults.append(f"{short}, {long}: not given together in the man page")

    groff = shutil.which("groff")
    if groff:
        check = subprocess.run([groff, "-man", "-ww", "-z", "-Tutf8", page],
                               capture_output=True, text=True, timeout=10)
        if check.returncode != 0 or check.stderr:
            faults.append(f"groff: {check.stderr.strip() or 'exit status %d' % check.returncode}")
    else:
        print("groff not found: the page's roff is not checked")

    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
