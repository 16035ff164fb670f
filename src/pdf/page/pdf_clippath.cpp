// Clip paths: the clipping paths and clipping-text groups of a graphic state.
#include <string.h>

#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_textobj.h"

// Path arrays start with this many entries and double.
static const int kPathStep = 8;

// Rounds a count up to a whole number of steps with integer division: 1 gives 8, 8 stays 8 and 9
// gives 16.
static int RoundUpToStep(int n) { return (n + kPathStep - 1) / kPathStep * kPathStep; }

pdf_clip_path_data::pdf_clip_path_data()
    : m_PathCount(0),
      m_PathAlloc(0),
      m_pPathList(nullptr),
      m_pTypeList(nullptr),
      m_TextCount(0),
      m_pTextList(nullptr),
      m_RefCount(1) {}

// Builds an independent copy that starts with its own reference count of 1. Unused path capacity
// in the source isn't carried over: 9 paths in an array of 32 are copied into one of 16.
pdf_clip_path_data::pdf_clip_path_data(const pdf_clip_path_data& src)
    : vx_object(),
      m_PathCount(0),
      m_PathAlloc(0),
      m_pPathList(nullptr),
      m_pTypeList(nullptr),
      m_TextCount(0),
      m_pTextList(nullptr),
      m_RefCount(1) {
  if (src.m_PathCount > 0) {
    int capacity = RoundUpToStep(src.m_PathCount);
    m_pPathList = new pdf_path[capacity];
    m_pTypeList = new uint8_t[capacity];
    for (int i = 0; i < src.m_PathCount; i++) {
      m_pPathList[i] = src.m_pPathList[i];
      m_pTypeList[i] = src.m_pTypeList[i];
    }
    m_PathCount = src.m_PathCount;
    m_PathAlloc = capacity;
  }
  if (src.m_TextCount > 0) {
    m_pTextList = new pdf_pageobject_text*[src.m_TextCount];
    // Each text object is duplicated, since both copies release their texts on destruction. Null
    // slots are kept as null because they mark where a clipping-text group ends.
    for (int i = 0; i < src.m_TextCount; i++) {
      m_pTextList[i] = nullptr;
      if (src.m_pTextList[i]) {
        m_pTextList[i] = new pdf_pageobject_text;
        m_pTextList[i]->Copy(src.m_pTextList[i]);
      }
    }
    m_TextCount = src.m_TextCount;
  }
}

// The path arrays are deleted outright, while text objects are given up through Release. Null
// slots hold no object and are skipped.
pdf_clip_path_data::~pdf_clip_path_data() {
  delete[] m_pPathList;
  delete[] m_pTypeList;
  for (int i = m_TextCount - 1; i >= 0; i--)
    if (m_pTextList[i]) m_pTextList[i]->Release();
  delete[] m_pTextList;
}

// Sizes both lists once, on data that is still empty; the arrays are assigned without freeing
// earlier ones. Types start at 0 and text slots at null, so the destructor can run before the
// slots are filled.
void pdf_clip_path_data::SetCount(int path_count, int text_count) {
  VX_ASSERT(m_TextCount == 0 && m_PathCount == 0);
  if (path_count > 0) {
    int capacity = RoundUpToStep(path_count);
    m_pPathList = new pdf_path[capacity];
    m_pTypeList = new uint8_t[capacity];
    memset(m_pTypeList, 0, (size_t)capacity);
    m_PathCount = path_count;
    m_PathAlloc = capacity;
  }
  if (text_count > 0) {
    m_pTextList = new pdf_pageobject_text*[text_count];
    memset(m_pTextList, 0, sizeof(pdf_pageobject_text*) * (size_t)text_count);
    m_TextCount = text_count;
  }
}

// Adds a path at the end of the list. With merge set, a last entry that is a rectangle may be
// dropped or narrowed first, which keeps the list short.
void pdf_clip_path::AppendPath(pdf_path path, int type, VX_BOOL merge) {
  pdf_clip_path_data* data = GetModify();
  if (merge && data->m_PathCount > 0 && !path.IsNull()) {
    pdf_path& last = data->m_pPathList[data->m_PathCount - 1];
    if (!last.IsNull() && last->IsRect()) {
      // Points 0 and 2 are opposite corners, but they can come in either order, so the rectangle
      // is normalized before it is compared.
      pdf_rect old_rect(last->GetPointX(0), last->GetPointX(2), last->GetPointY(0),
                        last->GetPointY(2));
      old_rect.Normalize();
      // The old rectangle encloses the whole new path and so adds no clipping of its own. Its slot
      // is vacated and the append below reuses it, so the array needn't grow.
      if (old_rect.Contains(path->GetBoundingBox())) {
        last.SetNull();
        data->m_PathCount--;
      } else if (path->IsRect() && path->GetPointCount() > 0) {
        // Two rectangles in a row clip as their intersection: nested
        // rectangular clips stay one entry however many there are.
        pdf_rect new_rect(path->GetPointX(0), path->GetPointX(2), path->GetPointY(0),
                          path->GetPointY(2));
        new_rect.Normalize();
        // For example, x ranges 0 to 10 and 5 to 20 leave 5 to 10. Rectangles that don't overlap
        // store a default rectangle, so the entry remains in the list.
        old_rect.Intersect(new_rect);
        if (old_rect.IsEmpty()) old_rect = pdf_rect();
        pdf_path both;
        GetWritablePath(both)->AppendRect(old_rect.left, old_rect.bottom, old_rect.right,
                                          old_rect.top);
        last = both;
        return;
      }
    }
  }
  // Capacity goes from 0 to 8, then 16, then 32. Both arrays are replaced together because they
  // share one index and one capacity.
  if (data->m_PathCount == data->m_PathAlloc) {
    int capacity = data->m_PathAlloc ? data->m_PathAlloc * 2 : kPathStep;
    pdf_path* paths = new pdf_path[capacity];
    uint8_t* types = new uint8_t[capacity];
    for (int i = 0; i < data->m_PathCount; i++) {
      paths[i] = data->m_pPathList[i];
      types[i] = data->m_pTypeList[i];
    }
    delete[] data->m_pPathList;
    delete[] data->m_pTypeList;
    data->m_pPathList = paths;
    data->m_pTypeList = types;
    data->m_PathAlloc = capacity;
  }
  data->m_pPathList[data->m_PathCount] = path;
  data->m_pTypeList[data->m_PathCount] = (uint8_t)type;
  data->m_PathCount++;
}

