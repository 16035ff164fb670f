// Writing the drawable objects: text runs, paths, images (placed and
// inline), shadings and form placements; and the graphics-state parameter
// dictionaries for alpha, blending and soft masks.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_serial.h"
#include "pdf/pdf_text.h"
#include "pdf/pdf_textobj.h"
#include "pdf_content_numbers.h"

namespace {

// Writes the operators that draw each kind of object and supplies the graphics-state dictionaries
// behind gs. Text, paths and inline images are spelled out in the stream, while other images,
// shadings and forms are placed by resource name. Matrices set for a single object are enclosed in
// q and Q so that they do not reach the next one. The text writer depends on the block scale and
// last text position kept by the text-block code, and FindExtGS turns a change of general state
// into the name of a matching or new resource entry.
void WriteNumber(vx_bytetext_buf& buf, float v) { PDF_AppendContentNumber(buf, v); }

void WriteMatrix(vx_bytetext_buf& buf, const vx_matrix& m) { PDF_AppendContentMatrix(buf, m); }

bool HasScaling(const float* s) { return s[0] != 1 || s[3] != 1; }

vx_matrix FromACBD(const float* m) { return vx_matrix(m[0], m[2], m[1], m[3], 0, 0); }

void WritePoint(vx_bytetext_buf& buf, const vx_path_point& p) {
  WriteNumber(buf, p.x);
  buf << " ";
  WriteNumber(buf, p.y);
}

}  // namespace

void pdf_content_generator::OutputPath(vx_bytetext_buf& buf, const vx_path& path) {
  int count = path.GetPointCount();
  const vx_path_point* points = path.GetPoints();
  if (count <= 0 || !points) return;
  if (path.IsRect() && count >= 4) {
    WritePoint(buf, points[0]);
    buf << " ";
    // Points 0 and 2 are opposite corners, so their difference is the size: (10, 20) and (110, 70)
    // give "10 20 100 50 re". A negative width or height is valid for re.
    WriteNumber(buf, points[2].x - points[0].x);
    buf << " ";
    WriteNumber(buf, points[2].y - points[0].y);
    buf << " re\n";
    return;
  }
  for (int i = 0; i < count; i++) {
    int kind = points[i].flag & VXPATH_KIND;
    bool close = (points[i].flag & VXPATH_CLOSE) != 0;
    if (kind == VXPATH_MOVE) {
      WritePoint(buf, points[i]);
      buf << " m\n";
    } else if (kind == VXPATH_LINE) {
      WritePoint(buf, points[i]);
      buf << (close ? " l h\n" : " l\n");
    } else if (kind == VXPATH_BEZIER && i + 2 < count) {
      WritePoint(buf, points[i]);
      buf << " ";
      WritePoint(buf, points[i + 1]);
      buf << " ";
      WritePoint(buf, points[i + 2]);
      // The close flag of a curve sits on its end point, not on the first control point read
      // above.
      close = (points[i + 2].flag & VXPATH_CLOSE) != 0;
      buf << (close ? " c h\n" : " c\n");
      // Together with the loop's own increment this steps over all three points of the curve.
      i += 2;
    }
  }
}

