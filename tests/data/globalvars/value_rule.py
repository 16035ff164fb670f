# The clinical variable set's value rule applied by python3's json module:
# the expected dump of `globalvars load FILE --dump`, written to stdout.
import json
import sys


def text(v):
    if v is None or isinstance(v, (dict, list)):
        return ""
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int) and -(2**63) <= v < 2**64:
        return str(v)
    if isinstance(v, (int, float)):
        return "%g" % float(v)
    return v


def flat(obj):
    return {k: text(v) for k, v in obj.items() if k and not isinstance(v, (dict, list))}


def sas(root):
    out = {}
    for dom, records in root.items():
        if not dom or not isinstance(records, dict):
            continue
        recs = {}
        for rec, items in records.items():
            if not rec or not isinstance(items, dict):
                continue
            its = {}
            for key, fields in items.items():
                if not key or not isinstance(fields, dict):
                    continue
                fs = {}
                for name, v in fields.items():
                    if not name or isinstance(v, dict):
                        continue
                    if isinstance(v, list):
                        lst = ["" if isinstance(e, list) else text(e)
                               for e in v if not isinstance(e, dict)]
                        fs[name] = lst or None
                    else:
                        fs[name] = text(v)
                its[key] = fs or None
            recs[rec] = its or None
        out[dom] = recs or None
    return out or None


root = json.load(open(sys.argv[1], encoding="utf-8"))
g = root.get("global_data")
s = root.get("subject_data")
d = root.get("sas_data")
result = {
    "global_data": (flat(g) or None) if isinstance(g, dict) else None,
    "subject_data": [flat(e) or None for e in s if isinstance(e, dict) and e]
    if isinstance(s, list) else [],
    "sas_data": sas(d) if isinstance(d, dict) else None,
}
json.dump(result, sys.stdout, ensure_ascii=False)
