/*
 * Reads and writes the entries of a free text annotation in its dictionary, and derives from them
 * the boxes, callout points and fonts needed to lay it out. Dictionary values are not cached here,
 * so a change shows at the next call. Font, colours, spacing and scale share one DA string, which
 * each of their setters reads, alters and writes back whole. The geometry builds up in steps:
 * border width, RD and rotation give the text box and the minimum sizes, and SetSmartRect applies
 * those minimums before it stores a rectangle.
 */
#include "FreeText/FT_Annot.h"

#include <math.h>
#include <string.h>

#include "FreeText/FT_Edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_utils.h"
#include "framework/annot/rf_apgenerator.h"
#include "framework/base/rf_utility.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_simple_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"
#include "vx/vx_buffer.h"
#include "vx/vx_conv.h"
#include "vx/vx_system.h"

namespace {

// Coordinates beyond this are damage, not geometry: PDF's own limit for a
// page is 14400 units, and layout over larger boxes only costs time.
const float kMaxCoord = 1e6f;
// Font sizes beyond this cannot make a usable free text either.
const float kMaxFontSize = 10000.0f;

// The isfinite test is needed beside the range: it turns away NaN and infinity, which damaged
// numbers can produce.
bool Sane(float v) { return isfinite(v) && fabsf(v) <= kMaxCoord; }
bool Sane(const pdf_rect& r) {
  return Sane(r.left) && Sane(r.right) && Sane(r.bottom) && Sane(r.top);
}

// The tolerance is absolute. It lets SetSmartRect recognise an edge that did not move in spite of
// float rounding.
bool Near(float a, float b) { return fabsf(a - b) < 0.0001f; }

// A negative d shrinks the rectangle, which can leave it inverted; GetTextRect repairs that
// itself. The constructor takes left, right, bottom, top.
pdf_rect Grow(const pdf_rect& r, float d) {
  return pdf_rect(r.left - d, r.right + d, r.bottom - d, r.top + d);
}

bool IsSpace(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32; }

}  // namespace

// ------------------------------------------------------------ entries

pdf_dictionary* CFT_Annot::Dict(const char* accessor) const {
  // The accessor name goes into the failure report, so that it names the method that was called
  // and not this shared helper.
  if (m_pAnnot == nullptr || m_pAnnot->GetAnnotDict() == nullptr) {
    VX_AssertFailed(
        m_pAnnot == nullptr ? "m_pPDFAnnot != nullptr" : "m_pPDFAnnot->m_pAnnotDict != nullptr",
        accessor, "reader/modules/FreeText/FT_Annot", __LINE__);
  }
  return m_pAnnot->GetAnnotDict();
}

// A missing or unknown intent counts as a text box, so callers always get one of the three kinds.
int CFT_Annot::GetFTType(pdf_dictionary* dict) {
  VX_ASSERT(dict != nullptr);
  vx_string it = dict->KeyExist("IT") ? dict->GetString("IT") : vx_string();
  if (it == "FreeTextTypewriter") return FT_TYPEWRITER;
  if (it == "FreeTextCallout") return FT_CALLOUT;
  return FT_TEXTBOX;
}

int CFT_Annot::GetFTType() const { return GetFTType(Dict("GetFTType")); }

// The result is a separate object built from the string. Changes to it reach the annotation only
// through WriteDA.
CMKA_DefaultAppearance CFT_Annot::ReadDA(const char* accessor) const {
  pdf_dictionary* dict = Dict(accessor);
  return CMKA_DefaultAppearance(dict->KeyExist("DA") ? dict->GetString("DA") : vx_string());
}

void CFT_Annot::WriteDA(const CMKA_DefaultAppearance& da) {
  Dict("SetDA")->SetAtString("DA", da.GetText());
}

void CFT_Annot::SetFont(const vx_string& resName, float size) {
  CMKA_DefaultAppearance da = ReadDA("SetFont");
  da.SetFont(resName, size);
  WriteDA(da);
}

vx_string CFT_Annot::GetFont() const {
  CMKA_DefaultAppearance da = ReadDA("GetFont");
  vx_string name;
  float size = 0;
  if (!da.GetText().IsEmpty()) da.GetFont(name, size);
  return name;
}

