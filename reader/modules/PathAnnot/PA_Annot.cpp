/*
 * Builds line, square and circle annotations as a dictionary plus a form stream of drawing
 * operators, and edits them afterwards. Creation fills the dictionary first, because the stream
 * generators take shape and style from it, then AttachToPage hands both to the document and the
 * page. Each generator begins with ConstructBasicStream, whose colour, width and opacity operators
 * have to stand before the path they affect. Setters change the dictionary; ResetAppearance then
 * rewrites the stream from it through the subclass's GenerateStream. Default values (black,
 * opacity 1, width 1) are stored as missing entries, and the getters read them back that way.
 */
#include "PathAnnot/PA_Annot.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "pdf/pdf_annot.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

namespace {

const double kDegree = 3.14159265358979323846 / 180.0;

// Unlike the standard assert, this stays active in every build: a failed condition prints its text
// to stderr and ends the process.
void Check(bool ok, const char* condition, const char* function) {
  if (ok) return;
  fprintf(stderr, "%s: reader/modules/PathAnnot/PA_Annot: assertion \"%s\" failed\n", function,
          condition);
  abort();
}

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments from the third on against the format string.
void Append(vx_string& content, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(vx_string& content, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vx_string piece;
  piece.FormatV(format, args);
  va_end(args);
  content += piece;
}

// Rotations take the single-precision sine and cosine of their angle and
// are evaluated in double precision, so appearances come out the same
// digit for digit wherever they are made.
vx_gpoint Rotate(const vx_gpoint& v, double angle) {
  // Positive angles turn counterclockwise with y pointing up: (1, 0) turned by 90 degrees becomes
  // (0, 1), within rounding.
  double c = cosf((float)angle), s = sinf((float)angle);
  return vx_gpoint((float)(v.x * c - v.y * s), (float)(v.x * s + v.y * c));
}

vx_gpoint Add(const vx_gpoint& a, const vx_gpoint& b) { return vx_gpoint(a.x + b.x, a.y + b.y); }
vx_gpoint Sub(const vx_gpoint& a, const vx_gpoint& b) { return vx_gpoint(a.x - b.x, a.y - b.y); }
vx_gpoint Mul(const vx_gpoint& a, float k) { return vx_gpoint(a.x * k, a.y * k); }

float Length(const vx_gpoint& v) { return sqrtf(v.x * v.x + v.y * v.y); }

// The first point sets all four edges, so the box never includes the origin by accident; `started`
// must be false before that call. The rectangle's constructor takes left, right, bottom, top.
void Extend(pdf_rect& box, bool& started, const vx_gpoint& p) {
  if (!started) {
    box = pdf_rect(p.x, p.x, p.y, p.y);
    started = true;
    return;
  }
  if (p.x < box.left) box.left = p.x;
  if (p.x > box.right) box.right = p.x;
  if (p.y < box.bottom) box.bottom = p.y;
  if (p.y > box.top) box.top = p.y;
}

// Moves the lower left corner of `r` to the origin. With it as the form's Matrix and `r` itself as
// BBox, the operators can be written in page coordinates.
vx_matrix OffsetMatrix(const pdf_rect& r) { return vx_matrix(1, 0, 0, 1, -r.left, -r.bottom); }

// The colour operator of a C or IC array: gray, RGB or CMYK by its length;
// nothing for any other length or a component that is no number.
void AppendColor(vx_string& content, pdf_array* color, bool stroke) {
  // Components are all read and checked before anything is written, so a bad array leaves
  // `content` untouched rather than with half an operator. Without an operator the form draws in
  // the colour already in force.
  if (!color) return;
  int n = color->GetCount();
  float v[4];
  if (n != 1 && n != 3 && n != 4) return;
  for (int i = 0; i < n; i++) {
    pdf_object* e = color->GetElementValue(i);
    if (!e || e->GetType() != PDFOBJ_NUMBER || !isfinite(e->GetNumber())) return;
    v[i] = e->GetNumber();
  }
  if (n == 1)
    Append(content, "%f %s\r\n", v[0], stroke ? "G" : "g");
  else if (n == 3)
    Append(content, "%f %f %f %s\r\n", v[0], v[1], v[2], stroke ? "RG" : "rg");
  else
    Append(content, "%f %f %f %f %s\r\n", v[0], v[1], v[2], v[3], stroke ? "K" : "k");
}

void StoreContent(pdf_stream* stream, const vx_string& content) {
  stream->SetData((const unsigned char*)content.c_str(), (uint32_t)content.GetLength(), FALSE,
                  FALSE);
}

pdf_rect SquareAround(const vx_gpoint& p, float w) {
  return pdf_rect(p.x - w / 2, p.x + w / 2, p.y - w / 2, p.y + w / 2);
}

// The ellipse inscribed in `r` as four cubic curves from its left middle.
vx_string EllipsePath(const pdf_rect& r, const char* lineEnd) {
  // Control point distance as a share of the full width or height, hence half the usual 0.5523
  // that applies to a radius. A width of 100 gives 27.6, which is 0.5523 times the radius of 50.
  const float k = 0.2761424f;
  float w = r.right - r.left, h = r.top - r.bottom;
  float cx = (r.left + r.right) / 2, cy = (r.bottom + r.top) / 2;
  vx_string s;
  Append(s, "%.3f %.3f m%s", r.left, cy, lineEnd);
  Append(s, "%.3f %.3f %.3f %.3f %.3f %.3f c%s", r.left, cy + k * h, cx - k * w, r.top, cx, r.top,
         lineEnd);
  Append(s, "%.3f %.3f %.3f %.3f %.3f %.3f c%s", cx + k * w, r.top, r.right, cy + k * h, r.right,
         cy, lineEnd);
  Append(s, "%.3f %.3f %.3f %.3f %.3f %.3f c%s", r.right, cy - k * h, cx + k * w, r.bottom, cx,
         r.bottom, lineEnd);
  Append(s, "%.3f %.3f %.3f %.3f %.3f %.3f c%s", cx - k * w, r.bottom, r.left, cy - k * h, r.left,
         cy, lineEnd);
  return s;
}

// The angle between the direction and the diagonal (1, 1).
float DiagonalAngle(const vx_gpoint& d, bool inclusive) {
  float len = Length(d);
  // A direction too short to have an angle counts as 0, which also avoids dividing by zero below.
  // `inclusive` only decides whether a length of exactly the limit is still too short.
  if (inclusive ? len <= 0.0001f : len < 0.0001f) return 0;
  double cosine = (d.x + d.y) / (len * 1.4142135f);
  // Rounding can push the quotient just past 1 or -1, where acos would return NaN and spoil every
  // coordinate derived from it.
  if (cosine > 1) cosine = 1;
  if (cosine < -1) cosine = -1;
  float q = (float)acos(cosine);
  // acos gives only the size of the angle, so the sign is taken from y: (0, 1) gives 45 degrees,
  // (0, -1) gives -135.
  return d.y < 0 ? -q : q;
}

// Stricter than finite: each coordinate must also lie within PA_MAX_COORDINATE of zero, in either
// direction. NaN fails the first tests.
bool IsFinite(const vx_gpoint& p) {
  return isfinite(p.x) && isfinite(p.y) && fabsf(p.x) <= PA_MAX_COORDINATE &&
         fabsf(p.y) <= PA_MAX_COORDINATE;
}

}  // namespace

// NaN and both infinities become 1, so minus infinity ends up opaque, while an ordinary negative
// value is clamped to 0.
float PA_SaneOpacity(float opacity) {
  if (!isfinite(opacity)) return 1;
  return opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity);
}

