// A page of a document: its dictionary with the attributes inherited through
// the page tree, its visible box, its size after its own rotation, the
// matrix to an upright box, and the list of its page objects.
//
// Thread contract: a page belongs to the thread that uses its document.
#ifndef PDF_PAGE_H
#define PDF_PAGE_H

#include <pthread.h>

#include "pdf/pdf_pageobjects.h"

class pdf_page_render_cache;

// The US Letter box a page without any MediaBox gets.
#define PDF_DEFAULT_PAGE_WIDTH 612.0f
#define PDF_DEFAULT_PAGE_HEIGHT 792.0f

class pdf_page : public pdf_pageobjects {
 public:
  pdf_page();
  ~pdf_page();

  // Binds the page. Call once. `render_cache` asks for the renderer's
  // per-page cache (made when the rendering layer provides one).
  void Load(pdf_document* doc, pdf_dictionary* page_dict, VX_BOOL render_cache = TRUE);

  // An inheritable attribute: the page's own, else its nearest ancestor's;
  // null when absent. The walk stops at a self-parent, after 1000
  // dictionaries, and at a node it has already seen.
  pdf_object* GetPageAttr(const vx_stringc& key) const;
  // The inherited BleedBox as read, else the visible box.
  pdf_rect GetBleedBox() const;

  float GetPageWidth() const { return m_PageWidth; }
  float GetPageHeight() const { return m_PageHeight; }
  pdf_rect GetPageBBox() const { return m_BBox; }
  const vx_matrix& GetPageMatrix() const { return m_PageMatrix; }
  // The page's own rotation in quarter turns clockwise, 0 to 3.
  int GetRotation() const { return m_Rotation; }
  // The media and crop boxes as read (US Letter when the page has neither;
  // the crop box defaults to the media box).
  pdf_rect GetMediaBox() const { return m_MediaBox; }
  pdf_rect GetCropBox() const { return m_CropBox; }
  // The inherited UserUnit (points per user-space unit); 1 when absent or
  // not a positive number.
  float GetUserUnit() const;

  // PDF user space to the device rectangle (x, y, width, height) with the
  // page turned `rotate` further quarter turns clockwise. Unchanged output
  // for a page of zero width or height.
  void GetDisplayMatrix(vx_matrix& matrix, int x, int y, int width, int height, int rotate) const;
  // The same at `scale` device pixels per point in both directions, the
  // shown page's top-left corner at (x, y): a bitmap whose size was rounded
  // up to whole pixels shows the page unstretched, the spare fraction of a
  // pixel at the right and bottom.
  void GetScaledDisplayMatrix(vx_matrix& matrix, float x, float y, float scale, int rotate) const;

  void ClearRenderCache();

  // Starts a progressive parse of the content (once); ContinueParse runs it.
  void StartParse(const pdf_parse_options* options);
  // Parses the whole content at once; a parsed page stays as it is.
  void ParseContent(const pdf_parse_options* options);

  pthread_mutex_t m_PageMutex;
  float m_PageWidth;
  float m_PageHeight;
  vx_matrix m_PageMatrix;
  pdf_page_render_cache* m_pPageRender;

 private:
  pdf_rect m_MediaBox;
  pdf_rect m_CropBox;
  int m_Rotation;
};

#endif  // PDF_PAGE_H
