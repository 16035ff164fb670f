#include "Signature/SG_AppearanceCheck.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <unordered_set>

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// Pixels per point: enough that a full stop covers a few dozen pixels.
const float kScale = 4.0f;
// No face is drawn larger than this many pixels; a bigger widget is drawn
// at a lower resolution.
const float kMaxPixels = 4.0e6f;
// How far another layout may place the same text, in points.
const float kShiftPoints = 2.0f;
// A channel difference below this is anti-aliasing.
const int kTolerance = 96;

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d = std::max(
        d, abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return d;
}

uint32_t At(const SG_FaceImage& img, int x, int y) {
  x = std::min(std::max(x, 0), img.width - 1);
  y = std::min(std::max(y, 0), img.height - 1);
  return img.pixels[static_cast<size_t>(y) * img.width + x];
}

// Pixels of `a` that no pixel of `b` around the shifted place explains.
int Unexplained(const SG_FaceImage& a, const SG_FaceImage& b, int dx, int dy) {
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      uint32_t p = a.pixels[static_cast<size_t>(y) * a.width + x];
      int best = 256;
      for (int j = -1; j <= 1 && best > kTolerance; ++j)
        for (int i = -1; i <= 1 && best > kTolerance; ++i)
          best = std::min(best, Distance(p, At(b, x + dx + i, y + dy + j)));
      if (best > kTolerance) ++count;
    }
  }
  return count;
}

// The face of the widget as drawn now, the widget's rectangle filling the
// image.
SG_FaceImage Draw(CRF_Widget* widget) {
  SG_FaceImage image;
  pdf_rect rect = widget->GetRect();
  rect.Normalize();
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  if (!(w > 0) || !(h > 0)) return image;
  float scale = kScale;
  if (w * h * scale * scale > kMaxPixels) scale = sqrtf(kMaxPixels / (w * h));
  image.width = std::max(1, static_cast<int>(ceilf(w * scale)));
  image.height = std::max(1, static_cast<int>(ceilf(h * scale)));
  vx_dib bitmap;
  if (!bitmap.Create(image.width, image.height, VX_DIB_Rgb32)) {
    image.width = image.height = 0;
    return image;
  }
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  vx_matrix matrix(scale, 0, 0, -scale, -scale * rect.left, scale * rect.top);
  widget->DrawAppearance(&device, &matrix, pdf_annot::Normal, nullptr);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* line = bitmap.GetScanline(y);
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* px = line + 4 * x;
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
    }
  }
  return image;
}

// The state a check box or radio widget shows for its field's value.
vx_string StateOfValue(pdf_form_control* control, pdf_dictionary* widget) {
  vx_string on = control->GetCheckedAPState();
  vx_string value;
  pdf_dictionary* d = widget;
  for (int depth = 0; d && depth < 64; ++depth, d = d->GetDict("Parent")) {
    if (d->KeyExist("V")) {
      value = d->GetString("V");
      break;
    }
  }
  return !on.IsEmpty() && value == on ? on : vx_string("Off");
}

// The text without white space: how a face breaks or spaces its lines is
// its layout.
vx_wstring Squeezed(const vx_wstring& text) {
  vx_wstring out;
  for (int i = 0; i < text.GetLength(); ++i) {
    wchar_t c = text[i];
    if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n' && c != 0xA0) out += c;
  }
  return out;
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0xA0; }

// The fourteen fonts every reader has: their glyphs are known without a
// program in the file.
bool IsStandardName(const vx_string& name) {
  static const char* const kNames[] = {
      "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
      "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
      "Symbol",      "ZapfDingbats"};
  for (const char* standard : kNames)
    if (name == standard) return true;
  return false;
}

// Whether what a font's codes draw is known: a font the signed revision
// has (its form's default resources, or the face the widget was signed
// with), or a standard font of no program of its own whose encoding
// renames no glyph.
bool KnownFont(pdf_font* font, const std::unordered_set<uint32_t>& signedFonts) {
  if (!font) return false;
  if (font->GetFontDictObjNum() && signedFonts.count(font->GetFontDictObjNum())) return true;
  pdf_dictionary* dict = font->GetFontDict();
  if (!dict || font->GetFontType() != PDFFONT_TYPE1 || font->HasFontFile()) return false;
  if (dict->GetString("Subtype") != "Type1" || !IsStandardName(dict->GetString("BaseFont")))
    return false;
  pdf_object* encoding = dict->GetElementValue("Encoding");
  if (!encoding) return true;
  if (encoding->GetType() == PDFOBJ_NAME) return true;
  pdf_dictionary* renames = encoding->GetDict();
  return renames && !renames->KeyExist("Differences");
}