// Clamps to 0 through PA_MAX_WIDTH; a value that is not finite becomes the default width 1, not
// the nearest limit.
float PA_SaneWidth(float width) {
  if (!isfinite(width)) return 1;
  return width < 0 ? 0 : (width > PA_MAX_WIDTH ? PA_MAX_WIDTH : width);
}

// ------------------------------------------------------------ line endings

vx_string PA_CreateRotatedRectAppearance(const pdf_rect& square, pdf_rect& extent, float angle) {
  // An empty or inverted square yields an empty path and leaves `extent` as it was; callers test
  // the path before using the extent.
  if (square.left >= square.right || square.bottom >= square.top) return vx_string();
  vx_gpoint c((square.left + square.right) / 2, (square.bottom + square.top) / 2);
  const vx_gpoint corners[4] = {
      vx_gpoint(square.left, square.top), vx_gpoint(square.left, square.bottom),
      vx_gpoint(square.right, square.bottom), vx_gpoint(square.right, square.top)};
  vx_gpoint turned[4];
  pdf_rect box;
  bool started = false;
  for (int i = 0; i < 4; i++) {
    // Each corner is turned about the centre, not the origin, so the square stays in place. A
    // square of side 2 turned by 45 degrees reaches 1.414 from its centre on each side, and the
    // box grows to match.
    turned[i] = Add(c, Rotate(Sub(corners[i], c), angle));
    Extend(box, started, turned[i]);
  }
  vx_string path;
  Append(path, "%.3f %.3f m\n", turned[0].x, turned[0].y);
  for (int i = 1; i < 4; i++) Append(path, "%.3f %.3f l\n", turned[i].x, turned[i].y);
  // Returns to the first corner but adds no painting operator; PA_CreateLineEndingAppearance
  // appends the close and the paint.
  Append(path, "%.3f %.3f l\n", turned[0].x, turned[0].y);
  extent = box;
  return path;
}

