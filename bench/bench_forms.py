"""Shared pieces of the form benchmarks: a generated form's skeleton, the
file writer and a measured run of a command."""
import os
import subprocess
import sys


def form_skeleton(widgets, pages, extra=()):
    """Catalog with an AcroForm of `widgets` fields, the page tree, the pages
    (widgets spread over them in order), Helvetica and the `extra` bodies.
    Returns the object bodies (object 1 first), the number of the first
    widget (widgets follow the skeleton), the font's number and the widgets
    per page."""
    per_page = (widgets + pages - 1) // pages
    font = 3 + pages
    first = font + 1 + len(extra)
    refs = ["%d 0 R" % (first + i) for i in range(widgets)]
    objects = [
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g) "
        "/DR << /Font << /Helv %d 0 R >> >> >> >>" % (" ".join(refs), font),
        "<< /Type /Pages /Count %d /Kids [%s] >>"
        % (pages, " ".join("%d 0 R" % (3 + p) for p in range(pages))),
    ]
    for p in range(pages):
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>"
                       % " ".join(refs[p * per_page:(p + 1) * per_page]))
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    objects.extend(extra)
    return objects, first, font, per_page


def write_pdf(path, objects):
    """Writes the bodies as objects 1, 2, ... with a cross-reference table."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (n, body.encode("latin-1"))
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def run(args):
    """Runs the command; its user + system CPU seconds, peak resident KiB
    and output. Exits when it fails."""
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (args[0], process.stderr.read().decode("utf-8", "replace")))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss, out
