// In-memory object lists for renderer tests: filled rectangles, form objects
// over their own lists, a nest of forms, and a small white canvas device.
#pragma once

#include <memory>
#include <vector>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "vx/vx_dib.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace rendertest {

inline void SetFill(pdf_pageobject* object, float r, float g, float b) {
  const float values[3] = {r, g, b};
  object->m_ColorState.SetFillColor(pdf_colorspace::GetStockCS(PDFCS_DEVICERGB), values, 3);
}

// A filled rectangle (device space when drawn with no matrix) in RGB.
inline pdf_pageobject_path* Rect(float x0, float y0, float x1, float y1, float r, float g,
                                 float b) {
  pdf_pageobject_path* path = new pdf_pageobject_path;
  GetWritablePath(path->m_Path)->AppendRect(x0, y0, x1, y1);
  path->m_FillType = 2;
  path->DefaultStates();
  SetFill(path, r, g, b);
  path->CalcBoundingBox();
  return path;
}

// A form object over an in-memory list, returned in *list_out.
inline pdf_pageobject_form* Form(pdf_form** list_out) {
  pdf_pageobject_form* form = new pdf_pageobject_form;
  form->m_pForm = new pdf_form(nullptr, nullptr, nullptr);
  form->m_pForm->m_ParseState = PDFPARSE_DONE;
  form->DefaultStates();
  *list_out = form->m_pForm;
  return form;
}

inline pdf_pageobjects* ParsedList() {
  pdf_pageobjects* list = new pdf_pageobjects(1);
  list->m_ParseState = PDFPARSE_DONE;
  return list;
}

// A list nesting forms `deepest` levels down: level k draws a black column
// at x = 2k, 10 pixels high, and holds the form of level k + 1.
inline std::unique_ptr<pdf_pageobjects> FormNest(int deepest) {
  std::unique_ptr<pdf_pageobjects> top(ParsedList());
  pdf_pageobjects* list = top.get();
  std::vector<pdf_pageobject_form*> forms;
  for (int level = 0; level <= deepest; level++) {
    list->AddObject(Rect(2.0f * level, 0, 2.0f * level + 2, 10, 0, 0, 0));
    if (level == deepest) break;
    pdf_form* inner = nullptr;
    pdf_pageobject_form* form = Form(&inner);
    list->AddObject(form);
    forms.push_back(form);
    list = inner;
  }
  // Boxes from the inside out, once every list is filled.
  for (int i = (int)forms.size() - 1; i >= 0; i--) forms[i]->CalcBoundingBox();
  return top;
}

// A white bitmap with a device over it.
struct canvas {
  explicit canvas(int width = 100, int height = 20) {
    bitmap.Create(width, height, VX_DIB_Rgb32);
    bitmap.Clear(0xFFFFFFFF);
    device.Attach(&bitmap);
  }
  uint32_t At(int x, int y) const { return bitmap.GetPixel(x, y) & 0xFFFFFF; }
  int CountNotWhite() const {
    int count = 0;
    for (int y = 0; y < bitmap.GetHeight(); y++)
      for (int x = 0; x < bitmap.GetWidth(); x++)
        if (At(x, y) != 0xFFFFFF) count++;
    return count;
  }
  vx_dib bitmap;
  vx_device device;
};

}  // namespace rendertest