// One glyph the face paints, in the widget's space.
struct painted_glyph {
  wchar_t c;
  float x0, x1, y0, y1;  // its box
  float baseline, size;
};

// The glyphs the face's text paints, read through each font's own mapping,
// and false when what they show cannot be read so: a font of unknown
// glyphs, text not upright or scaled (Tz, mirrored or turned matrices),
// invisible or clipping text, glyphs over each other, text in nested
// forms, or anything painted over the text afterwards.
bool PaintedGlyphs(const pdf_pageobjects* list, const vx_matrix& outer,
                   const std::unordered_set<uint32_t>& signedFonts,
                   std::vector<painted_glyph>& glyphs) {
  std::vector<pdf_rect> text;
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) {
    const pdf_pageobject* obj = list->GetNextObject(pos);
    if (!obj) continue;
    if (obj->m_Type != PDFPAGE_TEXT) {
      // Backgrounds and borders come first; after the text, only marks
      // beside it.
      if (obj->m_Type == PDFPAGE_FORM || obj->m_Type == PDFPAGE_INLINES) return false;
      pdf_rect box(obj->m_Left, obj->m_Right, obj->m_Bottom, obj->m_Top);
      box.Transform(outer);
      box.Normalize();
      for (const pdf_rect& t : text)
        if (box.right > t.left && box.left < t.right && box.top > t.bottom && box.bottom < t.top)
          return false;
      continue;
    }
    const pdf_pageobject_text* run = static_cast<const pdf_pageobject_text*>(obj);
    if (run->m_TextState.IsNull()) return false;
    const pdf_text_state_data* state = run->m_TextState.GetObject();
    pdf_font* font = state->m_pFont;
    if (!KnownFont(font, signedFonts) || font->IsVertWriting()) return false;
    if (state->m_TextMode > 2) return false;
    if (!run->m_GeneralState.IsNull()) {
      const pdf_general_state_data* general = run->m_GeneralState.GetObject();
      if (general->m_pSoftMask || general->m_FillAlpha < 0.99f) return false;
    }
    vx_matrix m;
    run->GetTextMatrix(&m);
    m.Concat(outer);
    // Upright, unscaled: the same scale both ways, no turn, no mirror.
    float scale = m.d;
    if (!(m.a > 0) || !(scale > 0) || fabsf(m.b) > 0.01f * scale || fabsf(m.c) > 0.01f * scale ||
        fabsf(m.a / scale - 1.0f) > 0.02f)
      return false;
    // Text that clips other text shows what no glyph list says.
    if (!run->m_ClipPath.IsNull() && run->m_ClipPath.GetTextCount()) return false;
    // A clip that cuts part of a glyph away leaves another glyph (an 8
    // halved reads 3, an O an U): each clip must be a rectangle holding
    // every glyph box whole, as the clips other readers draw inside a
    // border are.
    std::vector<pdf_rect> clips;
    for (int i = 0; i < run->m_ClipPath.GetPathCount(); ++i) {
      pdf_path path = run->m_ClipPath.GetPath(i);
      pdf_rect clip;
      if (path.IsNull() || !path->IsRect(&outer, &clip)) return false;
      clips.push_back(clip);
    }
    int count = run->CountChars();
    if (count <= 0) continue;
    std::vector<float> positions(static_cast<size_t>(count) * 2);
    run->CalcCharPos(positions.data());
    float size = state->m_FontSize * scale;
    // Outlines stroked thick enough run the glyphs into blots.
    float stroke = run->m_GraphState.IsNull() ? 1.0f : run->m_GraphState->m_fWidth;
    if (state->m_TextMode != 0 && stroke * scale > 0.1f * size) return false;
    for (int i = 0; i < count; ++i) {
      uint32_t code = 0;
      float kerning = 0;
      run->GetCharInfo(i, code, kerning);
      if (code == PDF_KERNING_CODE) continue;
      wchar_t c = font->FontUnicodeFromCharCode(code);
      if (!c) return false;
      float x0 = positions[2 * i], x1 = positions[2 * i + 1], y = 0;
      m.TransformPoint(x0, y);
      y = 0;
      m.TransformPoint(x1, y);
      painted_glyph g;
      g.c = c;
      g.x0 = std::min(x0, x1);
      g.x1 = std::max(x0, x1);
      g.baseline = y;
      g.size = size;
      g.y0 = y - 0.2f * size;
      g.y1 = y + 0.75f * size;
      if (IsSpace(c)) continue;
      // A glyph of almost no advance draws over its neighbour.
      if (g.x1 - g.x0 < 0.15f * size) return false;
      if (!clips.empty()) {
        // The glyph's own outline box as well: accents and overhangs reach
        // past the nominal box, and an Ä cut at its dots reads A.
        vx_rect outline;
        font->GetCharBBox(code, outline);
        float ox0 = positions[2 * i] + outline.left * state->m_FontSize / 1000.0f,
              ox1 = positions[2 * i] + outline.right * state->m_FontSize / 1000.0f, oy = 0;
        m.TransformPoint(ox0, oy);
        oy = 0;
        m.TransformPoint(ox1, oy);
        float top = y + std::max(outline.top, outline.bottom) * size / 1000.0f;
        float bottom = y + std::min(outline.top, outline.bottom) * size / 1000.0f;
        float left = std::min(g.x0, std::min(ox0, ox1)), right = std::max(g.x1, std::max(ox0, ox1));
        top = std::max(top, g.y1);
        bottom = std::min(bottom, g.y0);
        for (const pdf_rect& clip : clips)
          if (left < clip.left || right > clip.right || bottom < clip.bottom || top > clip.top)
            return false;
      }
      glyphs.push_back(g);
      text.push_back(pdf_rect(g.x0, g.x1, g.y0, g.y1));
    }
  }
  return true;
}