// The DA entry wins as soon as it names a font, even if its size is 0. Otherwise the normal
// appearance is searched, and 0 means that no size was found.
float CFT_Annot::GetFontSize() const {
  pdf_dictionary* dict = Dict("GetFontSize");
  CMKA_DefaultAppearance da = ReadDA("GetFontSize");
  if (!da.GetText().IsEmpty()) {
    vx_string name;
    float size = 0;
    da.GetFont(name, size);
    if (!name.IsEmpty()) return size;
  }
  // Older files keep the size only in the appearance: "/Name size Tf".
  pdf_dictionary* ap = dict->GetDict("AP");
  pdf_dictionary* n = ap ? ap->GetDict("N") : nullptr;
  pdf_stream* stream = ap ? ap->GetStream("N") : nullptr;
  // Both views of the same entry are needed: the dictionary for its resources and the stream for
  // its content.
  if (!n || !stream) return 0;
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream) || !acc.GetData()) return 0;
  const unsigned char* data = acc.GetData();
  long long size = acc.GetSize();
  if (size <= 0) return 0;
  pdf_dictionary* res = n->GetDict("Resources");
  pdf_dictionary* fonts = res ? res->GetDict("Font") : nullptr;
  if (!fonts) return 0;
  VX_POSITION pos = fonts->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* obj = fonts->GetNextElement(pos, key);
    // Fonts written directly into the resources are passed over; an entry must be a reference to a
    // dictionary of type Font.
    if (!obj || obj->GetType() != PDFOBJ_REFERENCE) continue;
    pdf_object* target = obj->GetDirect();
    pdf_dictionary* fd = target ? target->GetDict() : nullptr;
    if (!fd || fd->GetString("Type") != "Font") continue;
    // Searches the raw content for the resource name as an operand. In "/Helv 12 Tf 0 g" the name
    // ends at offset 5, the digits run from 6 to 8, and "Tf" at offset 9 confirms the size 12.
    // Fonts are tried in dictionary order, so the result need not be the first size used in the
    // stream.
    vx_string pattern = "/" + key;
    long long plen = pattern.GetLength();
    // The bound keeps at least one byte after the name, so neither memcmp nor the first look
    // behind the name can run past the data.
    for (long long i = 0; i < size - plen; i++) {
      if (memcmp(data + i, pattern.c_str(), (size_t)plen) != 0) continue;
      long long p = i + plen;
      if (p >= size || !IsSpace(data[p])) break;
      while (p < size && IsSpace(data[p])) p++;
      if (p >= size) continue;
      long long start = p;
      while (p < size && ((data[p] >= '0' && data[p] <= '9') || data[p] == '.')) p++;
      if (p >= size) break;
      float value = VXSYS_atof(vx_stringc((const char*)data + start, (int)(p - start)));
      if (value == 0) break;
      if (!IsSpace(data[p])) break;
      while (p < size && IsSpace(data[p])) p++;
      if (p >= size) continue;
      if (p < size - 2 && data[p] == 'T' && data[p + 1] == 'f') return value;
    }
  }
  return 0;
}

void CFT_Annot::SetTextColor(unsigned int color) {
  CMKA_DefaultAppearance da = ReadDA("SetTextColor");
  // The last argument picks the colour: 0 is the text colour here and in GetTextColor, 1 the
  // border colour in the pair below. Mixing them up would overwrite the other one.
  da.SetColor(color, 2, 0);
  WriteDA(da);
}

unsigned int CFT_Annot::GetTextColor() const {
  CMKA_DefaultAppearance da = ReadDA("GetTextColor");
  if (da.GetText().IsEmpty() || !da.HasColor(0)) return 0x0000FF;
  unsigned int color = 0x0000FF;
  int type = 0;
  da.GetColor(color, type, 0);
  return color;
}

void CFT_Annot::SetBorderColor(unsigned int color) {
  CMKA_DefaultAppearance da = ReadDA("SetBorderColor");
  da.SetColor(color, 2, 1);
  WriteDA(da);
}

unsigned int CFT_Annot::GetBorderColor() const {
  CMKA_DefaultAppearance da = ReadDA("GetBorderColor");
  if (da.GetText().IsEmpty() || !da.HasColor(1)) return 0x0000FF;
  unsigned int color = 0x0000FF;
  int type = 0;
  da.GetColor(color, type, 1);
  return color;
}

void CFT_Annot::SetCharSpace(float space) {
  CMKA_DefaultAppearance da = ReadDA("SetCharSpace");
  da.SetCharSpace(space);
  WriteDA(da);
}

float CFT_Annot::GetCharSpace() const {
  CMKA_DefaultAppearance da = ReadDA("GetCharSpace");
  float space = 0;
  if (da.HasCharSpace()) da.GetCharSpace(space);
  // A non-finite number from a damaged string would spread through every later width, so it reads
  // as no extra space.
  return isfinite(space) ? space : 0;
}

void CFT_Annot::SetHorzScale(int scale) {
  CMKA_DefaultAppearance da = ReadDA("SetHorzScale");
  da.SetHorzScale((float)scale);
  WriteDA(da);
}

