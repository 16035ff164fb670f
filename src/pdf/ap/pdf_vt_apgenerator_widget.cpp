// The normal appearance of text fields, combo boxes and list boxes, written
// from the field's value, options and selection.
#include <math.h>
#include <stdio.h>

#include <memory>

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_form_fonts.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_simple_parser.h"
#include "pdf/pdf_text.h"
#include "pdf/pdf_vt_apgenerator.h"
#include "pdf/pdf_vt_iterator.h"
#include "vx/vx_buffer.h"

namespace {

// Bits of the field flags Ff. The same bit can mean different things for different field types, so
// PDF_GenerateAP looks at the type in FT before it tests one.
const unsigned kMultiLine = 0x1000;
const unsigned kPassword = 0x2000;
const unsigned kPushButton = 0x10000;
const unsigned kCombo = 0x20000;
const unsigned kComb = 0x1000000;

// Widgets from downloaded files: anything beyond this is no page geometry,
// and a layout over it would be unbounded.
const float kMaxCoordinate = 1e6f;
// Options a list box draws at most, and characters a value shows at most.
const int kMaxListOptions = 10000;
// Applies to values, captions and list labels alike, and bounds the loop in InkExtent.
const int kMaxTextChars = 100000;

// A font size of 0 asks for a size that suits the box. The small tolerance takes in values that
// are 0 but for rounding.
bool IsAutoSize(float size) { return size > -0.0001f && size < 0.0001f; }

// Callers test the widget's Rect with this before they lay out or write anything. A NaN or
// infinite edge fails, as does one beyond the limit in either direction.
bool Sane(const pdf_rect& rect) {
  const float v[4] = {rect.left, rect.right, rect.bottom, rect.top};
  for (float f : v) {
    if (!isfinite(f) || f > kMaxCoordinate || f < -kMaxCoordinate) return false;
  }
  return true;
}

// The rotation of MK R in 0..359; a value that is no quarter turn counts
// as 0, so that the widget keeps a box.
int NormalisedRotation(float r) {
  // fmod keeps the sign of its first operand, so a negative turn is lifted by 360 afterwards: -90
  // becomes 270, and 450 becomes 90.
  if (!isfinite(r)) return 0;
  double turned = fmod((double)r, 360.0);
  if (turned < 0) turned += 360;
  // The second remainder is needed because rounding can reach 360 again: 359.9996 rounds to 360
  // and counts as 0. A turn of 45 fails the test below and also gives 0.
  int degrees = (int)lround(turned) % 360;
  if (fabs(turned - lround(turned)) > 0.001 || degrees % 90 != 0) return 0;
  return degrees;
}

void Num(vx_bytetext_buf& out, float v) { out << v << " "; }

// The re operator takes a corner, a width and a height, so the edges are converted here. A
// rectangle from 10 to 30 and 5 to 15 is written as "10 5 20 10".
void RectOp(vx_bytetext_buf& out, const pdf_rect& r, const char* op) {
  Num(out, r.left);
  Num(out, r.bottom);
  Num(out, r.right - r.left);
  Num(out, r.top - r.bottom);
  out << op << "\n";
}

// Callers inset a box by its border, and a thick border makes the edges cross: a box 10 wide inset
// by 6 asks for left 6 and right 4. Normalize is called to put such edges back in order.
pdf_rect MakeRect(float left, float right, float bottom, float top) {
  pdf_rect r(left, right, bottom, top);
  r.Normalize();
  return r;
}

// What one generation needs of the widget and its form.
struct widget_setup {
  // The pointers are borrowed: nothing here frees them. ReadFont, ReadGeometry, ReadBorder and
  // ReadColors fill in their parts, and text_rect follows last because it needs both bbox and
  // border_width.
  pdf_document* doc = nullptr;
  pdf_interactive_form* form = nullptr;
  pdf_dictionary* widget = nullptr;
  pdf_dictionary* form_dict = nullptr;
  vx_string da;
  vx_string font_alias;
  float font_size = 0;
  pdf_vt_color text_color;
  pdf_font* font = nullptr;
  pdf_dictionary* font_dict = nullptr;
  // The box the appearance is drawn in, with its origin at 0, 0 and before rotation. The matrix
  // turns it into the upright shape of the widget's Rect.
  pdf_rect bbox;
  vx_matrix matrix;
  // These defaults stand when the widget has no BS entry: a solid border one unit wide, which
  // still stays invisible without a border colour.
  float border_width = 1;
  int border_style = PDF_BORDER_SOLID;
  pdf_vt_dash dash;
  pdf_vt_color upper_left, lower_right;
  pdf_vt_color border_color, background;
  pdf_rect text_rect;
};

// Looks up the DA's font name, first in the widget's own DR and then in the form's, and loads what
// it finds. On success both font and font_dict are set, and the dictionary is one that can be
// referred to by number unless numbering it failed.
bool FindFont(widget_setup& s) {
  pdf_dictionary* dr = s.widget->GetDict("DR");
  bool own_dr = dr != nullptr;
  pdf_dictionary* form_dr = s.form_dict->GetDict("DR");
  if (!dr) dr = form_dr;
  if (!dr) return false;
  pdf_dictionary* fonts = dr->GetDict("Font");
  if (!fonts) return false;
  pdf_dictionary* font_dict = fonts->GetDict(s.font_alias);
  if (!font_dict && own_dr) {
    // From here on fonts is the form's list, so that the step below numbers the font in the list
    // it was found in.
    fonts = form_dr ? form_dr->GetDict("Font") : nullptr;
    if (!fonts) return false;
    font_dict = fonts->GetDict(s.font_alias);
  }
  // The appearance refers to the font: one written directly into the list
  // becomes an object of its own first.
  if (font_dict && !font_dict->GetObjNum()) {
    if (pdf_dictionary* numbered = IndirectInterFormFont(fonts, s.doc, s.font_alias))
      font_dict = numbered;
  }
  if (!font_dict) {
    // The DA names a font nobody listed: a standard Helvetica stands in.
    pdf_dictionary* made = new pdf_dictionary;
    made->SetAtName("Type", "Font");
    made->SetAtName("Subtype", "Type1");
    made->SetAtName("BaseFont", "Helvetica");
    made->SetAtName("Encoding", "WinAnsiEncoding");
    // Once the document has given it a number the new dictionary belongs to the document. If it
    // gives none, the dictionary is still ours and is destroyed here.
    uint32_t objnum = s.doc->AddIndirectObject(made);
    if (!objnum) {
      made->Destroy();
      return false;
    }
    pdf_dictionary* form_fonts = form_dr ? form_dr->GetDict("Font") : nullptr;
    // Listed in the form under the name the DA uses, so the next widget with the same DA finds
    // this font instead of making another.
    if (form_fonts) form_fonts->SetAtReference(s.font_alias, s.doc, objnum);
    font_dict = made;
  }
  s.font_dict = font_dict;
  s.font = s.doc->LoadFont(font_dict);
  return s.font != nullptr;
}

// The DA's font, size and colour, and the font itself.
bool ReadFont(widget_setup& s) {
  pdf_object* da = PDF_GetFieldAttr(s.widget, "DA");
  s.da = da ? da->GetString() : vx_string();
  pdf_default_appearance(s.da).GetFont(s.font_alias, s.font_size);
  // A DA that names no usable font counts as none: the form's stands in.
  if (s.font_alias.IsEmpty()) {
    // The whole DA is replaced, not just the font name, so that font, size and colour come from
    // the same string.
    s.da = s.form_dict->GetString("DA");
    pdf_default_appearance(s.da).GetFont(s.font_alias, s.font_size);
  }
  if (s.font_alias.IsEmpty()) return false;
  // A size that is not a finite number becomes 0, which the layout then treats as an automatic
  // size.
  if (!isfinite(s.font_size) || s.font_size > kMaxCoordinate) s.font_size = 0;
  if (s.font_size < 0) s.font_size = -s.font_size;
  s.text_color = ParseColor(s.da);
  return FindFont(s);
}

// Sets the box and matrix for the rotation in MK. For a widget of 100 by 20 turned by 90, the box
// is 20 wide and 100 high, so text runs along the longer side of the widget's height direction
// after turning. The matrix sends 0, 0 to 100, 0 and 20, 100 to 0, 20, which fills the 100 by 20
// area again.
void ReadGeometry(widget_setup& s) {
  pdf_rect rect = s.widget->GetRect("Rect");
  float w = fabsf(rect.right - rect.left);
  float h = fabsf(rect.top - rect.bottom);
  pdf_dictionary* mk = s.widget->GetDict("MK");
  int rotation = mk ? NormalisedRotation(mk->GetNumber("R")) : 0;
  switch (rotation) {
    case 90:
      // A turn about the origin moves the box to negative coordinates. The last two numbers of
      // each matrix shift it back, so that it starts at 0, 0.
      s.matrix = vx_matrix(0, 1, -1, 0, w, 0);
      s.bbox = pdf_rect(0, h, 0, w);
      break;
    case 180:
      s.matrix = vx_matrix(-1, 0, 0, -1, w, h);
      s.bbox = pdf_rect(0, w, 0, h);
      break;
    case 270:
      s.matrix = vx_matrix(0, -1, 1, 0, 0, h);
      s.bbox = pdf_rect(0, h, 0, w);
      break;
    default:
      s.matrix = vx_matrix(1, 0, 0, 1, 0, 0);
      s.bbox = pdf_rect(0, w, 0, h);
      break;
  }
}

void ReadBorder(widget_setup& s) {
  if (pdf_dictionary* bs = s.widget->GetDict("BS")) {
    // A missing W means 1, while a W of 0 is kept and means no border. KeyExist is what tells the
    // two apart.
    s.border_width = bs->KeyExist("W") ? bs->GetNumber("W") : 1;
    if (!isfinite(s.border_width) || s.border_width > kMaxCoordinate) s.border_width = 0;
    if (pdf_array* d = bs->GetArray("D")) {
      s.dash = pdf_vt_dash(d->GetInteger(0), d->GetInteger(1), d->GetInteger(2));
    }
    vx_string style = bs->GetString("S");
    // Only the first letter of the style name counts, and an empty or unknown name gives a solid
    // border.
    switch (style.IsEmpty() ? 0 : style[0]) {
      case 'B':
        s.border_style = PDF_BORDER_BEVELED;
        // GenerateBorderAP gives half of the width to the ring and half to the shading. Doubling
        // it keeps the ring at the width W asks for: W 1 becomes 2, a ring of 1 and a shade of 1.
        // The text box shrinks by the doubled width too.
        s.border_width *= 2;
        s.upper_left = pdf_vt_color(1, 1);
        s.lower_right = pdf_vt_color(1, 0.5f);
        break;
      case 'I':
        s.border_style = PDF_BORDER_INSET;
        s.border_width *= 2;
        s.upper_left = pdf_vt_color(1, 0.5f);
        s.lower_right = pdf_vt_color(1, 0.75f);
        break;
      case 'D':
        s.border_style = PDF_BORDER_DASH;
        break;
      case 'U':
        s.border_style = PDF_BORDER_UNDERLINE;
        break;
      default:
        s.border_style = PDF_BORDER_SOLID;
        break;
    }
  }
}

// Looks up the widget's field by its full name in the state the form keeps, and gives false when
// there is no form, control, field or entry.
bool IsUserChecked(widget_setup& s) {
  if (!s.form) return false;
  pdf_form_control* control = s.form->GetControlByDict(s.widget);
  pdf_form_field* field = control ? control->GetField() : nullptr;
  if (!field) return false;
  pdf_dictionary* entry = s.form->GetFieldStateEntry(field->GetFullName());
  return entry && entry->GetBoolean("Checked");
}

void ReadColors(widget_setup& s) {
  pdf_dictionary* mk = s.widget->GetDict("MK");
  if (!mk) return;
  if (pdf_array* bc = mk->GetArray("BC")) s.border_color = ParseColor(*bc);
  if (pdf_array* bg = mk->GetArray("BG")) s.background = ParseColor(*bg);
  // Has to come after BG, because the pale yellow of a checked field replaces the widget's own
  // background.
  if (IsUserChecked(s)) s.background = pdf_vt_color(2, 255 / 255.f, 243 / 255.f, 123 / 255.f);
}

// The stream to write under the AP key: the widget's own, or a new one when
// there is none or when other appearance entries of the form use it too.
// `written`, a stream this generation already filled, is never reused.
pdf_stream* TargetStream(widget_setup& s, const char* key = "N", pdf_stream* written = nullptr) {
  pdf_dictionary* ap = s.widget->GetDict("AP");
  if (!ap) {
    ap = new pdf_dictionary;
    s.widget->SetAt("AP", ap);
  }
  pdf_stream* stream = ap->GetStream(key);
  uint32_t old_num = stream ? stream->GetObjNum() : 0;
  // A stream without an object number cannot be referred to from elsewhere, so it is reused
  // without asking the form.
  if (stream && stream != written &&
      !(s.form && old_num && PDF_IsAppearanceShared(s.form, old_num)))
    return stream;
  stream = new pdf_stream(nullptr, 0, nullptr);
  uint32_t objnum = s.doc->AddIndirectObject(stream);
  // Without a number the stream was not taken over by the document, so it is destroyed here and AP
  // keeps its old entry.
  if (!objnum) {
    stream->Destroy();
    return nullptr;
  }
  ap->SetAtReference(key, s.doc, objnum);
  if (s.form && s.form->m_pAPUsage) {
    // Keep the counts right without walking the form again.
    vx_ptr2ptr_map* usage = s.form->m_pAPUsage;
    void* count = nullptr;
    // The map holds the use count itself in place of a pointer. This entry no longer uses the old
    // stream, so its count drops by one, but not below zero; the new stream starts at one.
    if (old_num && usage->Lookup((void*)(uintptr_t)old_num, count) && count)
      usage->SetAt((void*)(uintptr_t)old_num, (void*)((uintptr_t)count - 1));
    usage->SetAt((void*)(uintptr_t)objnum, (void*)(uintptr_t)1);
  }
  return stream;
}

// Called twice for a stream. The first call comes before the layout, so that the font map gets the
// Resources, and is skipped while the stream has no dictionary. The second comes after SetData and
// relies on a dictionary being there.
void PrepareStreamDict(widget_setup& s, pdf_dictionary* dict) {
  dict->SetAtMatrix("Matrix", s.matrix);
  dict->SetAtRect("BBox", s.bbox);
  if (pdf_dictionary* res = dict->GetDict("Resources")) {
    pdf_dictionary* fonts = res->GetDict("Font");
    if (!fonts) {
      fonts = new pdf_dictionary;
      res->SetAt("Font", fonts);
    }
    // A font already listed under this name is left alone, since Resources may be shared with
    // other content that uses it. A font without an object number cannot be referenced and is not
    // added.
    if (!s.font_alias.IsEmpty() && !fonts->KeyExist(s.font_alias) && s.font_dict &&
        s.font_dict->GetObjNum())
      fonts->SetAtReference(s.font_alias, s.doc, s.font_dict->GetObjNum());
  } else if (pdf_dictionary* dr = s.form_dict->GetDict("DR")) {
    // A copy, so that later additions to this stream's resources do not end up in the form's DR.
    dict->SetAt("Resources", dr->Clone());
  }
}

// Reads through PDF_GetFieldAttr because a widget may leave the value to its parent field. A
// missing entry gives an empty text, and a long one is cut to the limit before it reaches the
// layout.
vx_wstring InheritedText(pdf_dictionary* widget, const char* key) {
  pdf_object* value = PDF_GetFieldAttr(widget, key);
  if (!value) return vx_wstring();
  vx_wstring text = value->GetUnicodeText();
  if (text.GetLength() > kMaxTextChars) text = vx_wstring(text.c_str(), kMaxTextChars);
  return text;
}

// A missing entry reads as 0, which for Ff means no flags, for Q left alignment and for MaxLen no
// limit.
int InheritedInt(pdf_dictionary* widget, const char* key) {
  pdf_object* value = PDF_GetFieldAttr(widget, key);
  return value ? value->GetInteger() : 0;
}

// With automatic sizing the size is left for the layout to find. It has to be set before
// Initialize, as all callers do.
void SetFontSize(pdf_vt& vt, float size) {
  if (IsAutoSize(size)) {
    vt.m_bAutoFontSize = 1;
  } else {
    vt.m_fFontSize = size;
  }
}

// Writes the marked block that holds a field's text. q and Q limit both the clip and the text
// colour to this block. The clip path is set before BT because path operators are not allowed
// inside a text object, and n ends the path without painting it.
void WriteTextBlock(vx_bytetext_buf& out, const widget_setup& s, const pdf_rect& clip,
                    bool with_clip, const vx_string& text) {
  out << "/Tx BMC\nq\n";
  if (with_clip) {
    RectOp(out, clip, "re");
    out << "W\nn\n";
  }
  out << "BT\n" << pdf_vt_apgenerator::GenerateColorAP(s.text_color, 1) << text << "ET\nQ\nEMC\n";
}

// The ink of the laid-out glyphs, relative to their baselines: how far it
// reaches below (negative) and above. False when no glyph has ink.
bool InkExtent(pdf_vt& vt, pdf_vt_fontmap& map, float& below, float& above) {
  pdf_vt_iterator* it = vt.GetIterator();
  if (!it) return false;
  bool found = false;
  below = above = 0;
  it->SetAt(pdf_vt_wordplace(0, 0, -1));
  // Counts the places visited, so that the walk ends even on a very long text. The continue
  // statements below pass through the loop condition and are counted as well.
  int guard = 0;
  do {
    pdf_vt_word word;
    if (!it->GetWord(word)) continue;
    pdf_font* font = map.GetPDFFont(word.nFont);
    if (!font) continue;
    uint32_t code = font->CharCodeFromUnicode(word.wChar);
    if (code == PDFFONT_NO_CODE) continue;
    vx_rect box;
    font->GetCharBBox(code, box, 0);
    // Glyph boxes are in thousandths of the font size, and their top may be the smaller or the
    // larger number. A box from -200 to 700 at size 12 gives -2.4 and 8.4.
    float lo = (float)(box.top < box.bottom ? box.top : box.bottom) * word.fSize / 1000;
    float hi = (float)(box.top < box.bottom ? box.bottom : box.top) * word.fSize / 1000;
    // Leaves out glyphs without height, such as a space, which would otherwise pull the extent
    // towards the baseline.
    if (!(hi > lo) || !isfinite(lo) || !isfinite(hi)) continue;
    // The first glyph with ink sets both limits outright, so the starting zeros never widen the
    // result.
    if (!found || lo < below) below = lo;
    if (!found || hi > above) above = hi;
    found = true;
  } while (it->NextWord() && ++guard < kMaxTextChars);
  return found;
}

// Where a single line goes vertically. A line that fits is centred by its
// font's full height. One that does not (a large font in a low box) would
// lose its lower half that way: its glyphs are centred instead, inside the
// border when they fit there, else in the whole box, which then clips.
struct line_fit {
  vx_gpoint offset;
  pdf_rect clip;
  bool must_clip = false;
};

line_fit FitSingleLine(pdf_vt& vt, pdf_vt_fontmap& map, const pdf_rect& text_rect,
                       const pdf_rect& box) {
  line_fit fit;
  fit.clip = text_rect;
  pdf_rect content = vt.GetContentRect();
  float text_h = text_rect.top - text_rect.bottom;
  float content_h = content.top - content.bottom;
  // The layout starts at the top of the box, so half the spare height moves it down: content 14
  // high in a box of 20 gives -3. This offset also stays in use when one of the steps below finds
  // nothing to measure.
  fit.offset = vx_gpoint(0, (content_h - text_h) / 2);
  fit.must_clip = content.Width() > text_rect.Width() || content_h > text_h;
  // The common case ends here. Measuring each glyph is only worth it for a line taller than its
  // box.
  if (!(content_h > text_h)) return fit;
  pdf_vt_iterator* it = vt.GetIterator();
  pdf_vt_line line;
  if (!it) return fit;
  it->SetAt(pdf_vt_wordplace(0, 0, -1));
  if (!it->GetLine(line)) return fit;
  float below = 0, above = 0;
  if (!InkExtent(vt, map, below, above)) return fit;
  float ink_h = above - below;
  // The ink is often lower than the full line height, so it may still fit inside the border even
  // though the line does not.
  const pdf_rect& area = ink_h <= text_h ? text_rect : box;
  // Solves for the baseline that leaves equal room above and below the ink. With ink from -2.4 to
  // 8.4 in a box from 0 to 12, the spare 1.2 is halved, and 0.6 + 2.4 puts the baseline at 3: the
  // ink then runs from 0.6 to 11.4.
  float baseline = area.bottom + ((area.top - area.bottom) - ink_h) / 2 - below;
  // GenerateEditAP adds the offset to the position the layout gave the line, so that position is
  // taken off here.
  fit.offset = vx_gpoint(0, baseline - line.ptPos.y);
  fit.clip = area;
  return fit;
}

// Lays out the value of a text field in text_rect and adds it to out. The settings go in before
// Initialize, the text after it, and the content box is read only once RearrangeAll has placed the
// words.
void WriteTextField(vx_bytetext_buf& out, widget_setup& s, pdf_vt_fontmap& map,
                    pdf_vt_provider& provider) {
  vx_wstring value = InheritedText(s.widget, "V");
  int q = InheritedInt(s.widget, "Q");
  uint32_t flags = (uint32_t)InheritedInt(s.widget, "Ff");
  int max_len = InheritedInt(s.widget, "MaxLen");
  if (max_len < 0) max_len = 0;
  if (max_len > kMaxTextChars) max_len = kMaxTextChars;
  pdf_vt vt;
  vt.SetProvider(&provider);
  vt.SetPlateRect(s.text_rect);
  // Only 0, 1 and 2 are alignments; other values of Q fall back to 0.
  vt.m_nAlignment = q >= 0 && q <= 2 ? q : 0;
  SetFontSize(vt, s.font_size);
  if (flags & kMultiLine) {
    vt.m_bMultiLine = 1;
    vt.m_bAutoReturn = 1;
    // Lines below the field are never drawn. (A single line's vertical fit
    // reads the ink of every character, so it keeps them all.)
    vt.m_bVisibleOnly = 1;
  }
  if (flags & kPassword) vt.m_wPasswordChar = L'*';
  // MaxLen has two roles: in a comb field it is the number of equal cells, elsewhere the number of
  // characters accepted.
  if (flags & kComb) {
    vt.m_nCharArray = max_len;
  } else {
    vt.m_nLimitChar = max_len;
  }
  vt.Initialize();
  vt.SetText(value.c_str(), 0, nullptr, nullptr);
  vt.RearrangeAll();
  line_fit fit;
  // Multi-line text starts at the top and is not centred, so only the clip is decided here. It is
  // switched on when the content is wider or higher than the box.
  if (flags & kMultiLine) {
    pdf_rect content = vt.GetContentRect();
    fit.clip = s.text_rect;
    fit.must_clip = content.Width() > s.text_rect.Width() ||
                    content.top - content.bottom > s.text_rect.top - s.text_rect.bottom;
  } else {
    fit = FitSingleLine(vt, map, s.text_rect, s.bbox);
  }
  // A comb field is written character by character, since one string would close up the gaps
  // between cells. For a password the layout measures asterisks and the same character is written
  // out, so neither the value nor its character widths reach the stream.
  vx_string text = pdf_vt_apgenerator::GenerateEditAP(&map, vt.GetIterator(), fit.offset,
                                                      (flags & kComb) ? 0 : 1,
                                                      (flags & kPassword) ? '*' : 0, nullptr);
  // An empty value leaves only background and border, without an empty text block.
  if (text.IsEmpty()) return;
  WriteTextBlock(out, s, fit.clip, fit.must_clip, text);
}

// Draws the chosen value on the left and a drop-down button on the right, 13 units wide. In a text
// box of 100 by 20 the button runs from 87 to 100 and the text gets 0 to 87.
void WriteComboBox(vx_bytetext_buf& out, widget_setup& s, pdf_vt_fontmap& map,
                   pdf_vt_provider& provider) {
  vx_wstring value = InheritedText(s.widget, "V");
  const pdf_rect& t = s.text_rect;
  pdf_rect button = MakeRect(t.right - 13, t.right, t.bottom, t.top);
  pdf_rect text_rect = MakeRect(t.left, button.left, t.bottom, t.top);
  pdf_vt vt;
  vt.SetProvider(&provider);
  vt.SetPlateRect(text_rect);
  SetFontSize(vt, s.font_size);
  vt.Initialize();
  vt.SetText(value.c_str(), 0, nullptr, nullptr);
  vt.RearrangeAll();
  pdf_rect content = vt.GetContentRect();
  // The value is centred by the height of its content, as a fitting line of a text field is. The
  // clip is always on, so a long value cannot run under the button.
  vx_gpoint offset(0, ((content.top - content.bottom) - (text_rect.top - text_rect.bottom)) / 2);
  vx_string text =
      pdf_vt_apgenerator::GenerateEditAP(&map, vt.GetIterator(), offset, 1, 0, nullptr);
  if (!text.IsEmpty()) WriteTextBlock(out, s, text_rect, true, text);
  float bw = button.right - button.left;
  float bh = button.top - button.bottom;
  if (bw > 0 && bh > 0) {
    out << "q\n0.862745 0.862745 0.862745 rg\n";
    RectOp(out, button, "re f");
    out << "Q\n";
    // Width 2 gives a black ring of 1 and a shaded band of 1, light on the upper left and grey on
    // the lower right, which makes the button look raised.
    vx_string border = pdf_vt_apgenerator::GenerateBorderAP(
        button, 2, pdf_vt_color(1, 0), pdf_vt_color(1, 1), pdf_vt_color(1, 0.5f),
        PDF_BORDER_BEVELED, pdf_vt_dash(3, 0, 0));
    if (!border.IsEmpty()) out << "q\n" << border << "Q\n";
  }
  // The arrow is 6 wide and 3 high, so it is left out on a button it would not fit. For a button
  // from 87 to 100 and 0 to 20 its corners are 90.5, 11.5 and 96.5, 11.5 with the tip at 93.5,
  // 8.5.
  if (bw > 6.0001f && bh > 6.0001f) {
    float cx = (button.left + button.right) / 2;
    float cy = (button.bottom + button.top) / 2;
    out << "q\n 0 g\n";
    Num(out, cx - 3);
    Num(out, cy + 1.5f);
    out << "m\n";
    Num(out, cx + 3);
    Num(out, cy + 1.5f);
    out << "l\n";
    Num(out, cx);
    Num(out, cy - 1.5f);
    out << "l\n";
    Num(out, cx - 3);
    Num(out, cy + 1.5f);
    out << "l f\nQ\n";
  }
}

// Whether option `index` is selected: listed in I, or, in a form that
// records no I (it is optional), its export value is the value V or one of
// V's entries.
bool IsSelected(pdf_array* selected, pdf_object* value, pdf_object* option, int index) {
  if (selected) {
    for (int i = 0; i < selected->GetCount(); i++) {
      if (selected->GetInteger(i) == index) return true;
    }
    return false;
  }
  if (!value || !option) return false;
  vx_wstring export_value;
  // An option can be a pair of export value and label. V holds the export value, so the first
  // entry is compared here, while WriteListBox shows the second.
  if (pdf_array* pair = option->GetArray()) {
    pdf_object* first = pair->GetElementValue(0);
    if (!first) return false;
    export_value = first->GetUnicodeText();
  } else {
    export_value = option->GetUnicodeText();
  }
  if (pdf_array* values = value->GetArray()) {
    for (int i = 0; i < values->GetCount(); i++) {
      pdf_object* v = values->GetElementValue(i);
      if (v && v->GetUnicodeText() == export_value) return true;
    }
    return false;
  }
  return value->GetUnicodeText() == export_value;
}

void WriteListBox(vx_bytetext_buf& out, widget_setup& s, pdf_vt_fontmap& map,
                  pdf_vt_provider& provider) {
  pdf_object* opt_obj = PDF_GetFieldAttr(s.widget, "Opt");
  pdf_array* opt = opt_obj ? opt_obj->GetArray() : nullptr;
  pdf_object* sel_obj = PDF_GetFieldAttr(s.widget, "I");
  pdf_array* selected = sel_obj ? sel_obj->GetArray() : nullptr;
  pdf_object* value = PDF_GetFieldAttr(s.widget, "V");
  // TI is the index of the option at the top of the box, that is, how far the list is scrolled. If
  // it lies at or past the end, no row is drawn.
  int top = InheritedInt(s.widget, "TI");
  if (top < 0) top = 0;
  // A list has no single line to fit to the box, so an automatic size becomes a fixed 12.
  float size = IsAutoSize(s.font_size) ? 12 : s.font_size;
  const pdf_rect& t = s.text_rect;
  // Rows are collected apart from out, so that a list without any leaves no clip and no marked
  // block behind.
  vx_bytetext_buf body;
  if (opt && top < opt->GetCount()) {
    float y = t.top;
    int end = opt->GetCount();
    if (end - top > kMaxListOptions) end = top + kMaxListOptions;
    for (int i = top; i < end; i++) {
      // Stops once the next row would start below the box. A row that starts inside but reaches
      // past the bottom is still written and then cut by the clip.
      if (t.bottom - y >= 0.0001f) break;
      pdf_object* option = opt->GetElementValue(i);
      vx_wstring label;
      if (!option) continue;
      if (pdf_array* pair = option->GetArray()) {
        pdf_object* display = pair->GetElementValue(1);
        if (!display) continue;
        label = display->GetUnicodeText();
      } else if (option->GetType() == PDFOBJ_STRING) {
        label = option->GetUnicodeText();
      }
      if (label.GetLength() > kMaxTextChars) label = vx_wstring(label.c_str(), kMaxTextChars);
      pdf_vt vt;
      vt.SetProvider(&provider);
      // The plate has no height and its top is at 0, so the layout gives positions relative to the
      // row's top. GenerateEditAP then moves them by y. With the box top at 99 and rows 14 high,
      // the first row is placed at 99 and the second at 85.
      vt.SetPlateRect(pdf_rect(t.left, t.right, 0, 0));
      vt.m_fFontSize = size;
      vt.Initialize();
      vt.SetText(label.c_str(), 0, nullptr, nullptr);
      vt.RearrangeAll();
      pdf_rect content = vt.GetContentRect();
      float height = content.top - content.bottom;
      vx_string text = pdf_vt_apgenerator::GenerateEditAP(&map, vt.GetIterator(), vx_gpoint(0, y),
                                                          1, 0, nullptr);
      // The dark bar is painted before the text, which is written in white over it. Each bar has
      // its own q and Q, so its colour does not reach the next row.
      if (IsSelected(selected, value, option, i)) {
        body << "q\n0 0.200000 0.443137 rg\n";
        RectOp(body, pdf_rect(t.left, t.right, y - height, y), "re f");
        body << "Q\nBT\n1.000000 g\n" << text << "ET\n";
      } else {
        body << "BT\n" << pdf_vt_apgenerator::GenerateColorAP(s.text_color, 1) << text << "ET\n";
      }
      y -= height;
      if (!(height > 0)) y -= size;  // an empty line still takes room
    }
  }
  if (body.GetLength() == 0) return;
  out << "/Tx BMC\nq\n";
  RectOp(out, t, "re");
  out << "W\nn\n" << body << "Q\nEMC\n";
}

// The pressed look of a button: its background a quarter darker.
pdf_vt_color Darker(const pdf_vt_color& c) {
  pdf_vt_color d = c;
  // Grey and RGB go darker as the numbers fall, CMYK as its black part rises. Grey 0.9 becomes
  // 0.65 and 0.2 stops at 0; a black part of 0.8 stops at 1. Other types stay as they are, so a
  // button without a background does not gain one.
  switch (c.nColorType) {
    case 1:
    case 2:
      d.fColor1 = c.fColor1 > 0.25f ? c.fColor1 - 0.25f : 0;
      d.fColor2 = c.fColor2 > 0.25f ? c.fColor2 - 0.25f : 0;
      d.fColor3 = c.fColor3 > 0.25f ? c.fColor3 - 0.25f : 0;
      break;
    case 3:
      d.fColor4 = c.fColor4 < 0.75f ? c.fColor4 + 0.25f : 1;
      break;
    default:
      break;
  }
  return d;
}

// Gives an empty caption when there is no MK, and cuts a long one as InheritedText does.
vx_wstring CaptionOf(pdf_dictionary* mk, const char* key) {
  vx_wstring text = mk ? mk->GetUnicodeText(key) : vx_wstring();
  if (text.GetLength() > kMaxTextChars) text = vx_wstring(text.c_str(), kMaxTextChars);
  return text;
}

// A form that asks for appearances (NeedAppearances) does not vouch for
// the ones it has; a push button's may even repeat a caption the page
// content already shows. Its faces are rebuilt from MK as the other fields'
// are from their values: background, border and the caption centred. Only
// faces the button has are rewritten (N always). A button with an icon
// keeps its faces: the picture's layout is not made here.
int GeneratePushButtonAP(pdf_document* doc, pdf_interactive_form* form, pdf_dictionary* widget) {
  widget_setup s;
  s.doc = doc;
  s.form = form;
  s.widget = widget;
  pdf_dictionary* root = doc->GetRoot();
  s.form_dict = root ? root->GetDict("AcroForm") : nullptr;
  if (!s.form_dict || !s.form_dict->GetBoolean("NeedAppearances")) return 0;
  if (!Sane(widget->GetRect("Rect"))) return 0;
  pdf_dictionary* mk = widget->GetDict("MK");
  if (mk && (mk->KeyExist("I") || mk->KeyExist("RI") || mk->KeyExist("IX"))) return 0;
  const bool icon_only = mk && mk->GetInteger("TP") == 1;
  // N has to stay first: its caption stands in for the missing ones, and its stream is the one the
  // later faces must not share.
  struct face {
    const char* key;
    vx_wstring caption;
    bool pressed;
  } faces[] = {{"N", CaptionOf(mk, "CA"), false},
               {"R", CaptionOf(mk, "RC"), false},
               {"D", CaptionOf(mk, "AC"), true}};
  bool any_caption = false;
  for (face& f : faces) {
    // An icon-only button loses its captions after this step, and as N is cleared first, the other
    // faces have nothing to take over.
    if (f.caption.IsEmpty()) f.caption = faces[0].caption;
    if (icon_only) f.caption = vx_wstring();
    any_caption = any_caption || !f.caption.IsEmpty();
  }
  // Without its font a caption cannot be drawn: the old faces stay.
  if (any_caption && !ReadFont(s)) return 0;
  ReadGeometry(s);
  ReadBorder(s);
  ReadColors(s);
  float bw = s.border_width > 0 ? s.border_width : 0;
  s.text_rect = MakeRect(s.bbox.left + bw, s.bbox.right - bw, s.bbox.bottom + bw, s.bbox.top - bw);
  pdf_dictionary* ap = widget->GetDict("AP");
  int written = 0;
  pdf_stream* normal = nullptr;
  for (const face& f : faces) {
    // The first pass always writes N, even when the widget has no AP yet. After that a face is
    // written only if AP already has a stream for it.
    if (written && !(ap && ap->GetStream(f.key))) continue;
    pdf_vt_color background = f.pressed ? Darker(s.background) : s.background;
    pdf_vt_color upper_left = s.upper_left, lower_right = s.lower_right;
    // Swapping the two shades moves the light to the lower right, so the pressed button looks
    // sunken. An inset border looks sunken already and gets stronger contrast, black against
    // white, instead.
    if (f.pressed && s.border_style == PDF_BORDER_BEVELED) {
      upper_left = s.lower_right;
      lower_right = s.upper_left;
    } else if (f.pressed && s.border_style == PDF_BORDER_INSET) {
      upper_left = pdf_vt_color(1, 0);
      lower_right = pdf_vt_color(1, 1);
    }
    vx_bytetext_buf out;
    vx_string fill = pdf_vt_apgenerator::GenerateColorAP(background, 1);
    if (!fill.IsEmpty()) {
      out << "q\n" << fill;
      RectOp(out, s.bbox, "re f");
      out << "Q\n";
    }
    vx_string border = pdf_vt_apgenerator::GenerateBorderAP(
        s.bbox, s.border_width, s.border_color, upper_left, lower_right, s.border_style, s.dash);
    if (!border.IsEmpty()) out << "q\n" << border << "Q\n";
    // A face that shares the normal one's stream gets its own.
    pdf_stream* stream = TargetStream(s, f.key, normal);
    // A failure on a later face still reports 1, because N has been written by then.
    if (!stream) return written;
    if (!normal) normal = stream;
    pdf_dictionary* resources = nullptr;
    if (pdf_dictionary* dict = stream->GetDict()) {
      PrepareStreamDict(s, dict);
      resources = dict->GetDict("Resources");
    }
    if (!f.caption.IsEmpty()) {
      // The map takes the stream's Resources, so it is made only after PrepareStreamDict has had
      // its chance to fill them in.
      pdf_vt_fontmap map(doc, resources, s.font, s.font_alias);
      pdf_vt_provider provider(&map);
      pdf_vt vt;
      vt.SetProvider(&provider);
      vt.SetPlateRect(s.text_rect);
      vt.m_nAlignment = 1;
      SetFontSize(vt, s.font_size);
      vt.Initialize();
      vt.SetText(f.caption.c_str(), 0, nullptr, nullptr);
      vt.RearrangeAll();
      // Captions are fitted as the single line of a text field is, so one in a large font keeps
      // its glyphs visible in a low button.
      line_fit fit = FitSingleLine(vt, map, s.text_rect, s.bbox);
      vx_string text =
          pdf_vt_apgenerator::GenerateEditAP(&map, vt.GetIterator(), fit.offset, 1, 0, nullptr);
      if (!text.IsEmpty()) WriteTextBlock(out, s, fit.clip, fit.must_clip, text);
    }
    stream->SetData((const unsigned char*)out.GetCStr(), (uint32_t)out.GetLength(), FALSE, FALSE);
    PrepareStreamDict(s, stream->GetDict());
    // A new N may have made a new AP dictionary.
    ap = widget->GetDict("AP");
    written = 1;
  }
  return written;
}

// ---- Check boxes and radio buttons ----

const unsigned kRadio = 0x8000;
// The circle-approximation constant of every curve below.
const float kBezier = 0.5522848f;

// The shapes MarkStyle can choose and WriteMark can draw. They are drawn as paths, so a check box
// needs no symbol font in its resources.
enum mark_style : int { kMarkCheck, kMarkCircle, kMarkCross, kMarkDiamond, kMarkSquare, kMarkStar };

void Pt(vx_bytetext_buf& out, float x, float y) {
  Num(out, x);
  Num(out, y);
}

// The largest square that fits, scaled by share and centred in r. For a box of 100 by 20 and a
// share of 0.5 the side is 10, from 45 to 55 and from 5 to 15, so marks keep their shape in a wide
// box.
pdf_rect CenterSquare(const pdf_rect& r, float share = 1) {
  float side = fminf(r.Width(), r.top - r.bottom) * share;
  float cx = (r.left + r.right) / 2, cy = (r.bottom + r.top) / 2;
  return pdf_rect(cx - side / 2, cx + side / 2, cy - side / 2, cy + side / 2);
}

pdf_rect Deflate(const pdf_rect& r, float x) {
  // An empty or reversed rectangle is returned untouched, as taking more off it has no meaning.
  if (!(r.left < r.right && r.bottom < r.top)) return r;
  return MakeRect(r.left + x, r.right - x, r.bottom + x, r.top - x);
}

// Four curves, one for each quarter, starting at the left and going over the top. For a box from 0
// to 20 the first goes from 0, 10 to 10, 20 with control points near 0, 15.52 and 4.48, 20. The
// path is only laid down here; the caller fills or strokes it.
void CirclePath(vx_bytetext_buf& out, const pdf_rect& r) {
  const float l = r.left, rt = r.right, b = r.bottom, t = r.top;
  const float cx = (l + rt) / 2, cy = (b + t) / 2, k = kBezier;
  Pt(out, l, cy);
  out << "m\n";
  Pt(out, l, cy + (t - cy) * k);
  Pt(out, cx - (cx - l) * k, t);
  Pt(out, cx, t);
  out << "c\n";
  Pt(out, cx + (rt - cx) * k, t);
  Pt(out, rt, cy + (t - cy) * k);
  Pt(out, rt, cy);
  out << "c\n";
  Pt(out, rt, cy - (cy - b) * k);
  Pt(out, cx + (rt - cx) * k, b);
  Pt(out, cx, b);
  out << "c\n";
  Pt(out, cx - (cx - l) * k, b);
  Pt(out, l, cy - (cy - b) * k);
  Pt(out, l, cy);
  out << "c\n";
}

void CheckPath(vx_bytetext_buf& out, const pdf_rect& r) {
  // Eight curves in shares of the box's width and height. In each row the first pair is the
  // starting point, the second the handle that leaves it and the third the handle that arrives at
  // the next row's starting point.
  static const float p[8][3][2] = {{{0.28f, 0.52f}, {0.27f, 0.48f}, {0.29f, 0.40f}},
                                   {{0.30f, 0.33f}, {0.31f, 0.29f}, {0.31f, 0.28f}},
                                   {{0.39f, 0.28f}, {0.49f, 0.29f}, {0.77f, 0.67f}},
                                   {{0.76f, 0.68f}, {0.78f, 0.69f}, {0.76f, 0.75f}},
                                   {{0.76f, 0.75f}, {0.73f, 0.80f}, {0.68f, 0.75f}},
                                   {{0.68f, 0.74f}, {0.68f, 0.74f}, {0.44f, 0.47f}},
                                   {{0.43f, 0.47f}, {0.40f, 0.47f}, {0.41f, 0.58f}},
                                   {{0.40f, 0.60f}, {0.28f, 0.66f}, {0.30f, 0.56f}}};
  const float w = r.Width(), h = r.top - r.bottom;
  auto x = [&](float f) { return r.left + f * w; };
  auto y = [&](float f) { return r.bottom + f * h; };
  Pt(out, x(p[0][0][0]), y(p[0][0][1]));
  out << "m\n";
  for (int i = 0; i < 8; i++) {
    // The last curve ends at the first point again, which closes the outline.
    const int n = (i + 1) % 8;
    // A handle is moved towards its own end of the curve, keeping kBezier of the distance. In the
    // first row, 0.28 with handle 0.27 gives about 0.2745.
    Pt(out, x(p[i][0][0] + (p[i][1][0] - p[i][0][0]) * kBezier),
       y(p[i][0][1] + (p[i][1][1] - p[i][0][1]) * kBezier));
    Pt(out, x(p[n][0][0] + (p[i][2][0] - p[n][0][0]) * kBezier),
       y(p[n][0][1] + (p[i][2][1] - p[n][0][1]) * kBezier));
    Pt(out, x(p[n][0][0]), y(p[n][0][1]));
    out << "c\n";
  }
}

// With close set the first point is written again as a last line, so count must be at least 1.
void PolyPath(vx_bytetext_buf& out, const float (*pts)[2], int count, bool close) {
  for (int i = 0; i < count; i++) {
    Pt(out, pts[i][0], pts[i][1]);
    out << (i ? "l\n" : "m\n");
  }
  if (close) {
    Pt(out, pts[0][0], pts[0][1]);
    out << "l\n";
  }
}

// The painted mark of a checked box, laid out in the client box.
void WriteMark(vx_bytetext_buf& out, const pdf_rect& client, int style, bool radio,
               const pdf_vt_color& color) {
  // The cross and the check mark use the whole square, since their outlines leave room of their
  // own. The solid shapes use two thirds of it, so that they keep clear of the border.
  const pdf_rect whole = CenterSquare(client);
  const pdf_rect small = CenterSquare(client, 2.0f / 3);
  const vx_string fill = pdf_vt_apgenerator::GenerateColorAP(color, 1);
  switch (style) {
    case kMarkCircle:
      out << "q\n" << fill;
      // A radio button's dot takes half of the square, smaller than the same mark in a check box,
      // and so leaves a visible ring around it.
      CirclePath(out, radio ? CenterSquare(client, 0.5f) : small);
      out << "f\nQ\n";
      break;
    case kMarkCross: {
      out << "q\n" << pdf_vt_apgenerator::GenerateColorAP(color, 0);
      const float pts[4][2] = {{whole.left, whole.top},
                               {whole.right, whole.bottom},
                               {whole.left, whole.bottom},
                               {whole.right, whole.top}};
      // Two separate strokes: the first two points form one diagonal and the last two the other.
      // Being lines, they use the stroking colour instead of fill.
      PolyPath(out, pts, 2, false);
      PolyPath(out, pts + 2, 2, false);
      out << "S\nQ\n";
      break;
    }
    case kMarkDiamond: {
      const float cx = (small.left + small.right) / 2, cy = (small.bottom + small.top) / 2;
      const float pts[4][2] = {
          {small.left, cy}, {cx, small.top}, {small.right, cy}, {cx, small.bottom}};
      out << "q\n1 w\n" << fill;
      PolyPath(out, pts, 4, true);
      out << "f\nQ\n";
      break;
    }
    case kMarkSquare: {
      const float pts[4][2] = {{small.left, small.top},
                               {small.right, small.top},
                               {small.right, small.bottom},
                               {small.left, small.bottom}};
      out << "q\n" << fill;
      PolyPath(out, pts, 4, true);
      out << "f\nQ\n";
      break;
    }
    case kMarkStar: {
      // A five-pointed star reaches 1 above its centre and cos 36 degrees, about 0.809, below it,
      // in units of r. Dividing by the sum makes it as high as the small square: a side of 18
      // gives r about 9.95.
      const float r = (small.top - small.bottom) / 1.809017f;
      const float cx = (small.left + small.right) / 2, cy = (small.bottom + small.top) / 2;
      // Each angle is 144 degrees on from the one before, so the lines skip every second point and
      // cross to form a star. In order around the circle they would give a pentagon. f fills by
      // winding, which includes the middle.
      const float degrees[5] = {18, 162, 306, 90, 234};
      float pts[5][2];
      for (int i = 0; i < 5; i++) {
        const float a = degrees[i] * 3.14159265f / 180;
        pts[i][0] = cx + r * cosf(a);
        pts[i][1] = cy + r * sinf(a);
      }
      out << "q\n" << fill;
      PolyPath(out, pts, 5, true);
      out << "f\nQ\n";
      break;
    }
    default:
      out << "q\n" << fill;
      CheckPath(out, whole);
      out << "f\nQ\n";
      break;
  }
}

// The upper half of an ellipse turned by `angle`, in a frame of its own.
void HalfCirclePath(vx_bytetext_buf& out, const pdf_rect& r, float angle) {
  const float w = r.Width() / 2, h = (r.top - r.bottom) / 2, k = kBezier;
  // Turns the axes by angle and moves the origin to the middle of r, so the curves below need only
  // the half sizes. The new frame stays in force after the path, and the caller's q and Q have to
  // undo it.
  Num(out, cosf(angle));
  Num(out, sinf(angle));
  Num(out, -sinf(angle));
  Num(out, cosf(angle));
  Pt(out, r.left + w, r.bottom + h);
  out << "cm\n";
  Pt(out, -w, 0);
  out << "m\n";
  Pt(out, -w, k * h);
  Pt(out, -k * w, h);
  Pt(out, 0, h);
  out << "c\n";
  Pt(out, k * w, h);
  Pt(out, w, k * h);
  Pt(out, w, 0);
  out << "c\n";
}

void WriteCircleBorder(vx_bytetext_buf& out, const widget_setup& s, const pdf_rect& r) {
  const float w = s.border_width;
  if (!(w > 0)) return;
  // Collected apart, so that nothing is written, not even q and Q, when none of the colours is
  // set.
  vx_bytetext_buf parts;
  auto stroke = [&](const pdf_vt_color& c, float width, auto path) {
    // A colour that is not set leaves its part out. Without this check the path would be stroked
    // in whatever colour was in force.
    const vx_string line = pdf_vt_apgenerator::GenerateColorAP(c, 0);
    if (line.IsEmpty()) return;
    parts << "q\n";
    Num(parts, width);
    parts << "w\n" << line;
    path();
    parts << "S\nQ\n";
  };
  switch (s.border_style) {
    case PDF_BORDER_DASH: {
      const vx_string line = pdf_vt_apgenerator::GenerateColorAP(s.border_color, 0);
      if (line.IsEmpty()) break;
      parts << "q\n";
      Num(parts, w);
      parts << "w\n[" << s.dash.nDash << " " << s.dash.nGap << "] " << s.dash.nPhase << " d\n"
            << line;
      CirclePath(parts, Deflate(r, w / 2));
      parts << "S\nQ\n";
      break;
    }
    case PDF_BORDER_BEVELED:
    case PDF_BORDER_INSET: {
      // As with a square border, one half of the width is the ring and the other the shading. With
      // a width of 2 the ring spreads 0.5 to either side of r, and the shading covers 0.25 to 1.25
      // inside it, so the two overlap and show no gap.
      const float half = w / 2;
      stroke(s.border_color, half, [&] { CirclePath(parts, r); });
      // 0.785 is 45 degrees and turns the upper half to the upper left. The second angle is 225
      // degrees and brings it to the lower right.
      stroke(s.upper_left, half,
             [&] { HalfCirclePath(parts, Deflate(r, 0.75f * half), 0.7853982f); });
      stroke(s.lower_right, half,
             [&] { HalfCirclePath(parts, Deflate(r, 0.75f * half), 3.926991f); });
      break;
    }
    default:
      // An underline makes no sense around a circle, so that style is drawn as a solid ring too.
      stroke(s.border_color, w, [&] { CirclePath(parts, Deflate(r, w / 2)); });
      break;
  }
  if (parts.GetLength()) out << "q\n" << parts << "Q\n";
}

int MarkStyle(pdf_dictionary* mk, bool radio) {
  const vx_wstring caption = mk ? mk->GetUnicodeText("CA") : vx_wstring();
  // The caption's first character is a ZapfDingbats code, and the matching shape is drawn as a
  // path. A missing or different character gives the usual mark: a circle for a radio button, a
  // check for a check box.
  switch (caption.IsEmpty() ? 0 : caption[0]) {
    case L'4':
      return kMarkCheck;
    case L'8':
      return kMarkCross;
    case L'H':
      return kMarkStar;
    case L'l':
      return kMarkCircle;
    case L'n':
      return kMarkSquare;
    case L'u':
      return kMarkDiamond;
    default:
      return radio ? kMarkCircle : kMarkCheck;
  }
}

// The name of the widget's on state. Existing state names are kept, since
// the field's value and export values refer to them; without any, the
// default name (PDF_DefaultOnStateName) is used.
vx_string OnStateName(pdf_dictionary* widget, bool radio) {
  if (pdf_dictionary* ap = widget->GetDict("AP")) {
    for (const char* key : {"N", "D"}) {
      pdf_dictionary* states = ap->GetDict(key);
      // A stream has a dictionary too, but its keys, such as BBox, are no state names, so an entry
      // that is a stream is passed over.
      if (!states || ap->GetStream(key)) continue;
      VX_POSITION pos = states->GetStartPosition();
      while (pos) {
        vx_string name;
        states->GetNextElement(pos, name);
        // The first name other than Off is taken. N is searched before D, as it holds the states
        // that are normally shown.
        if (!name.IsEmpty() && name != "Off") return name;
      }
    }
  }
  return PDF_DefaultOnStateName(widget, radio);
}

// The stream under `name` in a state dictionary: the widget's own when no
// other appearance entry uses it, else a new one.
pdf_stream* StateStream(widget_setup& s, pdf_dictionary* states, const vx_string& name) {
  // Unlike TargetStream, this reuses a stream only if it has an object number and a form is there
  // to say that nobody else uses it.
  pdf_stream* stream = states->GetStream(name);
  uint32_t old_num = stream ? stream->GetObjNum() : 0;
  if (stream && old_num && s.form && !PDF_IsAppearanceShared(s.form, old_num)) return stream;
  // Without the form the stream may serve a sibling too: a new one is safe.
  stream = new pdf_stream(nullptr, 0, nullptr);
  uint32_t objnum = s.doc->AddIndirectObject(stream);
  if (!objnum) {
    stream->Destroy();
    return nullptr;
  }
  states->SetAtReference(name, s.doc, objnum);
  if (s.form && s.form->m_pAPUsage) {
    vx_ptr2ptr_map* usage = s.form->m_pAPUsage;
    void* count = nullptr;
    // The same bookkeeping as in TargetStream: the old stream loses one use and the new one starts
    // with one.
    if (old_num && usage->Lookup((void*)(uintptr_t)old_num, count) && count)
      usage->SetAt((void*)(uintptr_t)old_num, (void*)((uintptr_t)count - 1));
    usage->SetAt((void*)(uintptr_t)objnum, (void*)(uintptr_t)1);
  }
  return stream;
}

// A form that asks for appearances gets its check boxes and radio buttons
// drawn from MK, each with an on and an Off face; the state shown follows
// AS, or the field's value when AS names no state of the widget. Without
// this a box stored as checked would be drawn empty.
int GenerateCheckAP(pdf_document* doc, pdf_interactive_form* form, pdf_dictionary* widget,
                    bool radio) {
  widget_setup s;
  s.doc = doc;
  s.form = form;
  s.widget = widget;
  pdf_dictionary* root = doc->GetRoot();
  s.form_dict = root ? root->GetDict("AcroForm") : nullptr;
  if (!s.form_dict || !s.form_dict->GetBoolean("NeedAppearances")) return 0;
  if (!Sane(widget->GetRect("Rect"))) return 0;
  pdf_dictionary* mk = widget->GetDict("MK");
  // Must be read before the N entry is replaced below, because the existing state names are in
  // there.
  const vx_string on = OnStateName(widget, radio);
  ReadGeometry(s);
  ReadBorder(s);
  ReadColors(s);
  pdf_object* da = PDF_GetFieldAttr(widget, "DA");
  // Only the colour of the DA is needed, as the mark is a path. A missing font therefore does not
  // stop a check box, as it does a text field.
  s.text_color = ParseColor(da ? da->GetString() : vx_string());
  const float bw = s.border_width > 0 ? s.border_width : 0;
  s.text_rect = Deflate(s.bbox, bw);
  const int style = MarkStyle(mk, radio);

  vx_bytetext_buf off;
  // Only a radio button with the circle mark is drawn round. With another mark it gets the same
  // square background and border as a check box.
  if (radio && style == kMarkCircle) {
    // One unit is taken off all round, so that the ring, which can be stroked partly outside this
    // circle, has some room within the box.
    const pdf_rect circle = Deflate(CenterSquare(s.bbox), 1);
    vx_string fill = pdf_vt_apgenerator::GenerateColorAP(s.background, 1);
    if (!fill.IsEmpty()) {
      off << "q\n" << fill;
      CirclePath(off, circle);
      off << "f\nQ\n";
    }
    WriteCircleBorder(off, s, circle);
  } else {
    vx_string fill = pdf_vt_apgenerator::GenerateColorAP(s.background, 1);
    if (!fill.IsEmpty()) {
      off << "q\n" << fill;
      RectOp(off, s.bbox, "re f");
      off << "Q\n";
    }
    vx_string border =
        pdf_vt_apgenerator::GenerateBorderAP(s.bbox, s.border_width, s.border_color, s.upper_left,
                                             s.lower_right, s.border_style, s.dash);
    if (!border.IsEmpty()) off << "q\n" << border << "Q\n";
  }
  vx_bytetext_buf checked;
  // The checked face is the Off face with the mark painted on top, so background and border are
  // the same in both states.
  checked << off;
  WriteMark(checked, s.text_rect, style, radio, s.text_color);

  pdf_dictionary* ap = widget->GetDict("AP");
  if (!ap) {
    ap = new pdf_dictionary;
    widget->SetAt("AP", ap);
  }
  // N must be a dictionary of states here. A single stream in its place cannot show two states and
  // is replaced; an existing dictionary is kept with its other entries.
  pdf_dictionary* states = ap->GetStream("N") ? nullptr : ap->GetDict("N");
  if (!states) {
    states = new pdf_dictionary;
    ap->SetAt("N", states);
  }
  struct face {
    vx_string name;
    vx_bytetext_buf* content;
  } faces[] = {{on, &checked}, {"Off", &off}};
  // The content uses paths and colours only, so no Resources are set on these streams.
  for (const face& f : faces) {
    pdf_stream* stream = StateStream(s, states, f.name);
    if (!stream) return 0;
    stream->SetData((const unsigned char*)f.content->GetCStr(), (uint32_t)f.content->GetLength(),
                    FALSE, FALSE);
    pdf_dictionary* dict = stream->GetDict();
    if (dict) {
      dict->SetAtName("Type", "XObject");
      dict->SetAtName("Subtype", "Form");
      dict->SetAtMatrix("Matrix", s.matrix);
      dict->SetAtRect("BBox", s.bbox);
    }
  }
  // The state shown: AS when it names one of the faces, else the value.
  vx_string as = widget->GetString("AS");
  // An AS that names neither face would show nothing. If V is a name equal to the on state the box
  // is shown checked, otherwise Off: with AS missing and V equal to on, AS becomes on.
  if (as != on && as != "Off") {
    pdf_object* v = PDF_GetFieldAttr(widget, "V");
    vx_string value = v && v->GetType() == PDFOBJ_NAME ? v->GetString() : vx_string();
    widget->SetAtName("AS", value == on ? on : vx_string("Off"));
  }
  return 1;
}

}  // namespace

