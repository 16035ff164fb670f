// Free-text appearance streams, callout geometry and creation.
#include <math.h>

#include "FreeText/FT_Annot.h"
#include "FreeText/FT_Edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_utils.h"
#include "framework/annot/rf_apgenerator.h"
#include "framework/base/rf_utility.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "vx/vx_buffer.h"
#include "vx/vx_system.h"

namespace {

const char kSource[] = "reader/modules/FreeText/FT_Annot";

// Callers dereference the checked pointer right after this, so the check has to come before the
// first use.
void Check(bool ok, const char* condition, const char* function) {
  if (!ok) VX_AssertFailed(condition, function, kSource, 0);
}

// pdf_rect takes left, right, bottom, top in that order. A negative d shrinks: (10, 50, 20, 40)
// with d = -2 gives (12, 48, 22, 38). Too large a shrink crosses the edges, so callers test the
// room first.
pdf_rect Grow(const pdf_rect& r, float d) {
  return pdf_rect(r.left - d, r.right + d, r.bottom - d, r.top + d);
}

// Enlarges into in place. A rectangle with no area still counts, so a single point can pull an
// edge outwards.
void Merge(pdf_rect& into, const pdf_rect& r) {
  if (r.left < into.left) into.left = r.left;
  if (r.right > into.right) into.right = r.right;
  if (r.bottom < into.bottom) into.bottom = r.bottom;
  if (r.top > into.top) into.top = r.top;
}

// Works on a copy, so the caller's rectangle keeps its page coordinates.
pdf_rect MapRect(const vx_matrix& m, pdf_rect r) {
  r.Transform(m);
  return r;
}

vx_gpoint MapPoint(const vx_matrix& m, vx_gpoint p) {
  m.TransformPoint(p);
  return p;
}

// fill = 1 gives the colour for areas and text, 0 the one for stroked lines. A mismatch with the
// painting operator that follows would leave that operator on another colour.
vx_string ColorText(unsigned int color, int fill) {
  CPDW_Color c;
  c.COLORREF2PDWColor(color);
  return CPDW_Utils::GetColorAppStream(c, fill);
}

// Writes the four operands of re (x, y, width, height) without the operator, so callers append "
// re" and what paints or clips it.
void AppendRect(vx_bytetext_buf& buf, const pdf_rect& r) {
  buf << r.left << " " << r.bottom << " " << r.Width() << " " << r.Height();
}

// A single length is written twice, so 3 becomes "[3 3] 0 d". An empty array becomes "[] 0 d",
// which PDF reads as a solid line.
void AppendDash(vx_bytetext_buf& buf, const vx_array_tmpl<int>& dash) {
  buf << "[";
  if (dash.GetSize() == 1) {
    buf << dash[0] << " " << dash[0];
  } else {
    for (int i = 0; i < dash.GetSize(); i++) {
      if (i) buf << " ";
      buf << dash[i];
    }
  }
  buf << "] 0 d\n";
}

// Clips to x before the text is shown, so glyphs that overflow the box are cut off. The q and Q
// pair keeps that clip and the text colour from leaking into what is drawn later.
void AppendTextBlock(vx_bytetext_buf& buf, const pdf_rect& x, unsigned int textColor,
                     const vx_string& text) {
  buf << "q\n/Tx BMC\n";
  AppendRect(buf, x);
  buf << " re\nW\nn\n"
      << "BT\n"
      << ColorText(textColor, 1) << text << "ET\n"
      << "EMC\nQ\n";
}

vx_string ToString(const vx_bytetext_buf& buf) {
  return vx_string(vx_stringc(buf.GetCStr(), buf.GetLength()));
}

// The pure rotation of the edit matrix.
vx_matrix Rotation(const vx_matrix& m) { return vx_matrix(m.a, m.b, m.c, m.d, 0, 0); }

}  // namespace

// With a null path only the box is wanted and the outline goes to a throwaway string. The box is
// returned without the border: callers that need the outer half of the stroke add bw / 2 with
// Grow.
pdf_rect CFT_Annot::CloudBox(const pdf_rect& t, vx_string* path) const {
  int intensity = 0;
  const_cast<CFT_Annot*>(this)->GetCloudyIntensity(intensity);
  int count = CalculateCloudyIntensity(t, intensity);
  vx_string local;
  pdf_rect box = CMKA_APGenerator::CreateCloudyAP_Rectangle(path ? *path : local, t, count, 0);
  return box;
}

