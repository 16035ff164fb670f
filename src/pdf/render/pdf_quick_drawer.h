// Draws the layers of a render context roughly and fast: text as light
// boxes per glyph, shadings as grey boxes, small or dense paths as filled
// boxes, tiny images as single grey pixels; nothing is clipped, blended or
// masked.
#ifndef PDF_QUICK_DRAWER_H
#define PDF_QUICK_DRAWER_H

#include <stdint.h>

#include "vx/vx_coordinates.h"
#include "vx/vx_memory.h"

class pdf_pageobject;
class pdf_pageobject_form;
class pdf_pageobject_image;
class pdf_pageobject_path;
class pdf_pageobject_shading;
class pdf_pageobject_text;
class pdf_pageobjects;
class pdf_quick_stretcher;
class pdf_render_context;
class vx_path;
class vx_render_device;
class vxi_pause;

// The grey of shadings, tiny images and objects of no known kind.
#define PDF_QUICK_GREY 0xFF808080u

class pdf_quick_drawer : public vx_object {
 public:
  pdf_quick_drawer();
  ~pdf_quick_drawer();

  pdf_quick_drawer(const pdf_quick_drawer&) = delete;
  pdf_quick_drawer& operator=(const pdf_quick_drawer&) = delete;

  // Neither is owned; both must outlive the drawing.
  void Start(pdf_render_context* context, vx_render_device* device);
  // 1 when the pause stopped the drawing (call again to go on), 0 when
  // every layer is drawn.
  int Continue(vxi_pause* pause);

  void QuickDrawText(const pdf_pageobject_text* text);
  void QuickDrawPath(const pdf_pageobject_path* path);
  int QuickDrawImage(const pdf_pageobject_image* image, vxi_pause* pause);
  void QuickDrawShading(const pdf_pageobject_shading* shading);
  void QuickDrawForm(const pdf_pageobject_form* form);
  // The matrix, when given, becomes the current matrix; no pause.
  void QuickDrawObjectList(const pdf_pageobjects* objects, const vx_matrix* matrix);
  // Strokes are not drawn apart from their paths.
  void QuickStroke(const vx_path* path, const vx_matrix* matrix, unsigned color);

  uint32_t GetLayerIndex() const { return m_LayerIndex; }
  // Forms nest one level deeper per nested drawer; 0 for the layers.
  int GetLevel() const { return m_Level; }

 private:
  // Draws one object by its kind; nothing for other kinds' pointers.
  void DrawObject(const pdf_pageobject* object);
  // Deletes the image being drawn in slices, if any.
  void DropStretcher();

  pdf_render_context* m_pContext;
  vx_render_device* m_pDevice;
  uint32_t m_LayerIndex;
  int m_ObjectIndex;  // list nodes passed in the current layer
  vx_matrix m_Matrix;
  // An image drawn in slices, owned; no operation of the drawer starts
  // one, so Continue only finishes one that exists.
  pdf_quick_stretcher* m_pStretcher;
  int m_Level;
};

#endif  // PDF_QUICK_DRAWER_H