// Returns the complete operators for one ending at `anchor`, with `direction` pointing out of the
// line at that end. A null or unknown style, or a Square, Diamond or Circle without positive
// width, gives an empty string and leaves `extent` unset.
vx_string PA_CreateLineEndingAppearance(const char* style, const vx_gpoint& anchor,
                                        const vx_gpoint& direction, float width, int noInterior,
                                        pdf_rect& extent) {
  if (!style) return vx_string();
  vx_string name(style);
  const vx_gpoint& p = anchor;
  float len = Length(direction);
  // A line of no length has no direction, so its endings are drawn as if it pointed right instead
  // of dividing by zero.
  vx_gpoint u = len < 0.0001f ? vx_gpoint(1, 0) : Mul(direction, 1 / len);
  vx_string path;
  pdf_rect box;
  bool started = false;
  bool closed = false;
  if (name == "Square" || name == "Diamond") {
    if (width <= 0) return vx_string();
    bool diamond = name == "Diamond";
    float q = DiagonalAngle(direction, !diamond);
    double angle = diamond ? (double)q + 45 * kDegree : (double)q;
    path = PA_CreateRotatedRectAppearance(SquareAround(p, width), box, (float)angle);
    closed = true;
  } else if (name == "Circle") {
    if (width <= 0) return vx_string();
    box = SquareAround(p, width);
    path = EllipsePath(box, "\n");
    closed = true;
  } else if (name == "OpenArrow" || name == "ClosedArrow" || name == "ROpenArrow" ||
             name == "RClosedArrow") {
    bool reversed = name[0] == 'R';
    closed = name == "ClosedArrow" || name == "RClosedArrow";
    float s = name == "OpenArrow" ? 5 * width : width;
    vx_gpoint v = Mul(u, s);
    // The barbs must trail back along the line, so the outward direction is turned round first;
    // the reversed styles skip this and open outwards.
    if (!reversed) v = Rotate(v, 180 * kDegree);
    // For OpenArrow at (100, 0) pointing right with width 1, v is (-5, 0), and the barbs end at
    // about (95.67, -2.5) and (95.67, 2.5), with the tip at the anchor.
    vx_gpoint a = Add(p, Rotate(v, 30 * kDegree)), b = Add(p, Rotate(v, -30 * kDegree));
    Append(path, "%.3f %.3f m\n%.3f %.3f l\n%.3f %.3f l\n", a.x, a.y, p.x, p.y, b.x, b.y);
    Extend(box, started, a);
    Extend(box, started, p);
    Extend(box, started, b);
  } else if (name == "Slash" || name == "Butt") {
    // Half the width goes to each side of the anchor, so the stroke is `width` long in total: at
    // 60 degrees to the line for Slash, at a right angle for Butt.
    vx_gpoint h = Mul(u, width / 2);
    vx_gpoint a, b;
    if (name == "Slash") {
      vx_gpoint r = Rotate(h, 60 * kDegree);
      a = Add(p, r);
      b = Sub(p, r);
    } else {
      a = Add(p, Rotate(h, 90 * kDegree));
      b = Add(p, Rotate(h, -90 * kDegree));
    }
    Append(path, "%.3f %.3f m\n%.3f %.3f l\n", a.x, a.y, b.x, b.y);
    Extend(box, started, a);
    Extend(box, started, b);
  } else {
    return vx_string();
  }
  if (path.IsEmpty()) return path;
  // Closed shapes are filled and stroked unless there is no interior colour; open ones are only
  // stroked, since a fill would paint the triangle between the barbs.
  if (closed)
    path += noInterior ? "h\r\nS\r\n" : "h\r\nB\r\n";
  else
    path += "S\r\n";
  extent = box;
  return path;
}

// ------------------------------------------------------------ streams

int PA_GetStartingAndEndingPoints(vx_gpoint& start, vx_gpoint& end, pdf_dictionary* annotDict) {
  // A null dictionary is a programming error and aborts, whereas malformed file data only returns
  // 0. The outputs are written after all four numbers pass, so on 0 the caller's points are
  // unchanged. Entries beyond the fourth are ignored.
  Check(annotDict != nullptr, "nullptr != pAnnotDict", "PA_GetStartingAndEndingPoints");
  pdf_array* l = annotDict->GetArray("L");
  if (!l || l->GetCount() < 4) return 0;
  float v[4];
  for (int i = 0; i < 4; i++) {
    pdf_object* e = l->GetElementValue(i);
    if (!e || e->GetType() != PDFOBJ_NUMBER) return 0;
    v[i] = e->GetNumber();
  }
  vx_gpoint s(v[0], v[1]), t(v[2], v[3]);
  if (!IsFinite(s) || !IsFinite(t)) return 0;
  start = s;
  end = t;
  return 1;
}