// Shared last step of the three appearance builders. The name GSO has to match the "/GSO gs" they
// put at the start of the content, and both are written under the same hasOpacity condition, so
// the operator does not refer to a missing resource.
void CFT_Annot::WriteStream(const CFT_Edit& edit, const pdf_rect& bbox, const vx_matrix& matrix,
                            const vx_string& content, float opacity, int hasOpacity) {
  pdf_stream* stream = WriteAppearance("N", bbox, matrix, content, vx_string(), 1);
  if (!stream) return;
  // An older file's stream may have a bare dictionary.
  pdf_dictionary* sd = stream->GetDict();
  // These entries mark the stream as a form XObject, the kind PDF requires for an appearance.
  if (sd) {
    sd->SetAtName("Type", "XObject");
    sd->SetAtName("Subtype", "Form");
    sd->SetAtInteger("FormType", 1);
  }
  if (const CRF_FontMap* fonts = edit.GetFontMap()) fonts->ListFontsIn(stream);
  if (hasOpacity) SetStreamExtGState(stream, "GSO", opacity);
}

// Passing 0 keeps the text area instead of fitting it to the text. Cloudy text boxes and callouts
// still have Rect and RD rewritten on this path.
int CFT_Annot::ResetAppearance() { return ResetAppearance(0); }

int CFT_Annot::ResetAppearance(int resize) {
  Dict("ResetAppearance");
  // Damaged entries (NaN, 1e30, sizes no page holds) keep the appearance
  // the file has: laying them out would cost without limit.
  if (!IsLayoutSane()) return 0;
  switch (GetFTType()) {
    case FT_TYPEWRITER:
      ResetAppearance_TW(resize);
      break;
    case FT_CALLOUT:
      // This goes first: it settles Rect, RD and the callout points in the dictionary, and the
      // drawing step below reads them back from there.
      ReadyAppearance_CO(resize);
      ResetAppearance_CO(resize);
      break;
    default:
      ResetAppearance_TB(resize);
      break;
  }
  // Comes after the stream is written, so that a cached copy of the old one is not shown.
  ClearCachedAP();
  return 1;
}

// A typewriter has neither border nor fill, so its stream is just the clipped text. When resizing,
// Rect is rewritten before the bounding box is taken from it; the other way round the stream would
// describe the old size.
void CFT_Annot::ResetAppearance_TW(int resize) {
  CFT_Edit edit(this, resize);
  if (resize) {
    Check(m_pPage != nullptr, "pPage != nullptr", "ResetAppearance_TW");
    Check(m_pPage->GetPDFPage() != nullptr, "pPDFPage != nullptr", "ResetAppearance_TW");
    SetRect(ClipPageRect(GetPageBox(), edit.GetTextBBox(), 0));
  }
  vx_matrix m = edit.GetCurMatrix();
  vx_matrix inv;
  // The text is laid out in the edit's own space, so the page rectangle is brought there by the
  // inverse matrix. Only the rotation goes into the stream: a PDF viewer fits the transformed BBox
  // onto Rect itself, so the translation is not needed.
  inv.SetInverse(m);
  pdf_rect bbox = MapRect(inv, GetRect());
  float op = 1;
  // An opacity within 0.0001 of 1 counts as opaque and needs no graphics state. 0.5 gets one.
  int hasOp = GetOpacity(op) && fabsf(op - 1) >= 0.0001f;
  vx_bytetext_buf buf;
  if (hasOp) buf << "/GSO gs\n";
  AppendTextBlock(buf, bbox, GetTextColor(), edit.GetAppearanceStream());
  WriteStream(edit, bbox, Rotation(m), ToString(buf), op, hasOp);
}

