#!/usr/bin/env python3
"""Writes the signature module's test forms.

sg_fixtures.py KIND OUT [options]

Kinds:
  form      one 300 x 300 page with text fields a, b, c and an unsigned
            signature field "sig" at [50 50 250 100]
            --lock ACTION[:n1,n2]   the signature field's Lock dictionary
            --readonly NAMES        text fields made read-only (Ff 1)
            --script JS             the signature field's AA/F lock script
            --signed SPEC           extra fake-signed signature fields, each
                                    "name:kind" (kind cert1, cert2, cert3,
                                    approval, include=a+b)
            --rotate DEG            the page's Rotate
            --textnames NAMES       other names for the text fields
            --labels N=L;N=L        alternate names (TU) of text fields
            --nosig                 no unsigned signature field
            --nosigflags            the form without SigFlags
            --letter                a US Letter page (612 x 792)
            --checkbox NAME         a read-only check box, on ("1")
            --sigs NAMES            more unsigned signature fields, in a row
                                    above the text fields
  skipped   a fake-signed signature field on the page and one on no page
  nofields  one page and no AcroForm
  names     signature fields Signature0 and Signature2
  xfa       an AcroForm with XFA and NeedsRendering true
  nop       three signature widgets: one with P, one without P listed in
            the page's Annots, one on no page at all
  loop      a signature widget whose Parent chain loops
  kidsloop  a field node listing itself twice in its Kids
  many N    N signature fields spread over 10 pages
  bigform N [S] N text fields, S signed signature fields locking a share
            of them each, and one unsigned signature field "sig"
"""
import sys
import zlib


class Pdf:
    def __init__(self):
        self.objs = []

    def add(self, body):
        self.objs.append(body)
        return len(self.objs)

    def set(self, num, body):
        self.objs[num - 1] = body

    def reserve(self):
        return self.add(None)

    def write(self, path):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objs):
            offsets.append(len(out))
            data = body if isinstance(body, bytes) else body.encode("latin-1")
            out += b"%d 0 obj\n" % (i + 1) + data + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objs) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objs) + 1, xref)
        with open(path, "wb") as f:
            f.write(out)


def stream(data, extra=""):
    return "<< /Length %d %s >>\nstream\n%s\nendstream" % (len(data), extra, data)


def text_string(s):
    return "(" + s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def pdf_with_pages(count, size=300, rotate=None, height=None):
    pdf = Pdf()
    pdf.add(None)  # catalog, set later
    pdf.add(None)  # pages
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    pages = []
    for i in range(count):
        content = pdf.add(stream("BT /F1 12 Tf 20 %d Td (Page %d) Tj ET" % (size - 30, i + 1)))
        pages.append(pdf.add(None))
        pdf.pages_content = getattr(pdf, "pages_content", {})
        pdf.pages_content[pages[-1]] = content
    pdf.font = font
    pdf.page_nums = pages
    pdf.annots = {p: [] for p in pages}
    pdf.size = size
    pdf.height = height or size
    pdf.rotate = rotate
    return pdf


def finish_pages(pdf, catalog_extra=""):
    for p in pdf.page_nums:
        annots = " ".join("%d 0 R" % a for a in pdf.annots[p])
        rot = " /Rotate %d" % pdf.rotate if pdf.rotate is not None else ""
        pdf.set(p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d]%s /Resources << /Font << /F1 %d 0 R >> >> "
                   "/Contents %d 0 R /Annots [%s] >>" % (pdf.size, pdf.height, rot, pdf.font,
                                                         pdf.pages_content[p], annots))
    pdf.set(2, "<< /Type /Pages /Count %d /Kids [%s] >>" % (
        len(pdf.page_nums), " ".join("%d 0 R" % p for p in pdf.page_nums)))
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R %s >>" % catalog_extra)


def acroform(fields, extra=""):
    return "/AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> %s >>" % (
        " ".join("%d 0 R" % f for f in fields), extra)


def text_field(pdf, page, name, rect, flags=0, label=None):
    tu = " /TU %s" % text_string(label) if label else ""
    num = pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T %s /Rect [%s] /P %d 0 R /F 4 "
                  "/DA (/Helv 10 Tf 0 g) /Ff %d%s >>" % (text_string(name), rect, page, flags, tu))
    pdf.annots[page].append(num)
    return num


