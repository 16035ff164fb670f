#!/usr/bin/env python3
"""Fails when a file reaches into a higher layer.

The layers, lowest first: foundation; crypt and XML (side by side, neither
includes the other); codec; graphics (with image files); PDF; the in-page
widgets; the reader framework (in areas, below); the JavaScript module (the
one user of V8); the ZAZ REST client (lumivo/zaz, on the reader framework
alone); then the layers still to come, each a library already: the form
modules, signatures and annotation modules side by side (with the REST
client), the capture screens (lumivo/capture, on the REST client), the
reader's windows, the template designer and the certificate
makers side by side, and the shell. A file may use its own layer and the layers below. The engine and the in-page
widgets never include Qt; the reader framework and the modules above it are
built on Qt. Link lines are checked by CMake itself (vx_layer_library).

What counts as reaching up:
- an include of a higher layer's header, by include path or by a path
  relative to the including file ("../pdf/render/x.h");
- a forward declaration of a class a higher layer defines ("class
  pdf_module_mgr;" in the foundation);
- Qt in the engine, and libpng, libjpeg or zlib outside the codec layer,
  which owns the one wrapper of each (tests and benchmarks may call the
  libraries themselves to check or measure against them).

Tests, benchmarks and fuzzers are checked too: tests/<layer>/ belongs to
that layer (so a test uses its own layer and those below), tests/support to
the foundation, fuzz/ and bench/ to the PDF layer except the files listed in
EXTRA_LAYERS. Each tool (tools/<name>/) belongs to the highest layer its
CMakeLists.txt links (vxrender links vx_pdf: the PDF layer); a tool that
links no layer library fails.

A public header belongs to the layer of the source named after it; the few
headers without such a source are listed in HEADER_LAYERS.

The reader framework is one library in areas with ranks of their own
(reader/base lowest, reader/tools highest); an area is held to the same
rule as a layer, so the areas of equal rank (security, DataSpec and the
viewer) do not include each other. A header's area is the area of the
source named after it; the interface headers without a source are listed
in HEADER_LAYERS.

    check-layers.py [ROOT]      check the tree (default: this repository)
    check-layers.py --self-test show that each kind of violation is caught
    check-layers.py --graph     print which reader areas include which, and
                                fail on a cycle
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
    "graphics": (3, ["src/graphics", "src/image", "src/psi"]),
    "pdf": (4, ["src/pdf"]),
    "widget": (5, ["reader/modules/PDFEdit", "reader/modules/PDFWindow"]),
    # The reader framework (one library, vx_reader) in areas, lowest first.
    # Its public headers stand in reader/include/framework/<area>/.
    "reader/base": (6.0, ["reader/framework/base"]),
    "reader/security": (6.1, ["reader/framework/security"]),
    "reader/datadef": (6.1, ["reader/framework/rf_datadef"]),
    "reader/viewer": (6.1, ["reader/framework/viewer"]),
    "reader/network": (6.2, ["reader/framework/network"]),
    "reader/storage": (6.3, ["reader/framework/storage"]),
    "reader/document": (6.4, ["reader/framework/document"]),
    "reader/annot": (6.5, ["reader/framework/annot"]),
    "reader/form": (6.6, ["reader/framework/form"]),
    "reader/core": (6.7, ["reader/framework/reader"]),
    "reader/tools": (6.8, ["reader/modules/LinkAnnot", "reader/modules/TextSelect",
                           "reader/modules/ObjectView", "reader/modules/MarkTool",
                           "reader/modules/RichText", "reader/modules/FieldMultiSelect",
                           "reader/modules/FieldUserCheck"]),
    "js": (7, ["reader/modules/Javascript_v8_3_27"]),
    # Layers still to come; each is a library of its own already.
    "formfill": (8, ["reader/modules/FormFiller", "reader/modules/FileSelect",
                     "reader/modules/FormDesigner"]),
    "signature": (8, ["reader/modules/Signature"]),
    "annots": (8, ["reader/modules/CommentAnnot", "reader/modules/FileAttachment",
                   "reader/modules/InkAnnot", "reader/modules/PathAnnot",
                   "reader/modules/FreeText"]),
    # The full reader's module set, on the modules and the script engine.
    "readermods": (8.6, ["reader/ReaderModules"]),
    "windows": (9, ["reader/VexoReader"]),
    "designer": (10, ["TemplateConfig"]),
    "certmaker": (10, ["CertMaker", "AutoCertMaker"]),
    # Before the shell: the first layer whose folder holds a file names it.
    "zaz": (8, ["lumivo/zaz"]),
    # The capture screens, on the REST client and below the windows.
    "capture": (8.5, ["lumivo/capture"]),
    "shell": (11, ["lumivo"]),
}
# The areas of the reader framework, for the graph (--graph).
READER_AREAS = [name for name in LAYERS if name.startswith("reader/")]
# Folders of tests, benchmarks and fuzzers -> the layer they belong to.
TEST_FOLDERS = {
    "tests/support": "foundation",
    "tests/foundation": "foundation",
    "tests/crypt": "crypt",
    "tests/xml": "xml",
    "tests/codec": "codec",
    "tests/graphics": "graphics",
    "tests/image": "graphics",
    "tests/psi": "graphics",
    "tests/pdf": "pdf",
    # Before tests/reader: the first folder that holds a file names its layer.
    "tests/reader/modules/PDFEdit": "widget",
    "tests/reader/modules/PDFWindow": "widget",
    "tests/reader/modules/Javascript_v8_3_27": "js",
    "tests/reader/modules/Signature": "signature",
    "tests/reader/modules/FreeText": "annots",
    "tests/reader/modules/CommentAnnot": "annots",
    "tests/reader/modules/PathAnnot": "annots",
    "tests/reader/modules/InkAnnot": "annots",
    "tests/reader/modules/FileAttachment": "annots",
    "tests/reader/modules/FormFiller/pickers": "formfill",
    "tests/reader/modules/FormFiller/fill": "formfill",
    "tests/reader/modules/FileSelect": "formfill",
    "tests/lumivo/zaz": "zaz",
    "tests/lumivo/capture": "capture",
    "tests/lumivo/shell": "shell",
    "tests/gui/mainroad": "shell",
    "tests/reader/VexoReader": "windows",
    "tests/TemplateConfig": "designer",
    "tests/CertMaker": "certmaker",
    "tests/AutoCertMaker": "certmaker",
    "tests/reader": "reader/tools",
    "bench": "pdf",
    "fuzz": "pdf",
}
# Single files whose layer differs from their folder's.
EXTRA_LAYERS = {
    "bench/bench_reader.cpp": "reader/tools",
    "bench/bench_interform.cpp": "reader/tools",
    "bench/bench_widget.cpp": "widget",
    "bench/bench_edit.cpp": "widget",
    "bench/bench_textfield.cpp": "widget",
    "fuzz/fuzz_edit.cpp": "widget",
    "fuzz/fuzz_sigcheck.cpp": "signature",
    "tests/support/p11_shim.cpp": "reader/tools",
    # The field fillers with the script engine.
    "tests/reader/modules/FormFiller/pff_fillers_test.cpp": "formfill",
}
# Layer libraries (CMake targets) -> their layer; decides the tools' layers.
LIBRARY_LAYERS = {
    "vx_foundation": "foundation",
    "vx_crypt": "crypt",
    "vx_xml": "xml",
    "vx_codec": "codec",
    "vx_graphics": "graphics",
    "vx_pdf": "pdf",
    "vx_widget": "widget",
    "vx_reader": "reader/tools",
    "vx_js": "js",
    "vx_formfill": "formfill",
    "vx_signature": "signature",
    "vx_annots": "annots",
    "vx_readermods": "readermods",
    "vx_windows": "windows",
    "vx_designer": "designer",
    "vx_certmaker": "certmaker",
    "vx_zaz": "zaz",
    "lumivo_capture": "capture",
    "lumivo_shell": "shell",
}
TOOLS = "tools"
INCLUDE_ROOT = "common/core/include"
# Public header folders: the engine's, the reader framework's own, the
# modules' (included as "PDFEdit/x.h") and the clinical-data client's
# (included as "zaz/x.h") and the reader windows' (included by name).
INCLUDE_ROOTS = [INCLUDE_ROOT, "reader/include", "reader/modules", "lumivo", "reader/VexoReader"]
# Layers that may include Qt.
QT_LAYERS = {name for name, (rank, _) in LAYERS.items() if rank >= 6}
# Outside libraries with one wrapper: header -> the layer that owns it.
OWNED_LIBRARY_HEADERS = {
    "png.h": "codec",
    "pngconf.h": "codec",
    "jpeglib.h": "codec",
    "jerror.h": "codec",
    "zlib.h": "codec",
}
# Public headers that no source is named after.
HEADER_LAYERS = {
    "vx/vx_system.h": "foundation",
    "vx/vx_pause.h": "foundation",
    "vx/vx_lock.h": "foundation",
    "vx/vx_crypt.h": "crypt",
    "vx/vx_xml.h": "xml",
    "vx/vx_flate.h": "codec",
    "vx/vx_bitmap_composer.h": "graphics",
    "vx/vx_work_budget.h": "graphics",
    "pdf/pdf_stream_acc.h": "pdf",
    "pdf/pdf_limits.h": "pdf",
    "framework/document/rf_jsruntime.h": "reader/document",
    "framework/reader/rf_stand_ins.h": "reader/core",
    "framework/reader/rf_module_commands.h": "reader/core",
    "framework/security/rf_cryptoki.h": "reader/security",
    "framework/annot/rf_apgenerator.h": "reader/annot",
    "framework/security/rf_seal_host.h": "reader/security",
    "framework/rf_datadef/rf_datadef_host.h": "reader/datadef",
    "framework/network/rf_network_host.h": "reader/network",
    "framework/document/rf_document_host.h": "reader/document",
    "framework/document/rf_doctip.h": "reader/document",
    "VexoPanels.h": "windows",
    "framework/form/rf_form_host.h": "reader/form",
    "PDFWindow/rf_isystem_handler.h": "widget",
    "PDFWindow/rf_iinput_method.h": "widget",
}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A class or struct defined (a body or a base list follows the name).
DEFINITION_RE = re.compile(r"^\s*(?:class|struct)\s+(?:\w+\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?[:{]")
# A forward declaration at the start of a line.
DECLARATION_RE = re.compile(r"^\s*(?:class|struct)\s+([A-Za-z_]\w*)\s*;")
SOURCE_EXT = (".c", ".cc", ".cpp", ".h", ".inc")
LINK_RE = re.compile(r"target_link_libraries\s*\(([^)]*)\)")


def under(rel, folder):
    return rel == folder or rel.startswith(folder + "/")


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


def tool_layers(root):
    """tools/<name> -> the highest layer its CMakeLists.txt links (None: none)."""
    result = {}
    base = os.path.join(root, TOOLS)
    if not os.path.isdir(base):
        return result
    for name in sorted(os.listdir(base)):
        folder = os.path.join(base, name)
        if not os.path.isdir(folder):
            continue
        linked = []
        lists = os.path.join(folder, "CMakeLists.txt")
        if os.path.isfile(lists):
            with open(lists, encoding="utf-8", errors="replace") as fh:
                for m in LINK_RE.finditer(fh.read()):
                    linked += [LIBRARY_LAYERS[w] for w in m.group(1).split() if w in LIBRARY_LAYERS]
        top = max(linked, key=lambda layer: LAYERS[layer][0]) if linked else None
        result[f"{TOOLS}/{name}"] = top
    return result


def layer_of_path(root, path, headers, tools):
    """The layer a file belongs to, or None for files outside every layer."""
    rel = os.path.relpath(path, root)
    if rel in EXTRA_LAYERS:
        return EXTRA_LAYERS[rel]
    for folder, name in tools.items():
        if under(rel, folder):
            return name
    for name, (_, folders) in LAYERS.items():
        if any(under(rel, folder) for folder in folders):
            return name
    for include_root in INCLUDE_ROOTS:
        if under(rel, include_root):
            return headers.get(os.path.relpath(rel, include_root))
    for folder, name in TEST_FOLDERS.items():
        if under(rel, folder):
            return name
    return None


def allowed(from_layer, to_layer):
    fr, tr = LAYERS[from_layer][0], LAYERS[to_layer][0]
    return tr < fr or from_layer == to_layer


def checked_files(root, headers, tools):
    """(path, layer) of every file the check reads."""
    files = []
    folders = [f for _, fs in LAYERS.values() for f in fs] + list(TEST_FOLDERS) + list(tools)
    for folder in folders:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for f in names:
                if f.endswith(SOURCE_EXT):
                    path = os.path.join(dirpath, f)
                    files.append((path, layer_of_path(root, path, headers, tools)))
    for key, layer in headers.items():
        if layer:
            files.append((header_path(root, key), layer))
    return sorted(set(files))


def read_lines(path):
    with open(path, encoding="utf-8", errors="replace") as fh:
        return fh.readlines()


def class_layers(files):
    """Class name -> the lowest layer that defines it (engine and reader only)."""
    result = {}
    for path, layer in files:
        if any(f"/{d}/" in path for d in ("tests", "bench", "fuzz", TOOLS)):
            continue
        for line in read_lines(path):
            m = DEFINITION_RE.match(line)
            if not m:
                continue
            name = m.group(1)
            if name not in result or LAYERS[layer][0] < LAYERS[result[name]][0]:
                result[name] = layer
    return result


def check(root, edges=None):
    """The violations; `edges`, when given, collects (from, to) of every include."""
    errors = []
    headers = header_layers(root)
    for key, layer in sorted(headers.items()):
        if layer is None:
            rel = os.path.relpath(header_path(root, key), root)
            errors.append(f"{rel}: no source is named after this header; "
                          "name one after it or list it in HEADER_LAYERS")
    tools = tool_layers(root)
    for folder, layer in sorted(tools.items()):
        if layer is None:
            errors.append(f"{folder}: links no layer library, so its layer is unknown; "
                          "link the layers it uses in its CMakeLists.txt")
    files = [(p, layer) for p, layer in checked_files(root, headers, tools) if layer]
    classes = class_layers(files)
    for path, layer in files:
        rel = os.path.relpath(path, root)
        for lineno, line in enumerate(read_lines(path), 1):
            if (rel.startswith(("tests/", "bench/")) and "__FILE__" in line
                    and not line.lstrip().startswith("//")):
                errors.append(f"{rel}:{lineno}: __FILE__ holds the path of whichever clone "
                              "compiled the object, which a shared compiler cache gives to "
                              "every clone; use vxtest::TestSource")
                continue
            d = DECLARATION_RE.match(line)
            if d:
                to = classes.get(d.group(1))
                if to and not allowed(layer, to):
                    errors.append(f"{rel}:{lineno}: {layer} declares {d.group(1)} "
                                  f"of the {to} layer")
                continue
            m = INCLUDE_RE.match(line)
            if not m:
                continue
            target = m.group(2)
            if m.group(1) == "<":
                if layer not in QT_LAYERS and re.match(r"Q[A-Za-z]", target):
                    errors.append(f"{rel}:{lineno}: the engine does not include Qt ({target})")
                owner = OWNED_LIBRARY_HEADERS.get(target)
                if owner and layer != owner and not rel.startswith(("tests/", "bench/")):
                    errors.append(f"{rel}:{lineno}: {target} is the {owner} layer's to wrap")
                continue
            # A quoted include is looked for beside the file first, as the
            # compiler does; then on the include path.
            beside = os.path.normpath(os.path.join(os.path.dirname(path), target))
            if os.path.isfile(beside):
                to = layer_of_path(root, beside, headers, tools)
            else:
                to = headers.get(os.path.normpath(target))
            if to and edges is not None and to != layer:
                edges.add((layer, to))
            if to and not allowed(layer, to):
                errors.append(f"{rel}:{lineno}: {layer} includes {target} of the {to} layer")
    return errors


def graph(root):
    """Prints the reader areas' include graph; 1 when it has a cycle."""
    edges = set()
    check(root, edges)
    areas = set(READER_AREAS)
    uses = {a: sorted(to for f, to in edges if f == a and to in areas) for a in READER_AREAS}
    for area in sorted(READER_AREAS, key=lambda a: (LAYERS[a][0], a)):
        print(f"{area} (rank {LAYERS[area][0]}) -> {', '.join(uses[area]) or '-'}")
    # Depth-first search over every layer and area for a cycle.
    out = {}
    for f, to in edges:
        out.setdefault(f, set()).add(to)
    state = {}

    def cyclic(node, path):
        state[node] = 1
        for nxt in sorted(out.get(node, ())):
            if state.get(nxt) == 1:
                print("cycle: " + " -> ".join(path + [node, nxt]))
                return True
            if state.get(nxt) is None and cyclic(nxt, path + [node]):
                return True
        state[node] = 2
        return False

    for node in sorted(out):
        if state.get(node) is None and cyclic(node, []):
            return 1
    print("graph: no cycle")
    return 0