// The plain border lies just inside Rect and the text inside the border. With a cloud the text
// rectangle is the fixed part, and Rect and RD are worked out from it on each call, resized or
// not.
void CFT_Annot::ResetAppearance_TB(int resize) {
  CFT_Edit edit(this, resize);
  float bw = (float)BorderWidth();
  int cloudy = IsCloudy();
  if (cloudy) {
    pdf_rect t = resize ? edit.GetTextBBox() : GetTextRect();
    // The outline runs along the middle of the stroke, so half the border width is added to take
    // in its outer half.
    pdf_rect n = Grow(CloudBox(t, nullptr), bw / 2);
    Check(m_pPage != nullptr, "pPage != nullptr", "ResetAppearance_TB");
    Check(m_pPage->GetPDFPage() != nullptr, "pPDFPage != nullptr", "ResetAppearance_TB");
    // RD holds the distances from Rect to the text in the order left, right, bottom, top. As
    // distances they stay right when Rect is merely shifted back onto the page.
    SetRDRect(pdf_rect(t.left - n.left, n.right - t.right, t.bottom - n.bottom, n.top - t.top));
    SetRect(ClipPageRect(GetPageBox(), n, 0));
  } else if (resize) {
    Check(m_pPage != nullptr, "pPage != nullptr", "ResetAppearance_TB");
    Check(m_pPage->GetPDFPage() != nullptr, "pPDFPage != nullptr", "ResetAppearance_TB");
    // The border stands outside the text, so the text box grows by the full width on each side:
    // text 100 wide with a border of 2 gives a Rect 104 wide before clipping.
    SetRect(ClipPageRect(GetPageBox(), Grow(edit.GetTextBBox(), bw), 0));
  }
  vx_matrix m = edit.GetCurMatrix();
  vx_matrix inv;
  inv.SetInverse(m);
  pdf_rect b = MapRect(inv, GetRect());
  float op = 1;
  int hasOp = GetOpacity(op) && fabsf(op - 1) >= 0.0001f;
  unsigned int fc = 0xFFFFFF;
  int hasFill = GetFillColor(fc);
  unsigned int bc = GetBorderColor();
  unsigned int tc = GetTextColor();
  vx_bytetext_buf buf;
  if (hasOp) buf << "/GSO gs\n";
  if (cloudy) {
    pdf_rect rd = GetRDRect();
    // Without room between the insets nothing is painted: a box 20 wide with 10 on either side
    // fails the strict test. The stream is still written, so the annotation gets an empty
    // appearance and not a stale one.
    if (b.Width() > rd.left + rd.right && b.Height() > rd.bottom + rd.top) {
      pdf_rect x(b.left + rd.left, b.right - rd.right, b.bottom + rd.bottom, b.top - rd.top);
      vx_string path;
      // The outline is built again around x because the page-space one does not fit the edit's
      // space. The fill goes first, then the stroke, then the text, so that each stays visible
      // over the one before.
      CloudBox(x, &path);
      if (hasFill) buf << "q\n" << ColorText(fc, 1) << path << "f\nQ\n";
      buf << "q\n" << ColorText(bc, 0) << (int)bw << " w\n" << path << "S\nQ\n";
      AppendTextBlock(buf, x, tc, edit.GetAppearanceStream());
    }
  } else {
    // Stays empty when the border uses up the whole box, and the test further down then skips the
    // text.
    pdf_rect x;
    // With a border of 2, a box 4 wide has no interior (4 > 4 is false) and is painted below as
    // one solid block in the border colour.
    bool room = b.Width() > 2 * bw && b.Height() > 2 * bw;
    if (room) {
      x = Grow(b, -bw);
      if (hasFill) {
        CPDW_Color c;
        c.COLORREF2PDWColor(fc);
        buf << CPDW_Utils::GetRectFillAppStream(x, c);
      }
      MKA_BorderStyle style = MKA_BS_SOLID;
      GetBorderStyle(style);
      buf << "q\n" << ColorText(bc, 0) << (int)bw << " w\n";
      if (style == MKA_BS_DASHED) {
        vx_array_tmpl<int> dash;
        GetBorderDash(dash);
        AppendDash(buf, dash);
      }
      // A stroke is centred on its path, so the path is moved in by half the width. With b.left =
      // 100 and a border of 2 it runs at 101, the ink covers 100 to 102, and the interior x starts
      // at 102.
      AppendRect(buf,
                 pdf_rect(b.left + bw / 2, b.right - bw / 2, b.bottom + bw / 2, b.top - bw / 2));
      buf << " re S\nQ\n";
    } else {
      buf << "q\n" << ColorText(bc, 1);
      AppendRect(buf, b);
      buf << " re f\nQ\n";
    }
    if (x.left < x.right && x.bottom < x.top) {
      AppendTextBlock(buf, x, tc, edit.GetAppearanceStream());
    }
  }
  WriteStream(edit, b, Rotation(m), ToString(buf), op, hasOp);
}