// Sets the stream's BBox and Matrix from Rect and appends the graphics state to `content`. Callers
// run it before adding any path, because these operators affect only what is painted after them.
void CPA_Annot::ConstructBasicStream(pdf_dictionary* annotDict, pdf_stream* stream,
                                     pdf_document* doc, vx_string& content) {
  pdf_dictionary* sd = stream->GetDict();
  pdf_rect rect = annotDict->GetRect("Rect");
  sd->SetAtRect("BBox", rect);
  sd->SetAtMatrix("Matrix", OffsetMatrix(rect));
  AppendColor(content, annotDict->GetArray("C"), true);
  // The fill of closed line endings: every reader then fills them alike.
  AppendColor(content, annotDict->GetArray("IC"), false);
  if (pdf_dictionary* bs = annotDict->GetDict("BS"))
    Append(content, "%f w\r\n", bs->KeyExist("W") ? PA_SaneWidth(bs->GetNumber("W")) : 0.0f);
  // Without CA no state is selected, so the form draws at the opacity in force around it, even if
  // an earlier run left GS0 in the resources.
  if (annotDict->KeyExist("CA")) {
    float opacity = PA_SaneOpacity(annotDict->GetNumber("CA"));
    pdf_dictionary* resources = sd->GetDict("Resources");
    if (!resources) {
      resources = new pdf_dictionary;
      sd->SetAt("Resources", resources);
    }
    pdf_dictionary* states = resources->GetDict("ExtGState");
    if (!states) {
      states = new pdf_dictionary;
      resources->SetAt("ExtGState", states);
    }
    // An existing GS0 is updated in place, so regenerating a stream does not add another object to
    // the document each time. A new one needs `doc`; with a null document the opacity step is left
    // out.
    pdf_dictionary* gs = states->GetDict("GS0");
    if (!gs && doc) {
      gs = new pdf_dictionary;
      gs->SetAtName("Type", "ExtGState");
      uint32_t objnum = doc->AddIndirectObject(gs);
      if (objnum)
        states->SetAtReference("GS0", doc, objnum);
      else
        gs = nullptr;
    }
    if (gs) {
      // CA governs strokes and ca governs fills; both get the same value so that an ending's
      // outline and interior fade alike.
      gs->SetAtNumber("CA", opacity);
      gs->SetAtNumber("ca", opacity);
      gs->SetAtBoolean("AIS", FALSE);
      content += "/GS0 gs\r\n";
    }
  }
}

void PA_LineGenerateStream(pdf_dictionary* annotDict, pdf_stream* stream, pdf_document* doc) {
  if (!annotDict || !stream || !stream->GetDict()) return;
  vx_string content;
  CPA_Annot::ConstructBasicStream(annotDict, stream, doc, content);
  vx_gpoint start, end;
  int hasLine = PA_GetStartingAndEndingPoints(start, end, annotDict);
  // Without usable end points there is no segment to draw: the stream keeps
  // only its state operators and draws nothing.
  if (hasLine) Append(content, "%f %f m\r\n%f %f l\r\nS\r\n", start.x, start.y, end.x, end.y);
  pdf_array* le = annotDict->GetArray("LE");
  if (hasLine && le) {
    vx_gpoint d = Sub(end, start);
    float len = Length(d);
    // Coinciding end points keep the zero vector here, which avoids a division by zero;
    // PA_CreateLineEndingAppearance then falls back to its own direction.
    vx_gpoint u = len > 0 ? Mul(d, 1 / len) : d;
    float ll = annotDict->KeyExist("LL") ? annotDict->GetNumber("LL") : 0;
    // An unusable leader length counts as 0, which puts the endings exactly on the line's end
    // points.
    if (!isfinite(ll) || fabsf(ll) > PA_MAX_COORDINATE) ll = 0;
    // The sign of LL picks the side: for a line running right, a positive value gives a normal
    // pointing up and a negative one a normal pointing down.
    vx_gpoint n = Rotate(u, (ll >= 0 ? 90 : -90) * kDegree);
    vx_gpoint offset = Mul(n, fabsf(ll));
    vx_gpoint s2 = Add(start, offset), e2 = Add(end, offset);
    int noInterior = annotDict->KeyExist("IC") ? 0 : 1;
    float width = CPA_Annot::GetThickness(annotDict);
    pdf_rect rect = annotDict->GetRect("Rect");
    rect.Normalize();
    bool grown = false;
    // Entry 0 styles the start and entry 1 the end; further entries are ignored. Each call gets
    // the direction from the other end towards its own, so both endings face outwards.
    for (int i = 0; i < 2 && i < le->GetCount(); i++) {
      vx_string style = le->GetString(i);
      if (style.IsEmpty() || style == "None") continue;
      pdf_rect extent;
      vx_string path = i == 0 ? PA_CreateLineEndingAppearance(style.c_str(), s2, Sub(s2, e2), width,
                                                              noInterior, extent)
                              : PA_CreateLineEndingAppearance(style.c_str(), e2, Sub(e2, s2), width,
                                                              noInterior, extent);
      if (path.IsEmpty()) continue;
      content += path;
      rect.Union(extent);
      grown = true;
    }
    // Endings can reach outside the Rect that ConstructBasicStream used, and the form is clipped
    // to its BBox. Rect, BBox and Matrix are therefore rewritten from the same enlarged rectangle,
    // which keeps the form at its original scale.
    if (grown) annotDict->SetAtRect("Rect", rect);
    stream->GetDict()->SetAtRect("BBox", rect);
    stream->GetDict()->SetAtMatrix("Matrix", OffsetMatrix(rect));
  }
  StoreContent(stream, content);
}

