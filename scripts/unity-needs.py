#!/usr/bin/env python3
"""Writes cmake/unity_needs.txt: the shared libraries each file of the static
libraries makes a program load, read from a build without unity batches.

usage: unity-needs.py BUILD_DIR > cmake/unity_needs.txt
  (BUILD_DIR configured with -DVX_UNITY_BUILD=OFF and built)

A program that calls a file's code takes that file's object and, in turn,
the objects of every symbol the object leaves undefined; the shared
libraries those objects call are the ones the program needs (the linker
decides that before it drops unused code). The unity batcher puts two files
of a static library into one batch only when their lines here list the same
libraries, so that a batch makes no program load a library that the file it
calls does not already bring. A file missing here is compiled on its own
until the table is written again.
"""
import os
import re
import subprocess
import sys

STRONG = set("TDBRGSC")


def symbols(path, dynamic=False):
    cmd = ["nm", "-P", "--no-sort"] + (["-D", "--defined-only"] if dynamic else []) + [path]
    out = subprocess.run(cmd, capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            yield parts[0].split("@")[0], parts[1]


def main():
    build = sys.argv[1]
    source = None
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                source = line.split("=", 1)[1].strip()
    # The shared libraries the programs link, from their link lines.
    shared = set()
    with open(os.path.join(build, "build.ninja")) as f:
        for line in f:
            if line.lstrip().startswith("LINK_LIBRARIES"):
                shared.update(re.findall(r"(/\S+\.so(?:\.[\d.]+)?)\b", line))
    # And those the compiler links by itself (the C library aside, which
    # every program loads).
    for lib in ("libm.so.6", "libstdc++.so.6", "libgcc_s.so.1", "ld-linux-x86-64.so.2"):
        for folder in ("/lib/x86_64-linux-gnu", "/lib64", "/usr/lib/x86_64-linux-gnu"):
            if os.path.isfile(os.path.join(folder, lib)):
                shared.add(os.path.join(folder, lib))
                break
    owner = {}
    for lib in sorted(shared):
        name = re.sub(r"\.so.*$", "", os.path.basename(lib))
        for sym, kind in symbols(lib, dynamic=True):
            if kind != "U":
                owner.setdefault(sym, name)
    # The static libraries' objects, by the source they come from.
    objects = {}
    for entry in os.listdir(os.path.join(build, "CMakeFiles")):
        if not entry.endswith(".dir") or not os.path.isfile(
                os.path.join(build, "lib" + entry[:-4] + ".a")):
            continue
        top = os.path.join(build, "CMakeFiles", entry)
        for root, dirs, files in os.walk(top):
            for name in files:
                if name.endswith((".cpp.o", ".c.o")):
                    path = os.path.join(root, name)
                    rel = os.path.relpath(path, top)[:-2]
                    if os.path.isfile(os.path.join(source, rel)):
                        objects[rel] = path
    # (A symbol only weakly defined, a vtable or an inline function, pulls
    # the first object that has it, as the linker does.)
    defined, weak, undefined = {}, {}, {}
    for rel in sorted(objects):
        undefined[rel] = set()
        for sym, kind in symbols(objects[rel]):
            if kind == "U":
                undefined[rel].add(sym)
            elif kind in STRONG:
                defined.setdefault(sym, rel)
            elif kind in "WVu":
                weak.setdefault(sym, rel)
    for sym, rel in weak.items():
        defined.setdefault(sym, rel)
    memo = {}

    def closure(rel):
        seen, todo = {rel}, [rel]
        while todo:
            for sym in undefined[todo.pop()]:
                other = defined.get(sym)
                if other and other not in seen:
                    seen.add(other)
                    todo.append(other)
        return seen

    for rel in sorted(objects):
        libs = set()
        for member in closure(rel):
            if member not in memo:
                memo[member] = {owner[s] for s in undefined[member] if s in owner}
            libs |= memo[member]
        print(rel, " ".join(sorted(libs)))


if __name__ == "__main__":
    main()