// Draws from the dictionary as ReadyAppearance_CO left it and writes none of the geometry. Box,
// text area and line points all pass through the same inverse matrix, so they keep their places
// relative to one another.
void CFT_Annot::ResetAppearance_CO(int resize) {
  CFT_Edit edit(this, resize);
  vx_matrix m = edit.GetCurMatrix();
  vx_matrix inv;
  inv.SetInverse(m);
  pdf_rect b = MapRect(inv, GetRect());
  pdf_rect t = MapRect(inv, GetTextRect());
  vx_gpoint s = MapPoint(inv, GetStartingPoint());
  vx_gpoint e = MapPoint(inv, GetEndingPoint());
  // Without a knee the end point stands in for it. The second segment then has no length, and the
  // line runs straight from start to end.
  vx_gpoint k = HasKneePoint() ? MapPoint(inv, GetKneePoint()) : e;
  float bw = (float)BorderWidth();
  int cloudy = IsCloudy();
  float op = 1;
  int hasOp = GetOpacity(op) && fabsf(op - 1) >= 0.0001f;
  unsigned int fc = 0xFFFFFF;
  int hasFill = GetFillColor(fc);
  unsigned int bc = GetBorderColor();
  unsigned int tc = GetTextColor();
  MKA_BorderStyle style = MKA_BS_SOLID;
  GetBorderStyle(style);
  vx_array_tmpl<int> dash;
  if (style == MKA_BS_DASHED) GetBorderDash(dash);
  MKA_LineEndStyle les = MKA_LES_NONE;
  GetLineStartingStyle(les);

  vx_bytetext_buf buf;
  if (hasOp) buf << "/GSO gs\n";
  buf << "q\n" << ColorText(bc, 0) << (int)bw << " w\n";
  // With a cloudy border the callout line stays solid even if the style is dashed.
  if (!cloudy && style == MKA_BS_DASHED) AppendDash(buf, dash);
  vx_string ending;
  // Points from the knee out to the start, so the line ending is turned along the first segment.
  vx_vector dir(s.x - k.x, s.y - k.y);
  GetLineStartingStream(ending, s, dir, les, (int)bw);
  buf << ending << "S\n"
      << s.x << " " << s.y << " m\n"
      << k.x << " " << k.y << " l\n"
      << e.x << " " << e.y << " l S\n"
      << "Q\n";
  if (cloudy) {
    vx_string path;
    CloudBox(t, &path);
    if (hasFill) buf << "q\n" << ColorText(fc, 1) << path << "f\nQ\n";
    buf << "q\n" << ColorText(bc, 0) << (int)bw << " w\n" << path << "S\nQ\n";
    AppendTextBlock(buf, t, tc, edit.GetAppearanceStream());
  } else {
    if (hasFill) {
      CPDW_Color c;
      c.COLORREF2PDWColor(fc);
      buf << CPDW_Utils::GetRectFillAppStream(t, c);
    }
    // The path runs half a border width outside the text area. With text 100 wide and a border of
    // 2, w is 102, the path starts at t.left - 1 and the ink reaches t.left - 2.
    float h = bw / 2, w = t.Width() + bw, hh = t.Height() + bw;
    // Holds when the text area is no more than half a border width across: border 2 and text width
    // 1 give 3 <= 3. The frame's sides would then run together, so a filled block is drawn in its
    // place.
    if (w <= 1.5f * bw || hh <= 1.5f * bw) {
      buf << "q\n" << ColorText(bc, 1);
      AppendRect(buf, Grow(t, bw));
      buf << " re f\nQ\n";
    } else {
      buf << "q\n" << ColorText(bc, 0) << (int)bw << " w\n";
      if (style == MKA_BS_DASHED) AppendDash(buf, dash);
      buf << (t.left - h) << " " << (t.bottom - h) << " " << w << " " << hh << " re S\nQ\n";
    }
    // An area without width or height gets its frame but no text block.
    if (t.left < t.right && t.bottom < t.top) {
      AppendTextBlock(buf, t, tc, edit.GetAppearanceStream());
    }
  }
  WriteStream(edit, b, Rotation(m), ToString(buf), op, hasOp);
}

// ------------------------------------------------------------ callout geometry