// Chooses a name for the on state of a widget without existing states. A current AS other than Off
// wins, so that the state already recorded finds its face.
vx_string PDF_DefaultOnStateName(const pdf_dictionary* widget, bool radio) {
  if (!widget) return "Yes";
  vx_string as = widget->GetString("AS");
  if (!as.IsEmpty() && as != "Off") return as;
  if (!radio) {
    // Used for check boxes only. The buttons of a radio group share one V, which names the chosen
    // button and not this one.
    pdf_object* v = PDF_GetFieldAttr(widget, "V");
    vx_string value = v && v->GetType() == PDFOBJ_NAME ? v->GetString() : vx_string();
    if (!value.IsEmpty() && value != "Off") return value;
    return "Yes";
  }
  // One name for every button of a group would turn them all on together
  // and leave the value unable to tell which was chosen: each button is
  // named by its place among its parent's kids, as Opt-style names are.
  pdf_dictionary* parent = widget->GetDict("Parent");
  pdf_array* kids = parent ? parent->GetArray("Kids") : nullptr;
  for (int i = 0; kids && i < kids->GetCount(); i++) {
    // Compared by address, so this finds the very same dictionary: the third kid gets the name
    // "2". A widget not among the kids falls through to "Yes".
    if (kids->GetDict(i) != widget) continue;
    char index[16];
    snprintf(index, sizeof index, "%d", i);
    return index;
  }
  return "Yes";
}

