// XObject, shading, marked-content and Type 3 glyph-metric operators.
#include <string.h>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_content_internal.h"
#include "pdf_form_cache.h"

// ------------------------------------------------------------------ XObjects

void pdf_stream_content_parser::Handle_ExecuteXObject() {
  // A run of the same image name reuses the image placed last and skips the lookup and load. The
  // shortcut only ever applies to images, as forms do not set the remembered name.
  vx_string name = GetString(0);
  if (m_pLastImage && name == m_LastImageName) {
    AddImage(nullptr, m_pLastImage, FALSE);
    return;
  }
  if (TextOnly()) {
    // Text extraction only needs forms: skip objects the cross-reference
    // information says are not forms without loading them.
    pdf_dictionary* xobjects = m_pResources ? m_pResources->GetDict("XObject") : nullptr;
    // GetElement returns the entry unresolved, which keeps the object number available without
    // loading the stream. An entry that is not a reference is passed over.
    pdf_object* entry = xobjects ? xobjects->GetElement(name) : nullptr;
    if (!entry || entry->GetType() != PDFOBJ_REFERENCE) return;
    // Stays TRUE when the document cannot tell, so an object of unknown kind is loaded and judged
    // by its Subtype below.
    VX_BOOL is_form = TRUE;
    if (m_pDocument &&
        m_pDocument->IsFormStream(static_cast<pdf_reference*>(entry)->GetRefObjNum(), is_form) &&
        !is_form)
      return;
  }
  pdf_object* obj = FindResourceObj("XObject", name);
  if (obj) obj = obj->GetDirect();
  if (!obj || obj->GetType() != PDFOBJ_STREAM) {
    m_bResourceMissing = TRUE;
    return;
  }
  pdf_stream* stream = static_cast<pdf_stream*>(obj);
  vx_string subtype = stream->GetDict() ? stream->GetDict()->GetString("Subtype") : vx_string();
  if (subtype == "Image") {
    if (TextOnly()) return;
    pdf_pageobject_image* placed = AddImage(stream, nullptr, FALSE);
    // Remembered even if placement failed; the null image then keeps the shortcut from being
    // taken.
    m_LastImageName = name;
    m_pLastImage = placed ? placed->m_pImage : nullptr;
  } else if (subtype == "Form") {
    AddForm(stream);
  }
}