pdf_rect CFT_Annot::GetLineStartingStream(vx_string& path, const vx_gpoint& point, vx_vector& dir,
                                          MKA_LineEndStyle style, int borderWidth) {
  // The ending scales with the border: width 1 gives a size of 6, and the circle is passed half of
  // that.
  float size = borderWidth * 6.0f;
  pdf_rect box;
  switch (style) {
    case MKA_LES_SQUARE:
      box = CMKA_APGenerator::CreateLineEndingAP_Square(path, point, dir, size);
      break;
    case MKA_LES_CIRCLE:
      box = CMKA_APGenerator::CreateLineEndingAP_Circle(path, point, borderWidth * 3.0f);
      break;
    case MKA_LES_DIAMOND:
      box = CMKA_APGenerator::CreateLineEndingAP_Diamond(path, point, dir, size);
      break;
    case MKA_LES_OPENARROW:
      box = CMKA_APGenerator::CreateLineEndingAP_OpenArrow(path, point, dir, size);
      break;
    case MKA_LES_CLOSEDARROW:
      box = CMKA_APGenerator::CreateLineEndingAP_ClosedArrow(path, point, dir, size);
      break;
    case MKA_LES_BUTT:
      box = CMKA_APGenerator::CreateLineEndingAP_Butt(path, point, dir, size);
      break;
    case MKA_LES_ROPENARROW:
      box = CMKA_APGenerator::CreateLineEndingAP_ROpenArrow(path, point, dir, size);
      break;
    case MKA_LES_RCLOSEDARROW:
      box = CMKA_APGenerator::CreateLineEndingAP_RClosedArrow(path, point, dir, size);
      break;
    case MKA_LES_SLASH:
      box = CMKA_APGenerator::CreateLineEndingAP_Slash(path, point, dir, size);
      break;
    default:
      break;
  }
  // Written as negated comparisons so that a NaN edge is caught as well as an empty box. The
  // result is then the point itself, and callers that merge it still cover the start of the line.
  if (!(box.left < box.right) || !(box.bottom < box.top)) {
    box = pdf_rect(point.x, point.x, point.y, point.y);
  }
  return box;
}

// Goes from the text area outwards to the box that holds border, line ending and knee, and writes
// nothing. Border width, style and callout points come from the dictionary, so they have to be
// stored before the call. A typewriter's box is its text area.
pdf_rect CFT_Annot::GetBBoxByTextRect(const pdf_rect& t, int recomputeKnee) {
  int kind = GetFTType();
  if (kind != FT_TEXTBOX && kind != FT_CALLOUT) return t;
  float bw = (float)BorderWidth();
  pdf_rect box = IsCloudy() ? Grow(CloudBox(t, nullptr), bw / 2) : Grow(t, bw);
  if (kind == FT_TEXTBOX) return box;
  vx_gpoint s = GetStartingPoint();
  vx_gpoint k = HasKneePoint() ? GetKneePoint() : GetEndingPoint();
  // Tries the knee that would suit t. It lives in locals here, and the stored points stay as they
  // are.
  if (recomputeKnee) {
    vx_gpoint end;
    CalculateKneePoint(s, t, k, end, GetKneeLength());
  }
  MKA_LineEndStyle les = MKA_LES_NONE;
  GetLineStartingStyle(les);
  vx_string path;
  vx_vector dir(s.x - k.x, s.y - k.y);
  Merge(box, Grow(GetLineStartingStream(path, s, dir, les, (int)bw), bw));
  // The knee is padded by the border width on each side, so the corner of the stroke is not cut
  // off by the box.
  Merge(box, pdf_rect(k.x - bw, k.x + bw, k.y - bw, k.y + bw));
  return box;
}

