#include "Javascript_v8_3_27/src/JS_Object.h"

#include <atomic>

namespace {
std::atomic<int> g_LiveObjects{0};
}

CJS_Object::CJS_Object(v8::Local<v8::Object> object)
    : m_pEmbedObj(nullptr), m_pIsolate(object.IsEmpty() ? nullptr : object->GetIsolate()) {
  g_LiveObjects++;
}

// Runs from the collector's weak callback too: it must not call the engine.
CJS_Object::~CJS_Object() {
  delete m_pEmbedObj;
  g_LiveObjects--;
}

void CJS_Object::SetEmbedObject(CJS_EmbedObj* embed) {
  if (m_pEmbedObj != embed) delete m_pEmbedObj;
  m_pEmbedObj = embed;
}

int CJS_Object::GetLiveCount() { return g_LiveObjects; }