// The scale is a percentage, so 100 means unscaled and is the answer for a missing or unusable
// value.
int CFT_Annot::GetHorzScale() const {
  CMKA_DefaultAppearance da = ReadDA("GetHorzScale");
  if (!da.HasHorzScale()) return 100;
  float scale = 100;
  da.GetHorzScale(scale);
  // Checked before the cast, because converting a float that does not fit an int is undefined
  // behaviour.
  if (!isfinite(scale) || fabsf(scale) > 1e6f) return 100;
  return (int)scale;
}

void CFT_Annot::SetLineLeading(float leading) {
  CMKA_DefaultAppearance da = ReadDA("SetLineLeading");
  da.SetLineLeading(leading);
  WriteDA(da);
}

float CFT_Annot::GetLineLeading() const {
  CMKA_DefaultAppearance da = ReadDA("GetLineLeading");
  float leading = 0;
  if (da.HasLineLeading()) da.GetLineLeading(leading);
  return isfinite(leading) ? leading : 0;
}

void CFT_Annot::SetAlign(int align) { Dict("SetAlign")->SetAtInteger("Q", align); }

// Without a Q entry the text is left-aligned, which is 0.
int CFT_Annot::GetAlign() const {
  pdf_dictionary* dict = Dict("GetAlign");
  return dict->KeyExist("Q") ? dict->GetInteger("Q") : 0;
}

// The lowest byte of the colour is the first component: 0x0000FF is stored as [1 0 0]. The new
// array is handed to the dictionary and not freed here.
void CFT_Annot::SetFillColor(unsigned int color) {
  pdf_array* c = new pdf_array;
  c->AddNumber((color & 0xFF) / 255.0f);
  c->AddNumber(((color >> 8) & 0xFF) / 255.0f);
  c->AddNumber(((color >> 16) & 0xFF) / 255.0f);
  Dict("SetFillColor")->SetAt("C", c);
}

// Returns 0 and leaves color untouched if there is no C array or its length is not 1, 3 or 4. An
// empty array, which stands for transparent, ends up there too.
int CFT_Annot::GetFillColor(unsigned int& color) const {
  pdf_array* c = Dict("GetFillColor")->GetArray("C");
  if (!c) return 0;
  auto channel = [](float v) -> unsigned int {
    // Written as a negated comparison so that NaN gives 0 as well. Fractions are cut and not
    // rounded: 0.5 becomes 127.
    if (!(v > 0)) return 0;
    return v >= 1 ? 255u : (unsigned int)(v * 255);
  };
  switch (c->GetCount()) {
    case 1: {
      unsigned int v = channel(c->GetNumber(0));
      color = v | v << 8 | v << 16;
      return 1;
    }
    case 3:
      color =
          channel(c->GetNumber(0)) | channel(c->GetNumber(1)) << 8 | channel(c->GetNumber(2)) << 16;
      return 1;
    // Four numbers are CMYK. Black is added to each ink and the sum is capped at 1: cyan 0.25 with
    // black 0.25 gives 1 - 0.5 = 0.5, a red of 127.
    case 4: {
      float k = c->GetNumber(3);
      auto part = [k](float x) { return 1 - (x + k < 1 ? x + k : 1); };
      color = channel(part(c->GetNumber(0))) | channel(part(c->GetNumber(1))) << 8 |
              channel(part(c->GetNumber(2))) << 16;
      return 1;
    }
    default:
      return 0;
  }
}

void CFT_Annot::RemoveFillColor() { Dict("RemoveFillColor")->RemoveAt("C"); }

void CFT_Annot::SetRDRect(const pdf_rect& rd) {
  // Stored [left bottom right top] as every rectangle entry.
  Dict("SetRDRect")->SetAtRect("RD", rd);
}

// RD holds four inset widths, one for each side, and not a position. Left may well be larger than
// right, so the values must not be normalized. The array order is left, bottom, right, top, hence
// the indexes 0, 2, 1, 3 for the constructor. A missing or short array gives a default rectangle.
pdf_rect CFT_Annot::GetRDRect() const {
  pdf_dictionary* dict = Dict("GetRDRect");
  if (!dict->KeyExist("RD")) return pdf_rect();
  pdf_array* a = dict->GetArray("RD");
  if (!a || a->GetCount() < 4) return pdf_rect();
  return pdf_rect(a->GetNumber(0), a->GetNumber(2), a->GetNumber(1), a->GetNumber(3));
}

// Tests for the key alone; with a malformed array this says yes while GetRDRect still returns the
// default.
int CFT_Annot::HasRDRect() const { return Dict("HasRDRect")->KeyExist("RD") ? 1 : 0; }

int CFT_Annot::GetRotate() const {
  pdf_dictionary* dict = Dict("GetRotate");
  return dict->KeyExist("Rotate") ? dict->GetInteger("Rotate") : 0;
}

