/*
 * Draws the layers of a context, each an object list with a matrix, onto a device. Render parses
 * and draws them in one call, while the progressive renderer does the same in slices and picks up
 * objects as parsing delivers them. Both give the device the context's work budget for the
 * duration of their drawing and put the former one back, and both record whether something was
 * left out. Layers point at lists they do not own, so a list must live until its last drawing.
 */
#include "pdf/pdf_render_context.h"

#include <string.h>

#include <memory>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_ocg.h"
#include "pdf/pdf_page.h"
#include "render/pdf_quick_drawer.h"
#include "render/pdf_render_status.h"
#include "vx/vx_jbig2.h"
#include "vx/vx_render_device.h"

// ------------------------------------------------------------ parsing

void PDF_ContinueParseList(pdf_pageobjects* objects, vxi_pause* pause, int level) {
  if (!objects || objects->IsParsed()) return;
  // A form stream is started as a form and a mere dictionary as a page; a list with neither gets
  // no parser and counts as done below.
  if (objects->m_ParseState == PDFPARSE_NOTSTARTED) {
    if (objects->m_pFormStream)
      static_cast<pdf_form*>(objects)->StartParse(nullptr, nullptr, nullptr, nullptr, level);
    else if (objects->m_pFormDict)
      static_cast<pdf_page*>(objects)->StartParse(nullptr);
  }
  if (!objects->m_pParser) {
    // Nothing to parse (no content, or a list filled by its owner).
    objects->m_ParseState = PDFPARSE_DONE;
    return;
  }
  objects->ContinueParse(pause);
}

// Without a pause to stop for, the whole parse is asked for in one call.
void PDF_ParseObjectList(pdf_pageobjects* objects, int level) {
  PDF_ContinueParseList(objects, nullptr, level);
}

// ------------------------------------------------------------ context

pdf_render_context::pdf_render_context()
    : m_pDocument(nullptr),
      m_pPageResources(nullptr),
      m_pPageCache(nullptr),
      m_pBackgroundDrawer(nullptr),
      m_Flag(0),
      m_bIncomplete(0),
      m_Type3Nesting(0),
      m_pDefaultOC{nullptr, nullptr},
      m_WorkBudget(PDF_RENDER_WORK_BUDGET) {}

pdf_render_context::~pdf_render_context() {
  delete m_pDefaultOC[0];
  delete m_pDefaultOC[1];
}

// Built on first request, one for viewing and one for printing, and kept until the context goes.
// Null means that the document has no OCProperties; that answer is not stored, so the check runs
// again next time.
pdfi_oc_context* pdf_render_context::GetDefaultOCContext(int print) {
  const int slot = print ? 1 : 0;
  if (m_pDefaultOC[slot]) return m_pDefaultOC[slot];
  pdf_dictionary* root = m_pDocument ? m_pDocument->GetRoot() : nullptr;
  if (!root || !root->GetDict("OCProperties")) return nullptr;
  m_pDefaultOC[slot] =
      new pdf_oc_context(m_pDocument, print ? pdf_oc_context::Print : pdf_oc_context::View);
  return m_pDefaultOC[slot];
}

void pdf_render_context::Create(pdf_page* page, int flag) {
  m_pDocument = page->m_pDocument;
  m_pPageResources = page->m_pPageResources;
  m_pPageCache = page->m_pPageRender;
  m_Flag = flag;
}

void pdf_render_context::Create(pdf_document* doc, pdf_page_render_cache* cache,
                                pdf_dictionary* resources, int flag) {
  m_pDocument = doc;
  m_pPageCache = cache;
  m_pPageResources = resources;
  m_Flag = flag;
}

// The layer keeps the pointer and a copy of the matrix. Without a matrix the layer's default one
// stands.
void pdf_render_context::AppendObjectList(pdf_pageobjects* objects, const vx_matrix* matrix) {
  pdf_render_layer layer;
  layer.m_pObjectList = objects;
  if (matrix) layer.m_Matrix = *matrix;
  m_Layers.Add(layer);
}

void pdf_render_context::Render(vx_render_device* device, const pdf_render_options* options,
                                const vx_matrix* matrix) {
  Render(device, nullptr, options, matrix);
}

