#!/usr/bin/env python3
"""Checks the layers of src/: no Qt header below src/gui, and every include
from one folder to another goes the way docs/ARCHITECTURE.md allows.

    tools/check_layers.py [SRC]      exit status 1 and one line per fault
"""
import os
import re
import sys

# Each folder and the folders it may include besides itself. A folder may
# include what its allowed folders allow, too (the layers below them).
ALLOWED = {
    "platform": [],
    "core/base": ["platform"],
    "core/search": ["core/base"],
    "core/viewer": ["core/search"],
    "core/settings": ["core/viewer"],
    "core/results": ["core/settings"],
    "core/app": ["core/search"],
    "cli": ["core/results", "core/app"],
    "gui/base": ["core/results", "core/app"],
    "gui/viewer": ["gui/base"],
    "gui/results": ["gui/viewer"],
    "gui/settings": ["gui/base"],
    "gui/app": ["gui/results", "gui/settings"],
}

QT_INCLUDE = re.compile(r'#\s*include\s*<Q')
LOCAL_INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')


def reachable(folder):
    """The folders `folder` may include, itself among them."""
    seen, todo = {folder}, [folder]
    while todo:
        for below in ALLOWED[todo.pop()]:
            if below not in seen:
                seen.add(below)
                todo.append(below)
    return seen


def folder_of(relative):
    """The layer folder of a path relative to src/, or None."""
    parts = relative.split("/")
    for depth in (2, 1):
        candidate = "/".join(parts[:depth])
        if candidate in ALLOWED and len(parts) > depth:
            return candidate
    return None


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    src = os.path.normpath(src)
    faults = []
    for directory, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, src)
            folder = folder_of(relative)
            if folder is None:
                faults.append(f"{relative}: lies in no layer folder")
                continue
            allowed = reachable(folder)
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    if QT_INCLUDE.match(line) and not folder.startswith("gui/"):
                        faults.append(f"{relative}:{number}: a Qt header below the windows: {line.strip()}")
                    match = LOCAL_INCLUDE.match(line)
                    if not match:
                        continue
                    target = folder_of(match.group(1))
                    if target is None:
                        continue  # a header beside the file, or a generated one
                    if target not in allowed:
                        faults.append(f"{relative}:{number}: {folder} may not include {target}: {line.strip()}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