int PDF_IsAppearanceShared(pdf_interactive_form* form, unsigned int objnum) {
  // Without a form or an object number the answer is 0, not shared. StateStream tests for both
  // itself before it relies on that.
  return form && objnum ? form->IsAppearanceShared(objnum) : 0;
}

// Entry point that picks the generator by field type. It returns 0 for a dictionary that is no
// widget and for types without a generator, such as signatures, and leaves their appearance alone.
int PDF_GenerateAP(pdf_document* doc, pdf_interactive_form* form, pdf_dictionary* widget) {
  if (!doc || !widget || widget->GetString("Subtype") != "Widget") return 0;
  pdf_object* ft = PDF_GetFieldAttr(widget, "FT");
  vx_string type = ft ? ft->GetString() : vx_string();
  uint32_t flags = (uint32_t)InheritedInt(widget, "Ff");
  if (type == "Tx") return pdf_vt_apgenerator::GenerateTextFieldAP(doc, form, widget);
  if (type == "Ch") {
    return (flags & kCombo) ? pdf_vt_apgenerator::GenerateComboBoxAP(doc, form, widget)
                            : pdf_vt_apgenerator::GenerateListBoxAP(doc, form, widget);
  }
  // Push buttons have to be sorted out first, because they have no on and off states and must not
  // reach GenerateCheckAP.
  if (type == "Btn" && (flags & kPushButton)) return GeneratePushButtonAP(doc, form, widget);
  if (type == "Btn") {
    pdf_dictionary* parent = widget->GetDict("Parent");
    // Copied down before the call, since both the choice of the on name and the choice of the
    // state shown read AS from the widget itself.
    if (!widget->KeyExist("AS") && parent && parent->KeyExist("AS"))
      widget->SetAtName("AS", parent->GetString("AS"));
    return GenerateCheckAP(doc, form, widget, (flags & kRadio) != 0);
  }
  return 0;
}

