#!/usr/bin/env python3
"""Splits a target's sources into unity batches whose files do not clash.

usage: unity_batches.py [--needs TABLE ROOT] SIZE FILE...

Prints one batch per line, its files separated by "|"; a file that must be
compiled on its own comes on a line of its own after "alone|". Two files go into
one batch only when they define no file-local name in common: the names at
the top of an anonymous namespace, file-scope statics, classes defined at
file scope and macros. The reading is by pattern, not a parse: a clash it
misses shows as a compile error, and the file then goes on the list of
cmake/unity.cmake. Files keep their order; each goes into the first batch
with room that it does not clash with.

With --needs (a static library's files), two files share a batch only when
the table (cmake/unity_needs.txt, paths relative to ROOT) gives them the
same shared libraries: a program takes a whole object of a static library,
and a batch must not make it load a library that the file it calls does not
bring anyway. A file the table does not list is compiled on its own.
"""
import os
import re
import sys

KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "static_assert",
    "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "operator",
}


def strip(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)
    return text


def top_statements(body):
    """The statements at brace depth 0 of a block, with the text before
    each top-level brace as its own statement."""
    out, depth, cur = [], 0, []
    for c in body:
        if c == "{":
            if depth == 0:
                out.append("".join(cur))
                cur = []
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                cur = []
        elif depth == 0:
            cur.append(c)
            if c == ";":
                out.append("".join(cur))
                cur = []
    return out


def declared_name(st):
    st = " ".join(st.split())
    st = re.sub(r"^template\s*<.*?>\s*", "", st)
    st = re.sub(r"\[\[.*?\]\]\s*", "", st)
    if not st or st.startswith(("using namespace", "friend ", "extern \"")):
        return None
    m = re.match(r"^(?:typedef\s.*\b(\w+)\s*;$)", st)
    if m:
        return m.group(1)
    m = re.match(r"^(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\w+\s+)*?(\w+)\s*(?::[^;]*)?$", st)
    if m:
        return m.group(1)
    m = re.match(r"^using\s+(\w+)\s*=", st)
    if m:
        return m.group(1)
    eq, paren = st.find("="), st.find("(")
    if paren > 0 and (eq < 0 or paren < eq) and st.count("(") > st.count(")"):
        # (a declaration cut at the brace of a default argument, "= {}")
        m = re.search(r"\b(\w+)\s*$", st[:paren])
        if m and m.group(1) not in KEYWORDS:
            return m.group(1)
    if eq > 0 and (paren < 0 or eq < paren):
        m = re.search(r"\b(\w+)\s*(?:\[[^\]]*\]\s*)*$", st[:eq])
        if m:
            # (and the names after it in one declaration: "int a = 0, b = 1;")
            more = re.findall(r",\s*(\w+)\s*(?:\[[^\]]*\]\s*)*=", st[eq:])
            return [m.group(1)] + more
    m = re.search(r"\b(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->[^;]*)?(?:;)?$", st)
    if m and m.group(1) not in KEYWORDS:
        return m.group(1)
    m = re.search(r"\b(\w+)\s*(?:\[[^\]]*\]\s*)*(?:=.*)?;?$", st)
    if m and m.group(1) not in KEYWORDS:
        return m.group(1)
    return None


def block_after(text, start):
    depth, j = 1, start
    while j < len(text) and depth:
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
        j += 1
    return text[start:j - 1]


def local_names(path):
    try:
        with open(path, errors="replace") as f:
            raw = f.read()
    except OSError:
        return set()
    names = set()

    def add(found):
        if isinstance(found, list):
            names.update(found)
        elif found:
            names.add(found)
    for m in re.finditer(r"(?m)^\s*#\s*define\s+(\w+)", raw):
        names.add(m.group(1))
    text = strip(raw)
    text = re.sub(r"(?m)^\s*#.*$", "", text)
    for m in re.finditer(r"(?m)^namespace\s*\{", text):
        for st in top_statements(block_after(text, m.end())):
            add(declared_name(st))
    for st in top_statements(text):
        st = st.strip()
        if st.startswith("static ") or re.match(r"^(?:struct|class|union|enum)\s", st):
            add(declared_name(st))
    # "using X::Name" at file scope puts Name beside the next file's names.
    for m in re.finditer(r"(?m)^using\s+(?:\w+::)+(\w+)\s*;", text):
        names.add(m.group(1))
    # "using namespace X" at file scope makes X's names visible to the files
    # after it in a batch, where they may clash with those files' own.
    for m in re.finditer(r"(?m)^using\s+namespace\s+(\w+)\s*;", text):
        if m.group(1) not in ("std", "testing"):
            names.update(namespace_names(m.group(1)))
    return names


