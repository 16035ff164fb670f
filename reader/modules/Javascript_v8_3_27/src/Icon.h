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

#endif  // JS_ICON_H
