/*
 * Lets scripts read an icon's name and keeps a document's icons in a singly linked list with a
 * head, a tail and a count. Insertion, removal and clearing must keep these three in step, since
 * appending relies on the tail and indexing on the count.
 */
#include "Javascript_v8_3_27/src/Icon.h"

BEGIN_JS_STATIC_CONST(CJS_Icon)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Icon)
JS_STATIC_PROP_ENTRY(name)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Icon)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Icon, Icon, Icon)

bool Icon::name(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  value << m_swIconName;
  return true;
}

void IconTree::InsertIconElement(IconElement* element) {
  if (!element) return;
  // The tail pointer makes appending possible without a walk; a null tail means the list is empty,
  // so the head is set instead.
  if (m_pEnd)
    m_pEnd->NextIcon = element;
  else
    m_pHead = element;
  m_pEnd = element;
  m_iLength++;
}

void IconTree::DeleteIconElement(const vx_wstring& name) {
  IconElement* previous = nullptr;
  IconElement* element = m_pHead;
  while (element) {
    IconElement* next = element->NextIcon;
    if (element->IconName == name) {
      if (previous)
        previous->NextIcon = next;
      else
        m_pHead = next;
      // When the last entry goes, the tail falls back to the one before it, or to null if none is
      // left.
      if (m_pEnd == element) m_pEnd = previous;
      delete element;
      m_iLength--;
    } else {
      previous = element;
    }
    element = next;
  }
}

void IconTree::DeleteIconTree() {
  IconElement* element = m_pHead;
  while (element) {
    IconElement* next = element->NextIcon;
    delete element;
    element = next;
  }
  m_pHead = nullptr;
  m_pEnd = nullptr;
  m_iLength = 0;
}

IconElement* IconTree::operator[](int index) {
  if (index < 0 || index >= m_iLength) return nullptr;
  IconElement* element = m_pHead;
  for (int i = 0; i < index && element; i++) element = element->NextIcon;
  return element;
}
