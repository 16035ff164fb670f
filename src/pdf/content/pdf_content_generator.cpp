// Writing page objects back as content: the object loop, text blocks, clip
// paths and the state operators written only where a state changed.
#include "pdf/pdf_content_generator.h"

#include <stdio.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_serial.h"
#include "pdf/pdf_text.h"
#include "pdf/pdf_textobj.h"
#include "pdf_content_numbers.h"

namespace {

// Serialises a page's or form's objects into a content stream, writing state operators where an
// object's state differs from the last one written. GenerateContent walks the objects in order;
// for each it settles the clip, opens or closes a text block, then hands over to
// ProcessSingleObject, which writes states, marks and the drawing itself. The m_Last members
// mirror what a reader of the stream would have in force, so code that writes Q has to see that
// they are reset. m_TextMode and m_BlockScale describe the open text block and are shared with the
// text writer.
void WriteNumber(vx_bytetext_buf& buf, float v) { PDF_AppendContentNumber(buf, v); }

// Text-state matrices are held as a, c, b, d; operators take a, b, c, d.
vx_matrix FromACBD(const float* m) { return vx_matrix(m[0], m[2], m[1], m[3], 0, 0); }

bool HasScaling(const float* s) { return s[0] != 1 || s[3] != 1; }

bool SameDash(const vx_graph_state& a, const vx_graph_state& b) {
  // The counts are compared first, so the loop never reads past the shorter of the two dash
  // arrays.
  if (a.m_nDashCount != b.m_nDashCount || a.m_fDashPhase != b.m_fDashPhase) return false;
  for (int i = 0; i < a.m_nDashCount; i++)
    if (a.m_pDashes[i] != b.m_pDashes[i]) return false;
  return true;
}

bool SameMarkItem(const pdf_content_mark_item& a, const pdf_content_mark_item& b) {
  if (a.GetName() != b.GetName() || a.GetParamType() != b.GetParamType()) return false;
  if (a.GetParamType() == pdf_content_mark_item::MCID) return a.GetMCID() == b.GetMCID();
  // Parameters are compared by identity: two separate dictionaries with equal contents count as
  // different marks.
  return a.GetParam() == b.GetParam();
}

}  // namespace

pdf_content_generator::pdf_content_generator(pdf_page* page)
    : m_pOwner(page), m_OwnerKind(0), m_TextMode(0), m_LastTextX(0), m_LastTextY(0) {
  // GetModify gives each state a record to compare with, so the first object writes only its
  // departures from those starting values. A null last state would have everything written.
  m_LastGraphState.GetModify();
  m_LastTextState.GetModify();
  m_LastGeneralState.GetModify();
  m_LastColorState.GetModify();
  m_BlockScale[0] = m_BlockScale[3] = 1;
  m_BlockScale[1] = m_BlockScale[2] = 0;
}

pdf_content_generator::pdf_content_generator(pdf_form* form)
    : m_pOwner(form), m_OwnerKind(1), m_TextMode(0), m_LastTextX(0), m_LastTextY(0) {
  m_LastGraphState.GetModify();
  m_LastTextState.GetModify();
  m_LastGeneralState.GetModify();
  m_LastColorState.GetModify();
  m_BlockScale[0] = m_BlockScale[3] = 1;
  m_BlockScale[1] = m_BlockScale[2] = 0;
}

void pdf_content_generator::ResetLastStates() {
  // A null last state makes the Process methods write that state in full, which is needed once Q
  // has brought back values the generator does not track. The content mark is left alone, since q
  // and Q do not affect marked content.
  m_LastClipPath.SetNull();
  m_LastGraphState.SetNull();
  m_LastColorState.SetNull();
  m_LastTextState.SetNull();
  m_LastGeneralState.SetNull();
}

vx_string pdf_content_generator::ResourceName(pdf_object* obj, const char* category) {
  if (!obj) return vx_string();
  // The name comes back already encoded for direct output; an empty one tells the caller that the
  // object cannot be named, and callers then leave the operator out.
  vx_string name = m_pOwner->RealizeResource(obj, nullptr, category, nullptr);
  return name.IsEmpty() ? name : PDF_NameEncode(name);
}