void pdf_render_context::Render(vx_render_device* device, const pdf_pageobject* stop_object,
                                const pdf_render_options* options, const vx_matrix* matrix) {
  StartWork();
  // The budget and the JBIG2 counter may belong to an outer render on the same device or thread,
  // so both are saved and put back after the loop.
  vx_work_budget* before = device->GetWorkBudget();
  device->SetWorkBudget(&m_Work);
  VX_INT64* jbig2_before = VX_Jbig2SetPageWork(&m_Jbig2Work);
  for (int i = 0; i < m_Layers.GetSize(); i++) {
    pdf_render_layer& layer = m_Layers[i];
    device->SaveState();
    vx_matrix object_matrix = layer.m_Matrix;
    // The layer's matrix applies first, then the caller's: with a layer scale of 2 and a shift of
    // 10, x = 5 becomes 10 and then 20.
    if (matrix) object_matrix.Concat(*matrix);
    PDF_ParseObjectList(layer.m_pObjectList, 0);
    // Read after the parse, so that flags set while parsing are seen.
    const int group = layer.m_pObjectList ? layer.m_pObjectList->m_Transparency : 0;
    pdf_render_status status(0, this, device, matrix, stop_object, nullptr, nullptr, options, group,
                             0, 0);
    if (group & PDFTRANS_KNOCKOUT) status.StartListKnockout(group & PDFTRANS_ISOLATED);
    status.RenderObjectList(layer.m_pObjectList, &object_matrix);
    // Set but not cleared in this loop, so one incomplete layer marks the whole context.
    if (status.IsIncomplete() || m_Work.IsCut()) m_bIncomplete = 1;
    m_LeftOut |= status.GetLeftOut() | (m_Work.IsCut() ? PDF_LEFT_OUT_DRAWING : 0);
    const int stopped = status.m_bStopped;
    device->RestoreState(0);
    // The stop object was reached, so later layers, which lie above it, are not drawn. The device
    // state has been restored by then.
    if (stopped) break;
  }
  VX_Jbig2SetPageWork(jbig2_before);
  device->SetWorkBudget(before);
}

void pdf_render_context::DrawStream(vx_render_device* device, const void* data, int length,
                                    const vx_matrix* matrix) {
  if (!data || length == 0) return;
  // A negative length means zero-terminated text.
  if (length < 0) length = (int)strlen((const char*)data);
  std::unique_ptr<pdf_pageobjects> objects(new pdf_pageobjects(1));
  objects->m_pDocument = m_pDocument;
  objects->m_pResources = m_pPageResources;
  objects->m_pPageResources = m_pPageResources;
  {
    // The inner block ends the parser's life before the list is drawn.
    pdf_stream_content_parser parser;
    parser.PrepareParse(m_pDocument, m_pPageResources, nullptr, objects.get(), m_pPageResources,
                        nullptr, nullptr, nullptr, 0);
    parser.Parse((const uint8_t*)data, (uint32_t)length, 0);
  }
  // Keeps Render from trying to parse a list that was filled here by hand.
  objects->m_ParseState = PDFPARSE_DONE;
  AppendObjectList(objects.get(), matrix);
  // Render goes over the whole layer list, so layers appended earlier are drawn as well, beneath
  // this one.
  Render(device, nullptr, nullptr, nullptr);
  // The list goes with this call; so does its layer.
  m_Layers.RemoveAt(m_Layers.GetSize() - 1);
}

void pdf_render_context::DrawObjectList(vx_render_device* device, pdf_pageobjects* objects,
                                        const vx_matrix* matrix,
                                        const pdf_render_options* options) {
  // The layer stays in the context after the call, so the list must outlive any further Render as
  // well.
  AppendObjectList(objects, matrix);
  Render(device, nullptr, options, nullptr);
}

// Paints the backdrop first, white unless a background drawer is set, then renders up to the stop
// object, giving what lies behind that object.
void pdf_render_context::GetBackground(vx_dib* bitmap, const pdf_pageobject* stop_object,
                                       const pdf_render_options* options, vx_matrix* matrix) {
  vx_device device;
  device.Attach(bitmap);
  if (m_pBackgroundDrawer)
    m_pBackgroundDrawer->OnDrawBackground(&device, matrix);
  else {
    const vx_rect whole(0, 0, bitmap->GetWidth(), bitmap->GetHeight());
    device.FillRect(&whole, 0xFFFFFFFF);
  }
  Render(&device, stop_object, options, matrix);
}

void pdf_render_context::QuickDraw(vx_render_device* device) {
  pdf_quick_drawer drawer;
  drawer.Start(this, device);
  drawer.Continue(nullptr);
}

// ------------------------------------------------------------ progressive

pdf_progressive_renderer::pdf_progressive_renderer()
    : m_Status(PDF_RENDER_READY),
      m_pContext(nullptr),
      m_pDevice(nullptr),
      m_pOptions(nullptr),
      m_bDropObjects(0),
      m_pRenderer(nullptr),
      m_LayerIndex(0),
      m_ObjectIndex(0),
      m_ObjectPos(nullptr),
      m_PrevLastPos(nullptr),
      m_bIncomplete(0) {}