// What the glyphs spell in reading order: lines from the top, each from
// the left; empty with `ok` false when glyphs stand over each other.
vx_wstring Spelled(std::vector<painted_glyph> glyphs, bool& ok) {
  ok = true;
  std::sort(glyphs.begin(), glyphs.end(),
            [](const painted_glyph& a, const painted_glyph& b) { return a.baseline > b.baseline; });
  std::vector<std::vector<painted_glyph>> lines;
  for (const painted_glyph& g : glyphs) {
    if (!lines.empty() && lines.back().front().baseline - g.baseline < 0.5f * g.size) {
      lines.back().push_back(g);
      continue;
    }
    // A line that starts inside the one above is drawn over it.
    if (!lines.empty() &&
        lines.back().front().baseline - g.baseline < 0.9f * std::min(g.size, lines.back()[0].size))
      ok = false;
    lines.push_back({g});
  }
  vx_wstring out;
  for (std::vector<painted_glyph>& line : lines) {
    std::sort(line.begin(), line.end(),
              [](const painted_glyph& a, const painted_glyph& b) { return a.x0 < b.x0; });
    for (size_t i = 0; i < line.size(); ++i) {
      if (i && line[i].x0 < line[i - 1].x0 + 0.5f * (line[i - 1].x1 - line[i - 1].x0)) ok = false;
      out += line[i].c;
    }
  }
  if (!ok) out = vx_wstring();
  return out;
}