// A font of another document or of no document (a stand-in for a font
// the content named but the resources lack) is written as a copy of its
// dictionary; its own stays with its owner.
vx_string pdf_content_generator::FontName(pdf_font* font) {
  pdf_dictionary* dict = font->GetFontDict();
  if (!dict) return vx_string();
  if (font->GetDocument() == m_pOwner->m_pDocument) return ResourceName(dict, "Font");
  pdf_object* copy = dict->Clone();
  pdf_object* used = nullptr;
  vx_string name = m_pOwner->RealizeResource(copy, nullptr, "Font", &used);
  // RealizeResource reports through used which object it settled on. If that is not the copy, the
  // copy has no other holder here and is released.
  if (used != copy) copy->Release();
  return name.IsEmpty() ? name : PDF_NameEncode(name);
}

void pdf_content_generator::GenerateContent() {
  if (!m_pOwner || !m_pOwner->m_pDocument) return;
  vx_bytetext_buf buf;
  buf.EstimateSize(10240, 10240);
  if (m_OwnerKind == 1) {
    if (!m_pOwner->m_pFormStream || !m_pOwner->m_pFormDict) return;
    vx_matrix inverse;
    // A reader applies the form's Matrix before running its content, so the inverse is written
    // first to cancel it. A Matrix scaling by 2 is met by a cm scaling by 0.5.
    inverse.SetInverse(m_pOwner->m_pFormDict->GetMatrix("Matrix"));
    PDF_AppendContentMatrix(buf, inverse);
    buf << " cm q ";
  }
  GenerateContent(buf);
  if (m_OwnerKind == 1) buf << "Q\n";
  pdf_stream* stream = nullptr;
  if (m_OwnerKind == 1)
    stream = m_pOwner->m_pFormStream;
  else if (m_pOwner->m_pFormDict)
    stream = m_pOwner->m_pDocument->GetPageContentModify(m_pOwner->m_pFormDict);
  if (stream) stream->SetData(buf.GetBuffer(), (uint32_t)buf.GetSize(), FALSE, FALSE);
}

void pdf_content_generator::EndTextBlock(vx_bytetext_buf& buf) {
  // Closes the BT and then the q of BeginText, in that order, because q and Q may not stand inside
  // a text object. The Q drops states set within the block, so callers that go on writing must
  // reset the last states themselves.
  buf << "ET\nQ\n";
  m_TextMode = 0;
}

void pdf_content_generator::BeginText(vx_bytetext_buf& buf, const pdf_text_state_data* text) {
  buf << "q\n";
  // The block takes the object's m_CTM as its scale, or the identity (1, 0, 0, 1) if there is no
  // text state. The value is kept because GenerateContent compares later objects with it and
  // ProcessText divides it out of Tm.
  for (int i = 0; i < 4; i++) m_BlockScale[i] = text ? text->m_CTM[i] : (i == 0 || i == 3);
  if (HasScaling(m_BlockScale)) {
    PDF_AppendContentMatrix(buf, FromACBD(m_BlockScale));
    buf << " cm\n";
  }
  // BT starts with the text position at the origin, so the offsets that ProcessText subtracts
  // start at zero too.
  m_LastTextX = m_LastTextY = 0;
  buf << "BT\n";
  pdf_text_state_data* last = m_LastTextState.GetModify();
  last->m_Matrix[0] = last->m_Matrix[3] = 1;
  last->m_Matrix[1] = last->m_Matrix[2] = 0;
  // With no font recorded, the next text state that has a font writes Tf again.
  last->m_pFont = nullptr;
  last->m_FontSize = 0;
  m_TextMode = 1;
}

