// Page objects: the drawable items of a page or form content stream (text,
// path, image, shading, form placement, inline-image runs), each with its
// graphic state, its marked-content tags and its box in the holding list's
// space. Text objects are in pdf_textobj.h.
#ifndef PDF_PAGEOBJ_H
#define PDF_PAGEOBJ_H

#include "pdf/pdf_graphicstate.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_form;
class pdf_image;
class pdf_object;
class pdf_shading_pattern;
class vx_dib;

// ------------------------------------------------------------ content marks
class pdf_content_mark_item {
 public:
  enum param_type : int { None = 0, PropertiesDict = 1, DirectDict = 2, MCID = 3 };

  pdf_content_mark_item() : m_ParamType(None), m_pParam(nullptr), m_MCID(0) {}
  // An owned dictionary is cloned; other parameters are copied as they are.
  pdf_content_mark_item(const pdf_content_mark_item& src);
  pdf_content_mark_item& operator=(const pdf_content_mark_item&) = delete;
  ~pdf_content_mark_item();

  const vx_string& GetName() const { return m_MarkName; }
  int GetParamType() const { return m_ParamType; }
  pdf_dictionary* GetParam() const { return m_pParam; }
  int GetMCID() const { return m_MCID; }

  vx_string m_MarkName;
  int m_ParamType;
  pdf_dictionary* m_pParam;  // types 1 and 2
  int m_MCID;                // type 3
};

class pdf_content_mark_data : public vx_object {
 public:
  pdf_content_mark_data() : m_RefCount(1) {}
  pdf_content_mark_data(const pdf_content_mark_data& src);
  pdf_content_mark_data& operator=(const pdf_content_mark_data&) = delete;
  ~pdf_content_mark_data();

  int CountItems() const { return m_Marks.GetSize(); }
  const pdf_content_mark_item& GetItem(int index) const { return *m_Marks[index]; }
  // The MCID of the first item that has one, -1 when none does.
  int GetMCID() const;
  // Appends an item: type 0 without properties, type 3 when they hold an
  // MCID, else the dictionary itself (1) or, with `copy`, a clone (2).
  void AddMark(const vx_stringc& name, pdf_dictionary* dict, VX_BOOL copy);
  void DeleteLastMark();
  // Removes the first item of that name.
  void DeleteMark(const vx_stringc& name);

  vx_array_tmpl<pdf_content_mark_item*> m_Marks;  // outermost first, owned
  int m_RefCount;
};

class pdf_content_mark : public pdf_shared_handle<pdf_content_mark_data> {
 public:
  // Shares the other handle's record.
  void AssignRef(const pdf_content_mark& other) { *this = other; }
  VX_BOOL HasMark(const vx_stringc& name) const;
  // For the first item of that name: 1, and its dictionary (types 1 and 2)
  // or null; 0 when no item has it.
  VX_BOOL LookupMark(const vx_stringc& name, pdf_dictionary*& dict) const;
};

// ------------------------------------------------------------ page objects
#define PDFPAGE_TEXT 1
#define PDFPAGE_PATH 2
#define PDFPAGE_IMAGE 3
#define PDFPAGE_SHADING 4
#define PDFPAGE_FORM 5
#define PDFPAGE_INLINES 6

class pdf_pageobject : public pdf_graphic_states {
 public:
  // A new object of type 1 to 5 with empty states, zero box and no marks;
  // null for any other type.
  static pdf_pageobject* Create(int type);
  // Deletes the object; null is ignored.
  void Release() { delete this; }

  virtual void Transform(const vx_matrix& matrix) = 0;
  // Copies the kind's own data from an object of the same kind.
  virtual void CopyData(const pdf_pageobject* src) { (void)src; }
  ~pdf_pageobject() override {}

  // A new object of the same kind with this one's data, states and box;
  // content marks are not carried over. Null for kinds without a clone.
  pdf_pageobject* Clone() const;
  // Takes data, states and box of an object of the same kind; otherwise
  // nothing.
  void Copy(const pdf_pageobject* src);

