// Draws one object list onto one device: optional-content visibility, the
// object's clip, the transparency stage, then the drawing of each kind.
// Forms, soft masks, group bitmaps and offscreen buffers draw through a
// child status one level deeper.
#ifndef PDF_RENDER_STATUS_H
#define PDF_RENDER_STATUS_H

#include <memory>

#include "../pdf_round.h"
#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_render_options.h"
#include "vx/vx_blend.h"
#include "vx/vx_coordinates.h"

class pdf_pageobjects;
class pdf_pageobject_path;
class pdf_pageobject_form;
class pdf_pageobject_text;
class pdf_pageobject_shading;
class pdf_shading_pattern;
class pdf_color;
class pdf_tiling_pattern;
class pdf_transfer_function;
class pdf_type3_char;
class pdf_image_renderer;
class vx_dib;
class vx_path;
class vx_render_device;

// The group a knockout list's elements belong to: each element is
// composited against the group's pixels as they were before its first one.
struct pdf_knockout_group {
  const vx_dib* initial;
  // An isolated group's elements meet nothing below: each is drawn over
  // transparency and only then put over the initial pixels.
  bool isolated;
};

// Lists nested deeper than this draw nothing.
#define PDF_RENDER_MAX_LEVEL 32

class pdf_render_status {
 public:
  pdf_render_status(int level, pdf_render_context* context, vx_render_device* device,
                    const vx_matrix* device_matrix, const pdf_pageobject* stop_object,
                    const pdf_render_status* parent, const pdf_graphic_states* states,
                    const pdf_render_options* options, int group_flags, int drop_objects,
                    int std_cs, unsigned glyph_fill_argb = 0);
  ~pdf_render_status();

  pdf_render_status(const pdf_render_status&) = delete;
  pdf_render_status& operator=(const pdf_render_status&) = delete;

  void RenderObjectList(const pdf_pageobjects* objects, const vx_matrix* matrix);
  void RenderSingleObject(const pdf_pageobject* object, const vx_matrix* matrix);
  // Non-zero while an object still needs further calls.
  int ContinueSingleObject(const pdf_pageobject* object, const vx_matrix* matrix, vxi_pause* pause);
  void ProcessObjectNoClip(const pdf_pageobject* object, const vx_matrix* matrix);

  void ProcessClipPath(const pdf_clip_path& clip, const vx_matrix* matrix);
  void DrawClipPath(const pdf_clip_path& clip, const vx_matrix* matrix);
  int SelectClipPath(const pdf_pageobject_path* path, const vx_matrix* matrix, int stroke);
  pdf_graphic_states* CloneObjStates(const pdf_graphic_states* states, int stroke);

  // Colours, paths and forms.
  int ProcessPath(const pdf_pageobject_path* path, const vx_matrix* matrix);
  unsigned GetFillArgb(const pdf_pageobject* object, int ignore_glyph = 0) const;
  unsigned GetStrokeArgb(const pdf_pageobject* object) const;
  int ProcessForm(const pdf_pageobject_form* form, const vx_matrix* matrix);
  pdf_transfer_function* GetTransferFunc(pdf_object* tr) const;
  int ProcessText(const pdf_pageobject_text* text, const vx_matrix* matrix, vx_path* clip_path);
  // Type 3 glyphs: bitmap glyphs through the document's glyph cache, the
  // others drawn as their content under the glyph matrix.
  int ProcessType3Text(const pdf_pageobject_text* text, const vx_matrix* matrix);

  // Shadings and patterns.
  int ProcessShading(const pdf_pageobject_shading* object, const vx_matrix* matrix);
  void DrawShading(pdf_shading_pattern* pattern, vx_matrix* shading_matrix, vx_rect& clip,
                   int alpha, int all_white);
  void DrawShadingPattern(pdf_shading_pattern* pattern, const pdf_pageobject_path* path,
                          const vx_matrix* matrix, int stroke);
  void DrawTilingPattern(pdf_tiling_pattern* pattern, const pdf_pageobject_path* path,
                         const vx_matrix* matrix, int stroke);
  unsigned UncolouredPatternArgb(const pdf_pageobject_path* path, int stroke,
                                 unsigned fallback) const;
  void DrawPathWithPattern(const pdf_pageobject_path* path, const vx_matrix* matrix,
                           const pdf_color* color, int stroke);

