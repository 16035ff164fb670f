#!/usr/bin/env python3
"""The shared libraries each program of two build folders needs, compared.

usage: compare-needed.py BUILD_A BUILD_B

Reads the NEEDED entries (readelf -d) of every program and shared library
found at the same place in both folders and prints those whose lists
differ; exits 1 if any does. Built once with unity batches and once with
-DVX_UNITY_BUILD=OFF (in Release, whose linker drops what nothing calls),
the lists must be the same: a batch must not make a program load a library
that only a neighbour of the code it calls uses.
"""
import os
import subprocess
import sys


def elf_files(root):
    found = {}
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in ("CMakeFiles", "Testing", "logs")]
        for name in files:
            path = os.path.join(top, name)
            if os.path.islink(path) or not os.access(path, os.X_OK):
                continue
            with open(path, "rb") as f:
                if f.read(4) != b"\x7fELF":
                    continue
            found[os.path.relpath(path, root)] = path
    return found


def needed(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
    return sorted(line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line)


def main():
    a, b = elf_files(sys.argv[1]), elf_files(sys.argv[2])
    common = sorted(set(a) & set(b))
    differ = 0
    for name in common:
        na, nb = needed(a[name]), needed(b[name])
        if na != nb:
            differ += 1
            print("%s: only in %s: %s; only in %s: %s" % (
                name, sys.argv[1], " ".join(sorted(set(na) - set(nb))) or "-", sys.argv[2],
                " ".join(sorted(set(nb) - set(na))) or "-"))
    print("%d programs and libraries compared, %d differ" % (len(common), differ))
    return 1 if differ or not common else 0


if __name__ == "__main__":
    sys.exit(main())