void pdf_content_generator::ProcessText(vx_bytetext_buf& buf, pdf_pageobject_text* obj) {
  const pdf_text_state_data* text = obj->m_TextState.GetObject();
  pdf_font* font = text ? text->m_pFont : nullptr;
  if (!font || obj->CountItems() == 0) return;
  vx_matrix matrix = FromACBD(text->m_Matrix);
  if (HasScaling(m_BlockScale)) {
    vx_matrix scale = FromACBD(m_BlockScale);
    scale.Inverse();
    vx_matrix written = matrix;
    // Divides the block's scale out of the object's matrix, so that Tm followed by the block's cm
    // gives the matrix again: for a matrix scale of 24 in a block scaled by 2, Tm holds 12.
    written.Concat(scale);
    WriteMatrix(buf, written);
    buf << " Tm ";
    m_LastTextX = m_LastTextY = 0;
  }
  // The origin in the text space of the whole matrix (Tm and the block's
  // cm together make up the object's matrix).
  vx_matrix inverse;
  inverse.SetInverse(matrix);
  float x = obj->GetPosX(), y = obj->GetPosY();
  inverse.TransformPoint(x, y);
  // TD moves relative to the start of the current line, so only the difference is written: from
  // 100 to 130 gives 30. After a fresh Tm the last position is zero and the whole offset appears.
  WriteNumber(buf, x - m_LastTextX);
  buf << " ";
  WriteNumber(buf, y - m_LastTextY);
  buf << " TD [";
  m_LastTextX = x;
  m_LastTextY = y;
  vx_string pending;
  for (int i = 0; i < obj->CountItems(); i++) {
    uint32_t code = obj->CodeAt(i);
    if (code == PDF_KERNING_CODE) {
      // Characters gathered so far must be flushed before the number, since order in the TJ array
      // is order on the line: codes A, B, kerning, C give a string AB, the number, then a string
      // C.
      if (!pending.IsEmpty()) buf << PDF_EncodeString(pending, 0);
      pending.Empty();
      // The adjustment for item i is stored at i - 1; a leading kerning item has no such slot and
      // counts as 0.
      float kerning = i > 0 && obj->m_pCharPos ? obj->m_pCharPos[i - 1] : 0;
      buf << " ";
      WriteNumber(buf, kerning);
      buf << " ";
      continue;
    }
    char bytes[4];
    // One code may take several bytes in the font's encoding, and a code that yields none is left
    // out of the string.
    int n = font->AppendChar(bytes, code);
    if (n > 0) pending += vx_string(bytes, n);
  }
  if (!pending.IsEmpty()) buf << PDF_EncodeString(pending, 0);
  buf << "]TJ\n";
}

void pdf_content_generator::ProcessPath(vx_bytetext_buf& buf, pdf_pageobject_path* obj) {
  bool matrix = !obj->m_Matrix.IsIdentity();
  // The path's points are in its own space, so cm has to come before them; the matching Q is
  // written after painting because nothing may stand between a path and its painting operator.
  if (matrix) {
    buf << "q ";
    WriteMatrix(buf, obj->m_Matrix);
    buf << " cm ";
  }
  if (!obj->m_Path.IsNull()) OutputPath(buf, *obj->m_Path.GetObject());
  if (obj->m_bStroke)
    buf << (obj->m_FillType == 1 ? "B*\n" : obj->m_FillType == 2 ? "B\n" : "S\n");
  else
    buf << (obj->m_FillType == 1 ? "f*\n" : obj->m_FillType == 2 ? "f\n" : "n\n");
  if (matrix) buf << "Q ";
}

void pdf_content_generator::ProcessImage(vx_bytetext_buf& buf, pdf_pageobject_image* obj) {
  const vx_matrix& m = obj->m_Matrix;
  // If either axis of the unit square has no length, the image collapses to a line or a point, so
  // it is left out.
  if ((m.a == 0 && m.b == 0) || (m.c == 0 && m.d == 0)) return;
  if (!obj->m_pImage) return;
  // The fill colour (which a stencil mask paints with) was written with the
  // colour state; writing it again here would change the colour the next
  // objects find without the generator knowing.
  if (obj->m_pImage->IsInline()) {
    buf << "q ";
    WriteMatrix(buf, m);
    buf << " cm\n";
    ProcessInlineImage(buf, obj);
    buf << " Q\n";
    return;
  }
  vx_string name = ResourceName(obj->m_pImage->GetStream(), "XObject");
  if (name.IsEmpty()) return;
  buf << "q ";
  WriteMatrix(buf, m);
  buf << " cm /" << name << " Do Q\n";
}

