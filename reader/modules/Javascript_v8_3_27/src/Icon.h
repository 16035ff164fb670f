// The script class "Icon": a name and an icon stream of the document.
// Only natives make them (a button's icon, the document's icon list);
// scripts have no constructor for it.
#ifndef JS_ICON_H
#define JS_ICON_H

#include "Javascript_v8_3_27/src/JS_Define.h"

class pdf_stream;

class Icon : public CJS_EmbedObj {
 public:
  explicit Icon(CJS_Object* object) : CJS_EmbedObj(object), m_pIconStream(nullptr) {}
  ~Icon() override {}

  bool name(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring& error);

  // A null stream keeps the one the icon has.
  void SetStream(pdf_stream* stream) {
    if (stream) m_pIconStream = stream;
  }
  pdf_stream* GetStream() const { return m_pIconStream; }
  void SetIconName(const vx_wstring& name) { m_swIconName = name; }
  vx_wstring GetIconName() const { return m_swIconName; }

 private:
  // The document's, not owned.
  pdf_stream* m_pIconStream;
  vx_wstring m_swIconName;
};

class CJS_Icon : public CJS_Object {
 public:
  explicit CJS_Icon(v8::Local<v8::Object> object) : CJS_Object(object) {}

  DECLARE_JS_CLASS(CJS_Icon);
  JS_STATIC_PROP(name, Icon);
};

// One entry of a Document's icon list. It keeps the icon's stream, not the
// Icon script object, so it stays valid after that object is collected.
class IconElement {
 public:
  IconElement(const vx_wstring& name, pdf_stream* stream)
      : IconName(name), NextIcon(nullptr), IconStream(stream) {}
  virtual ~IconElement() {}

  vx_wstring IconName;
  IconElement* NextIcon;
  pdf_stream* IconStream;
};

// The named icons of one Document object, in the order added; duplicates
// are kept. The list owns its entries.
class IconTree {
 public:
  IconTree() : m_pHead(nullptr), m_pEnd(nullptr), m_iLength(0) {}
  virtual ~IconTree() { DeleteIconTree(); }

  // Appends; null is ignored.
  void InsertIconElement(IconElement* element);
  // Removes and destroys every entry of that name.
  void DeleteIconElement(const vx_wstring& name);
  void DeleteIconTree();
  int GetLength() const { return m_iLength; }
  // Null outside 0..length-1.
  IconElement* operator[](int index);

 private:
  IconTree(const IconTree&) = delete;
  IconTree& operator=(const IconTree&) = delete;

  IconElement* m_pHead;
  IconElement* m_pEnd;
  int m_iLength;
};

#endif  // JS_ICON_H