void PA_SquareGenerateStream(pdf_dictionary* annotDict, pdf_stream* stream, pdf_document* doc) {
  if (!annotDict || !stream || !stream->GetDict()) return;
  vx_string content;
  CPA_Annot::ConstructBasicStream(annotDict, stream, doc, content);
  pdf_rect r = annotDict->GetRect("Rect");
  // The operands are the lower left corner, then width and height: left 10, right 40, bottom 20
  // and top 60 give 10, 20, 30 and 40.
  Append(content, "%f %f %f %f re\r\nS", r.left, r.bottom, r.right - r.left, r.top - r.bottom);
  StoreContent(stream, content);
}

void PA_CircleGenerateStream(pdf_dictionary* annotDict, pdf_stream* stream, pdf_document* doc) {
  if (!annotDict || !stream || !stream->GetDict()) return;
  vx_string content;
  CPA_Annot::ConstructBasicStream(annotDict, stream, doc, content);
  pdf_rect r = annotDict->GetRect("Rect");
  if (!r.IsEmpty()) content += EllipsePath(r, "\n");
  // The last curve already ends where the first began; closing the path joins the two there
  // instead of leaving two line caps.
  content += "h\r\nS\r\n";
  StoreContent(stream, content);
}

// ------------------------------------------------------------ CPA_Annot

pdf_dictionary* CPA_Annot::CreatePathAnnotDict(const char* subtype, CRF_Page* page,
                                               _PA_BASEPROP* props) {
  // The caller owns the returned dictionary until AttachToPage takes it. Page and props may both
  // be null: the first leaves out P, the second all style entries.
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "Annot");
  dict->SetAtName("Subtype", subtype);
  pdf_dictionary* pageDict = page ? page->GetPageDict() : nullptr;
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  // A reference needs an object number, so P is written only for a page dictionary that has one.
  if (pageDict && pdfDoc && pageDict->GetObjNum())
    dict->SetAtReference("P", pdfDoc, pageDict->GetObjNum());
  if (!props) return dict;
  // Red is in the lowest byte: 0x0080FF gives 1, 0.502 and 0. Black is not stored, since a stream
  // without a colour operator draws in black by default.
  unsigned int color = props->color & 0xFFFFFF;
  if (color) {
    pdf_array* c = new pdf_array;
    c->AddNumber((color & 0xFF) / 255.0f);
    c->AddNumber(((color >> 8) & 0xFF) / 255.0f);
    c->AddNumber(((color >> 16) & 0xFF) / 255.0f);
    dict->SetAt("C", c);
  }
  float opacity = PA_SaneOpacity(props->opacity);
  // Opacity and width within 0.001 of 1 are left out, and GetOpacity and GetThickness return 1 for
  // the missing entries.
  if (fabsf(1 - opacity) >= 0.001f) dict->SetAtNumber("CA", opacity);
  float width = PA_SaneWidth(props->width);
  if (fabsf(1 - width) >= 0.001f) {
    pdf_dictionary* bs = new pdf_dictionary;
    bs->SetAtNumber("W", width);
    dict->SetAt("BS", bs);
  }
  return dict;
}

namespace {

// The opacity state a generated stream made as an object of its own.
void DropStreamObjects(pdf_document* doc, pdf_stream* stream) {
  pdf_dictionary* res = stream->GetDict() ? stream->GetDict()->GetDict("Resources") : nullptr;
  pdf_dictionary* states = res ? res->GetDict("ExtGState") : nullptr;
  pdf_object* gs = states ? states->GetElement("GS0") : nullptr;
  // Only a separate object has to be deleted; the reference goes first so that it never points at
  // a deleted one. This has to run before the stream is destroyed, as the dictionaries are reached
  // through it.
  if (gs && gs->GetType() == PDFOBJ_REFERENCE) {
    uint32_t objnum = static_cast<pdf_reference*>(gs)->GetRefObjNum();
    states->RemoveAt("GS0");
    if (objnum) doc->DeleteIndirectObject(objnum);
  }
}

}  // namespace

// Takes over both `dict` and `stream`, whatever the outcome, so callers must not use or destroy
// them afterwards. Returns null when no path annotation came of it.
CPA_Annot* CPA_Annot::AttachToPage(pdf_dictionary* dict, pdf_stream* stream, CRF_Page* page) {
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  // The dictionary becomes an object of the document before the page gets it. If that fails,
  // nothing refers to either argument yet and both are simply destroyed.
  uint32_t dictNum = pdfDoc ? pdfDoc->AddIndirectObject(dict) : 0;
  if (!dictNum) {
    dict->Destroy();
    stream->Destroy();
    return nullptr;
  }
  CRF_Annot* made = page->AddAnnot(dict, -1);
  // A null result covers two cases: the page returned nothing, or it made an annotation of another
  // class, which then has to be removed again.
  CPA_Annot* annot = dynamic_cast<CPA_Annot*>(made);
  if (!annot) {
    // The page refused it or made no path annotation of it: nothing of it
    // may stay in the file.
    if (made) page->RemoveAnnot(made);
    pdfDoc->DeleteIndirectObject(dictNum);
    DropStreamObjects(pdfDoc, stream);
    stream->Destroy();
    return nullptr;
  }
  uint32_t streamNum = pdfDoc->AddIndirectObject(stream);
  // Losing only the stream is not fatal: the annotation is returned without AP, and
  // ResetAppearance can create one later.
  if (!streamNum) {
    stream->Destroy();
    return annot;
  }
  pdf_dictionary* ap = new pdf_dictionary;
  ap->SetAtReference("N", pdfDoc, streamNum);
  annot->GetAnnotDict()->SetAt("AP", ap);
  // The annotation object was made before AP existed, so anything it cached about its appearance
  // is out of date now.
  annot->ClearCachedAP();
  return annot;
}