// Settles the geometry before drawing: text area, outer box, knee, then a shift onto the page.
// With resize the text area comes from a fresh layout; without it the stored one is kept.
void CFT_Annot::ReadyAppearance_CO(int resize) {
  // Runs before Rect and the text area are read below, because it may move both.
  if (!resize) CorrectCallOutTextArea(GetRect(), GetRDRect());
  float bw = (float)BorderWidth();
  int cloudy = IsCloudy();
  pdf_rect t = GetTextRect();
  // For a plain border without resize the stored Rect is the starting point, and the merges below
  // can enlarge it but not shrink it.
  pdf_rect o = GetRect();
  if (resize) {
    CFT_Edit edit(this, resize);
    t = edit.GetTextBBox();
  }
  if (cloudy) {
    o = Grow(CloudBox(t, nullptr), bw / 2);
  } else if (resize) {
    o = Grow(t, bw);
  }
  vx_gpoint s = GetStartingPoint();
  vx_gpoint k = HasKneePoint() ? GetKneePoint() : GetEndingPoint();
  if (resize) {
    // The knee length is read before the new points replace the stored ones. Three points are then
    // written, so a callout that had no knee gets one here.
    float len = GetKneeLength();
    vx_gpoint end;
    CalculateKneePoint(s, t, k, end, len);
    SetCalloutPoints(s, k, end);
  }
  MKA_LineEndStyle les = MKA_LES_NONE;
  GetLineStartingStyle(les);
  vx_string path;
  vx_vector dir(s.x - k.x, s.y - k.y);
  Merge(o, Grow(GetLineStartingStream(path, s, dir, les, (int)bw), bw));
  Merge(o, pdf_rect(k.x - bw, k.x + bw, k.y - bw, k.y + bw));
  pdf_rect rd(t.left - o.left, o.right - t.right, t.bottom - o.bottom, o.top - t.top);
  // With a plain border the stored distances leave out the border width: text at 100, box at 80
  // and border 2 give 18, not 20.
  if (!cloudy) rd = pdf_rect(rd.left - bw, rd.right - bw, rd.bottom - bw, rd.top - bw);
  Check(m_pPage != nullptr, "pPage != nullptr", "ReadyAppearance_CO");
  Check(m_pPage->GetPDFPage() != nullptr, "pPDFPage != nullptr", "ReadyAppearance_CO");
  pdf_rect clipped = ClipPageRect(GetPageBox(), o, 0);
  // The line has to follow when the box is moved onto the page. If o.left = -5 becomes 0, the
  // points move 5 to the right as well.
  AjustPosition(vx_matrix(1, 0, 0, 1, clipped.left - o.left, clipped.bottom - o.bottom), o,
                clipped);
  // A return of 1 means CorrectCallOutTextArea has already stored its own Rect and RD, and writing
  // these over them would undo it. Without resize that call was made at the top.
  if (!resize || !CorrectCallOutTextArea(clipped, rd)) {
    SetRect(clipped);
    SetRDRect(rd);
  }
}

// Carries the callout points along when the box moves from oldRect to newRect. It does not write
// Rect; that is left to the caller.
void CFT_Annot::AjustPosition(const vx_matrix& m, const pdf_rect& oldRect,
                              const pdf_rect& newRect) {
  if (GetFTType() != FT_CALLOUT) return;
  int knee = HasKneePoint();
  vx_gpoint s = MapPoint(m, GetStartingPoint());
  vx_gpoint e = MapPoint(m, GetEndingPoint());
  vx_gpoint k = MapPoint(m, GetKneePoint());
  // A pure shift leaves the distances in RD as they were. For scaling or rotation the inner
  // rectangle is rebuilt from the old box, mapped, and measured again against the new one.
  if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1) {
    pdf_rect rd = GetRDRect();
    pdf_rect i(oldRect.left + rd.left, oldRect.right - rd.right, oldRect.bottom + rd.bottom,
               oldRect.top - rd.top);
    i = MapRect(m, i);
    SetRDRect(pdf_rect(i.left - newRect.left, newRect.right - i.right, i.bottom - newRect.bottom,
                       newRect.top - i.top));
  }
  // A line of two points stays one of two points; the mapped knee is dropped.
  if (knee)
    SetCalloutPoints(s, k, e);
  else
    SetCalloutPoints(s, e);
}

