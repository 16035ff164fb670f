// The script engine of vxview, loaded at the first input so that the first
// screen does not pay for starting it. Its reader and form code bind to
// the viewer's own (the viewer exports its symbols).
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "framework/reader/rf_app.h"

extern "C" __attribute__((visibility("default"))) int vxview_enable_scripts() {
  CRF_App* app = CRF_App::Get();
  if (!app) return 0;
  if (!app->GetJSRuntimeFactory()) app->SetJSRuntimeFactory(new CJS_RuntimeFactory());
  return 1;
}