// The remainder keeps the sign of the angle, so -90 needs the added 360 to become 270. 450 becomes
// 90, and an angle that is no quarter turn, such as 45, counts as 0.
int CFT_Annot::NormalizeRotate(long long angle) {
  long long r = angle % 360;
  if (r < 0) r += 360;
  return (r == 90 || r == 180 || r == 270) ? (int)r : 0;
}

int CFT_Annot::GetQuarterRotate() const { return NormalizeRotate(GetRotate()); }

// The number of values in CL is the only record of whether there is a knee: this form stores six,
// the one without a knee four. The getters below tell them apart by that count.
void CFT_Annot::SetCalloutPoints(const vx_gpoint& start, const vx_gpoint& knee,
                                 const vx_gpoint& end) {
  pdf_array* cl = new pdf_array;
  const vx_gpoint* pts[3] = {&start, &knee, &end};
  for (const vx_gpoint* p : pts) {
    cl->AddNumber(p->x);
    cl->AddNumber(p->y);
  }
  Dict("SetCalloutPoints")->SetAt("CL", cl);
}

void CFT_Annot::SetCalloutPoints(const vx_gpoint& start, const vx_gpoint& end) {
  pdf_array* cl = new pdf_array;
  cl->AddNumber(start.x);
  cl->AddNumber(start.y);
  cl->AddNumber(end.x);
  cl->AddNumber(end.y);
  Dict("SetCalloutPoints")->SetAt("CL", cl);
}

vx_gpoint CFT_Annot::GetStartingPoint() const {
  pdf_array* cl = Dict("GetStartingPoint")->GetArray("CL");
  if (!cl || cl->GetCount() < 2) return vx_gpoint();
  return vx_gpoint(cl->GetNumber(0), cl->GetNumber(1));
}

// The end is the last pair of the array, so its place depends on the knee. Any other length gives
// a default point.
vx_gpoint CFT_Annot::GetEndingPoint() const {
  pdf_array* cl = Dict("GetEndingPoint")->GetArray("CL");
  if (!cl) return vx_gpoint();
  if (cl->GetCount() == 6) return vx_gpoint(cl->GetNumber(4), cl->GetNumber(5));
  if (cl->GetCount() == 4) return vx_gpoint(cl->GetNumber(2), cl->GetNumber(3));
  return vx_gpoint();
}

int CFT_Annot::HasKneePoint() const {
  pdf_array* cl = Dict("HasKneePoint")->GetArray("CL");
  return cl && cl->GetCount() == 6;
}

vx_gpoint CFT_Annot::GetKneePoint() const {
  pdf_array* cl = Dict("GetKneePoint")->GetArray("CL");
  if (!cl || cl->GetCount() != 6) return vx_gpoint();
  return vx_gpoint(cl->GetNumber(2), cl->GetNumber(3));
}

// With the knee at (40, 50) and the end at (50, 50) the length is 10. Without a knee it is 0.
float CFT_Annot::GetKneeLength() const {
  if (!HasKneePoint()) return 0;
  vx_gpoint k = GetKneePoint(), e = GetEndingPoint();
  float dx = k.x - e.x, dy = k.y - e.y;
  return sqrtf(dx * dx + dy * dy);
}

// A border of width 1 gives 12.
float CFT_Annot::GetDefaultKneeLength() const { return 2.0f * BorderWidth() + 10; }

int CFT_Annot::BorderWidth() const {
  // Preset, so that the width is 1 if the base class leaves the variable alone; IsCloudy presets
  // its effect in the same way.
  int bw = 1;
  CRF_MarkupAnnot::GetBorderWidth(bw);
  return bw;
}

int CFT_Annot::IsCloudy() const {
  MKA_BorderEffect effect = MKA_BE_NONE;
  GetBorderEffect(effect);
  return effect == MKA_BE_CLOUDY;
}

// ------------------------------------------------------------ geometry

pdf_rect CFT_Annot::GetTextRect() const {
  // A typewriter uses its whole rectangle, a plain text box only loses its border, and callouts
  // and cloudy boxes are inset by RD first. A callout of 100 by 50 at the origin with RD 10 on
  // each side and a border of 2 gets 12 to 88 across and 12 to 38 up.
  pdf_rect r = GetRect();
  int kind = GetFTType();
  if (kind == FT_TYPEWRITER) return r;
  float bw = (float)BorderWidth();
  pdf_rect rd = GetRDRect();
  pdf_rect t;
  if (kind == FT_CALLOUT || IsCloudy()) {
    t = pdf_rect(r.left + rd.left, r.right - rd.right, r.bottom + rd.bottom, r.top - rd.top);
    if (kind == FT_CALLOUT && !IsCloudy()) t = Grow(t, -bw);
  } else {
    t = Grow(r, -bw);
  }
  // Insets larger than the box would leave it inverted. It collapses to its middle instead: left
  // 10 and right 4 both become 7, so the width is never negative.
  if (t.left > t.right) t.left = t.right = (t.left + t.right) / 2;
  if (t.bottom > t.top) t.bottom = t.top = (t.bottom + t.top) / 2;
  return t;
}

