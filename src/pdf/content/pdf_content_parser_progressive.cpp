// The progressive driver of page and form content: loading and joining the
// content streams, interpreting in slices between pause checks, and the
// finishing pass.
#include <string.h>

#include <vector>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_type3font.h"
#include "pdf_content_internal.h"
#include "pdf_form_cache.h"
#include "vx/vx_memory.h"
#include "vx/vx_pause.h"

// Objects interpreted between two pause checks.
static const uint32_t kSliceObjects = 100;

// Form streams being interpreted on this thread, innermost last. It stops a form that invokes
// itself, directly or through others, from recursing without end.
static thread_local std::vector<const pdf_stream*> t_ParseStack;

// Compares stream addresses, so two forms count as the same only if they share one stream object.
VX_BOOL PDF_IsOnParseStack(const pdf_stream* stream) {
  for (const pdf_stream* s : t_ParseStack)
    if (s == stream) return TRUE;
  return FALSE;
}

// Scoped marker for one stream. Entries must be destroyed in reverse order of creation, because
// the destructor pops the top without checking it. A null stream pushes nothing, and so pops
// nothing.
pdf_parse_stack_entry::pdf_parse_stack_entry(const pdf_stream* stream) : m_pStream(stream) {
  if (m_pStream) t_ParseStack.push_back(m_pStream);
}

pdf_parse_stack_entry::~pdf_parse_stack_entry() {
  if (m_pStream) t_ParseStack.pop_back();
}

// A plain cast cuts toward zero, so half a unit is added away from zero first: 2.5 becomes 3 and
// -2.5 becomes -3.
static int RoundAway(float v) { return (int)(v > 0 ? v + 0.5f : v - 0.5f); }

// m_Kind is 0 for a page and 1 for a form. m_Stage is 1 while streams are loaded and joined, 2
// while interpreting and 3 for the finishing pass.
pdf_content_parser::pdf_content_parser()
    : m_Status(NotStarted),
      m_pObjects(nullptr),
      m_Kind(0),
      m_pOwnFormCache(nullptr),
      m_pType3Char(nullptr),
      m_Stage(0),
      m_pSingleStream(nullptr),
      m_pStreamArray(nullptr),
      m_nStreams(0),
      m_pData(nullptr),
      m_Size(0),
      m_bDataOwned(FALSE),
      m_pParser(nullptr),
      m_CurrentOffset(0) {}

pdf_content_parser::~pdf_content_parser() {
  // The parser is deleted before the form cache, since a page's parser was given options that
  // point to that cache.
  Clear();
  delete m_pOwnFormCache;
}

void pdf_content_parser::Clear() {
  delete m_pParser;
  m_pParser = nullptr;
  delete m_pSingleStream;
  m_pSingleStream = nullptr;
  if (m_pStreamArray) {
    for (uint32_t i = 0; i < m_nStreams; i++) delete m_pStreamArray[i];
    VX_FreeMemory(m_pStreamArray);
    m_pStreamArray = nullptr;
  }
  // m_pData is either the joined buffer, owned here, or a pointer into m_pSingleStream's data,
  // which went with that object. Only the first may be freed.
  if (m_bDataOwned) VX_FreeMemory(m_pData);
  m_pData = nullptr;
  m_bDataOwned = FALSE;
  m_Size = 0;
  m_Status = NotStarted;
}

// Prepares a page without interpreting anything; Continue does the work. A page that lacks a
// document, dictionary or usable contents goes straight to Done.
void pdf_content_parser::Start(pdf_page* page, const pdf_parse_options* options) {
  if (!page || m_Status != NotStarted || !page->m_pDocument || !page->m_pFormDict) {
    m_Status = Done;
    return;
  }
  m_pObjects = page;
  m_Kind = 0;
  if (options) m_Options = *options;
  // Without a cache from the caller, the parser makes its own, which the destructor deletes.
  if (!m_Options.m_pFormCache) {
    m_pOwnFormCache = new pdf_form_cache;
    m_Options.m_pFormCache = m_pOwnFormCache;
  }
  m_Status = Running;
  m_Stage = 1;
  m_CurrentOffset = 0;
  pdf_object* contents = page->m_pFormDict->GetElementValue("Contents");
  if (contents && contents->GetType() == PDFOBJ_ARRAY) {
    m_nStreams = (uint32_t) static_cast<pdf_array*>(contents)->GetCount();
    if (m_nStreams == 0) {
      m_Status = Done;
      return;
    }
    m_pStreamArray = (pdf_stream_acc**)VX_AllocMemory(sizeof(pdf_stream_acc*) * m_nStreams);
    if (!m_pStreamArray) {
      m_Status = Done;
      return;
    }
    // Clear deletes every slot, including those not loaded yet, so they must start as null.
    memset(m_pStreamArray, 0, sizeof(pdf_stream_acc*) * m_nStreams);
  } else if (contents && contents->GetType() == PDFOBJ_STREAM) {
    // A single stream is loaded at once, while array streams are loaded one per step in Continue,
    // with pause checks between them. A failed load marks the content as unread but does not stop
    // the parse.
    m_pSingleStream = new pdf_stream_acc;
    if (!m_pSingleStream->LoadAllData(static_cast<pdf_stream*>(contents), FALSE, 0, FALSE))
      m_pObjects->m_bContentUnread = 1;
  } else {
    m_Status = Done;
  }
}