void pdf_content_generator::GenerateContent(vx_bytetext_buf& buf) {
  if (!m_pOwner) return;
  VX_POSITION pos = m_pOwner->GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* obj = m_pOwner->GetNextObject(pos);
    if (!obj) continue;
    const pdf_text_state_data* text = obj->m_TextState.GetObject();
    // Text shown only to clip paints nothing; the clip paths of the objects
    // after it carry it, and writing it as well would double the text.
    // Type 3 glyphs are painted whatever the mode, so they stay.
    if (obj->m_Type == PDFPAGE_TEXT && text && text->m_TextMode == 7 &&
        !(text->m_pFont && text->m_pFont->GetFontType() == PDFFONT_TYPE3))
      continue;
    // The clip comes before the text-block tests because a changed clip ends an open block;
    // line-level state such as m_TextMode must be up to date when they run.
    ProcessClip(buf, obj->m_ClipPath);
    if (m_TextMode == 1) {
      if (obj->m_Type != PDFPAGE_TEXT) {
        EndTextBlock(buf);
        // Only the states set inside the block are forgotten. The clip was opened outside it, so
        // it stays in force and on record after the block's Q.
        m_LastGraphState.SetNull();
        m_LastColorState.SetNull();
        m_LastTextState.SetNull();
        m_LastGeneralState.SetNull();
      } else {
        bool same = true;
        for (int i = 0; i < 4; i++) {
          // An object without a text state counts as unscaled, the same default BeginText uses.
          float s = text ? text->m_CTM[i] : (i == 0 || i == 3);
          if (s != m_BlockScale[i]) same = false;
        }
        if (!same) {
          EndTextBlock(buf);
          ResetLastStates();
          BeginText(buf, text);
        }
      }
    }
    if (obj->m_Type == PDFPAGE_TEXT && m_TextMode != 1) BeginText(buf, text);
    // The type doubles as the text-block flag, so the tests against 1 rely on PDFPAGE_TEXT having
    // that value. Any other type marks the block as closed.
    m_TextMode = obj->m_Type;
    vx_bytetext_buf scratch;
    ProcessSingleObject(scratch, obj, 0);
    buf << scratch;
  }
  if (!m_LastContentMark.IsNull()) {
    // Each mark item still open needs its own EMC, or the marked content would run past the end of
    // the stream.
    for (int i = 0; i < m_LastContentMark->CountItems(); i++) buf << "EMC ";
  }
  if (m_TextMode == 1) EndTextBlock(buf);
  // The last object's clip is still saved: q and Q must pair within a stream.
  if (!m_LastClipPath.IsNull()) {
    buf << "Q\n";
    ResetLastStates();
  }
}

int pdf_content_generator::ProcessSingleObject(vx_bytetext_buf& buf, pdf_pageobject* obj,
                                               int clip) {
  // States go first because path construction must not be interrupted by state operators, and the
  // text position depends on the matrix ProcessTextState may write. A nonzero clip tells that
  // method the text belongs to a clip path.
  ProcessColorState(buf, obj);
  ProcessGraphState(buf, obj);
  ProcessTextState(buf, obj, clip);
  ProcessGeneralState(buf, obj);
  ProcessContentMark(buf, obj);
  switch (obj->m_Type) {
    case PDFPAGE_TEXT:
      ProcessText(buf, static_cast<pdf_pageobject_text*>(obj));
      return 0;
    case PDFPAGE_PATH:
      ProcessPath(buf, static_cast<pdf_pageobject_path*>(obj));
      return 0;
    case PDFPAGE_IMAGE:
      ProcessImage(buf, static_cast<pdf_pageobject_image*>(obj));
      return 0;
    case PDFPAGE_SHADING:
      ProcessShading(buf, static_cast<pdf_pageobject_shading*>(obj));
      return 0;
    case PDFPAGE_FORM:
      ProcessForm(buf, static_cast<pdf_pageobject_form*>(obj));
      return 0;
    default:
      return obj->m_Type - 1;
  }
}

// ------------------------------------------------------------------ clip