pdf_rect CFT_Annot::GetControlRect() const {
  // Unlike GetTextRect this keeps the border inside and does not collapse, so oversized insets
  // give an inverted result.
  pdf_rect r = GetRect();
  pdf_rect rd = GetRDRect();
  return pdf_rect(r.left + rd.left, r.right - rd.right, r.bottom + rd.bottom, r.top - rd.top);
}

// Tells whether the inner box differs from the annotation's rectangle, which is so for callouts
// and for cloudy text boxes.
int CFT_Annot::HasControlRect() const {
  int kind = GetFTType();
  if (kind == FT_CALLOUT) return 1;
  return kind == FT_TEXTBOX && IsCloudy();
}

// The room for a line of text, 10 units, lies across the reading direction. After a quarter turn
// that is the width, so with a border of 1 the result is 12, but 2 for upright text.
// GetControlRectMinHeight mirrors this.
float CFT_Annot::GetControlRectMinWidth() const {
  int r = GetQuarterRotate();
  float bw = (float)BorderWidth();
  bool cloudy = IsCloudy();
  if (r == 90 || r == 270) return cloudy ? 10 : 2 * bw + 10;
  return cloudy ? 1 : 2 * bw;
}

float CFT_Annot::GetControlRectMinHeight() const {
  int r = GetQuarterRotate();
  float bw = (float)BorderWidth();
  bool cloudy = IsCloudy();
  if (r == 90 || r == 270) return cloudy ? 1 : 2 * bw;
  return cloudy ? 10 : 2 * bw + 10;
}

float CFT_Annot::GetMinWidth() const {
  int kind = GetFTType();
  float bw = (float)BorderWidth();
  float w = GetControlRectMinWidth();
  // A typewriter has no inner box, so the control minimum is already the answer.
  if (kind == FT_TYPEWRITER) return w;
  if (kind == FT_CALLOUT || !IsCloudy()) return w + 2 * bw;
  pdf_rect rd = GetRDRect();
  int r = GetQuarterRotate();
  return w + ((r == 90 || r == 270) ? rd.bottom + rd.top : rd.left + rd.right);
}

float CFT_Annot::GetMinHeight() const {
  int kind = GetFTType();
  float bw = (float)BorderWidth();
  float h = GetControlRectMinHeight();
  if (kind == FT_TYPEWRITER) return h;
  if (kind == FT_CALLOUT) return h + 2 * bw;
  if (!IsCloudy()) return h;
  pdf_rect rd = GetRDRect();
  int r = GetQuarterRotate();
  return h + ((r == 90 || r == 270) ? rd.left + rd.right : rd.bottom + rd.top);
}

// Compares with the rectangle still stored, so it must run before anything else sets the new one.
// The corner that did not move stays fixed: if left and bottom are unchanged and the minimum width
// is 4, a box dragged to width 1 gets its right edge at left + 4. If right and top are unchanged,
// it grows to the left and down instead.
void CFT_Annot::SetSmartRect(const pdf_rect& rect) {
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  float minW = GetMinWidth(), minH = GetMinHeight();
  pdf_rect out = rect;
  if (!(w > minW && h > minH)) {
    pdf_rect cur = GetRect();
    if (Near(rect.left, cur.left) && Near(rect.bottom, cur.bottom)) {
      if (w < minW) out.right = out.left + minW;
      if (h < minH) out.top = out.bottom + minH;
    } else if (Near(rect.right, cur.right) && Near(rect.top, cur.top)) {
      if (w < minW) out.left = out.right - minW;
      if (h < minH) out.bottom = out.top - minH;
    } else {
      out.right = out.left + minW;
      out.top = out.bottom + minH;
    }
  }
  SetRect(out);
}

pdf_rect CFT_Annot::ClipPageRect(pdf_rect page, pdf_rect rect, int noShift) {
  float rw = rect.right - rect.left, rh = rect.top - rect.bottom;
  rect.Normalize();
  page.Normalize();
  // A rectangle that fits the page is moved with its size kept; one that does not fit, or any with
  // noShift set, is cut. On a page from 0 to 600, 580 to 640 becomes 540 to 600 when moved and 580
  // to 600 when cut.
  bool whole = !noShift && rh <= page.Height() && rw <= page.Width();
  if (rect.left < page.left) {
    rect.left = page.left;
    if (whole) rect.right = page.left + rw;
  } else if (rect.right > page.right) {
    rect.right = page.right;
    if (whole) rect.left = page.right - rw;
  }
  if (rect.top > page.top) {
    rect.top = page.top;
    if (whole) rect.bottom = page.top - rh;
  } else if (rect.bottom < page.bottom) {
    rect.bottom = page.bottom;
    if (whole) rect.top = page.bottom + rh;
  }
  return rect;
}

