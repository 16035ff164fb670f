import zlib, struct, hashlib, os, sys
names = """File_Open.png File_Save.png File_SaveAs.png File_Print.png File_Email.png
PageDisplay_FullScreen.png PageDisplay_SinglePageContinuous.png PageDisplay_SinglePage.png
PageDisplay_TwoUp.png PageDisplay_TwoUpContinuous.png PageDisplay_RotateCounterclockwise.png
PageDisplay_RotateClosewise.png PageNavigation_FirstPage.png PageNavigation_PreviousPage.png
PageNavigation_NextPage.png PageNavigation_LastPage.png PageNavigation_PreviousView.png
PageNavigation_NextView.png SelectZoom_SelectTool.png SelectZoom_HandTool.png SelectZoom_ZoomOut.png
SelectZoom_ZoomIn.png SelectZoom_ActualSize.png SelectZoom_FitWidth.png SelectZoom_FitHeight.png
SelectZoom_FitPage.png SelectZoom_SnapshotTool.png About.png
annots/AnnotTool_Line.png annots/AnnotTool_Arrow.png
annots/AnnotTool_Rectangle.png annots/AnnotTool_Circle.png annots/AnnotTool_Textbox.png
annots/AnnotTool_Callout.png annots/annot_underline.png annots/annot_strikeout.png annots/annot_caret.png
annots/annot_replace.png annots/AnnotTool_Highlight.png PageDisplay_SplitView.png form/form_handwriting.png
annots/annot_ink.png Navigate_Dictionary.png
Navigate_Signature.png BackToMain.png
tool_ocr.png object_view.png ExternalBack.png tool_field_check.png vexo.png Splitter.png""".split()
def png(w, h, rows):
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
for n in names:
    os.makedirs(os.path.dirname(n) or ".", exist_ok=True)
    d = hashlib.sha1(n.encode()).digest()
    col = (60 + d[0] % 150, 60 + d[1] % 150, 60 + d[2] % 150)
    s = 24
    rows = []
    for y in range(s):
        r = []
        for x in range(s):
            inside = 3 <= x < s - 3 and 3 <= y < s - 3
            # A diagonal stripe pattern from the name's hash tells icons apart.
            stripe = ((x + y * (1 + d[3] % 3)) // 4) % 2 == 0
            if not inside: r += [0, 0, 0, 0]
            elif stripe: r += list(col) + [255]
            else: r += [min(255, c + 60) for c in col] + [255]
        rows.append(r)
    open(n, "wb").write(png(s, s, rows))
with open("vexo_reader.qrc", "w") as f:
    f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/VexoReader/Resources">\n')
    for n in names: f.write("  <file>%s</file>\n" % n)
    f.write("</qresource>\n</RCC>\n")
