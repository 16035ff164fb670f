#!/usr/bin/env python3
"""Fails when a source or public header includes a header of a higher layer.

The layers, lowest first: foundation; crypt and XML (side by side, neither
includes the other); codec; graphics (with image files); PDF. A file may
include headers of its own layer and of the layers below. The engine never
includes Qt; the reader framework above it is built on Qt. Link lines are checked by CMake itself (vx_layer_library).

A public header belongs to the layer of the source named after it; the few
headers without such a source are listed in HEADER_LAYERS.

    check-layers.py [ROOT]      check the tree (default: this repository)
    check-layers.py --self-test show that an upward include is caught
"""
import os
import re
import shutil
import sys
import tempfile

# Layer name -> (rank, source folders). Equal ranks may not include each other.
LAYERS = {
    "foundation": (0, ["src/foundation"]),
    "crypt": (1, ["src/crypt"]),
    "xml": (1, ["src/xml"]),
    "codec": (2, ["src/codec"]),
    "graphics": (3, ["src/graphics", "src/image"]),
    "pdf": (4, ["src/pdf"]),
    "reader": (5, ["reader/framework"]),
}
INCLUDE_ROOT = "common/core/include"
# Public header folders: the engine's, and the reader framework's own.
INCLUDE_ROOTS = [INCLUDE_ROOT, "reader/include"]
# Layers that may include Qt.
QT_LAYERS = {"reader"}
# Public headers that no source is named after.
HEADER_LAYERS = {
    "vx/vx_system.h": "foundation",
    "vx/vx_pause.h": "foundation",
    "vx/vx_lock.h": "foundation",
    "vx/vx_crypt.h": "crypt",
    "vx/vx_xml.h": "xml",
    "vx/vx_flate.h": "codec",
    "vx/vx_bitmap_composer.h": "graphics",
    "pdf/pdf_stream_acc.h": "pdf",
    "pdf/pdf_limits.h": "pdf",
    "framework/rf_jsruntime.h": "reader",
}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_EXT = (".c", ".cc", ".cpp", ".h", ".inc")


def layer_of_folder(root, path):
    rel = os.path.relpath(path, root)
    for name, (_, folders) in LAYERS.items():
        for folder in folders:
            if rel == folder or rel.startswith(folder + "/"):
                return name
    return None


def header_layers(root):
    """Maps 'vx/x.h' and 'pdf/x.h' to a layer; unknown headers map to None."""
    by_stem = {}
    for name, (_, folders) in LAYERS.items():
        for folder in folders:
            for dirpath, _, files in os.walk(os.path.join(root, folder)):
                for f in files:
                    if f.endswith((".c", ".cc", ".cpp")):
                        by_stem.setdefault(os.path.splitext(f)[0], name)
    result = {}
    for include_root in INCLUDE_ROOTS:
        inc = os.path.join(root, include_root)
        for dirpath, _, files in os.walk(inc):
            for f in files:
                if not f.endswith(".h"):
                    continue
                key = os.path.relpath(os.path.join(dirpath, f), inc)
                result[key] = HEADER_LAYERS.get(key) or by_stem.get(os.path.splitext(f)[0])
    return result


def header_path(root, key):
    for include_root in INCLUDE_ROOTS:
        path = os.path.join(root, include_root, key)
        if os.path.exists(path):
            return path
    return os.path.join(root, INCLUDE_ROOT, key)


def allowed(from_layer, to_layer):
    fr, tr = LAYERS[from_layer][0], LAYERS[to_layer][0]
    return tr < fr or from_layer == to_layer


def check(root):
    errors = []
    headers = header_layers(root)
    for key, layer in sorted(headers.items()):
        if layer is None:
            rel = os.path.relpath(header_path(root, key), root)
            errors.append(f"{rel}: no source is named after this header; "
                          "name one after it or list it in HEADER_LAYERS")
    files = []
    for name, (_, folders) in LAYERS.items():
        for folder in folders:
            for dirpath, _, names in os.walk(os.path.join(root, folder)):
                files += [(os.path.join(dirpath, f), name) for f in names if f.endswith(SOURCE_EXT)]
    for key, layer in headers.items():
        if layer:
            files.append((header_path(root, key), layer))
    for path, layer in sorted(files):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as fh:
            for lineno, line in enumerate(fh, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                target = m.group(2)
                if (layer not in QT_LAYERS and m.group(1) == "<"
                        and re.match(r"Q[A-Za-z]", target)):
                    errors.append(f"{rel}:{lineno}: the engine does not include Qt ({target})")
                    continue
                to = headers.get(target)
                if to and not allowed(layer, to):
                    errors.append(f"{rel}:{lineno}: {layer} includes {target} of the {to} layer")
    return errors


def self_test(root):
    """Copies the checked folders, adds one upward include, expects a failure."""
    tmp = tempfile.mkdtemp(prefix="check-layers-")
    try:
        for folder in ["src", INCLUDE_ROOT]:
            shutil.copytree(os.path.join(root, folder), os.path.join(tmp, folder))
        clean = check(tmp)
        if clean:
            print("self-test: the copied tree already fails:\n" + "\n".join(clean))
            return 1
        probe = os.path.join(tmp, "src/foundation/upward_probe.cpp")
        with open(probe, "w") as fh:
            fh.write('#include "pdf/pdf_document.h"\n')
        caught = check(tmp)
        if not any("upward_probe.cpp:1: foundation includes pdf/pdf_document.h" in e for e in caught):
            print("self-test: an upward include from the foundation was not caught")
            return 1
        print("self-test: the clean tree passes; " + caught[0])
        return 0
    finally:
        shutil.rmtree(tmp)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test(root)
    if len(argv) > 1:
        root = argv[1]
    errors = check(root)
    for e in errors:
        print(e)
    if errors:
        print(f"check-layers: {len(errors)} upward or unknown include(s)")
        return 1
    print("check-layers: every include points to the same layer or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