// Expects a normalized page rectangle, such as GetPageBox returns, as it does not order the edges
// itself.
vx_gpoint CFT_Annot::ClipPagePoint(const pdf_rect& page, const vx_gpoint& pt) {
  vx_gpoint p = pt;
  if (p.x < page.left)
    p.x = page.left;
  else if (p.x > page.right)
    p.x = page.right;
  if (p.y > page.top)
    p.y = page.top;
  else if (p.y < page.bottom)
    p.y = page.bottom;
  return p;
}

// Picks the side of the text box t where the callout line arrives and puts the knee k units
// outside its middle. The sides are tested before bottom and top, so a start that is both left and
// above goes left: with t from 100 to 200 across and 50 to 90 up, k = 10 and a start at (20, 300),
// the knee is (90, 70) and the end (100, 70).
void CFT_Annot::CalculateKneePoint(const vx_gpoint& s, const pdf_rect& t, vx_gpoint& knee,
                                   vx_gpoint& end, float k) {
  float mx = (t.left + t.right) / 2, my = (t.bottom + t.top) / 2;
  bool left;
  if (s.x < t.left - k) {
    left = true;
  } else if (s.x > t.right + k) {
    left = false;
  } else if (s.y < t.bottom - k) {
    knee = vx_gpoint(mx, t.bottom - k);
    end = vx_gpoint(mx, t.bottom);
    return;
  } else if (s.y > t.top + k) {
    knee = vx_gpoint(mx, t.top + k);
    end = vx_gpoint(mx, t.top);
    return;
  } else {
    // The start lies within k of the box or inside it, so the nearer half decides; a start exactly
    // in the middle goes right.
    left = s.x < mx;
  }
  if (left) {
    knee = vx_gpoint(t.left - k, my);
    end = vx_gpoint(t.left, my);
  } else {
    knee = vx_gpoint(t.right + k, my);
    end = vx_gpoint(t.right, my);
  }
}

// Turns the rectangle's half perimeter into a number of bumps: 100 by 50 gives 37 for intensity 1
// and 25 for any other.
int CFT_Annot::CalculateCloudyIntensity(const pdf_rect& rect, int intensity) {
  float sum = rect.Width() + rect.Height();
  float v = intensity == 1 ? sum * 0.25f : sum / 6;
  // The negated test also catches NaN, which would otherwise reach the cast at the end.
  if (!(v >= 2)) return 2;
  // A damaged rectangle must not ask for millions of bumps.
  if (v > 10000) return 10000;
  return (int)v;
}

// An empty rectangle gets no special treatment, so its coordinates stretch the result too.
pdf_rect CFT_Annot::UnionPDFRect(const pdf_rect& a, const pdf_rect& b) {
  return pdf_rect(a.left < b.left ? a.left : b.left, a.right > b.right ? a.right : b.right,
                  a.bottom < b.bottom ? a.bottom : b.bottom, a.top > b.top ? a.top : b.top);
}

pdf_rect CFT_Annot::GetPageBox() const {
  pdf_page* page = m_pPage ? m_pPage->GetPDFPage() : nullptr;
  if (!page) return pdf_rect();
  pdf_rect box = page->GetPageBBox();
  box.Normalize();
  pdf_rect limit(-kMaxCoord, kMaxCoord, -kMaxCoord, kMaxCoord);
  // The box has to be normalized before this, as the limit is given with ordered edges. Without a
  // page the result is a default rectangle.
  if (!Sane(box)) box.Intersect(limit);
  return box;
}

// A check to make before layout: it covers the rectangle, the insets and the font size. Size 0
// passes, since GetFontSize also returns it when it finds none.
int CFT_Annot::IsLayoutSane() const {
  pdf_rect r = GetRect();
  pdf_rect rd = GetRDRect();
  float size = GetFontSize();
  if (!Sane(r) || !Sane(rd)) return 0;
  if (!isfinite(size) || size < 0 || size > kMaxFontSize) return 0;
  return 1;
}

// ------------------------------------------------------------ fonts