void pdf_stream_content_parser::AddForm(pdf_stream* stream) {
  // A form drawn inside its own content would only repeat itself until the
  // nesting limit, each level drawing it again.
  if (PDF_IsOnParseStack(stream)) return;
  pdf_dictionary* dict = stream->GetDict();
  // Two ways to draw a form: as one object holding its own parsed content, which the cache can
  // share between uses, or expanded directly into the current list.
  if (m_Options.m_bSeparateForm) {
    pdf_pageobject_form* obj = new pdf_pageobject_form;
    obj->m_Matrix = m_pCurStates->m_CTM;
    obj->m_Matrix.Concat(m_mtContentToUser);
    // Only graph, color and text states are handed to the form's content and matched in the cache.
    // The general state and clip path are put on the form object by SetGraphicStates instead.
    pdf_all_states states;
    states.m_GraphState = m_pCurStates->m_GraphState;
    states.m_ColorState = m_pCurStates->m_ColorState;
    states.m_TextState = m_pCurStates->m_TextState;
    pdf_form_cache* cache = m_Options.m_pFormCache;
    // The level is part of the lookup, because content parsed at another depth may have been cut
    // at a different point.
    obj->m_pForm = cache ? cache->Find(stream, m_Level + 1, states) : nullptr;
    // Only a form that is not in the cache counts as a parse. When the count is refused, the
    // unfinished object is released and the list is marked as cut.
    if (!obj->m_pForm && cache && !cache->CountParse()) {
      obj->Release();
      if (m_pObjectList) m_pObjectList->m_bNestingCut = 1;
      return;
    }
    if (!obj->m_pForm) {
      obj->m_pForm = new pdf_form(m_pDocument, m_pPageResources, stream);
      obj->m_pForm->ParseContent(&states, nullptr, nullptr, &m_Options, m_Level + 1);
      if (cache) cache->Add(stream, m_Level + 1, states, obj->m_pForm);
    }
    // The need for background alpha is passed up from the form, so whoever draws the outer list
    // learns of it too.
    if (m_pObjectList && obj->m_pForm->m_bBackgroundAlphaNeeded)
      m_pObjectList->m_bBackgroundAlphaNeeded = TRUE;
    obj->CalcBoundingBox();
    SetGraphicStates(obj, TRUE, TRUE, TRUE);
    if (m_pObjectList)
      m_pObjectList->AddObject(obj);
    else
      obj->Release();
    return;
  }
  // The form's content goes straight into this list, under its own states;
  // nothing is shared, so the expansions are counted.
  if (m_Options.m_pFormCache && !m_Options.m_pFormCache->CountParse()) {
    if (m_pObjectList) m_pObjectList->m_bNestingCut = 1;
    return;
  }
  // A form without Resources passes null, and PrepareParse then falls back to the page's resources
  // rather than to those of the content drawing it.
  pdf_dictionary* resources = dict ? dict->GetDict("Resources") : nullptr;
  vx_matrix form_matrix = dict ? dict->GetMatrix("Matrix") : vx_matrix();
  // Form space goes through the form's own matrix first and the current one second: with a shift
  // of 10 and then a scale of 2, x = 1 lands at 22.
  form_matrix.Concat(m_pCurStates->m_CTM);
  pdf_array* bbox_array = dict ? dict->GetArray("BBox") : nullptr;
  pdf_rect box;
  pdf_path clip;
  if (bbox_array) {
    box = bbox_array->GetRect();
    // The corners may be given in any order, so they are sorted before the rectangle is used as a
    // clip.
    box.Normalize();
    GetWritablePath(clip)->AppendRect(box.left, box.bottom, box.right, box.top);
    GetWritablePath(clip)->Transform(&form_matrix);
    GetWritablePath(clip)->Transform(&m_mtContentToUser);
    box.Transform(form_matrix);
  }
  pdf_stream_content_parser nested;
  nested.PrepareParse(m_pDocument, m_pPageResources, &m_mtContentToUser, m_pObjectList, resources,
                      bbox_array ? &box : nullptr, &m_Options, m_pCurStates, m_Level + 1);
  // PrepareParse has just copied the caller's states, including its matrix, so the combined matrix
  // has to be set after that call. It already contains the caller's matrix.
  nested.m_pCurStates->m_CTM = form_matrix;
  // Added to the clip inherited from the caller, so the form is confined by both.
  if (bbox_array) nested.m_pCurStates->m_ClipPath.AppendPath(clip, 2, TRUE);
  // Objects inside the form carry the marked content that surrounds the place where it is drawn.
  nested.m_CurContentMark = m_CurContentMark;
  pdf_stream_acc acc;
  // A failed load is noted on the list, but whatever data was obtained is still parsed below.
  if (!acc.LoadAllData(stream, FALSE, 0, FALSE) && m_pObjectList)
    m_pObjectList->m_bContentUnread = 1;
  if (acc.GetSize()) {
    // Keeps the stream on the parse stack exactly while its content is parsed; this is what the
    // check at the top of AddForm finds when the form draws itself.
    pdf_parse_stack_entry entry(stream);
    nested.Parse(acc.GetData(), acc.GetSize(), 0);
  }
  // The nested parser keeps its own flag, so a resource missing inside the form has to be carried
  // over to this one.
  if (nested.IsResourceMissing()) m_bResourceMissing = TRUE;
}

// ------------------------------------------------------------------ shadings