// Returns 0 and writes nothing when the start and knee points and the text area are on the page
// and the start is not under the text. Otherwise it places the text area anew, stores points, Rect
// and RD, and returns 1.
int CFT_Annot::CorrectCallOutTextArea(const pdf_rect& rect, const pdf_rect& rd) {
  Check(m_pPage != nullptr, "pPage != nullptr", "CorrectCallOutTextArea");
  Check(m_pPage->GetPDFPage() != nullptr, "pPDFPage != nullptr", "CorrectCallOutTextArea");
  pdf_rect p = GetPageBox();
  float len = GetKneeLength();
  pdf_rect c(rect.left + rd.left, rect.right - rd.right, rect.bottom + rd.bottom,
             rect.top - rd.top);
  vx_gpoint s = GetStartingPoint();
  vx_gpoint k = GetKneePoint();
  // Lets a point or edge lying exactly on the page border count as on the page despite rounding.
  const float tol = 0.0001f;
  auto outside = [&p, tol](const vx_gpoint& q) {
    return q.x <= p.left - tol || q.x >= p.right + tol || q.y <= p.bottom - tol ||
           q.y >= p.top + tol;
  };
  bool boxOut = c.left <= p.left - tol || c.right >= p.right + tol || c.bottom <= p.bottom - tol ||
                c.top >= p.top + tol;
  bool inside = c.left < s.x && s.x < c.right && c.bottom < s.y && s.y < c.top;
  if (!outside(s) && !outside(k) && !boxOut && !inside) return 0;
  s = ClipPagePoint(p, s);
  float w = c.Width(), h = c.Height();
  // The outer edges the box would have at knee length from the start: x1 to the left, x2 to the
  // right, y1 below, y2 above. With s.x = 100, len = 20 and w = 60, x1 is 20 and x2 is 180.
  float x1 = s.x - len - w, x2 = s.x + len + w, y1 = s.y - len - h, y2 = s.y + len + h;
  // The left side is preferred, then the right. With room on all four sides the box also goes
  // above the start, giving a slanted line. Width and height are kept throughout, and with no room
  // on any side c stays where it was.
  if (x1 > p.left) {
    c.left = x1, c.right = x1 + w;
    if (p.top > y2 && p.right > x2 && y1 > p.bottom) c.bottom = y2 - h, c.top = y2;
  } else if (p.right > x2) {
    c.left = x2 - w, c.right = x2;
  } else if (y1 > p.bottom) {
    c.bottom = y2 - h, c.top = y2;
  } else if (p.top > y2) {
    c.bottom = y1, c.top = y1 + h;
  }
  vx_gpoint knee, end;
  CalculateKneePoint(s, c, knee, end, len);
  // Has to come before GetBBoxByTextRect, which reads the stored points to include the line in the
  // box.
  SetCalloutPoints(s, knee, end);
  pdf_rect r = GetBBoxByTextRect(c, 0);
  pdf_rect newRd(c.left - r.left, r.right - c.right, c.bottom - r.bottom, r.top - c.top);
  pdf_rect clipped = ClipPageRect(p, r, 0);
  AjustPosition(vx_matrix(1, 0, 0, 1, clipped.left - r.left, clipped.bottom - r.bottom), r,
                clipped);
  SetRect(clipped);
  SetRDRect(newRd);
  return 1;
}

// ------------------------------------------------------------ creation