namespace {

// The stream starts empty, without BBox or Matrix, which ConstructBasicStream adds. It belongs to
// the caller until the document accepts it as an object.
pdf_stream* NewFormStream() {
  pdf_dictionary* sd = new pdf_dictionary;
  sd->SetAtName("Type", "XObject");
  sd->SetAtName("Subtype", "Form");
  sd->SetAtInteger("FormType", 1);
  return new pdf_stream(nullptr, 0, sd);
}

pdf_document* DocOf(CRF_Page* page) {
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  return doc ? doc->GetPDFDocument() : nullptr;
}

// Works on the attached annotation, so it follows AttachToPage. One clock reading serves both
// dates, so a new line's creation and modification times are equal; the creation date is set only
// on markup annotations.
void WriteDates(CRF_Annot* annot, bool creation) {
  pdf_datetime now;
  now.CurrentSystem();
  annot->SetDefaultAuthor();
  if (creation)
    if (CRF_MarkupAnnot* markup = dynamic_cast<CRF_MarkupAnnot*>(annot))
      markup->SetCreationDate(now);
  annot->SetModifiedDate(now.ToPDFDateTimeString());
}

}  // namespace

// A missing BS or W means 1, matching CreatePathAnnotDict and SetThickness, which drop the entry
// at that value.
float CPA_Annot::GetThickness(pdf_dictionary* dict) {
  pdf_dictionary* bs = dict ? dict->GetDict("BS") : nullptr;
  if (!bs || !bs->KeyExist("W")) return 1;
  return PA_SaneWidth(bs->GetNumber("W"));
}

float CPA_Annot::GetThickness() const { return GetThickness(GetAnnotDict()); }

float CPA_Annot::GetOpacity() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict && dict->KeyExist("CA") ? PA_SaneOpacity(dict->GetNumber("CA")) : 1;
}

// Takes the same byte order as CreatePathAnnotDict, red lowest, and ignores the top byte. Only the
// dictionary changes here; the drawn colour follows when ResetAppearance runs.
void CPA_Annot::SetColor(unsigned int color) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  color &= 0xFFFFFF;
  if (!color) {
    dict->RemoveAt("C");
    return;
  }
  pdf_array* c = dict->GetArray("C");
  if (!c) {
    c = new pdf_array;
    dict->SetAt("C", c);
  }
  const float v[3] = {(color & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                      ((color >> 16) & 0xFF) / 255.0f};
  for (int i = 0; i < 3; i++) {
    // Existing entries are replaced and missing ones appended, so a one-entry gray array grows to
    // three components on the way.
    if (i < c->GetCount())
      c->SetAt(i, new pdf_number(v[i]));
    else
      c->AddNumber(v[i]);
  }
}

void CPA_Annot::SetOpacity(float opacity) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  opacity = PA_SaneOpacity(opacity);
  if (fabsf(1 - opacity) < 0.001f)
    dict->RemoveAt("CA");
  else
    dict->SetAtNumber("CA", opacity);
}

void CPA_Annot::SetThickness(float w) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  w = PA_SaneWidth(w);
  // Must be read before W changes, because the difference decides how far Rect moves below.
  float old = GetThickness();
  if (fabsf(old - w) < 0.001f) return;
  if (fabsf(1 - w) < 0.001f) {
    if (pdf_dictionary* bs = dict->GetDict("BS")) {
      bs->RemoveAt("W");
      // BS can hold other border settings, so it is removed only when W was its last entry.
      if (bs->GetCount() == 0) dict->RemoveAt("BS");
    }
  } else {
    pdf_dictionary* bs = dict->GetDict("BS");
    if (!bs) {
      bs = new pdf_dictionary;
      dict->SetAt("BS", bs);
    }
    bs->SetAtNumber("W", w);
  }
  pdf_rect r = GetRect();
  // Every edge moves by twice the change: from 1 to 3 they go out by 4, and back to 1 they come in
  // by 4, so the two steps cancel.
  float grow = 2 * (w - old);
  SetRect(pdf_rect(r.left - grow, r.right + grow, r.bottom - grow, r.top + grow));
}

vx_rect CPA_Annot::GetViewRect(CRF_PageView* view) {
  return view ? view->ViewRectFromDocRect(GetRect()) : vx_rect();
}