# Each probe: (file to add, its text, a piece of the error expected for it).
def probes(root):
    pdf_header = None
    for dirpath, _, names in sorted(os.walk(os.path.join(root, "src/pdf"))):
        for f in sorted(names):
            if f.endswith(".h"):
                pdf_header = os.path.relpath(os.path.join(dirpath, f), os.path.join(root, "src"))
                break
        if pdf_header:
            break
    return [
        ("src/foundation/upward_probe.cpp", '#include "pdf/pdf_document.h"\n',
         "upward_probe.cpp:1: foundation includes pdf/pdf_document.h of the pdf layer"),
        ("src/codec/relative_probe.cpp", f'#include "../{pdf_header}"\n',
         f"relative_probe.cpp:1: codec includes ../{pdf_header} of the pdf layer"),
        ("src/foundation/declaration_probe.h", "class pdf_module_mgr;\n",
         "declaration_probe.h:1: foundation declares pdf_module_mgr of the pdf layer"),
        ("src/graphics/qt_probe.cpp", "#include <QString>\n",
         "qt_probe.cpp:1: the engine does not include Qt"),
        ("src/pdf/library_probe.cpp", "#include <png.h>\n",
         "library_probe.cpp:1: png.h is the codec layer's to wrap"),
        ("tests/pdf/file_macro_probe_test.cpp",
         'const char* here = __FILE__;\n',
         "file_macro_probe_test.cpp:1: __FILE__ holds the path"),
        ("tests/codec/upward_probe_test.cpp", '#include "pdf/pdf_document.h"\n',
         "upward_probe_test.cpp:1: codec includes pdf/pdf_document.h of the pdf layer"),
        ("tests/foundation/declaration_probe_test.cpp", "class vx_codec_mgr;\n",
         "declaration_probe_test.cpp:1: foundation declares vx_codec_mgr of the codec layer"),
        ("bench/reader_probe.cpp", '#include "framework/reader/rf_app.h"\n',
         "reader_probe.cpp:1: pdf includes framework/reader/rf_app.h of the reader/core layer"),
        ("fuzz/qt_probe.cpp", "#include <QByteArray>\n",
         "qt_probe.cpp:1: the engine does not include Qt"),
        ("reader/modules/PDFEdit/qt_probe.cpp", "#include <QString>\n",
         "qt_probe.cpp:1: the engine does not include Qt"),
        ("reader/modules/PDFWindow/reader_probe.cpp", '#include "framework/reader/rf_app.h"\n',
         "reader_probe.cpp:1: widget includes framework/reader/rf_app.h of the reader/core layer"),
        ("tools/vxrender/reader_probe.cpp", '#include "framework/reader/rf_app.h"\n',
         "reader_probe.cpp:1: pdf includes framework/reader/rf_app.h of the reader/core layer"),
        ("tools/vxsave/qt_probe.cpp", "#include <QFile>\n",
         "qt_probe.cpp:1: the engine does not include Qt"),
        ("tools/unlinked_probe/CMakeLists.txt", "add_executable(unlinked_probe main.cpp)\n",
         "tools/unlinked_probe: links no layer library"),
        ("tests/reader/modules/PDFEdit/reader_probe_test.cpp",
         '#include "framework/reader/rf_app.h"\n',
         "reader_probe_test.cpp:1: widget includes framework/reader/rf_app.h of the reader/core layer"),
        # The reader framework's areas.
        ("reader/framework/document/area_probe.cpp",
         '#include "framework/form/rf_interform.h"\n',
         "area_probe.cpp:1: reader/document includes framework/form/rf_interform.h "
         "of the reader/form layer"),
        ("reader/framework/security/side_probe.cpp",
         '#include "framework/rf_datadef/rf_datadef.h"\n',
         "side_probe.cpp:1: reader/security includes framework/rf_datadef/rf_datadef.h "
         "of the reader/datadef layer"),
        ("reader/framework/network/relative_probe.cpp",
         '#include "../../include/framework/reader/rf_reader.h"\n',
         "relative_probe.cpp:1: reader/network includes "
         "../../include/framework/reader/rf_reader.h of the reader/core layer"),
        ("reader/framework/base/declaration_probe.cpp", "class CRF_Document;\n",
         "declaration_probe.cpp:1: reader/base declares CRF_Document of the reader/document layer"),
        ("reader/framework/reader/tools_probe.cpp", '#include "LinkAnnot/LA_AnnotHandler.h"\n',
         "tools_probe.cpp:1: reader/core includes LinkAnnot/LA_AnnotHandler.h "
         "of the reader/tools layer"),
        ("tests/reader/modules/Javascript_v8_3_27/windows_probe_test.cpp",
         '#include "../../../../reader/VexoReader/window_probe.h"\n',
         "windows_probe_test.cpp:1: js includes ../../../../reader/VexoReader/window_probe.h "
         "of the windows layer",
         [("reader/VexoReader/window_probe.h", "class CVR_WindowProbe {};\n")]),
        # The layers still to come.
        ("reader/VexoReader/shell_probe.cpp", '#include "../../lumivo/shell_probe.h"\n',
         "shell_probe.cpp:1: windows includes ../../lumivo/shell_probe.h of the shell layer",
         [("lumivo/shell_probe.h", "class CLV_ShellProbe {};\n")]),
        ("reader/modules/FormFiller/declaration_probe.cpp", "class CLV_ShellProbe;\n",
         "declaration_probe.cpp:1: formfill declares CLV_ShellProbe of the shell layer",
         [("lumivo/shell_probe.h", "class CLV_ShellProbe {};\n")]),
        ("reader/modules/Signature/side_probe.cpp", '#include "FormFiller/ff_probe.h"\n',
         "side_probe.cpp:1: signature includes FormFiller/ff_probe.h of the formfill layer",
         [("reader/modules/FormFiller/ff_probe.h", "class CPFF_Probe {};\n"),
          ("reader/modules/FormFiller/ff_probe.cpp", '#include "FormFiller/ff_probe.h"\n')]),
        ("TemplateConfig/certmaker_probe.cpp", '#include "../CertMaker/cm_probe.h"\n',
         "certmaker_probe.cpp:1: designer includes ../CertMaker/cm_probe.h of the certmaker layer",
         [("CertMaker/cm_probe.h", "class CCM_Probe {};\n")]),
        ("lumivo/zaz/shell_probe.cpp", '#include "../shell_probe.h"\n',
         "shell_probe.cpp:1: zaz includes ../shell_probe.h of the shell layer",
         [("lumivo/shell_probe.h", "class CLV_ShellProbe {};\n"),
          ("lumivo/shell_probe.cpp", '#include "shell_probe.h"\n')]),
        ("reader/framework/form/windows_probe.cpp", "class CVR_WindowProbe;\n",
         "windows_probe.cpp:1: reader/form declares CVR_WindowProbe of the windows layer",
         [("reader/VexoReader/window_probe.h", "class CVR_WindowProbe {};\n")]),
    ]