CFT_Annot* CFT_Annot::Create(CRF_PageView* view, const vx_point& point, FTType kind,
                             const FT_FormatInfo& info, const vx_rect& viewRect) {
  // Adds a bare dictionary to the page first, then fills it in through the typed setters. Returns
  // null when the page has no PDF page or no CFT_Annot came back; failed checks on view, page and
  // document go to Check.
  Check(view != nullptr, "pPageView != nullptr", "Create");
  CRF_Page* page = view->GetPage();
  Check(page != nullptr, "pPage != nullptr", "Create");
  CRF_Document* doc = page->GetDocument();
  Check(doc != nullptr, "pDocument != nullptr", "Create");
  // Leaves before the dictionary is allocated, so there is nothing to undo.
  if (!page->GetPDFPage()) return nullptr;

  vx_gpoint p = view->DocPointFromViewPoint(point);
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "Annot");
  dict->SetAtName("Subtype", "FreeText");
  // IT is set before AddAnnot, so the kind is already there when the annotation object is made. A
  // text box has no IT.
  if (kind == FT_TYPEWRITER) dict->SetAtName("IT", "FreeTextTypewriter");
  if (kind == FT_CALLOUT) dict->SetAtName("IT", "FreeTextCallout");
  CRF_Annot* made = page->AddAnnot(dict, -1);
  CFT_Annot* annot = dynamic_cast<CFT_Annot*>(made);
  if (!annot) {
    // No free-text handler made the object: nothing half-made stays behind.
    if (made) page->RemoveAnnot(made);
    return nullptr;
  }

  annot->SetDefaultAuthor();
  pdf_datetime now;
  now.CurrentSystem();
  annot->SetCreationDate(now);
  annot->SetModifiedDate(now.ToPDFDateTimeString());
  CRF_DocView* docView = view->GetDocView();
  long long turns = docView ? docView->GetViewRotation() : 0;
  // Takes in the page's rotation and the view's quarter turns, so new text stands upright as the
  // user sees it.
  long long rotate = CRF_Utility::GetPageRotate(page) + 90 * turns;
  // The second modulo brings negative angles into range: -90 becomes 270, and 450 becomes 90.
  int r = (int)(((rotate % 360) + 360) % 360);
  dict->SetAtInteger("Rotate", r);
  r = NormalizeRotate(r);
  annot->SetFlags(4);
  const char* subject =
      kind == FT_TYPEWRITER ? "Typewriter" : (kind == FT_CALLOUT ? "Callout" : "Textbox");
  annot->SetSubject(vx_wstring::FromUTF8(subject));
  annot->SetOpacity(info.fOpacity);

  vx_string name = GetFontFullName(info.sFontName, info.bBold, info.bItalic);
  vx_string resName = name;
  pdf_font* font = AddAnnotFont(doc, name, resName);
  // Half a line height, used to centre the new box on the click. Without a font it falls back to
  // 10.
  float d = font ? GetFontHeight(font, info.fFontSize) * 0.5f : 10;

  pdf_rect pageBox = annot->GetPageBox();
  float x = p.x, y = p.y;
  if (kind == FT_TYPEWRITER) {
    pdf_rect t;
    // A narrow box to type in, turned with the text. A click at (100, 200) with d = 7 and no
    // rotation gives x from 99 to 101 and y from 192 to 207.
    if (r == 0 || r == 180) t = pdf_rect(x - 1, x + 1, y - d - 1, y + d);
    if (r == 90 || r == 270) t = pdf_rect(x - d, x + d, y - 1, y + 1);
    annot->SetRect(ClipPageRect(pageBox, t, 0));
  } else if (kind == FT_CALLOUT) {
    // Border width and line ending are stored before GetBBoxByTextRect, which reads them to size
    // the outer box.
    annot->CRF_MarkupAnnot::SetBorderWidth(1);
    if (!info.bNoFill) annot->SetFillColor(info.nFillColor);
    annot->SetBorderColor(info.nBorderColor);
    annot->SetLineStartingStyle(MKA_LES_OPENARROW);
    // Text and start point are kept one unit inside the page, the width of the border just set.
    pdf_rect q1 = Grow(pageBox, -1);
    pdf_rect t = view->DocRectFromViewRect(viewRect);
    // The edges are put in order first, because the clipping and knee calculation that follow work
    // on left, right, bottom and top.
    t.Normalize();
    t = ClipPageRect(q1, t, 0);
    vx_gpoint s = ClipPagePoint(q1, p);
    float k = annot->GetDefaultKneeLength();
    vx_gpoint knee, end;
    CalculateKneePoint(s, t, knee, end, k);
    annot->SetCalloutPoints(s, knee, end);
    annot->SetSmartRect(annot->GetBBoxByTextRect(t, 0));
    // Read back after SetSmartRect, so that RD is measured from the Rect that was really stored.
    pdf_rect R = annot->GetRect();
    annot->SetRDRect(
        pdf_rect(t.left - R.left, R.right - t.right, t.bottom - R.bottom, R.top - t.top));
  } else {
    pdf_rect t;
    // A dragged rectangle is used if it has an area. A plain click gets a default box running from
    // the click in the reading direction: to the right at 0, up at 90, to the left at 180 and down
    // at 270.
    if (viewRect.left < viewRect.right && viewRect.top < viewRect.bottom) {
      t = view->DocRectFromViewRect(viewRect);
    } else if (r == 0) {
      t = pdf_rect(x - 2, x + 101, y - d, y + d);
    } else if (r == 90) {
      t = pdf_rect(x - d, x + d, y - 1, y + 101);
    } else if (r == 180) {
      t = pdf_rect(x - 101, x + 1, y - d, y + d);
    } else if (r == 270) {
      t = pdf_rect(x - d, x + d, y - 101, y + 1);
    }
    annot->CRF_MarkupAnnot::SetBorderWidth(1);
    if (!info.bNoFill) annot->SetFillColor(info.nFillColor);
    annot->SetBorderColor(info.nBorderColor);
    annot->SetRect(ClipPageRect(pageBox, annot->GetBBoxByTextRect(t, 0), 0));
  }

  annot->SetFont(resName, info.fFontSize);
  annot->SetTextColor(info.nTextColor);
  annot->SetCharSpace(info.fCharSpace);
  annot->SetHorzScale(info.nHorzScale);
  annot->SetLineLeading(info.fLineLeading);
  annot->SetAlign(info.nAlign);
  dict->RemoveAt("Contents");
  // Comes last, once font, colours and spacing are stored, because the appearance is built from
  // them. With 0 the box just chosen is not fitted to the still empty text.
  annot->ResetAppearance(0);
  doc->SetAnnotModified(1, 1);
  return annot;
}