pdf_progressive_renderer::~pdf_progressive_renderer() { Clear(); }

// An existing renderer implies one SaveState on the device, so both are undone together. Back in
// the ready state, the object can be started again.
void pdf_progressive_renderer::Clear() {
  if (m_pRenderer) {
    delete m_pRenderer;
    m_pRenderer = nullptr;
    m_pDevice->RestoreState(0);
  }
  m_Status = PDF_RENDER_READY;
}

void pdf_progressive_renderer::Start(pdf_render_context* context, vx_render_device* device,
                                     const pdf_render_options* options, vxi_pause* pause,
                                     int drop_objects) {
  // Only a ready renderer can start. A second Start without Clear turns the status to failed, and
  // Continue then does nothing.
  if (m_Status != PDF_RENDER_READY || !context || !device) {
    m_Status = PDF_RENDER_FAILED;
    return;
  }
  m_pContext = context;
  m_pDevice = device;
  m_pOptions = options;
  m_bDropObjects = drop_objects;
  m_Status = PDF_RENDER_TOBECONTINUED;
  m_LayerIndex = 0;
  m_ObjectIndex = 0;
  m_ObjectPos = nullptr;
  m_PrevLastPos = nullptr;
  m_bIncomplete = 0;
  m_LeftOut = 0;
  // Once per render, not per slice: the budget is spent across all calls of Continue.
  context->StartWork();
  Continue(pause);
}

// Gathers what the layer left out, frees its renderer and moves to the next layer. It also serves
// layers without a list or without objects, for which no renderer was made and no device state
// saved.
void pdf_progressive_renderer::CloseLayer() {
  // A list whose content was cut or could not be read is incomplete even
  // when nothing of it was left to draw.
  pdf_render_layer* layer = m_LayerIndex < (uint32_t)m_pContext->CountLayers()
                                ? m_pContext->GetLayer(m_LayerIndex)
                                : nullptr;
  const pdf_pageobjects* list = layer ? layer->m_pObjectList : nullptr;
  if (list && list->m_bNestingCut) {
    m_bIncomplete = 1;
    m_LeftOut |= PDF_LEFT_OUT_DRAWING;
  }
  if (list && list->m_bContentUnread) {
    m_bIncomplete = 1;
    m_LeftOut |= PDF_LEFT_OUT_CONTENT;
  }
  if (m_pRenderer) {
    if (m_pRenderer->IsIncomplete()) m_bIncomplete = 1;
    m_LeftOut |= m_pRenderer->GetLeftOut();
    delete m_pRenderer;
    m_pRenderer = nullptr;
    m_pDevice->RestoreState(0);
  }
  // Null positions tell ContinueLayers to begin the next layer at its first object.
  m_ObjectPos = nullptr;
  m_PrevLastPos = nullptr;
  m_LayerIndex++;
  m_ObjectIndex = 0;
}

void pdf_progressive_renderer::Continue(vxi_pause* pause) {
  if (m_Status != PDF_RENDER_TOBECONTINUED) return;
  // The device may draw for others between slices: it carries this
  // render's budget only while a slice runs.
  struct budget_scope {
    budget_scope(vx_render_device* device, vx_work_budget* budget, int64_t* jbig2)
        : m_pDevice(device),
          m_pBefore(device->GetWorkBudget()),
          m_pJbig2Before(VX_Jbig2SetPageWork(jbig2)) {
      device->SetWorkBudget(budget);
    }
    ~budget_scope() {
      m_pDevice->SetWorkBudget(m_pBefore);
      VX_Jbig2SetPageWork(m_pJbig2Before);
    }
    vx_render_device* m_pDevice;
    vx_work_budget* m_pBefore;
    VX_INT64* m_pJbig2Before;
  } scope(m_pDevice, m_pContext->GetWork(), m_pContext->GetJbig2Work());
  ContinueLayers(pause);
  // Checked after each slice, since the budget can run out in the middle of a layer.
  if (m_pContext->GetWork()->IsCut()) {
    m_bIncomplete = 1;
    m_LeftOut |= PDF_LEFT_OUT_DRAWING;
  }
}