// The three public generators differ only in the kind they pass on, which decides how the inside
// of the box is written.
int pdf_vt_apgenerator::GenerateTextFieldAP(pdf_document* doc, pdf_interactive_form* form,
                                            pdf_dictionary* widget) {
  return GenerateWidgetAP(doc, form, widget, PDF_AP_TEXTFIELD);
}

int pdf_vt_apgenerator::GenerateComboBoxAP(pdf_document* doc, pdf_interactive_form* form,
                                           pdf_dictionary* widget) {
  return GenerateWidgetAP(doc, form, widget, PDF_AP_COMBOBOX);
}

int pdf_vt_apgenerator::GenerateListBoxAP(pdf_document* doc, pdf_interactive_form* form,
                                          pdf_dictionary* widget) {
  return GenerateWidgetAP(doc, form, widget, PDF_AP_LISTBOX);
}

// Builds the content from back to front: background, border, then text, as later operators paint
// over earlier ones. The checks and the font come first, so a return of 0 up to there leaves the
// widget's AP entry untouched.
int pdf_vt_apgenerator::GenerateWidgetAP(pdf_document* doc, pdf_interactive_form* form,
                                         pdf_dictionary* widget, int kind) {
  if (!doc || !widget) return 0;
  widget_setup s;
  s.doc = doc;
  s.form = form;
  s.widget = widget;
  pdf_dictionary* root = doc->GetRoot();
  s.form_dict = root ? root->GetDict("AcroForm") : nullptr;
  if (!s.form_dict) return 0;
  if (!Sane(widget->GetRect("Rect"))) return 0;
  if (!ReadFont(s)) return 0;
  ReadGeometry(s);
  ReadBorder(s);
  ReadColors(s);

  vx_bytetext_buf out;
  vx_string background = GenerateColorAP(s.background, 1);
  if (!background.IsEmpty()) {
    out << "q\n" << background;
    RectOp(out, s.bbox, "re f");
    out << "Q\n";
  }
  vx_string border = GenerateBorderAP(s.bbox, s.border_width, s.border_color, s.upper_left,
                                      s.lower_right, s.border_style, s.dash);
  if (!border.IsEmpty()) out << "q\n" << border << "Q\n";
  float bw = s.border_width > 0 ? s.border_width : 0;
  // The area inside the border, which the three writers below lay their text out in. It has to be
  // set before they are called.
  s.text_rect = MakeRect(s.bbox.left + bw, s.bbox.right - bw, s.bbox.bottom + bw, s.bbox.top - bw);

  // The target is fetched only now, since it may add a new stream to the document and a new entry
  // to AP.
  pdf_stream* stream = TargetStream(s);
  if (!stream) return 0;
  pdf_dictionary* resources = nullptr;
  if (pdf_dictionary* dict = stream->GetDict()) {
    PrepareStreamDict(s, dict);
    resources = dict->GetDict("Resources");
  }
  pdf_vt_fontmap map(doc, resources, s.font, s.font_alias);
  // The provider keeps a pointer to the map, so the map is declared first and outlives it.
  pdf_vt_provider provider(&map);
  switch (kind) {
    case PDF_AP_COMBOBOX:
      WriteComboBox(out, s, map, provider);
      break;
    case PDF_AP_LISTBOX:
      WriteListBox(out, s, map, provider);
      break;
    default:
      WriteTextField(out, s, map, provider);
      break;
  }
  // The finished content replaces the stream's data in one go. The dictionary is prepared again
  // afterwards, so that matrix, box and resources are also set on a stream that had no dictionary
  // before.
  stream->SetData((const unsigned char*)out.GetCStr(), (uint32_t)out.GetLength(), FALSE, FALSE);
  PrepareStreamDict(s, stream->GetDict());
  return 1;
}