void pdf_content_generator::ProcessClip(vx_bytetext_buf& buf, const pdf_clip_path& clip) {
  // Clips are compared by shared data, not by shape, so objects that share one clip are written
  // under a single q.
  if (clip.GetObject() == m_LastClipPath.GetObject()) return;
  if (m_TextMode == 1) {
    EndTextBlock(buf);
    ResetLastStates();
  }
  if (clip.IsNull()) {
    // No clip is wanted any more. A clip can only be narrowed, never widened, so it is removed by
    // restoring the state saved before it.
    buf << "Q ";
    ResetLastStates();
    return;
  }
  if (!m_LastClipPath.IsNull()) {
    buf << "Q q ";
    ResetLastStates();
  } else {
    buf << "q ";
  }
  for (int i = 0; i < clip.GetPathCount(); i++) {
    pdf_path path = clip.GetPath(i);
    if (!path.IsNull() && path->GetPointCount() > 0) {
      OutputPath(buf, *path.GetObject());
      // Type 2 selects the nonzero winding rule and other values the even-odd rule; n ends the
      // path without painting it.
      buf << (clip.GetClipType(i) == 2 ? "W n\n" : "W* n\n");
    } else {
      // An empty clip path lets nothing through. A lone point has no area, so clipping to it has
      // that effect, whereas leaving the path out would show everything.
      buf << "0 0 m W n ";
    }
  }
  int texts = clip.GetTextCount();
  if (texts > 0) {
    BeginClipText(buf);
    for (int i = 0; i < texts; i++) {
      pdf_pageobject_text* text = clip.GetText(i);
      // A null entry ends a group of texts. The glyphs of one BT join into a single clip that
      // takes effect at ET, and separate groups intersect: A, B, null, C, null gives one block
      // with A and B, then one with C. ET is written only here, so the list has to end with a null
      // entry.
      if (!text) {
        buf << "ET\n";
        if (i + 1 < texts) BeginClipText(buf);
        continue;
      }
      ProcessSingleObject(buf, text, 1);
    }
    // Mode 7 is still in force after the clip text, while the record now holds the mode of the
    // last text object. Noting 7 makes the next text with another mode write its Tr.
    m_LastTextState.GetModify()->m_TextMode = 7;
  }
  m_LastClipPath = clip;
}

// Text of a clip path is drawn in its own BT in mode 7, in the clip's
// space: no text scaling is in force there.
void pdf_content_generator::BeginClipText(vx_bytetext_buf& buf) {
  buf << "BT\n";
  m_BlockScale[0] = m_BlockScale[3] = 1;
  m_BlockScale[1] = m_BlockScale[2] = 0;
  m_LastTextX = m_LastTextY = 0;
  pdf_text_state_data* last = m_LastTextState.GetModify();
  last->m_Matrix[0] = last->m_Matrix[3] = 1;
  last->m_Matrix[1] = last->m_Matrix[2] = 0;
  last->m_pFont = nullptr;
  last->m_FontSize = 0;
  buf << "7 Tr ";
}

// ------------------------------------------------------------------ states

void pdf_content_generator::WriteColor(vx_bytetext_buf& buf, const pdf_color& color, bool fill) {
  pdf_colorspace* cs = color.GetColorSpace();
  if (!cs || color.IsNull()) return;
  vx_string cs_name = m_pOwner->FindCSName(cs);
  // A colour space is selected by its resource name, so without one no colour operator is written.
  if (cs_name.IsEmpty()) return;
  buf << "/" << PDF_NameEncode(cs_name) << (fill ? " cs " : " CS ");
  if (cs->GetFamily() == PDFCS_PATTERN) {
    pdf_pattern* pattern = color.GetPattern();
    if (!pattern) return;
    pdf_colorspace* under = color.GetPatternCS();
    const float* comps = color.GetPatternColor();
    // An uncoloured pattern takes its colour from an underlying space; those components must come
    // before the pattern name in the operands of scn.
    if (under && comps) {
      for (int i = 0; i < under->CountComponents(); i++) {
        WriteNumber(buf, comps[i]);
        buf << " ";
      }
    }
    vx_string name = ResourceName(pattern->m_pPatternObj, "Pattern");
    if (name.IsEmpty()) return;
    buf << "/" << name << " ";
  } else {
    const float* values = color.GetBuffer();
    for (int i = 0; i < cs->CountComponents(); i++) {
      WriteNumber(buf, values[i]);
      buf << " ";
    }
  }
  buf << (fill ? "scn " : "SCN ");
}