void pdf_content_parser::Start(pdf_form* form, const pdf_all_states* states,
                               const vx_matrix* matrix, pdf_type3_char* type3_char,
                               const pdf_parse_options* options, int level) {
  m_pType3Char = type3_char;
  m_pObjects = form;
  m_Kind = 1;
  // A form whose stream is already being interpreted is treated as finished, which breaks
  // reference cycles.
  if (!form || !form->m_pFormDict || !form->m_pFormStream || m_Status != NotStarted ||
      PDF_IsOnParseStack(form->m_pFormStream)) {
    m_Status = Done;
    return;
  }
  if (options) m_Options = *options;
  vx_matrix form_matrix = form->m_pFormDict->GetMatrix("Matrix");
  if (states) form_matrix.Concat(states->m_CTM);
  pdf_array* bbox_array = form->m_pFormDict->GetArray("BBox");
  pdf_rect box;
  pdf_path clip;
  if (bbox_array) {
    box = bbox_array->GetRect();
    box.Normalize();
    GetWritablePath(clip)->AppendRect(box.left, box.bottom, box.right, box.top);
    GetWritablePath(clip)->Transform(&form_matrix);
    if (matrix) GetWritablePath(clip)->Transform(matrix);
    // The clip path gets the form matrix and then the parent matrix, but the box gets only the
    // form matrix, because PrepareParse receives the parent matrix separately.
    box.Transform(form_matrix);
  }
  m_pParser = new pdf_stream_content_parser;
  pdf_dictionary* resources = form->m_pFormDict->GetDict("Resources");
  m_pParser->PrepareParse(form->m_pDocument, form->m_pPageResources, matrix, form,
                          resources ? resources : form->m_pPageResources,
                          bbox_array ? &box : nullptr, options, states, level);
  // Replaces the CTM after PrepareParse has received the caller's states, whose CTM does not
  // include the form matrix.
  m_pParser->GetCurStates()->m_CTM = form_matrix;
  if (bbox_array) m_pParser->GetCurStates()->m_ClipPath.AppendPath(clip, 2, TRUE);
  if (form->m_Transparency & PDFTRANS_GROUP) {
    // The group as a whole carries blending, opacity and soft mask.
    pdf_general_state_data* general = m_pParser->GetCurStates()->m_GeneralState.GetModify();
    general->SetBlendMode("Normal");
    general->m_StrokeAlpha = 1;
    general->m_FillAlpha = 1;
    general->m_pSoftMask = nullptr;
  }
  m_pSingleStream = new pdf_stream_acc;
  if (!m_pSingleStream->LoadAllData(form->m_pFormStream, FALSE, 0, FALSE))
    form->m_bContentUnread = 1;
  // The data is borrowed from the stream object, so m_bDataOwned stays false. With data and parser
  // ready, the form skips stage 1.
  m_pData = (uint8_t*)m_pSingleStream->GetData();
  m_Size = m_pSingleStream->GetSize();
  m_Status = Running;
  m_Stage = 2;
  m_CurrentOffset = 0;
}

int pdf_content_parser::EstimateProgress() const {
  if (m_Status == NotStarted) return 0;
  if (m_Status == Done) return 100;
  if (m_Stage == 1) return 10;
  if (m_Stage == 3) return 90;
  if (m_Size == 0) return 10;
  // Interpreting covers 10 to 90 percent: 500 of 1000 bytes gives 50. The 64-bit product matters
  // because offset times 80 passes 32 bits at about 54 million bytes.
  return (int)((uint64_t)m_CurrentOffset * 80 / m_Size) + 10;
}

// Pages get their parser here, after loading. Forms already have one from Start, set up with the
// caller's state.
void pdf_content_parser::StartInterpreting() {
  m_pParser = new pdf_stream_content_parser;
  m_pParser->PrepareParse(m_pObjects->m_pDocument, m_pObjects->m_pPageResources, nullptr,
                          m_pObjects, m_pObjects->m_pResources, &m_pObjects->m_BBox, &m_Options,
                          nullptr, 0);
  m_pParser->GetCurStates()->m_ColorState.GetModify()->Default();
}