int CFT_Annot::GetStandardFont(const vx_string& name, vx_string& stdName) {
  // Matches by substring, so "Helvetica-BoldOblique" yields "Helvetica". If nothing matches,
  // stdName keeps its value and 0 is returned.
  auto has = [&name](const char* part) { return name.Find(part) >= 0; };
  // Must come before the test for "Courier", which is part of this name but means a different,
  // standard font. Times New Roman is turned away before "Times" for the same reason.
  if (has("CourierNew") || has("Courier New")) return 0;
  if (has("Courier")) {
    stdName = "Courier";
    return 1;
  }
  if (has("Helvetica")) {
    stdName = "Helvetica";
    return 1;
  }
  if (has("Symbol")) {
    stdName = "Symbol";
    return 1;
  }
  if (has("TimesNewRoman") || has("Times New Roman")) return 0;
  if (has("Times") || has("Times-Roman")) {
    stdName = "Times Roman";
    return 1;
  }
  if (has("ZapfDingbats")) {
    stdName = "ZapfDingbats";
    return 1;
  }
  return 0;
}

// Takes a family as GetStandardFont names it and builds the font name. Bold and italic together
// turn "Times Roman" into "Times-BoldItalic" and "Helvetica" into "Helvetica-BoldOblique".
vx_string CFT_Annot::GetFontFullName(const vx_string& name, int bold, int italic) {
  vx_string result = name;
  bool times = false;
  if (name == "Times Roman") {
    // The regular face carries the suffix "-Roman", which has to go before a style is appended.
    result = (bold || italic) ? "Times" : "Times-Roman";
    times = true;
  }
  if (bold) {
    result += "-Bold";
    if (italic) result += times ? "Italic" : "Oblique";
  } else if (italic) {
    result += times ? "Italic" : "-Oblique";
  }
  return result;
}

// Prefers a font the form already has, so repeated calls do not pile up copies. resName starts as
// the plain name and keeps it when there is no form to assign a tag.
pdf_font* CFT_Annot::AddAnnotFont(CRF_Document* doc, const vx_string& name, vx_string& resName) {
  resName = name;
  CRF_InterForm* inter = doc ? RF_GetInterForm(doc, 1) : nullptr;
  pdf_interactive_form* form = inter ? inter->GetPDFInterForm() : nullptr;
  if (form) {
    pdf_font* found = nullptr;
    vx_string tag;
    if (form->FindFormFont(name, found, tag) && found) {
      resName = tag;
      return found;
    }
  }
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  if (pdfDoc == nullptr) {
    VX_AssertFailed("pPDFDoc != nullptr", "AddAnnotFont", "reader/modules/FreeText/FT_Annot",
                    __LINE__);
  }
  vx_string face = name;
  pdf_font* font = CVXE_FontMap::AddFontToDocument(pdfDoc, face, 0);
  if (font && form) {
    pdf_dictionary* fd = font->GetFontDict();
    // Object number 0 means the dictionary is not yet an object of its own. It becomes one before
    // the form takes the font, so that it can be shared by reference.
    if (fd && fd->GetObjNum() == 0) pdfDoc->AddIndirectObject(fd);
    form->AddFormFont(font, resName);
    // A form dictionary made for its fonts still needs its field list:
    // readers reject a form without one.
    pdf_dictionary* root = pdfDoc->GetRoot();
    pdf_dictionary* acro = root ? root->GetDict("AcroForm") : nullptr;
    if (acro && !acro->GetArray("Fields")) acro->SetAt("Fields", new pdf_array);
  }
  return font;
}

// Ascent and descent are in thousandths of the font size, and descent is negative, so subtracting
// adds it: Helvetica at 12 gives (718 + 207) * 12 * 0.001 = 11.1.
float CFT_Annot::GetFontHeight(pdf_font* font, float size) {
  VX_ASSERT(font != nullptr);
  int ascent = font->GetAscent(), descent = font->GetDescent();
  // A standard font without its own metrics is drawn with a stand-in face
  // whose heights differ from the font's: boxes follow the font, as other
  // readers measure it.
  pdf_dictionary* fd = font->GetFontDict();
  vx_string std;
  if (fd && !fd->KeyExist("FontDescriptor") && GetStandardFont(font->GetBaseFont(), std)) {
    static const struct {
      const char* name;
      int ascent, descent;
    } kMetrics[] = {{"Courier", 629, -157},
                    {"Helvetica", 718, -207},
                    {"Times Roman", 683, -217},
                    {"Symbol", 1010, -293},
                    {"ZapfDingbats", 820, -143}};
    // The table is matched on the exact spelling GetStandardFont returns, "Times Roman" with a
    // space included. A name changed there must change here too, or the font's own heights are
    // used.
    for (const auto& m : kMetrics) {
      if (std == m.name) ascent = m.ascent, descent = m.descent;
    }
  }
  return (ascent - descent) * size * 0.001f;
}

