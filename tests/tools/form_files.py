"""Small PDF forms the person tests write, and the file a file-select field
holds in a saved PDF, read with qpdf."""
import json
import subprocess


def qpdf_json(path):
    return json.loads(subprocess.run(["qpdf", "--json", path], stdout=subprocess.PIPE,
                                     check=True).stdout)


def field_file(path, name, data=None):
    """(the field's Filespec dictionary, its embedded stream's object as
    qpdf shows it, the stream's bytes), each None when missing; `data` is
    qpdf --json's answer when the caller has it already."""
    data = data or qpdf_json(path)
    objects = data["qpdf"][1] if "qpdf" in data else {}
    field = None
    for obj in objects.values():
        v = obj.get("value", obj)
        if isinstance(v, dict) and v.get("/T") == "u:" + name:
            field = v
    if not (field and isinstance(field.get("/V"), str) and field["/V"].endswith(" R")):
        return None, None, None
    filespec = objects.get("obj:" + field["/V"], {}).get("value")
    if not filespec:
        return None, None, None
    ef = filespec.get("/EF", {}).get("/F", "")
    if not ef:
        return filespec, None, None
    stream = subprocess.run(["qpdf", "--show-object=" + ef.split()[0], "--filtered-stream-data",
                             path], stdout=subprocess.PIPE).stdout
    return filespec, objects.get("obj:" + ef, {}), stream


def write_objects(path, objs, info=None):
    """Writes a PDF of `objs` (object 1 the catalog), each a text or, for a
    stream, bytes written as they are; `info` the number of the Info
    dictionary, if any."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objs, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i
        out += body if isinstance(body, bytes) else body.encode("latin-1")
        out += b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    extra = b" /Info %d 0 R" % info if info else b""
    out += b"trailer\n<< /Size %d /Root 1 0 R%s >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objs) + 1, extra, xref)
    with open(path, "wb") as f:
        f.write(out)