void pdf_content_parser::Continue(vxi_pause* pause) {
  if (m_Status != Running) return;
  // The stream is on the stack only during this call, so a paused form leaves no entry behind and
  // is pushed again on resume.
  pdf_parse_stack_entry entry(m_Kind == 1 ? m_pObjects->m_pFormStream : nullptr);
  while (m_Status == Running) {
    if (m_Stage == 1) {
      // In this stage the offset is an index into the stream array. For a single stream m_nStreams
      // is 0, so control goes straight to the other branch.
      if (m_CurrentOffset < m_nStreams) {
        pdf_array* contents = m_pObjects->m_pFormDict->GetArray("Contents");
        pdf_object* item = contents ? contents->GetElementValue((int)m_CurrentOffset) : nullptr;
        pdf_stream_acc* acc = new pdf_stream_acc;
        if (item && item->GetType() == PDFOBJ_STREAM &&
            !acc->LoadAllData(static_cast<pdf_stream*>(item), FALSE, 0, FALSE))
          m_pObjects->m_bContentUnread = 1;
        m_pStreamArray[m_CurrentOffset++] = acc;
      } else {
        if (m_pStreamArray) {
          // One space after each stream keeps the last word of one stream
          // from running into the first of the next.
          uint64_t total = 0;
          for (uint32_t i = 0; i < m_nStreams; i++) total += m_pStreamArray[i]->GetSize() + 1;
          // Sizes are 32-bit, so a larger total yields no data. As with a failed allocation,
          // m_Size stays 0 and the parse goes on to finish with nothing interpreted.
          if (total > 0xFFFFFFFFu) total = 0;
          m_pData = total ? (uint8_t*)VX_AllocMemory((size_t)total) : nullptr;
          m_bDataOwned = TRUE;
          m_Size = 0;
          if (m_pData) {
            for (uint32_t i = 0; i < m_nStreams; i++) {
              uint32_t size = m_pStreamArray[i]->GetSize();
              if (size) memcpy(m_pData + m_Size, m_pStreamArray[i]->GetData(), size);
              m_Size += size;
              // Streams of 3 and 4 bytes fill 9 bytes: 3 + 1 + 4 + 1, matching the total above.
              m_pData[m_Size++] = ' ';
            }
          }
          for (uint32_t i = 0; i < m_nStreams; i++) delete m_pStreamArray[i];
          VX_FreeMemory(m_pStreamArray);
          // The streams are copied by now. Clearing the pointer keeps Clear from deleting them
          // again.
          m_pStreamArray = nullptr;
          m_nStreams = 0;
        } else if (m_pSingleStream) {
          m_pData = (uint8_t*)m_pSingleStream->GetData();
          m_Size = m_pSingleStream->GetSize();
        }
        m_Stage = 2;
        // From here on the offset counts bytes of m_pData.
        m_CurrentOffset = 0;
        continue;
      }
    } else if (m_Stage == 2) {
      if (!m_pParser) StartInterpreting();
      if (m_CurrentOffset >= m_Size) {
        m_Stage = 3;
        continue;
      }
      // Parse returns how far it got, so the next slice resumes there, possibly in a later
      // Continue call.
      m_CurrentOffset +=
          m_pParser->Parse(m_pData + m_CurrentOffset, m_Size - m_CurrentOffset, kSliceObjects);
      if (m_pParser->IsAborted()) {
        // An aborted parse still runs the finishing pass, and objects added so far stay in the
        // list.
        m_Stage = 3;
        continue;
      }
    } else {
      Finish();
      return;
    }
    // Checked after each loaded stream or parsed slice. Progress lives in members, so returning
    // here loses nothing. Stage changes use continue and skip the check.
    if (pause && pause->NeedToPauseNow()) return;
  }
}

// Copies the glyph metrics for a Type 3 character, then drops clips that cannot affect their
// object.
void pdf_content_parser::Finish() {
  if (m_pType3Char && m_pParser) {
    const float* data = m_pParser->GetType3Data();
    m_pType3Char->m_bColored = m_pParser->IsType3Colored();
    // Metrics are stored in thousandths, so a width of 0.5 becomes 500.
    m_pType3Char->m_Width = RoundAway(data[0] * 1000);
    m_pType3Char->m_BBox.left = RoundAway(data[2] * 1000);
    m_pType3Char->m_BBox.bottom = RoundAway(data[3] * 1000);
    m_pType3Char->m_BBox.right = RoundAway(data[4] * 1000);
    m_pType3Char->m_BBox.top = RoundAway(data[5] * 1000);
    m_pType3Char->m_bResourceMissing = m_pParser->IsResourceMissing();
  }
  VX_POSITION pos = m_pObjects->GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* obj = m_pObjects->GetNextObject(pos);
    if (!obj || obj->m_Type == PDFPAGE_SHADING) continue;
    const pdf_clip_path& clip = obj->m_ClipPath;
    // Only a lone path clip is considered. With several paths or any text, one rectangle does not
    // describe the whole clip.
    if (clip.GetPathCount() != 1 || clip.GetTextCount() != 0) continue;
    pdf_path path = clip.GetPath(0);
    if (path.IsNull() || path->GetPointCount() < 3 || !path->IsRect()) continue;
    // Points 0 and 2 of a rectangle are opposite corners. Normalize is needed because they may
    // come in either order.
    pdf_rect rect(path->GetPointX(0), path->GetPointX(2), path->GetPointY(0), path->GetPointY(2));
    rect.Normalize();
    pdf_rect box(obj->m_Left, obj->m_Right, obj->m_Bottom, obj->m_Top);
    // A clip from 0 0 to 100 100 around an object spanning 10 to 20 cuts nothing off, so removing
    // it leaves the result unchanged.
    if (rect.Contains(box)) obj->RemoveClipPath();
  }
  m_Status = Done;
}
