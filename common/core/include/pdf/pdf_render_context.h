// The entry of the page renderer: a stack of object lists (a page's content,
// annotation appearances, a form's content), each with its matrix, drawn
// onto a render device at once or progressively in time slices.
#ifndef PDF_RENDER_CONTEXT_H
#define PDF_RENDER_CONTEXT_H

#include "pdf/pdf_render_options.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_memory.h"
#include "vx/vx_pause.h"
#include "vx/vx_system.h"
#include "vx/vx_work_budget.h"

// What an incomplete render left out, as bits: said to the user as a
// damaged file's missing parts are.
enum : int {
  // Something that could not be drawn: a bitmap, group or device not made,
  // nesting past the limits, the work budget spent.
  PDF_LEFT_OUT_DRAWING = 1,
  // An image that could not be decoded: damaged, or past the size limits.
  PDF_LEFT_OUT_IMAGE = 2,
  // A content stream that could not be read whole: damaged, or decoding
  // past the size limit.
  PDF_LEFT_OUT_CONTENT = 4,
};

class pdf_dictionary;
class pdf_document;
class pdf_page;
class pdf_oc_context;
class pdf_page_render_cache;
class pdf_pageobject;
class pdf_pageobjects;
class pdf_render_status;
class vx_dib;
class vx_render_device;

// Paints the background of an offscreen bitmap.
class pdfi_background_drawer {
 public:
  virtual ~pdfi_background_drawer() {}
  virtual void OnDrawBackground(vx_render_device* device, const vx_matrix* matrix) = 0;
};

struct pdf_render_layer {
  pdf_pageobjects* m_pObjectList;  // not owned
  vx_matrix m_Matrix;              // list space to device space
};

class pdf_render_context : public vx_object {
 public:
  pdf_render_context();
  ~pdf_render_context();

  pdf_render_context(const pdf_render_context&) = delete;
  pdf_render_context& operator=(const pdf_render_context&) = delete;

  // Document, resources and render cache from the page.
  void Create(pdf_page* page, int flag = 1);
  void Create(pdf_document* doc, pdf_page_render_cache* cache, pdf_dictionary* resources,
              int flag = 1);

  // A null matrix means identity.
  void AppendObjectList(pdf_pageobjects* objects, const vx_matrix* matrix);
  int CountLayers() const { return m_Layers.GetSize(); }
  pdf_render_layer* GetLayer(int index) { return &m_Layers[index]; }

  // Draws every layer at once; with a stop object, drawing ends there.
  void Render(vx_render_device* device, const pdf_render_options* options, const vx_matrix* matrix);
  void Render(vx_render_device* device, const pdf_pageobject* stop_object,
              const pdf_render_options* options, const vx_matrix* matrix);
  // Parses a content stream and draws it on top of the layers; length -1
  // measures a zero-terminated string. Use the context for this one call.
  void DrawStream(vx_render_device* device, const void* data, int length, const vx_matrix* matrix);
  // Appends a layer and draws all layers.
  void DrawObjectList(vx_render_device* device, pdf_pageobjects* objects, const vx_matrix* matrix,
                      const pdf_render_options* options);
  // Draws into the bitmap what lies under the stop object, over white.
  void GetBackground(vx_dib* bitmap, const pdf_pageobject* stop_object,
                     const pdf_render_options* options, vx_matrix* matrix);
  // A rough, fast drawing of every layer: glyph boxes, grey shadings,
  // no clipping, blending or masks.
  void QuickDraw(vx_render_device* device);

  // What options without an optional-content context show: the document's
  // default configuration for viewing (`print` 0) or printing, evaluated
  // once per context; null when the document has no optional content.
  // A caller shows another state by setting the options' context.
  pdfi_oc_context* GetDefaultOCContext(int print);

  // Non-zero once a render through this context left something undrawn
  // (a bitmap or device it needed could not be made, or the work budget
  // ran out).
  int IsRenderIncomplete() const { return m_bIncomplete; }
  // What it left out, PDF_LEFT_OUT_ bits.
  int GetRenderLeftOut() const { return m_LeftOut; }

