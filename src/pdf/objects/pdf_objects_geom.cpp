// Rectangles and matrices stored as PDF arrays.
#include "pdf/pdf_objects.h"
#include "vx/vx_coordinates.h"

// A missing element reads as 0, so the readers below need no null checks of their own.
static float ElementNumber(const pdf_array* array, int i) {
  pdf_object* e = array->GetElement(i);
  return e ? e->GetNumber() : 0;
}

pdf_rect pdf_array::GetRect() const {
  pdf_rect rect;
  // The length is checked before anything is read, so a malformed array gives the default
  // rectangle and not one filled in part. The corners are taken as stored, without sorting: [10 20
  // 5 0] gives left 10 and right 5.
  if (GetCount() != 4) return rect;
  rect.left = ElementNumber(this, 0);
  rect.bottom = ElementNumber(this, 1);
  rect.right = ElementNumber(this, 2);
  rect.top = ElementNumber(this, 3);
  return rect;
}

vx_matrix pdf_array::GetMatrix() const {
  if (GetCount() != 6) return vx_matrix();
  return vx_matrix(ElementNumber(this, 0), ElementNumber(this, 1), ElementNumber(this, 2),
                   ElementNumber(this, 3), ElementNumber(this, 4), ElementNumber(this, 5));
}

pdf_rect pdf_dictionary::GetRect(const vx_stringc& key) const {
  pdf_array* array = GetArray(key);
  return array ? array->GetRect() : pdf_rect();
}

vx_matrix pdf_dictionary::GetMatrix(const vx_stringc& key) const {
  pdf_array* array = GetArray(key);
  return array ? array->GetMatrix() : vx_matrix();
}

// Writes the numbers in the order in which pdf_array::GetRect reads them; the two must stay in
// step for a rectangle to survive a round trip.
void pdf_dictionary::SetAtRect(const vx_stringc& key, const pdf_rect& rect) {
  pdf_array* array = new pdf_array;
  array->AddNumber(rect.left);
  array->AddNumber(rect.bottom);
  array->AddNumber(rect.right);
  array->AddNumber(rect.top);
  SetAt(key, array);
}

void pdf_dictionary::SetAtMatrix(const vx_stringc& key, const vx_matrix& m) {
  pdf_array* array = new pdf_array;
  array->AddNumber(m.a);
  array->AddNumber(m.b);
  array->AddNumber(m.c);
  array->AddNumber(m.d);
  array->AddNumber(m.e);
  array->AddNumber(m.f);
  SetAt(key, array);
}