void pdf_content_generator::ProcessColorState(vx_bytetext_buf& buf, pdf_pageobject* obj) {
  const pdf_color_state_data* now = obj->m_ColorState.GetObject();
  const pdf_color_state_data* last = m_LastColorState.GetObject();
  // Objects often share state data, so equal pointers settle the matter without comparing fields.
  // A missing state writes nothing and leaves the last one on record.
  if (!now || now == last) return;
  if (!last || !now->m_FillColor.IsEqual(last->m_FillColor))
    WriteColor(buf, now->m_FillColor, true);
  if (!last || !now->m_StrokeColor.IsEqual(last->m_StrokeColor))
    WriteColor(buf, now->m_StrokeColor, false);
  m_LastColorState = obj->m_ColorState;
}

void pdf_content_generator::ProcessGraphState(vx_bytetext_buf& buf, pdf_pageobject* obj) {
  const pdf_graph_state_data* now = obj->m_GraphState.GetObject();
  const pdf_graph_state_data* last = m_LastGraphState.GetObject();
  if (!now || now == last) return;
  if (!last || now->m_nCap != last->m_nCap) buf << now->m_nCap << " J ";
  // The array and phase are one operator, so a change in either writes both: dashes 3 and 2 with
  // phase 0 give "[3 2 ] 0 d", and no dashes give an empty array, a solid line.
  if (!last || !SameDash(*now, *last)) {
    buf << "[";
    for (int i = 0; i < now->m_nDashCount; i++) {
      if (i) buf << " ";
      WriteNumber(buf, now->m_pDashes[i]);
    }
    buf << " ] ";
    WriteNumber(buf, now->m_fDashPhase);
    buf << " d ";
  }
  if (!last || now->m_nJoin != last->m_nJoin) buf << now->m_nJoin << " j ";
  if (!last || now->m_fWidth != last->m_fWidth) {
    WriteNumber(buf, now->m_fWidth);
    buf << " w ";
  }
  if (!last || now->m_fMiterLimit != last->m_fMiterLimit) {
    WriteNumber(buf, now->m_fMiterLimit);
    buf << " M ";
  }
  m_LastGraphState = obj->m_GraphState;
}

void pdf_content_generator::ProcessTextState(vx_bytetext_buf& buf, pdf_pageobject* obj, int clip) {
  const pdf_text_state_data* now = obj->m_TextState.GetObject();
  const pdf_text_state_data* last = m_LastTextState.GetObject();
  if (!now || now == last) return;
  if (now->m_pFont &&
      (!last || last->m_pFont != now->m_pFont || last->m_FontSize != now->m_FontSize)) {
    vx_string name = FontName(now->m_pFont);
    if (!name.IsEmpty()) {
      buf << "/" << name << " ";
      WriteNumber(buf, now->m_FontSize);
      buf << " Tf ";
    }
  }
  if (!last || last->m_CharSpace != now->m_CharSpace) {
    WriteNumber(buf, now->m_CharSpace);
    buf << " Tc ";
  }
  if (!last || last->m_WordSpace != now->m_WordSpace) {
    WriteNumber(buf, now->m_WordSpace);
    buf << " Tw ";
  }
  // Tm belongs inside BT; with a text scaling in force ProcessText writes it.
  bool in_text = m_TextMode == 1 || clip;
  if (in_text && obj->m_Type == PDFPAGE_TEXT && !HasScaling(m_BlockScale)) {
    PDF_AppendContentMatrix(buf, FromACBD(now->m_Matrix));
    buf << " Tm ";
    // Tm replaces the line position, so the next TD must be measured from zero. When the state is
    // shared with the previous text this method returns early, no Tm is written, and TD continues
    // from the old position.
    m_LastTextX = m_LastTextY = 0;
  }
  if (!clip && (!last || last->m_TextMode != now->m_TextMode))
    buf << (now->m_TextMode & 3) << " Tr ";
  m_LastTextState = obj->m_TextState;
}