// The margin of 12 is added after the conversion to view coordinates, so it does not grow or
// shrink with the zoom. Top is reduced because y runs downwards there.
vx_rect CPA_Annot::GetControlFrame(CRF_PageView* view) {
  vx_rect r = GetViewRect(view);
  r.left -= 12;
  r.top -= 12;
  r.right += 12;
  r.bottom += 12;
  return r;
}

void CPA_Annot::Translate(float dx, float dy) {
  pdf_rect r = GetRect();
  SetRect(pdf_rect(r.left + dx, r.right + dx, r.bottom + dy, r.top + dy));
}

// The edge opposite the dragged handle stays fixed; corner handles scale both axes, side handles
// one. Dragging the left edge of a rectangle from 10 to 30 with sx 1.5 puts it at 30 - 20 * 1.5 =
// 0.
void CPA_Annot::Scale(float sx, float sy, PA_DragType drag) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  pdf_rect r = dict->GetRect("Rect");
  if (drag == PA_DRAG_TOPLEFT || drag == PA_DRAG_BOTTOMLEFT || drag == PA_DRAG_LEFT)
    r.left = r.right - (r.right - r.left) * sx;
  if (drag == PA_DRAG_TOPRIGHT || drag == PA_DRAG_RIGHT || drag == PA_DRAG_BOTTOMRIGHT)
    r.right = r.left + (r.right - r.left) * sx;
  if (drag == PA_DRAG_TOPLEFT || drag == PA_DRAG_TOP || drag == PA_DRAG_TOPRIGHT)
    r.top = r.bottom + (r.top - r.bottom) * sy;
  if (drag == PA_DRAG_BOTTOMRIGHT || drag == PA_DRAG_BOTTOM || drag == PA_DRAG_BOTTOMLEFT)
    r.bottom = r.top - (r.top - r.bottom) * sy;
  dict->SetAtRect("Rect", r);
}

// Rewrites the appearance after the dictionary changed and returns 1, or 0 when there is no
// dictionary, no document or no object for a new stream.
int CPA_Annot::ResetAppearance() {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_document* doc = DocOf(GetPage());
  if (!dict || !doc) return 0;
  pdf_dictionary* ap = dict->GetDict("AP");
  if (!ap) {
    ap = new pdf_dictionary;
    dict->SetAt("AP", ap);
  }
  pdf_stream* n = ap->GetStream("N");
  // An existing stream is refilled under its own object number, so AP stays valid. A new one is
  // referenced only once the document has accepted it; otherwise it has no owner and is destroyed
  // here.
  if (!n) {
    n = NewFormStream();
    uint32_t objnum = doc->AddIndirectObject(n);
    if (!objnum) {
      n->Destroy();
      return 0;
    }
    ap->SetAtReference("N", doc, objnum);
  }
  GenerateStream(dict, n);
  ClearCachedAP();
  return 1;
}

// ------------------------------------------------------------ line

CRF_Annot* CPA_LineAnnot::CreateLineAnnot(const vx_gpoint& start, const vx_gpoint& end,
                                          CRF_Page* page, int arrow, _PA_BASEPROP* props) {
  if (!page || !DocOf(page) || !IsFinite(start) || !IsFinite(end)) return nullptr;
  pdf_dictionary* dict = CreatePathAnnotDict("Line", page, props);
  float half = (props ? PA_SaneWidth(props->width) : 1) / 2;
  pdf_rect r(start.x, end.x, start.y, end.y);
  // The end may lie left of or below the start, so the edges are put in order before padding by
  // half the line width. From (10, 50) to (60, 20) with width 2, Rect runs from 9 to 61 and from
  // 19 to 51.
  r.Normalize();
  dict->SetAtRect("Rect", pdf_rect(r.left - half, r.right + half, r.bottom - half, r.top + half));
  pdf_array* l = new pdf_array;
  l->AddNumber(start.x);
  l->AddNumber(start.y);
  l->AddNumber(end.x);
  l->AddNumber(end.y);
  dict->SetAt("L", l);
  dict->SetAtBoolean("Cap", FALSE);
  if (arrow) {
    // The intent says what the line is for: an arrow is one, a plain line
    // has none (other readers draw a line tagged as an arrow as one).
    dict->SetAtName("IT", "LineArrow");
    pdf_array* le = new pdf_array;
    // The order matters: the first name belongs to the start, the second to the end, and IsArrow
    // looks only at the second.
    le->AddName("None");
    le->AddName("OpenArrow");
    dict->SetAt("LE", le);
  }
  pdf_stream* stream = NewFormStream();
  // Runs once all entries are set, since it reads L, LE and the style, and it may enlarge Rect to
  // hold the arrow head before the page sees the dictionary.
  PA_LineGenerateStream(dict, stream, DocOf(page));
  CPA_Annot* annot = AttachToPage(dict, stream, page);
  if (annot) WriteDates(annot, true);
  return annot;
}

