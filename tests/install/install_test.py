#!/usr/bin/env python3
"""Installs the build into a fresh prefix with `cmake --install` and checks the
result as a user meets it: every file in its place, the installed
deltrove-find searching from another current folder, and the installed
program finding its data folder beside its own folder (while the build
folder's program keeps using the build folder).

    install_test.py CMAKE BUILD PREFIX SOURCE GUI BINDIR DATADIR MANDIR
"""
import filecmp
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
APP_ID = "org.example.Deltrove"
DATA_FILES = ("hilight.txt", "english.hlp", "deltro.hlp")

faults = []


def check(condition, message):
    if not condition:
        faults.append(message)
    return condition


def run(argv, cwd):
    return subprocess.run(argv, cwd=cwd, capture_output=True, timeout=30,
                          stdin=subprocess.DEVNULL)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    cmake, build, prefix, source, gui, bindir, datadir, mandir = sys.argv[1:9]
    gui = gui.upper() in ("ON", "TRUE", "1", "YES")
    shutil.rmtree(prefix, ignore_errors=True)
    installed = run([cmake, "--install", build, "--prefix", prefix], cwd=build)
    if installed.returncode != 0:
        sys.exit("cmake --install failed:\n" + installed.stderr.decode(errors="replace"))

    bin_folder = os.path.join(prefix, bindir)
    data_folder = os.path.join(prefix, datadir, "deltrove")
    expected = [os.path.join(bindir, "deltrove-find"),
                os.path.join(mandir, "man1", "deltrove-find.1")]
    if gui:
        expected += [os.path.join(bindir, "deltrove"),
                     os.path.join(datadir, "applications", APP_ID + ".desktop"),
                     os.path.join(datadir, "metainfo", APP_ID + ".metainfo.xml")]
        expected += [os.path.join(datadir, "deltrove", name) for name in DATA_FILES]
        expected += [os.path.join(datadir, "icons", "hicolor", f"{n}x{n}", "apps", "deltrove.png")
                     for n in ICON_SIZES]
    for relative in expected:
        check(os.path.isfile(os.path.join(prefix, relative)), f"not installed: {relative}")
    for name in ("deltrove-find", "deltrove") if gui else ("deltrove-find",):
        check(os.access(os.path.join(bin_folder, name), os.X_OK), f"{name} is not executable")
    if gui:
        for name in DATA_FILES:
            path = os.path.join(data_folder, name)
            check(os.path.isfile(path) and filecmp.cmp(path, os.path.join(source, "data", name),
                                                       shallow=False),
                  f"{path} differs from data/{name}")
        for n in ICON_SIZES:
            path = os.path.join(prefix, datadir, "icons", "hicolor", f"{n}x{n}", "apps",
                                "deltrove.png")
            if os.path.isfile(path):
                check(png_size(path) == (n, n), f"{path} is not a {n} x {n} PNG")
    if faults:
        return

    with tempfile.TemporaryDirectory() as scratch:
        # A small tree, and a current folder that is neither the tree nor bin/.
        tree = os.path.join(scratch, "tree")
        elsewhere = os.path.join(scratch, "elsewhere")
        os.makedirs(os.path.join(tree, "sub"))
        os.makedirs(elsewhere)
        with open(os.path.join(tree, "notes.txt"), "wb") as f:
            f.write(b"first line\r\nthe hello world line\r\n")
        with open(os.path.join(tree, "sub", "deep.txt"), "wb") as f:
            f.write(b"say Hello again\n")
        with open(os.path.join(tree, "other.c"), "wb") as f:
            f.write(b"hello from C\n")
        with open(os.path.join(tree, "quiet.txt"), "wb") as f:
            f.write(b"nothing to see\n")

        found = run([os.path.join(bin_folder, "deltrove-find"), "*.txt", "hello",
                     "../tree"],
                    cwd=elsewhere)
        out = found.stdout.decode("cp1252", errors="replace")
        check(found.returncode == 0,
              f"installed deltrove-find: exit status {found.returncode}, {found.stderr!r}")
        for wanted in ("notes.txt", "deep.txt", "the hello world line", "say Hello again"):
            check(wanted in out, f"installed deltrove-find: no {wanted!r} in its output:\n{out}")
        for unwanted in ("other.c", "quiet.txt"):
            check(unwanted not in out, f"installed deltrove-find lists {unwanted}:\n{out}")

        if gui:
            # The installed program reads its data beside its own folder, from
            # any current folder; the build folder's reads the build folder.
            for program, folder in ((os.path.join(bin_folder, "deltrove"), data_folder),
                                    (os.path.join(build, "deltrove"), build)):
                shown = run([program, "--data-folder"], cwd=elsewhere)
                wanted = os.path.realpath(folder) + "/"
                check(shown.returncode == 0 and shown.stdout.decode().strip() == wanted,
                      f"{program} --data-folder: exit status {shown.returncode}, "
                      f"{shown.stdout!r} instead of {wanted!r}")


if __name__ == "__main__":
    main()
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)