def sig_field(pdf, page, name, rect, extra="", on_page=True, with_p=True):
    p = " /P %d 0 R" % page if with_p else ""
    num = pdf.add("<< /Type /Annot /Subtype /Widget /FT /Sig /T %s /Rect [%s]%s /F 4 %s >>" % (
        text_string(name), rect, p, extra))
    if on_page:
        pdf.annots[page].append(num)
    return num


def fake_value(pdf, kind):
    refs = ""
    if kind.startswith("cert"):
        refs = "/Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams << /Type /TransformParams /P %s /V /1.2 >> >>]" % kind[4:]
    elif kind.startswith("include="):
        names = " ".join(text_string(n) for n in kind[8:].split("+"))
        refs = "/Reference [<< /Type /SigRef /TransformMethod /FieldMDP /TransformParams << /Type /TransformParams /Action /Include /Fields [%s] /V /1.2 >> >>]" % names
    return pdf.add("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                   "/ByteRange [0 10 20 30] /Contents <3082010A> %s >>" % refs)


def main(argv):
    kind, out = argv[1], argv[2]
    opts = {}
    rest = argv[3:]
    while rest:
        key = rest.pop(0).lstrip("-")
        opts[key] = rest.pop(0) if rest and not rest[0].startswith("--") else ""

    if kind == "form":
        rotate = int(opts["rotate"]) if "rotate" in opts else None
        if "letter" in opts:
            pdf = pdf_with_pages(1, 612, rotate, 792)
        else:
            pdf = pdf_with_pages(1, rotate=rotate)
        page = pdf.page_nums[0]
        readonly = set(filter(None, opts.get("readonly", "").split(",")))
        fields = []
        labels = dict(item.split("=", 1) for item in filter(None, opts.get("labels", "").split(";")))
        for i, name in enumerate(opts.get("textnames", "a,b,c").split(",")):
            fields.append(text_field(pdf, page, name, "%d 200 %d 220" % (20 + 90 * i, 100 + 90 * i),
                                     1 if name in readonly else 0, labels.get(name)))
        if "checkbox" in opts:
            # A check box with on state "1", read-only (reviewable).
            num = pdf.add("<< /Type /Annot /Subtype /Widget /FT /Btn /T %s /Rect [20 240 40 260] "
                          "/P %d 0 R /F 4 /Ff 1 /V /1 /AS /1 /MK << /CA (4) >> "
                          "/DA (/ZaDb 0 Tf 0 g) >>" % (text_string(opts["checkbox"]), page))
            pdf.annots[page].append(num)
            fields.append(num)
        extra = ""
        if "lock" in opts:
            action, _, names = opts["lock"].partition(":")
            listed = " /Fields [%s]" % " ".join(text_string(n) for n in names.split(",")) if names else ""
            extra += " /Lock << /Type /SigFieldLock /Action /%s%s >>" % (action, listed)
        if "script" in opts:
            extra += " /AA << /F << /S /JavaScript /JS %s >> >>" % text_string(opts["script"])
        if "nosig" not in opts:
            fields.append(sig_field(pdf, page, "sig", "50 50 250 100", extra))
        for i, name in enumerate(filter(None, opts.get("sigs", "").split(","))):
            fields.append(sig_field(pdf, page, name, "%d 240 %d 270" % (20 + 90 * i, 100 + 90 * i)))
        catalog_extra = ""
        y = 120
        for entry in filter(None, opts.get("signed", "").split(",")):
            name, _, vkind = entry.partition(":")
            value = fake_value(pdf, vkind)
            fields.append(sig_field(pdf, page, name, "20 %d 120 %d" % (y, y + 20), "/V %d 0 R" % value))
            if vkind.startswith("cert"):
                catalog_extra = "/Perms << /DocMDP %d 0 R >>" % value
            y += 25
        sigflags = "" if "nosigflags" in opts else "/SigFlags 3"
        finish_pages(pdf, acroform(fields, sigflags) + " " + catalog_extra)
    elif kind == "nofields":
        pdf = pdf_with_pages(1)
        finish_pages(pdf)
    elif kind == "names":
        pdf = pdf_with_pages(1)
        page = pdf.page_nums[0]
        f = [sig_field(pdf, page, "Signature0", "10 10 60 30"), sig_field(pdf, page, "Signature2", "70 10 120 30")]
        finish_pages(pdf, acroform(f))
    elif kind == "xfa":
        pdf = pdf_with_pages(1)
        page = pdf.page_nums[0]
        value = fake_value(pdf, "approval")
        f = [sig_field(pdf, page, "sig", "10 10 60 30", "/V %d 0 R" % value)]
        xfa = pdf.add(stream("<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"></xdp:xdp>"))
        finish_pages(pdf, acroform(f, "/XFA %d 0 R" % xfa) + " /NeedsRendering true")
    elif kind == "nop":
        pdf = pdf_with_pages(2)
        page = pdf.page_nums[1]
        value = fake_value(pdf, "approval")
        f = [sig_field(pdf, page, "withP", "10 10 60 30"),
             sig_field(pdf, page, "noP", "70 10 120 30", "/V %d 0 R" % value, with_p=False),
             sig_field(pdf, page, "nowhere", "130 10 180 30", on_page=False, with_p=False)]
        finish_pages(pdf, acroform(f, "/SigFlags 3"))
    elif kind == "skipped":
        pdf = pdf_with_pages(1)
        page = pdf.page_nums[0]
        f = [sig_field(pdf, page, "placed", "10 10 60 30", "/V %d 0 R" % fake_value(pdf, "approval")),
             sig_field(pdf, page, "hidden", "70 10 120 30", "/V %d 0 R" % fake_value(pdf, "approval"),
                       on_page=False, with_p=False)]
        finish_pages(pdf, acroform(f, "/SigFlags 3"))
    elif kind == "kidsloop":
        pdf = pdf_with_pages(1)
        page = pdf.page_nums[0]
        node = pdf.reserve()
        widget = sig_field(pdf, page, "placed", "10 10 60 30")
        pdf.set(node, "<< /T (tree) /Kids [%d 0 R %d 0 R %d 0 R] >>" % (node, node, widget))
        finish_pages(pdf, acroform([node, widget]))
    elif kind == "loop":
        pdf = pdf_with_pages(1)
        page = pdf.page_nums[0]
        parent = pdf.reserve()
        grand = pdf.reserve()
        widget = pdf.add("<< /Type /Annot /Subtype /Widget /Rect [10 10 60 30] /P %d 0 R /Parent %d 0 R >>" % (page, parent))
        pdf.annots[page].append(widget)
        pdf.set(parent, "<< /FT /Sig /T (outer) /Kids [%d 0 R] /Parent %d 0 R >>" % (widget, grand))
        pdf.set(grand, "<< /T (loop) /Kids [%d 0 R] /Parent %d 0 R >>" % (parent, parent))
        finish_pages(pdf, acroform([parent]))
    elif kind == "many":
        n = int(argv[3])
        pdf = pdf_with_pages(10)
        f = []
        for i in range(n):
            page = pdf.page_nums[i % 10]
            x, y = 10 + (i // 10 % 10) * 28, 10 + (i // 100) * 28
            f.append(sig_field(pdf, page, "S%d" % i, "%d %d %d %d" % (x, y, x + 25, y + 25)))
        finish_pages(pdf, acroform(f))
    elif kind == "bigform":
        n = int(argv[3])
        signed = int(argv[4]) if len(argv) > 4 else 0
        pdf = pdf_with_pages(1, size=2000)
        page = pdf.page_nums[0]
        f = [text_field(pdf, page, "t%d" % i, "%d %d %d %d" % (i % 50 * 40, i // 50 * 19, i % 50 * 40 + 38, i // 50 * 19 + 17))
             for i in range(n)]
        # Earlier signatures, each locking its share of the text fields.
        for k in range(signed):
            share = "+".join("t%d" % i for i in range(k * n // signed, (k + 1) * n // signed))
            value = fake_value(pdf, "include=" + share)
            f.append(sig_field(pdf, page, "signed%d" % k, "%d 1920 %d 1940" % (10 + 60 * k, 60 + 60 * k),
                               "/V %d 0 R" % value))
        f.append(sig_field(pdf, page, "sig", "10 1950 200 1990"))
        finish_pages(pdf, acroform(f))
    else:
        sys.exit("unknown kind " + kind)
    pdf.write(out)


if __name__ == "__main__":
    main(sys.argv)