// Draws in batches. m_ObjectPos is the next object of the current batch, null between batches;
// m_PrevLastPos is the last object of the batch. Each return before the end leaves the status at
// to be continued, with the members saying where to resume.
void pdf_progressive_renderer::ContinueLayers(vxi_pause* pause) {
  while (m_LayerIndex < (uint32_t)m_pContext->CountLayers()) {
    pdf_render_layer* layer = m_pContext->GetLayer(m_LayerIndex);
    pdf_pageobjects* list = layer->m_pObjectList;
    if (!list) {
      CloseLayer();
      continue;
    }
    if (!m_ObjectPos) {
      if (list->GetLastObjectPosition() == m_PrevLastPos) {
        if (!list->IsParsed()) {
          PDF_ContinueParseList(list, pause, 0);
          // The parser stopped before delivering anything new, so there is nothing to draw in this
          // slice.
          if (!list->IsParsed() && list->GetLastObjectPosition() == m_PrevLastPos) return;
        }
      }
      if (list->GetLastObjectPosition() != m_PrevLastPos) {
        // The new batch begins right after the old tail. If A to C were drawn and D and E have
        // been parsed since, next moves from C to D and the tail becomes E.
        VX_POSITION next = m_PrevLastPos;
        if (next)
          list->GetNextObject(next);
        else
          next = list->GetFirstObjectPosition();
        m_ObjectPos = next;
        m_PrevLastPos = list->GetLastObjectPosition();
      }
      if (!m_ObjectPos) {
        CloseLayer();
        continue;
      }
    }
    // Made at the first object and kept across batches and slices, so the device state is saved
    // once per layer and CloseLayer restores it once.
    if (!m_pRenderer) {
      m_ObjectIndex = 0;
      m_pRenderer =
          new pdf_render_status(0, m_pContext, m_pDevice, nullptr, nullptr, nullptr, nullptr,
                                m_pOptions, list->m_Transparency, m_bDropObjects, 0);
      if (list->m_Transparency & PDFTRANS_KNOCKOUT)
        m_pRenderer->StartListKnockout(list->m_Transparency & PDFTRANS_ISOLATED);
      m_pDevice->SaveState();
      // The clip is brought into the coordinates of the list, so object bounds can be compared
      // without transforming each one.
      m_ClipRect = PDF_CullBox(m_pDevice->GetClipBox(), layer->m_Matrix);
    }
    int countdown = PDF_RENDER_PAUSE_STEP;
    while (m_ObjectPos) {
      VX_POSITION here = m_ObjectPos;
      pdf_pageobject* object = list->GetObjectAt(here);
      bool drawn = false;
      if (object && object->m_Left <= m_ClipRect.right && object->m_Right >= m_ClipRect.left &&
          object->m_Bottom <= m_ClipRect.top && object->m_Top >= m_ClipRect.bottom) {
        // A nonzero result means that the object was interrupted. m_ObjectPos has not moved, so
        // the next slice continues the same object.
        if (m_pRenderer->ContinueSingleObject(object, &layer->m_Matrix, pause)) return;
        drawn = true;
        // Shadings and forms can be costly, so one of them is enough to ask the pause; other
        // objects count down first.
        if (object->m_Type == PDFPAGE_SHADING || object->m_Type == PDFPAGE_FORM)
          countdown = 0;
        else
          countdown--;
      }
      m_ObjectIndex++;
      // Advance before the object is dropped below, and before a pause can return, so a finished
      // object is not drawn again.
      list->GetNextObject(m_ObjectPos);
      // The batch ends at the tail seen when it began: objects a nested
      // render parsed meanwhile come as the next batch, drawn once.
      if (here == m_PrevLastPos) m_ObjectPos = nullptr;
      if (m_bDropObjects) list->ReplaceObject(here, nullptr);
      if (drawn && countdown <= 0) {
        countdown = PDF_RENDER_PAUSE_STEP;
        if (pause && pause->NeedToPauseNow()) return;
      }
    }
    // The batch is used up but more content is to come: the caller gets control back and the next
    // Continue parses further.
    if (!list->IsParsed()) return;
    // Objects that arrived while this layer was being drawn come next.
    if (list->GetLastObjectPosition() != m_PrevLastPos) continue;
    CloseLayer();
  }
  m_Status = PDF_RENDER_DONE;
}

// Example: with layers of 40 and 60 objects and 15 passed in the second, the result is (40 + 15) *
// 100 / 100 = 55. The total counts only objects parsed so far, so the figure can fall when more
// arrive.
int pdf_progressive_renderer::EstimateProgress() const {
  if (!m_pContext) return 0;
  int64_t total = 0, done = 0;
  for (int i = 0; i < m_pContext->CountLayers(); i++) {
    pdf_pageobjects* list = m_pContext->GetLayer(i)->m_pObjectList;
    const int count = list ? list->CountObjects() : 0;
    total += count;
    if ((uint32_t)i < m_LayerIndex)
      done += count;
    else if ((uint32_t)i == m_LayerIndex)
      done += m_ObjectIndex;
  }
  return total ? (int)(done * 100 / total) : 0;
}