// Whether the face drawn now shows `value` as text: the glyphs it paints,
// in fonts whose glyphs are known, spell the value in reading order (place,
// size, colour and font its own), each inside the widget's rectangle, large
// enough to be read and marking pixels, and the face draws nothing else
// beyond a border and a full stop.
bool TextShows(CRF_Widget* widget, const vx_wstring& value, const SG_FaceImage& drawn,
               const std::unordered_set<uint32_t>& signedFonts) {
  pdf_annot* annot = widget->GetPDFAnnot();
  pdf_form* form = annot ? annot->GetAPForm(nullptr, pdf_annot::Normal) : nullptr;
  if (!form || !form->m_pFormDict) return false;
  pdf_rect rect = widget->GetRect();
  rect.Normalize();
  pdf_rect bbox = form->m_pFormDict->GetRect("BBox");
  bbox.Normalize();
  bbox.Transform(form->m_pFormDict->GetMatrix("Matrix"));
  if (!(bbox.right > bbox.left) || !(bbox.top > bbox.bottom)) return false;
  vx_matrix matrix;
  matrix.MatchRect(rect, bbox);
  std::vector<painted_glyph> glyphs;
  if (!PaintedGlyphs(form, matrix, signedFonts, glyphs)) return false;
  // A character a person cannot see is no part of what the face shows.
  const float slack = 1.0f, smallest = 3.0f;
  // Grown to the box of the characters.
  pdf_rect ink(rect.right, rect.left, rect.top, rect.bottom);
  for (const painted_glyph& g : glyphs) {
    if (g.size < smallest) return false;
    if (g.x0 < rect.left - slack || g.x1 > rect.right + slack || g.y0 < rect.bottom - slack ||
        g.baseline + 0.5f * g.size > rect.top + slack)
      return false;
    ink.left = std::min(ink.left, g.x0);
    ink.right = std::max(ink.right, g.x1);
    ink.bottom = std::min(ink.bottom, g.y0);
    ink.top = std::max(ink.top, g.y1);
  }
  bool ordered = false;
  if (Spelled(glyphs, ordered) != Squeezed(value) || !ordered) return false;
  if (value.IsEmpty()) return true;
  if (drawn.pixels.empty() || !(rect.right > rect.left)) return false;
  // The colour under the text: the one most of the face shows.
  std::map<uint32_t, int> colours;
  size_t step = std::max<size_t>(1, drawn.pixels.size() / 4096);
  for (size_t i = 0; i < drawn.pixels.size(); i += step) ++colours[drawn.pixels[i] & 0xFFFFFF];
  uint32_t ground = 0;
  int most = -1;
  for (auto& entry : colours)
    if (entry.second > most) {
      most = entry.second;
      ground = entry.first;
    }
  float scale = drawn.width / (rect.right - rect.left);
  auto column = [&](float x) { return static_cast<int>((x - rect.left) * scale); };
  auto line = [&](float y) { return static_cast<int>((rect.top - y) * scale); };
  const float pad = 1.0f, border = 3.0f;
  int x0 = column(ink.left - pad), x1 = column(ink.right + pad);
  int y0 = line(ink.top + pad), y1 = line(ink.bottom - pad);
  int band = static_cast<int>(border * scale);
  // Where the characters stand the face must mark pixels (text in the
  // colour under it shows nothing); elsewhere it may draw a border and
  // nothing more than a full stop.
  int inside = 0, outside = 0, area = 0;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      bool text = x >= x0 && x < x1 && y >= y0 && y < y1;
      area += text;
      if (Distance(drawn.pixels[static_cast<size_t>(y) * drawn.width + x], ground) <= kTolerance)
        continue;
      if (text)
        ++inside;
      else if (x >= band && x < drawn.width - band && y >= band && y < drawn.height - band)
        ++outside;
    }
  }
  if (!(area > 0 && inside * 100 >= area && outside <= 8)) return false;
  // Each glyph marks pixels of its own: none clipped away, none in the
  // colour under it.
  for (const painted_glyph& g : glyphs) {
    int marked = 0;
    int gx1 = std::min(column(g.x1), drawn.width), gy1 = std::min(line(g.y0), drawn.height);
    for (int y = std::max(line(g.y1), 0); y < gy1 && marked < 3; ++y)
      for (int x = std::max(column(g.x0), 0); x < gx1 && marked < 3; ++x)
        if (Distance(drawn.pixels[static_cast<size_t>(y) * drawn.width + x], ground) > kTolerance)
          ++marked;
    if (marked < 3) return false;
  }
  return true;
}

}  // namespace

int SG_SameFace(const SG_FaceImage& a, const SG_FaceImage& b, int maxShift, int* differing) {
  if (differing) *differing = 0;
  // A widget without area draws nothing either way.
  if (!a.width && !a.height && !b.width && !b.height) return 1;
  if (a.width != b.width || a.height != b.height || !a.width || !a.height) {
    if (differing) *differing = std::max(a.width * a.height, b.width * b.height);
    return 0;
  }
  // The shift that lines the two up best, judged on a grid of some ten
  // thousand pixels.
  int step = std::max(2, static_cast<int>(sqrtf(a.width * static_cast<float>(a.height) / 1.0e4f)));
  int bestX = 0, bestY = 0;
  int64_t bestCost = -1;
  for (int dy = -maxShift; dy <= maxShift; ++dy) {
    for (int dx = -maxShift; dx <= maxShift; ++dx) {
      int64_t cost = 0;
      for (int y = 0; y < a.height; y += step)
        for (int x = 0; x < a.width; x += step)
          cost += Distance(a.pixels[static_cast<size_t>(y) * a.width + x], At(b, x + dx, y + dy));
      bool better = bestCost < 0 || cost < bestCost ||
                    (cost == bestCost && abs(dx) + abs(dy) < abs(bestX) + abs(bestY));
      if (better) {
        bestCost = cost;
        bestX = dx;
        bestY = dy;
      }
    }
  }
  int count = Unexplained(a, b, bestX, bestY) + Unexplained(b, a, -bestX, -bestY);
  if (differing) *differing = count;
  // A full stop at the scale drawn leaves a few dozen pixels unexplained.
  return count <= 8;
}