void pdf_stream_content_parser::Handle_ShadeFill() {
  if (TextOnly()) return;
  pdf_object* obj = FindResourceObj("Shading", GetString(0));
  if (obj) obj = obj->GetDirect();
  // A shading may be a plain dictionary or a stream; anything else counts as a missing resource.
  // Later failures to load it end quietly without setting the flag.
  if (!obj || (obj->GetType() != PDFOBJ_DICTIONARY && obj->GetType() != PDFOBJ_STREAM)) {
    m_bResourceMissing = TRUE;
    return;
  }
  pdf_pattern* pattern = m_pDocument ? m_pDocument->LoadPattern(obj, TRUE) : nullptr;
  if (!pattern || pattern->m_PatternType != PDFPATTERN_SHADING) return;
  pdf_shading_pattern* shading = static_cast<pdf_shading_pattern*>(pattern);
  if (!shading->m_pShadingObj || !shading->Load()) return;
  pdf_pageobject_shading* sh = new pdf_pageobject_shading;
  sh->m_pShading = shading;
  // A shading brings its own colors, so only the general state, clip and mark are copied. The clip
  // must be in place before the box below is taken from it.
  SetGraphicStates(sh, FALSE, FALSE, FALSE);
  sh->m_Matrix = m_pCurStates->m_CTM;
  sh->m_Matrix.Concat(m_mtContentToUser);
  // A shading fills the whole clip, so its bounds are the clip box, or the content's box when
  // there is no clip.
  pdf_rect box = sh->m_ClipPath.IsNull() ? m_BBox : sh->m_ClipPath.GetClipBox();
  // Types 4 to 7 are meshes with a limited extent stored in their stream data, so the bounds can
  // be narrowed to what the mesh covers.
  if (shading->m_ShadingType >= 4 && shading->m_ShadingType <= 7 &&
      shading->m_pShadingObj->GetType() == PDFOBJ_STREAM) {
    box.Intersect(PDF_GetShadingBBox(static_cast<pdf_stream*>(shading->m_pShadingObj),
                                     shading->m_ShadingType, &sh->m_Matrix, shading->m_pFunctions,
                                     shading->m_nFuncs, shading->m_pCS));
  }
  sh->m_Left = box.left;
  sh->m_Right = box.right;
  sh->m_Bottom = box.bottom;
  sh->m_Top = box.top;
  if (m_pObjectList)
    m_pObjectList->AddObject(sh);
  else
    sh->Release();
}

// ------------------------------------------------------------------ marked content

void pdf_stream_content_parser::Handle_BeginMarkedContent() {
  if (!m_Options.m_bMarkedContent) return;
  m_CurContentMark.GetModify()->AddMark(GetString(0), nullptr, FALSE);
}

void pdf_stream_content_parser::Handle_BeginMarkedContent_Dictionary() {
  if (!m_Options.m_bMarkedContent) return;
  // The operands are the tag and then the properties, so counting back from the operator the tag
  // is at index 1.
  vx_string tag = GetString(1);
  pdf_object* operand = GetObject(0);
  if (!operand) return;
  if (operand->GetType() == PDFOBJ_DICTIONARY) {
    // This dictionary was written inline and belongs to the operand slot, which destroys it once
    // the handler returns. The one found under Properties below belongs to the resources; the last
    // argument tells the two cases apart.
    m_CurContentMark.GetModify()->AddMark(tag, static_cast<pdf_dictionary*>(operand), TRUE);
    return;
  }
  if (operand->GetType() != PDFOBJ_NAME) return;
  pdf_object* properties = FindResourceObj("Properties", operand->GetString());
  if (properties) properties = properties->GetDirect();
  if (!properties || properties->GetType() != PDFOBJ_DICTIONARY) return;
  m_CurContentMark.GetModify()->AddMark(tag, static_cast<pdf_dictionary*>(properties), FALSE);
}

void pdf_stream_content_parser::Handle_EndMarkedContent() {
  // An EMC with no open mark is ignored, so unbalanced content does no harm here.
  if (!m_Options.m_bMarkedContent || m_CurContentMark.IsNull()) return;
  int count = m_CurContentMark->CountItems();
  // The last mark is removed by clearing the whole record, so that "no marks" is always a null
  // record, the state tested above. With two open marks, the first EMC deletes one and the second
  // clears the record.
  if (count > 1)
    m_CurContentMark.GetModify()->DeleteLastMark();
  else
    m_CurContentMark.SetNull();
}

// ------------------------------------------------------------------ Type 3 metrics

void pdf_stream_content_parser::Handle_SetCharWidth() {
  // For "500 0 d0" the width 500 is at index 1 and lands in the first entry, the 0 in the second.
  // The glyph is marked as colored, meaning its procedure sets its own colors.
  m_Type3Data[0] = m_ParamCount >= 2 ? GetNumber(1) : 0;
  m_Type3Data[1] = GetNumber(0);
  m_bColored = TRUE;
}

void pdf_stream_content_parser::Handle_SetCachedDevice() {
  // Reverses the backward operand order, so entry 0 gets index 5, the first number written. The
  // six values are the two width components followed by the glyph's bounding box, and such a glyph
  // takes its color from the text that shows it.
  for (int i = 0; i < 6; i++) m_Type3Data[i] = GetNumber((uint32_t)(5 - i));
  m_bColored = FALSE;
}