_namespaces = None


def namespace_names(ns):
    """The names declared at the top of namespace ns in the tree's headers."""
    global _namespaces
    if _namespaces is None:
        _namespaces = {}
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        for top, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
            for name in files:
                if not name.endswith((".h", ".hpp")):
                    continue
                try:
                    with open(os.path.join(top, name), errors="replace") as f:
                        raw = f.read()
                except OSError:
                    continue
                if "namespace" not in raw:
                    continue
                text = re.sub(r"(?m)^\s*#.*$", "", strip(raw))
                for m in re.finditer(r"\bnamespace\s+(\w+)\s*\{", text):
                    found = _namespaces.setdefault(m.group(1), set())
                    for st in top_statements(block_after(text, m.end())):
                        got = declared_name(st)
                        if isinstance(got, list):
                            found.update(got)
                        elif got:
                            found.add(got)
    return _namespaces.get(ns, set())


def needs_own_compile(path):
    """Whether a class of the file outside its anonymous namespace (a test
    of a TEST_F fixture among them) derives from or holds a type of that
    namespace: accepted only in a file compiled as the main file."""
    try:
        with open(path, errors="replace") as f:
            text = strip(f.read())
    except OSError:
        return False
    text = re.sub(r"(?m)^\s*#.*$", "", text)
    anon_types, outside, at = set(), [], 0
    for m in re.finditer(r"(?m)^namespace\s*\{", text):
        if m.start() < at:
            continue
        body = block_after(text, m.end())
        outside.append(text[at:m.start()])
        at = m.end() + len(body) + 1
        for st in top_statements(body):
            st = " ".join(st.split())
            st = re.sub(r"^template\s*<.*?>\s*", "", st)
            found = re.match(r"^(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)", st) or re.match(
                r"^using\s+(\w+)\s*=", st)
            if found:
                anon_types.add(found.group(1))
    outside.append(text[at:])
    outside = "".join(outside)
    if not anon_types:
        return False
    for m in re.finditer(r"\b(?:TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)", outside):
        if m.group(1) in anon_types:
            return True
    for m in re.finditer(r"\b(?:class|struct)\s+[\w:]+\s*(?:final\s*)?(:[^{;()]*)?\{", outside):
        head = m.group(1) or ""
        body = block_after(outside, m.end())
        words = set(re.findall(r"\w+", head + " " + body))
        if words & anon_types:
            return True
    return False


def read_needs(table, root):
    needs = {}
    with open(table) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                parts = line.split()
                needs[os.path.join(root, parts[0])] = frozenset(parts[1:])
    return needs


def main():
    args = sys.argv[1:]
    needs = None
    if args[:1] == ["--needs"]:
        needs = read_needs(args[1], args[2])
        args = args[3:]
    size = int(args[0])
    files = args[1:]
    if size <= 0:
        size = max(1, len(files))
    batches = []
    for path in files:
        if needs_own_compile(path):
            print("alone|" + path)
            continue
        libraries = None
        if needs is not None:
            libraries = needs.get(os.path.normpath(path))
            if libraries is None:
                print("alone|" + path)
                continue
        names = local_names(path)
        for batch in batches:
            if len(batch[0]) < size and batch[2] == libraries and not (batch[1] & names):
                batch[0].append(path)
                batch[1].update(names)
                break
        else:
            batches.append([[path], set(names), libraries])
    for files_of_batch, _, _ in batches:
        print("|".join(files_of_batch))


if __name__ == "__main__":
    main()