void pdf_content_generator::ProcessInlineImage(vx_bytetext_buf& buf, pdf_pageobject_image* obj) {
  pdf_stream* stream = obj->m_pImage->GetStream();
  if (!stream) return;
  // The dictionary as the content wrote it: its colour-space names still
  // name this owner's resources, where a resolved space would be an object
  // reference, which inline images cannot hold.
  pdf_object* as_written = obj->m_pImage->GetInlineDict();
  pdf_dictionary* dict = as_written && as_written->GetType() == PDFOBJ_DICTIONARY
                             ? static_cast<pdf_dictionary*>(as_written->Clone())
                             : static_cast<pdf_dictionary*>(stream->GetDict()->Clone());
  if (!as_written) PDF_ReplaceFull(dict);
  // These keys belong to a stream object's dictionary and have no place in an inline image. They
  // are taken from a clone, so the image's own dictionary keeps them.
  dict->RemoveAt("Type");
  dict->RemoveAt("Subtype");
  dict->RemoveAt("Length");
  buf << "BI";
  VX_POSITION pos = dict->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* value = dict->GetNextElement(pos, key);
    buf << " /" << PDF_NameEncode(key) << " ";
    // A copy nests no deeper than copies may, well within what the writer
    // takes.
    const VX_BOOL written = PDF_SerializeObject(buf, value, PDF_SERIAL_STYLE_DEFAULT);
    VX_ASSERT(written);
  }
  // Both ways of obtaining dict above make a clone, so it is released here in either case.
  dict->Release();
  buf << " ID\n";
  uint32_t size = stream->GetRawSize();
  if (size > 0) {
    // The data is copied as stored, without decoding, so that it still agrees with the filter
    // entries just written in the dictionary.
    std::vector<unsigned char> data(size);
    if (stream->ReadRawData(0, data.data(), size)) buf.AppendBlock(data.data(), size);
  }
  // The newline keeps EI apart from the last data byte, so the operator can be recognised.
  buf << "\nEI ";
}

void pdf_content_generator::ProcessShading(vx_bytetext_buf& buf, pdf_pageobject_shading* obj) {
  if (!obj->m_pShading) return;
  // The resource is the shading itself, not the pattern around it, because sh takes a name from
  // the Shading category.
  vx_string name = ResourceName(obj->m_pShading->m_pShadingObj, "Shading");
  if (name.IsEmpty()) return;
  buf << "q ";
  WriteMatrix(buf, obj->m_Matrix);
  buf << " cm /" << name << " sh Q\n";
}

void pdf_content_generator::ProcessForm(vx_bytetext_buf& buf, pdf_pageobject_form* obj) {
  if (!obj->m_pForm || !obj->m_pForm->m_pFormStream) return;
  // Only a reference to the form's stream is written; the objects inside the form are not visited
  // here.
  vx_string name = ResourceName(obj->m_pForm->m_pFormStream, "XObject");
  if (name.IsEmpty()) return;
  buf << "q ";
  WriteMatrix(buf, obj->m_Matrix);
  buf << " cm /" << name << " Do Q\n";
}

// ------------------------------------------------------------------ ExtGState

namespace {

// The five entries written: blend mode, soft mask, stroke and fill alpha,
// alpha is shape.
enum { kBM = 1, kSMask = 2, kCA = 4, kca = 8, kAIS = 16, kAll = 31 };

int Differences(const pdf_general_state_data* last, const pdf_general_state_data* now) {
  // With nothing known about the state in force, all five entries count as changed.
  if (!last) return kAll;
  int diff = 0;
  if (strcmp(last->m_BlendMode, now->m_BlendMode) != 0) diff |= kBM;
  // Soft masks are compared by identity, not by content, whereas the alpha source below counts
  // only as zero or nonzero.
  if (last->m_pSoftMask != now->m_pSoftMask) diff |= kSMask;
  if (last->m_StrokeAlpha != now->m_StrokeAlpha) diff |= kCA;
  if (last->m_FillAlpha != now->m_FillAlpha) diff |= kca;
  if ((last->m_AlphaSource != 0) != (now->m_AlphaSource != 0)) diff |= kAIS;
  return diff;
}

// An existing entry serves when every key it has (Type aside) is one of
// the five and equals the new state, and it has every key that changed.
bool EntryMatches(pdf_dictionary* entry, const pdf_general_state_data* now, int needed) {
  int have = 0;
  VX_POSITION pos = entry->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* value = entry->GetNextElement(pos, key);
    pdf_object* direct = value ? value->GetDirect() : nullptr;
    if (key == "Type") continue;
    if (!direct) return false;
    if (key == "BM") {
      if (direct->GetType() != PDFOBJ_NAME || direct->GetString() != now->m_BlendMode) return false;
      have |= kBM;
    } else if (key == "SMask") {
      bool none = direct->GetType() == PDFOBJ_NAME && direct->GetString() == "None";
      // The name None matches only a state without a mask; any other value has to be the very mask
      // object of the new state.
      if (none ? now->m_pSoftMask != nullptr : direct != now->m_pSoftMask) return false;
      have |= kSMask;
    } else if (key == "CA") {
      if (direct->GetNumber() != now->m_StrokeAlpha) return false;
      have |= kCA;
    } else if (key == "ca") {
      if (direct->GetNumber() != now->m_FillAlpha) return false;
      have |= kca;
    } else if (key == "AIS") {
      if ((direct->GetInteger() != 0) != (now->m_AlphaSource != 0)) return false;
      have |= kAIS;
    } else {
      // An unknown key would make gs change something that the new state does not describe, so the
      // entry is refused.
      return false;
    }
  }
  // Extra keys do no harm, as each one was found equal to the new state. With both alphas changed,
  // needed is 12; an entry with only CA gives 4 and is turned down.
  return (have & needed) == needed;
}

}  // namespace