def self_test(root):
    """Copies the checked folders, adds each kind of violation, expects its failure."""
    tmp = tempfile.mkdtemp(prefix="check-layers-")
    keep = shutil.ignore_patterns("data", "*.pdf", "*.png", "*.jpg", "*.bin", "*.json")
    try:
        for folder in ["src", "reader", "lumivo", "tests", "bench", "fuzz", TOOLS, INCLUDE_ROOT]:
            if os.path.isdir(os.path.join(root, folder)) and not os.path.exists(
                    os.path.join(tmp, folder)):
                shutil.copytree(os.path.join(root, folder), os.path.join(tmp, folder),
                                ignore=keep)
        clean = check(tmp)
        if clean:
            print("self-test: the copied tree already fails:\n" + "\n".join(clean))
            return 1
        failed = 0
        for probe in probes(tmp):
            rel, text, expected = probe[:3]
            # A probe may need files of its own beside it (a header to include).
            extra = probe[3] if len(probe) > 3 else []
            made = []
            for name, body in extra + [(rel, text)]:
                path = os.path.join(tmp, name)
                folder = os.path.dirname(path)
                if not os.path.isdir(folder):
                    os.makedirs(folder)
                    made.append(folder)
                with open(path, "w") as fh:
                    fh.write(body)
            caught = check(tmp)
            for name, _ in extra + [(rel, text)]:
                os.remove(os.path.join(tmp, name))
            for folder in reversed(made):
                os.removedirs(folder)
            if not any(expected in e for e in caught):
                print(f"self-test: not caught: {expected}\n  got: {caught}")
                failed += 1
            else:
                print(f"self-test: caught: {expected}")
        if failed:
            return 1
        print("self-test: the clean tree passes and every kind of violation fails")
        return 0
    finally:
        shutil.rmtree(tmp)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test(root)
    if len(argv) > 1 and argv[1] == "--graph":
        return graph(argv[2] if len(argv) > 2 else root)
    if len(argv) > 1:
        root = argv[1]
    errors = check(root)
    for e in errors:
        print(e)
    if errors:
        print(f"check-layers: {len(errors)} upward or unknown include(s) or declaration(s)")
        return 1
    print("check-layers: every include and declaration points to the same layer or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