  // Transparency.
  int ProcessTransparency(const pdf_pageobject* object, const vx_matrix* matrix);
  vx_dib* LoadSMask(pdf_dictionary* smask, const vx_rect* box, const vx_matrix* smask_matrix);
  void CompositeDIBitmap(vx_dib* bitmap, int left, int top, unsigned mask_argb, int bitmap_alpha,
                         VX_BlendMode blend, int group_flags);
  vx_dib* GetBackdrop(const pdf_pageobject* stop_object, const vx_rect& box, int& left, int& top,
                      int need_alpha);
  int DrawObjWithBlend(const pdf_pageobject* object, const vx_matrix* matrix);
  void DrawObjWithBackground(const pdf_pageobject* object, const vx_matrix* matrix);
  void DitherObjectArea(const pdf_pageobject* object, const vx_matrix* matrix);
  // One element of the knockout group m_pKnockout: composited against the
  // group's initial pixels. 0 when those pixels cannot be mixed here.
  int DrawKnockoutElement(const pdf_pageobject* object, const vx_matrix* matrix);
  // Makes the list this status draws a knockout group of its own over the
  // device's present pixels (a page whose group is a knockout group).
  void StartListKnockout(int isolated);

  // Non-zero when some object could not be drawn completely (a bitmap or
  // device that could not be made); children report into their parent.
  int IsIncomplete() const { return m_bIncomplete; }
  // What was left out, PDF_LEFT_OUT_ bits.
  int GetLeftOut() const { return m_LeftOut; }

  pdf_render_options m_Options;
  pdf_render_context* m_pContext;
  int m_bStopped;
  int m_Level;
  vx_render_device* m_pDevice;
  vx_matrix m_DeviceMatrix;
  pdf_clip_path m_LastClipPath;
  const pdf_pageobject* m_pCurObj;
  const pdf_pageobject* m_pStopObj;
  pdf_graphic_states m_InitialStates;
  int m_bPrint;
  int m_Transparency;
  int m_DitherBits;
  int m_bDropObjects;
  int m_bStdCS;
  unsigned m_T3FillColor;
  const pdf_type3_char* m_pType3Char;  // the glyph this status draws, if any
  VX_BlendMode m_curBlend;
  int m_bIncomplete;
  int m_LeftOut = 0;
  // The image a progressive render is drawing in slices; owned.
  pdf_image_renderer* m_pImageRenderer;
  // The knockout group whose elements this list's objects are, or null;
  // forms pass it on to their contents.
  pdf_knockout_group* m_pKnockout;
  // The group StartListKnockout made, and its initial pixels.
  pdf_knockout_group m_ListKnockout;
  std::unique_ptr<vx_dib> m_pListInitial;
  // The fill and stroke alphas and the blend mode a form that is no group
  // of its own was drawn with: they apply to each of its objects. 1, 1 and
  // normal otherwise.
  float m_InheritedFillAlpha;
  float m_InheritedStrokeAlpha;
  int m_InheritedBlend;

  // Marks this status (and so the render) as not completely drawn.
  void SetIncomplete(int what = PDF_LEFT_OUT_DRAWING) {
    m_bIncomplete = 1;
    m_LeftOut |= what;
  }
  // Takes what a nested status left out.
  void TakeLeftOut(const pdf_render_status& child) {
    if (child.IsIncomplete()) SetIncomplete(child.GetLeftOut());
  }
  // The object's box on the device cut to the device's clip, for an
  // offscreen bitmap drawn from the box's corner; notes on the context
  // when the edge of the band being drawn moved that corner.
  vx_rect BufferBox(const pdf_pageobject* object, const vx_matrix* matrix);
  // Tells a band draw (see pdf_render_context::m_pBandDevice) that
  // something drawn over `box`, the part of `whole` inside the clip, is
  // laid out from the clip's edges: a band edge that cuts it would move
  // its pixels.
  void NoteBandCut(const vx_rect& whole, const vx_rect& box);
  // Takes `units` of the render's work budget: false (and the render
  // incomplete) once it is spent, when what they pay for is not drawn.
  bool SpendWork(int64_t units);
  bool IsOverBudget() const;

 private:
  void TakeChildResult(const pdf_render_status& child);
  // Takes the object's clip off the device before a bitmap that carries it
  // is put there.
  void DropClip();
};

// The part of user space worth walking for a device clip box: the box
// grown by a margin and taken through the inverse of `matrix`. An object's
// box is its outline, while its ink reaches a little further (glyph
// bitmaps, anti-aliased edges): without the margin an object just outside
// the box would be skipped though it inks the box's edge row.
pdf_rect PDF_CullBox(const vx_rect& clip, const vx_matrix& matrix);

// Parses a list that is not parsed yet (a page's content or a form's
// stream) all at once.
void PDF_ParseObjectList(pdf_pageobjects* objects, int level);
// Parses more of a list, pausing when the pause object asks.
void PDF_ContinueParseList(pdf_pageobjects* objects, vxi_pause* pause, int level);

#endif  // PDF_RENDER_STATUS_H