void pdf_content_generator::ProcessGeneralState(vx_bytetext_buf& buf, pdf_pageobject* obj) {
  const pdf_general_state_data* now = obj->m_GeneralState.GetObject();
  const pdf_general_state_data* last = m_LastGeneralState.GetObject();
  if (!now || now == last) return;
  static const char* const kIntents[] = {"RelativeColorimetric", "AbsoluteColorimetric",
                                         "Saturation", "Perceptual"};
  if (!last || last->m_RenderIntent != now->m_RenderIntent) {
    // The value indexes kIntents, so anything outside 0..3 falls back to entry 0.
    int intent = now->m_RenderIntent >= 0 && now->m_RenderIntent <= 3 ? now->m_RenderIntent : 0;
    buf << "/" << kIntents[intent] << " ri ";
  }
  if (!last || last->m_Flatness != now->m_Flatness) {
    WriteNumber(buf, now->m_Flatness);
    buf << " i ";
  }
  vx_string name = FindExtGS(last, now);
  if (!name.IsEmpty()) {
    // The mask is read in the space current at "gs": that of its own
    // setting. Without a mask (or with a matrix that cannot be undone) no
    // space is set up.
    const vx_matrix& m = now->m_SMaskMatrix;
    // The determinant must be nonzero for the inverse below to exist: a scale by 2 has determinant
    // 4, while a matrix that flattens everything to a line has 0.
    bool matrix = now->m_pSoftMask && !m.IsIdentity() && m.a * m.d - m.b * m.c != 0;
    if (matrix) {
      buf << " ";
      PDF_AppendContentMatrix(buf, now->m_SMaskMatrix);
      buf << " cm ";
    }
    buf << "/" << PDF_NameEncode(name) << " gs ";
    if (matrix) {
      // The inverse cm puts the coordinate space back by hand. Wrapping the operators in q and Q
      // would restore the space but also discard what gs has just set.
      vx_matrix inverse;
      inverse.SetInverse(now->m_SMaskMatrix);
      buf << " ";
      PDF_AppendContentMatrix(buf, inverse);
      buf << " cm ";
    }
  }
  m_LastGeneralState = obj->m_GeneralState;
}

void pdf_content_generator::ProcessContentMark(vx_bytetext_buf& buf, pdf_pageobject* obj) {
  const pdf_content_mark_data* now = obj->m_ContentMark.GetObject();
  const pdf_content_mark_data* last = m_LastContentMark.GetObject();
  if (now == last) return;
  int now_count = now ? now->CountItems() : 0;
  int last_count = last ? last->CountItems() : 0;
  int common = 0;
  // Marks nest like a stack, so only the shared outer items can stay open. Going from A, B to A, C
  // gives common = 1: one EMC closes B, then C is opened inside A.
  while (common < now_count && common < last_count &&
         SameMarkItem(now->GetItem(common), last->GetItem(common)))
    common++;
  for (int i = common; i < last_count; i++) buf << "EMC ";
  for (int i = common; i < now_count; i++) {
    const pdf_content_mark_item& item = now->GetItem(i);
    buf << "/" << PDF_NameEncode(item.GetName()) << " ";
    switch (item.GetParamType()) {
      case pdf_content_mark_item::PropertiesDict: {
        // A properties dictionary is named through the resources; without a name the mark is still
        // opened, as a plain BMC, so that its later EMC has a partner.
        vx_string name = ResourceName(item.GetParam(), "Properties");
        if (name.IsEmpty()) {
          buf << "BMC ";
        } else {
          buf << "/" << name << " BDC ";
        }
        break;
      }
      case pdf_content_mark_item::DirectDict: {
        if (PDF_SerializeObject(buf, item.GetParam(), PDF_SERIAL_STYLE_DEFAULT)) {
          buf << " BDC ";
          break;
        }
        // Too deep to write in line: the properties go to the resources.
        pdf_object* copy = item.GetParam()->Clone();
        pdf_object* used = nullptr;
        vx_string name = m_pOwner->RealizeResource(copy, nullptr, "Properties", &used);
        if (used != copy) copy->Release();
        if (name.IsEmpty())
          buf << "BMC ";
        else
          buf << "/" << PDF_NameEncode(name) << " BDC ";
        break;
      }
      case pdf_content_mark_item::MCID:
        buf << "<</MCID " << item.GetMCID() << ">> BDC ";
        break;
      default:
        buf << "BMC ";
        break;
    }
  }
  m_LastContentMark.AssignRef(obj->m_ContentMark);
}
