#!/usr/bin/env python3
"""The designer's field list as an outside reading of a file: qpdf --json on
stdin, one line per item on stdout ("Page n", two spaces per level).

Rows cluster vertical centres of widget rectangles in display space: a new
row starts more than 10 points below the first widget of the row; within a
row widgets go by horizontal centre, then by their place in the field tree.
"""
import json
import sys

TOL = 10

doc = json.load(sys.stdin)
objs = doc["qpdf"][1]


def val(ref):
    return objs.get("obj:" + ref, {}).get("value")


def deref(v):
    return val(v) if isinstance(v, str) and v.endswith(" R") else v


def text(v):
    if isinstance(v, str) and v.startswith("u:"):
        return v[2:]
    return v


def full_name(ref):
    parts = []
    seen = set()
    while ref and ref not in seen:
        seen.add(ref)
        d = val(ref)
        t = d.get("/T")
        if t is not None and text(t):
            parts.append(text(t))
        ref = d.get("/Parent")
    return ".".join(reversed(parts))


def field_type(ref):
    seen = set()
    while ref and ref not in seen:
        seen.add(ref)
        d = val(ref)
        if "/FT" in d:
            return d["/FT"], d.get("/Ff", 0)
        ref = d.get("/Parent")
    return None, 0


# Widgets in field-tree order.
order = {}


def walk(ref):
    d = val(ref)
    kids = d.get("/Kids")
    if kids:
        for k in kids:
            walk(k)
    else:
        order.setdefault(ref, len(order))


root = val(doc["qpdf"][1]["trailer"]["value"]["/Root"])
for f in deref(root["/AcroForm"])["/Fields"]:
    walk(f)


def rnd(v):
    return int(v + 0.5) if v > 0 else int(v - 0.5)


records = []
for p, page in enumerate(doc["pages"]):
    pd = val(page["object"])
    mb = deref(pd["/MediaBox"])
    w, h = mb[2] - mb[0], mb[3] - mb[1]
    rot = pd.get("/Rotate", 0) % 360
    for a in deref(pd.get("/Annots", [])):
        ad = val(a)
        if ad.get("/Subtype") != "/Widget":
            continue
        x0, y0, x1, y1 = ad["/Rect"]

        def t(x, y):
            if rot == 90:
                return y, x
            if rot == 180:
                return w - x, y
            if rot == 270:
                return h - y, w - x
            return x, h - y

        pts = [t(x0, y0), t(x1, y1), t(x0, y1), t(x1, y0)]
        l, r = rnd(min(q[0] for q in pts)), rnd(max(q[0] for q in pts))
        top, b = rnd(min(q[1] for q in pts)), rnd(max(q[1] for q in pts))
        records.append([p, int((top + b) / 2), int((l + r) / 2), order.get(a, 10**9), a])

records.sort(key=lambda r: (r[0], r[1], r[3]))
row, page, anchor = -1, -1, 0
for r in records:
    if r[0] != page or r[1] > anchor + TOL:
        page, anchor, row = r[0], r[1], row + 1
    r.append(row)
records.sort(key=lambda r: (r[0], r[5], r[2], r[3]))

lines = []
page, groups, tree = -1, {}, []
for r in records:
    a = r[4]
    if r[0] != page:
        page, groups = r[0], {}
        tree.append(["Page %d" % (page + 1), []])
    ft, ff = field_type(a)
    name = full_name(a)
    if ft == "/Btn" and ff & 32768:
        if name not in groups:
            groups[name] = [name, []]
            tree[-1][1].append(groups[name])
        states = [k[1:] for k in deref(deref(val(a).get("/AP", {})).get("/N", {})) if k != "/Off"]
        groups[name][1].append([states[0] if states else "", []])
    else:
        tree[-1][1].append([name, []])


def emit(item, depth):
    print("  " * depth + item[0])
    for c in item[1]:
        emit(c, depth + 1)


for item in tree:
    emit(item, 0)