// Compares the two states, looks for an existing entry that serves, and otherwise adds one holding
// just the changed keys. An empty result means nothing changed. The name is returned unencoded, so
// the caller passes it through PDF_NameEncode before writing it.
vx_string pdf_content_generator::FindExtGS(const pdf_general_state_data* last,
                                           const pdf_general_state_data* now) {
  int diff = Differences(last, now);
  if (diff == 0) return vx_string();
  pdf_document* doc = m_pOwner->m_pDocument;
  if (!m_pOwner->m_pResources) {
    pdf_dictionary* resources = new pdf_dictionary;
    // The new resources become an indirect object so that the owner's dictionary can refer to them
    // by number; page resources already present are kept.
    doc->AddIndirectObject(resources);
    m_pOwner->m_pResources = resources;
    if (!m_pOwner->m_pPageResources) m_pOwner->m_pPageResources = resources;
    if (m_pOwner->m_pFormDict)
      m_pOwner->m_pFormDict->SetAtReference("Resources", doc, resources->GetObjNum());
  }
  pdf_dictionary* states = m_pOwner->m_pResources->GetDict("ExtGState");
  if (!states) {
    states = new pdf_dictionary;
    m_pOwner->m_pResources->SetAt("ExtGState", states);
  }
  // Searching every entry at each state change grows costly for owners with many objects, so above
  // the threshold the search is skipped and the naming helper supplies a name.
  bool many = m_pOwner->CountObjects() > PDF_RESOURCE_NAMING_THRESHOLD;
  if (!many) {
    VX_POSITION pos = states->GetStartPosition();
    while (pos) {
      vx_string key;
      pdf_object* value = states->GetNextElement(pos, key);
      pdf_dictionary* entry = value ? value->GetDict() : nullptr;
      // The type is checked as well because a stream also has a dictionary, and a stream cannot
      // serve as a graphics-state entry.
      if (entry && value->GetDirect()->GetType() == PDFOBJ_DICTIONARY &&
          EntryMatches(entry, now, diff))
        return key;
    }
  }
  vx_string name;
  if (many && !m_pOwner->m_pResourceNaming) m_pOwner->m_pResourceNaming = new pdf_resource_naming;
  if (m_pOwner->m_pResourceNaming) {
    name = m_pOwner->m_pResourceNaming->GetName(states, "ExtGState");
  } else {
    char buf[24];
    for (int n = 1;; n++) {
      snprintf(buf, sizeof(buf), "E%d", n);
      // Takes the first free number: with E1 and E2 present the name is E3, so existing entries
      // are never replaced.
      if (!states->KeyExist(buf)) break;
    }
    name = buf;
  }
  pdf_dictionary* gs = new pdf_dictionary;
  // Keys left out of the dictionary keep their current value when gs runs, so writing the changed
  // ones is enough.
  if (diff & kBM) gs->SetAtName("BM", now->m_BlendMode);
  if (diff & kSMask) {
    if (now->m_pSoftMask)
      gs->SetAt("SMask", now->m_pSoftMask->GetObjNum()
                             ? new pdf_reference(doc, now->m_pSoftMask->GetObjNum())
                             : now->m_pSoftMask->Clone());
    else
      gs->SetAtName("SMask", "None");
  }
  if (diff & kCA) gs->SetAtNumber("CA", now->m_StrokeAlpha);
  if (diff & kca) gs->SetAtNumber("ca", now->m_FillAlpha);
  if (diff & kAIS) gs->SetAtBoolean("AIS", now->m_AlphaSource != 0);
  uint32_t num = doc->AddIndirectObject(gs);
  doc->ConvertIndirectObjects(gs, TRUE, TRUE);
  states->SetAtReference(name, doc, num);
  return name;
}
