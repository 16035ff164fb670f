"""The file a file-select field holds in a saved PDF, read with qpdf."""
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