// Looks for the font named by DA in the annotation's own DR first, then in the resources of its
// appearance. Null means there is no DA, no Tf in it or no font to load; resName may have changed
// even then.
pdf_font* CFT_Annot::GetDefaultFont(vx_string& resName) {
  pdf_dictionary* dict = Dict("GetDefaultFont");
  pdf_object* daObj = PDF_GetFieldAttr(dict, "DA");
  vx_string da = daObj ? daObj->GetString() : vx_string();
  if (da.IsEmpty()) return nullptr;
  pdf_simple_parser parser(da);
  // Places the parser on the first of the two operands of Tf. For "/Helv 12 Tf" the word is
  // "/Helv", and resName becomes "Helv" without the slash.
  if (!parser.FindTagParam("Tf", 2)) return nullptr;
  vx_string word(parser.GetWord());
  vx_string decoded = PDF_NameDecode(word);
  resName = decoded.GetLength() > 0 ? decoded.Mid(1) : vx_string();
  pdf_dictionary* fontDict = nullptr;
  if (pdf_dictionary* dr = dict->GetDict("DR")) {
    if (pdf_dictionary* fonts = dr->GetDict("Font")) fontDict = fonts->GetDict(resName);
  }
  if (!fontDict) {
    pdf_dictionary* ap = dict->GetDict("AP");
    pdf_stream* n = ap ? ap->GetStream("N") : nullptr;
    pdf_dictionary* res = n && n->GetDict() ? n->GetDict()->GetDict("Resources") : nullptr;
    pdf_dictionary* fonts = res ? res->GetDict("Font") : nullptr;
    if (fonts) {
      fontDict = fonts->GetDict(resName);
      // The name is not in the appearance, so its first font stands in. resName has to follow, or
      // it would name a resource that does not belong to the returned font.
      if (!fontDict) {
        VX_POSITION pos = fonts->GetStartPosition();
        if (pos) {
          vx_string key;
          pdf_object* obj = fonts->GetNextElement(pos, key);
          if (obj && obj->GetDict()) {
            fontDict = obj->GetDict();
            resName = key;
          }
        }
      }
    }
  }
  if (!fontDict) return nullptr;
  CRF_Document* doc = m_pPage ? m_pPage->GetDocument() : nullptr;
  VX_ASSERT(m_pPage != nullptr);
  VX_ASSERT(doc != nullptr);
  pdf_document* pdfDoc = doc->GetPDFDocument();
  VX_ASSERT(pdfDoc != nullptr);
  return pdfDoc->LoadFont(fontDict);
}

// Searches the appearance's fonts by base font name, since the resource key may be anything. Each
// font has to be loaded to learn its name. On failure resName is left as it was.
pdf_font* CFT_Annot::FindAnnotFont(const vx_string& baseName, vx_string& resName) {
  VX_ASSERT(m_pPage != nullptr);
  CRF_Document* doc = m_pPage->GetDocument();
  VX_ASSERT(doc != nullptr);
  pdf_document* pdfDoc = doc->GetPDFDocument();
  VX_ASSERT(pdfDoc != nullptr);
  pdf_dictionary* dict = Dict("FindAnnotFont");
  pdf_dictionary* ap = dict->GetDict("AP");
  pdf_stream* n = ap ? ap->GetStream("N") : nullptr;
  pdf_dictionary* res = n && n->GetDict() ? n->GetDict()->GetDict("Resources") : nullptr;
  pdf_dictionary* fonts = res ? res->GetDict("Font") : nullptr;
  if (!fonts) return nullptr;
  VX_POSITION pos = fonts->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* obj = fonts->GetNextElement(pos, key);
    pdf_dictionary* fd = obj ? obj->GetDict() : nullptr;
    if (!fd) continue;
    pdf_font* font = pdfDoc->LoadFont(fd);
    if (font && font->GetBaseFont() == baseName) {
      resName = key;
      return font;
    }
  }
  return nullptr;
}

int CFT_Annot::HasBoldItalicFont(const vx_string& name) {
  // Excluded first, because the shorter family name tested next is part of it; the same holds for
  // Times New Roman below.
  if (name.Find("Courier New") >= 0) return 0;
  if (name.Find("Courier") >= 0 || name.Find("Helvetica") >= 0) return 1;
  if (name.Find("Times New Roman") >= 0) return 0;
  if (name.Find("Times") >= 0 || name.Find("Times-Roman") >= 0) return 1;
  return 0;
}

// Only names of standard fonts count: "Helvetica-Bold" gives 1, "Arial-Bold" gives 0.
int CFT_Annot::IsFontBold(const vx_string& name) {
  vx_string std;
  return GetStandardFont(name, std) && name.Find("-Bold") >= 0;
}

int CFT_Annot::IsFontItalic(const vx_string& name) {
  vx_string std;
  if (!GetStandardFont(name, std)) return 0;
  int n = name.GetLength();
  // The style stands at the end of the name, so "Times-BoldItalic" and "Helvetica-BoldOblique"
  // both match. The length is checked before the tail is taken.
  return (n >= 6 && name.Right(6) == "Italic") || (n >= 7 && name.Right(7) == "Oblique");
}