  // The work one render may spend (PDF_RENDER_WORK_BUDGET by default); each
  // Render call, and each progressive render, starts with all of it.
  void SetWorkBudget(int64_t units) { m_WorkBudget = units; }
  int64_t GetWorkBudget() const { return m_WorkBudget; }
  // What the last render spent of it.
  int64_t GetWorkSpent() const { return m_WorkBudget - (m_Work.m_Left < 0 ? 0 : m_Work.m_Left); }
  // Starts a render's spending afresh.
  void StartWork() {
    m_Work = vx_work_budget(m_WorkBudget);
    m_Jbig2Work = 0;
  }
  // The work the page's JBIG2 images spent together (VX_Jbig2SetPageWork):
  // one budget for the page, however many images it draws.
  int64_t* GetJbig2Work() { return &m_Jbig2Work; }
  vx_work_budget* GetWork() { return &m_Work; }
  const vx_work_budget* GetWork() const { return &m_Work; }

  pdf_document* m_pDocument;
  pdf_dictionary* m_pPageResources;
  pdf_page_render_cache* m_pPageCache;
  pdfi_background_drawer* m_pBackgroundDrawer;
  int m_Flag;
  int m_bIncomplete;
  int m_LeftOut = 0;
  // A draw of rows m_BandTop to m_BandBottom - 1 of a taller bitmap on
  // m_pBandDevice (none: null) sets m_bClipCutBuffer once an object went
  // through an offscreen bitmap that the band's top or bottom edge cut, or
  // was a shading or a tiling pattern laid out from a box so cut: it then
  // ends at that edge, so its pixels can round apart from those of a draw
  // of every row. m_ClipCutTop and m_ClipCutBottom are the
  // rows the bitmaps cut so would span uncut (the highest top, the lowest
  // bottom; valid when m_bClipCutBuffer).
  const void* m_pBandDevice = nullptr;
  int m_BandTop = 0;
  int m_BandBottom = 0;
  int m_bClipCutBuffer = 0;
  int m_ClipCutTop = 0;
  int m_ClipCutBottom = 0;
  // Type 3 glyph contents being drawn, one inside the other.
  int m_Type3Nesting;

 private:
  vx_array_tmpl<pdf_render_layer> m_Layers;
  pdf_oc_context* m_pDefaultOC[2];  // owned; view and print
  int64_t m_WorkBudget;
  vx_work_budget m_Work;
  int64_t m_Jbig2Work = 0;
};

// Progressive renderer statuses.
#define PDF_RENDER_READY 0
#define PDF_RENDER_TOBECONTINUED 1
#define PDF_RENDER_DONE 2
#define PDF_RENDER_FAILED 3

// Objects drawn between two questions to the pause object.
#define PDF_RENDER_PAUSE_STEP 100

class pdf_progressive_renderer {
 public:
  pdf_progressive_renderer();
  ~pdf_progressive_renderer();

  pdf_progressive_renderer(const pdf_progressive_renderer&) = delete;
  pdf_progressive_renderer& operator=(const pdf_progressive_renderer&) = delete;

  // Only from status 0; a null context or device fails (status 3).
  void Start(pdf_render_context* context, vx_render_device* device,
             const pdf_render_options* options, vxi_pause* pause, int drop_objects = 0);
  void Continue(vxi_pause* pause);
  // Ends a layer being drawn; the status goes back to 0.
  void Clear();
  // Percentage of the layers' objects passed.
  int EstimateProgress() const;
  int GetStatus() const { return m_Status; }
  // Non-zero when the render finished with something left undrawn.
  int IsIncomplete() const { return m_bIncomplete; }
  // What was left out, PDF_LEFT_OUT_ bits.
  int GetLeftOut() const { return m_LeftOut; }

  int m_Status;

 private:
  void CloseLayer();
  void ContinueLayers(vxi_pause* pause);

  pdf_render_context* m_pContext;
  vx_render_device* m_pDevice;
  const pdf_render_options* m_pOptions;
  int m_bDropObjects;
  pdf_render_status* m_pRenderer;
  pdf_rect m_ClipRect;
  uint32_t m_LayerIndex;
  int m_ObjectIndex;
  VX_POSITION m_ObjectPos;
  VX_POSITION m_PrevLastPos;
  int m_bIncomplete;
  int m_LeftOut = 0;
};

#endif  // PDF_RENDER_CONTEXT_H