int CPA_LineAnnot::GetStartAndEndPoint(vx_gpoint& start, vx_gpoint& end) const {
  // Calling this on another subtype or without a dictionary aborts. A line whose L is unusable
  // just returns 0 and leaves the points alone.
  Check(GetType() == "Line", "GetType() == \"Line\"", "GetStartAndEndPoint");
  Check(m_pAnnot != nullptr, "nullptr != m_pPDFAnnot", "GetStartAndEndPoint");
  Check(m_pAnnot->GetAnnotDict() != nullptr, "nullptr != m_pPDFAnnot->m_pAnnotDict",
        "GetStartAndEndPoint");
  return PA_GetStartingAndEndingPoints(start, end, m_pAnnot->GetAnnotDict());
}

// Points that are not finite or lie out of range are ignored and the old line stays. Rect is
// computed afresh from the segment, without room for endings; PA_LineGenerateStream adds that
// again when the appearance is reset.
void CPA_LineAnnot::SetStartAndEndPoint(const vx_gpoint& start, const vx_gpoint& end) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || !IsFinite(start) || !IsFinite(end)) return;
  pdf_array* l = new pdf_array;
  l->AddNumber(start.x);
  l->AddNumber(start.y);
  l->AddNumber(end.x);
  l->AddNumber(end.y);
  dict->SetAt("L", l);
  float half = GetThickness() / 2;
  pdf_rect r(start.x, end.x, start.y, end.y);
  r.Normalize();
  dict->SetAtRect("Rect", pdf_rect(r.left - half, r.right + half, r.bottom - half, r.top + half));
}

int CPA_LineAnnot::IsArrow() const {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_array* le = dict ? dict->GetArray("LE") : nullptr;
  // Only an OpenArrow at the end point counts; any other ending, or an arrow at the start alone,
  // returns 0.
  return le && le->GetCount() >= 2 && le->GetString(1) == "OpenArrow" ? 1 : 0;
}

void CPA_LineAnnot::Translate(float dx, float dy) {
  // The base class moves Rect only. The end points in L are page coordinates too and have to move
  // with it, or the next stream would draw the line at its old place.
  CPA_Annot::Translate(dx, dy);
  pdf_dictionary* dict = GetAnnotDict();
  pdf_array* l = dict ? dict->GetArray("L") : nullptr;
  for (int i = 0; l && i < 4 && i < l->GetCount(); i++) {
    pdf_object* e = l->GetElementValue(i);
    if (!e || e->GetType() != PDFOBJ_NUMBER) continue;
    // L alternates x and y, so even positions take dx and odd ones dy. Entries that are no numbers
    // stay as they are.
    l->SetAt(i, new pdf_number(e->GetNumber() + (i % 2 ? dy : dx)));
  }
}

// Called by ResetAppearance; the page supplies the document that holds the opacity state.
void CPA_LineAnnot::GenerateStream(pdf_dictionary* annotDict, pdf_stream* stream) {
  PA_LineGenerateStream(annotDict, stream, DocOf(GetPage()));
}

// ------------------------------------------------------------ square, circle

CRF_Annot* CPA_SquareAnnot::CreateSquareAnnot(const pdf_rect& rect, CRF_Page* page,
                                              _PA_BASEPROP* props) {
  if (!page || !DocOf(page)) return nullptr;
  pdf_dictionary* dict = CreatePathAnnotDict("Square", page, props);
  dict->SetAtRect("Rect", rect);
  pdf_stream* stream = NewFormStream();
  PA_SquareGenerateStream(dict, stream, DocOf(page));
  CPA_Annot* annot = AttachToPage(dict, stream, page);
  // False leaves out the creation date; author and modification date are still written. Circles do
  // the same, while lines ask for both dates.
  if (annot) WriteDates(annot, false);
  return annot;
}

void CPA_SquareAnnot::GenerateStream(pdf_dictionary* annotDict, pdf_stream* stream) {
  PA_SquareGenerateStream(annotDict, stream, DocOf(GetPage()));
}

CRF_Annot* CPA_CircleAnnot::CreateCircleAnnot(const pdf_rect& rect, CRF_Page* page,
                                              _PA_BASEPROP* props) {
  // Checked before the page, so an empty rectangle aborts even when the page is null; a missing
  // page or document only returns null.
  Check(!rect.IsEmpty(), "!rcEllipse.IsEmpty()", "CreateCircleAnnot");
  if (!page || !DocOf(page)) return nullptr;
  pdf_dictionary* dict = CreatePathAnnotDict("Circle", page, props);
  dict->SetAtRect("Rect", rect);
  pdf_stream* stream = NewFormStream();
  PA_CircleGenerateStream(dict, stream, DocOf(page));
  CPA_Annot* annot = AttachToPage(dict, stream, page);
  if (annot) WriteDates(annot, false);
  return annot;
}

void CPA_CircleAnnot::GenerateStream(pdf_dictionary* annotDict, pdf_stream* stream) {
  PA_CircleGenerateStream(annotDict, stream, DocOf(GetPage()));
}
