#!/usr/bin/env python3
"""What qpdf --json and pdftotext -bbox say of a signed review callout.

Usage: sg_review_json.py FILE.pdf
Prints one JSON object: the callout widget's CL, RD, Rect, QuadRect and
QuadPoints, the full name of the field its private REVIEW entry points at
(or the names of its review list), the value's private OldVal, ReviewVal
and ReviewText, and pdftotext's word boxes of page 1 in PDF space.
"""
import json
import subprocess
import sys


def main(path):
    raw = subprocess.run(["qpdf", "--json", path], capture_output=True, check=True).stdout
    objs = json.loads(raw)["qpdf"][1]

    def get(ref):
        while isinstance(ref, str) and ref.endswith(" R"):
            entry = objs["obj:" + ref]
            ref = entry["value"] if "value" in entry else entry["stream"]["dict"]
        return ref

    def text(value):
        value = get(value)
        if isinstance(value, str) and value[:2] in ("u:", "b:"):
            return value[2:]
        return value

    out = {"widgets": []}
    for key, entry in objs.items():
        if not key.startswith("obj:"):
            continue
        d = entry.get("value")
        if not isinstance(d, dict) or d.get("/FT") != "/Sig" or "/V" not in d:
            continue
        priv = get(d.get("/Tabrix", {})) or {}
        value = get(d["/V"])
        vpriv = get(value.get("/Tabrix", {})) or {}
        w = {"object": key}
        for k in ("/CL", "/RD", "/Rect", "/QuadRect", "/QuadPoints"):
            if k in d:
                w[k[1:]] = [float(get(x)) for x in get(d[k])]
        review = priv.get("/REVIEW")
        if isinstance(review, str) and review.endswith(" R"):
            w["review_ref"] = review
            w["review"] = text(get(review).get("/T"))
        elif isinstance(get(review), list):
            w["review_list"] = [
                {k[1:]: text(v) for k, v in get(e).items()} for e in get(review)
            ]
        for k in ("/OldVal", "/ReviewVal", "/ReviewText", "/OldHW"):
            if k in vpriv:
                w[k[1:]] = text(vpriv[k])
        w["signed"] = "/ByteRange" in value
        out["widgets"].append(w)

    html = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", path, "-"],
                          capture_output=True, check=True, text=True).stdout
    import re
    height = None
    m = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', html)
    if m:
        height = float(m.group(2))
    words = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                         r'yMax="([\d.]+)">([^<]*)</word>', html):
        x0, y0, x1, y1 = (float(m.group(i)) for i in range(1, 5))
        words.append({"text": m.group(5), "left": x0, "right": x1,
                      "bottom": height - y1, "top": height - y0})
    out["words"] = words
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv[1])