// An index out of range leaves the data untouched. Deleting index 1 of 3 moves entry 2 down into
// slot 1.
void pdf_clip_path::DeletePath(int index) {
  if (!m_pObject || index < 0 || index >= m_pObject->m_PathCount) return;
  pdf_clip_path_data* data = GetModify();
  for (int i = index; i < data->m_PathCount - 1; i++) {
    data->m_pPathList[i] = data->m_pPathList[i + 1];
    data->m_pTypeList[i] = data->m_pTypeList[i + 1];
  }
  data->m_PathCount--;
  // The vacated last slot still refers to a path that was moved down or deleted, so that reference
  // is dropped.
  data->m_pPathList[data->m_PathCount].SetNull();
}

// Adds one group of texts followed by a null slot, and takes over the caller's references. A group
// that would exceed the limit is released here instead of stored, so the caller must not use the
// pointers as its own in either case.
void pdf_clip_path::AppendTexts(pdf_pageobject_text** texts, int count) {
  if (count <= 0) return;
  pdf_clip_path_data* data = GetModify();
  if (data->m_TextCount + count >= PDF_CLIP_MAX_TEXT_SLOTS + 1) {
    for (int i = 0; i < count; i++)
      if (texts[i]) texts[i]->Release();
    return;
  }
  // The extra slot is the terminator, and it counts in m_TextCount: two texts added to an empty
  // list give a count of 3.
  int total = data->m_TextCount + count + 1;
  pdf_pageobject_text** list = new pdf_pageobject_text*[total];
  if (data->m_TextCount)
    memcpy(list, data->m_pTextList, sizeof(pdf_pageobject_text*) * (size_t)data->m_TextCount);
  for (int i = 0; i < count; i++) list[data->m_TextCount + i] = texts[i];
  list[total - 1] = nullptr;
  delete[] data->m_pTextList;
  data->m_pTextList = list;
  data->m_TextCount = total;
}

void pdf_clip_path::Transform(const vx_matrix& matrix) {
  pdf_clip_path_data* data = GetModify();
  for (int i = 0; i < data->m_PathCount; i++)
    GetWritablePath(data->m_pPathList[i])->Transform(&matrix);
  // Null slots are group terminators and have nothing to transform.
  for (int i = 0; i < data->m_TextCount; i++)
    if (data->m_pTextList[i]) data->m_pTextList[i]->Transform(matrix);
}

// The integer box of a text object as a float rectangle.
static pdf_rect TextBox(const pdf_pageobject_text* text) {
  vx_rect box = text->GetBBox(nullptr);
  return pdf_rect((float)box.left, (float)box.right, (float)box.top, (float)box.bottom);
}

// Intersects the bounding boxes of the paths, then the box of each text group. Without clip data
// the result is a default rectangle.
pdf_rect pdf_clip_path::GetClipBox() const {
  pdf_rect box;
  if (!m_pObject) return box;
  bool found = false;
  if (m_pObject->m_PathCount > 0) {
    // A null path counts as a default rectangle here and in the loop, so it takes part in the
    // intersection instead of being skipped.
    box = m_pObject->m_pPathList[0].IsNull() ? pdf_rect()
                                             : m_pObject->m_pPathList[0]->GetBoundingBox();
    for (int i = 1; i < m_pObject->m_PathCount; i++) {
      const pdf_path& path = m_pObject->m_pPathList[i];
      box.Intersect(path.IsNull() ? pdf_rect() : path->GetBoundingBox());
    }
    found = true;
  }
  pdf_rect group;
  bool in_group = false;
  // Texts within a group widen its box by union, and the null slot then applies that box to the
  // result. Slots A, B, null, C, null give (A union B) intersected with C.
  for (int i = 0; i < m_pObject->m_TextCount; i++) {
    pdf_pageobject_text* text = m_pObject->m_pTextList[i];
    if (text) {
      if (!in_group)
        group = TextBox(text);
      else
        group.Union(TextBox(text));
      in_group = true;
    } else {
      // The first clip found sets the box directly, because intersecting with the initial default
      // rectangle would lose it.
      if (found)
        box.Intersect(group);
      else
        box = group;
      found = true;
      in_group = false;
    }
  }
  return box;
}