CSG_AppearanceCheck::CSG_AppearanceCheck(CRF_Document* open, int length)
    : m_pOpen(open), m_nLength(length) {}

CSG_AppearanceCheck::~CSG_AppearanceCheck() {
  if (m_pCopy) CRF_Document::CloseDocument(nullptr, m_pCopy);
}

int CSG_AppearanceCheck::Open() {
  if (m_bTried) return m_pCopy != nullptr;
  m_bTried = 1;
  if (!m_pOpen) return 0;
  // A copy of its own, opened by no reader: regenerating faces there
  // touches neither the open document nor what the user sees, and runs no
  // document script.
  m_pCopy = m_nLength > 0 ? CRF_Document::ParseSignedVersion(nullptr, m_pOpen, m_nLength)
                          : CRF_Document::ParseCopyedVersion(nullptr, m_pOpen);
  // Only the form's widgets: no filler, no other module's handler.
  if (m_pCopy) m_pCopy->RegisterAnnotHandler(RF_CreateWidgetHandler(m_pCopy));
  return m_pCopy != nullptr;
}

int CSG_AppearanceCheck::ShowsValue(uint32_t objnum, int apChanged,
                                    const std::unordered_set<uint32_t>& signedFonts,
                                    std::string* why) {
  auto no = [why](const char* reason) {
    if (why) *why = reason;
    return 0;
  };
  if (!Open()) return no("the appearance could not be drawn");
  pdf_document* pdf = m_pCopy->GetPDFDocument();
  pdf_object* obj = pdf ? pdf->GetIndirectObject(objnum) : nullptr;
  pdf_dictionary* dict = obj ? obj->GetDict() : nullptr;
  CRF_InterForm* form = dict ? RF_GetInterForm(m_pCopy) : nullptr;
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  pdf_form_control* control = pdfForm ? pdfForm->GetControlByDict(dict) : nullptr;
  pdf_form_field* field = control ? control->GetField() : nullptr;
  CRF_Widget* widget = field ? form->GetWidget(control) : nullptr;
  if (!widget) return no("the widget is on no page");
  int type = field->GetFieldType();
  bool button = type == PDF_FIELDTYPE_CHECKBOX || type == PDF_FIELDTYPE_RADIOBUTTON;
  vx_string state = button ? StateOfValue(control, dict) : vx_string();
  if (button && widget->GetAppState() != state)
    return no("the appearance state is not the state of the value");
  // A button keeps the faces it was signed with: choosing one of them by
  // its value is the whole change.
  if (button && !apChanged) return 1;

  SG_FaceImage drawn = Draw(widget);
  vx_wstring text;
  bool textual = type == PDF_FIELDTYPE_TEXTFIELD || type == PDF_FIELDTYPE_COMBOBOX;
  if (textual) {
    text = field->GetFieldValue();
    // The value as the field's format script shows it, run by the open
    // document's own form (the copy runs no script).
    CRF_InterForm* openForm = m_pOpen ? RF_GetInterForm(m_pOpen) : nullptr;
    pdf_form_field* openField = openForm ? openForm->GetField(field->GetFullName()) : nullptr;
    if (openField) text = openForm->OnFieldFormat(openField, text);
  }
  // Filled elsewhere: another layout of the same text shows the same value.
  // A password or comb field's face is judged by its likeness to ours.
  const uint32_t kOwnLayout = (1u << 13) | (1u << 24);
  if (textual && !(field->GetFieldFlags() & kOwnLayout) &&
      TextShows(widget, text, drawn, signedFonts))
    return 1;
  if (!widget->ResetAppearance(textual ? text.c_str() : nullptr, textual ? 1 : 0, -1))
    return no("the reader makes no appearance for this field");
  if (button) widget->SetAppState(state);
  widget->ClearCachedAP();
  SG_FaceImage made = Draw(widget);
  float scale = drawn.width && widget->GetRect().Width() > 0
                    ? drawn.width / fabsf(widget->GetRect().Width())
                    : kScale;
  int differing = 0;
  if (!SG_SameFace(drawn, made, static_cast<int>(kShiftPoints * scale + 0.5f), &differing))
    return no("the appearance does not show the value");
  return 1;
}