  void RemoveClipPath() { m_ClipPath.SetNull(); }
  void AppendClipPath(pdf_path path, int type, VX_BOOL merge) {
    m_ClipPath.AppendPath(path, type, merge);
  }
  void CopyClipPath(const pdf_pageobject* other) { m_ClipPath = other->m_ClipPath; }
  // Transforms the clip path; the box is not changed.
  void TransformClipPath(const vx_matrix& matrix);
  // The box, mapped through the matrix when given, rounded outward.
  vx_rect GetBBox(const vx_matrix* matrix) const;
  void RecalcBBox();

  int m_Type;
  float m_Left, m_Right, m_Top, m_Bottom;
  pdf_content_mark m_ContentMark;

 protected:
  explicit pdf_pageobject(int type) : m_Type(type), m_Left(0), m_Right(0), m_Top(0), m_Bottom(0) {}
  // Stores the axis-aligned box of a rectangle mapped through a matrix.
  void SetBoxFrom(pdf_rect rect, const vx_matrix& matrix);
};

class pdf_pageobject_path : public pdf_pageobject {
 public:
  pdf_pageobject_path() : pdf_pageobject(PDFPAGE_PATH), m_FillType(0), m_bStroke(0) {}

  void Transform(const vx_matrix& matrix) override;
  void CopyData(const pdf_pageobject* src) override;
  // Shares the graph state, then recomputes the box.
  void SetGraphState(const pdf_graph_state& state);
  void CalcBoundingBox();

  pdf_path m_Path;
  int m_FillType;  // 0 none, 1 even-odd, 2 non-zero winding
  int m_bStroke;
  vx_matrix m_Matrix;
};

class pdf_pageobject_image : public pdf_pageobject {
 public:
  pdf_pageobject_image() : pdf_pageobject(PDFPAGE_IMAGE), m_pImage(nullptr) {}
  ~pdf_pageobject_image() override;

  void Transform(const vx_matrix& matrix) override;
  void CopyData(const pdf_pageobject* src) override;
  void CalcBoundingBox();

  pdf_image* m_pImage;
  vx_matrix m_Matrix;  // unit square to list space
};

class pdf_pageobject_shading : public pdf_pageobject {
 public:
  pdf_pageobject_shading() : pdf_pageobject(PDFPAGE_SHADING), m_pShading(nullptr) {}

  void Transform(const vx_matrix& matrix) override;
  void CopyData(const pdf_pageobject* src) override;
  void CalcBoundingBox();

  pdf_shading_pattern* m_pShading;  // the document's pattern cache owns it
  vx_matrix m_Matrix;
};

class pdf_pageobject_form : public pdf_pageobject {
 public:
  pdf_pageobject_form() : pdf_pageobject(PDFPAGE_FORM), m_pForm(nullptr) {}
  ~pdf_pageobject_form() override;

  // Needs its form, as CalcBoundingBox does; without one only the matrix
  // changes.
  void Transform(const vx_matrix& matrix) override;
  void CopyData(const pdf_pageobject* src) override;
  void CalcBoundingBox();

  pdf_form* m_pForm;   // one share of it owned
  vx_matrix m_Matrix;  // form space to list space
};

class pdf_pageobject_inlineimages : public pdf_pageobject {
 public:
  pdf_pageobject_inlineimages()
      : pdf_pageobject(PDFPAGE_INLINES), m_pStream(nullptr), m_pBitmap(nullptr) {}
  ~pdf_pageobject_inlineimages() override;

  void Transform(const vx_matrix& matrix) override { (void)matrix; }
  // Appends a placement; the box grows to hold its unit square.
  void AddMatrix(const vx_matrix& matrix);

  pdf_object* m_pStream;  // owned
  vx_dib* m_pBitmap;      // owned; made by the renderer
  vx_array_tmpl<vx_matrix> m_Matrices;
};

#endif  // PDF_PAGEOBJ_H
