// A one-page form filled with the real fillers and the script engine, for
// the pickers, the handwriting fill, the state drawing and the
// file-select fields: widgets from object 4 on, a view of 100 × 100
// pixels (one pixel per point) that records where the pickers jump.
#ifndef TESTS_READER_MODULES_FORMFILLER_PFF_PICK_FIXTURE_H
#define TESTS_READER_MODULES_FORMFILLER_PFF_PICK_FIXTURE_H

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "../../../framework/document/docmodel_fixture.h"
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace pickfix {

// The std::string copies the bytes while the temporary that UTF8Encode returns is still alive.
// Only the text up to the first zero byte is kept.
inline std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

// Name and extra go into the PDF source unescaped, so a bracket or backslash in them must already
// be written as PDF syntax. Rect is "left bottom right top" in page points, with y growing
// upwards.
inline std::string Widget(const std::string& type, const std::string& name, const std::string& rect,
                          const std::string& extra) {
  return "<< /Type /Annot /Subtype /Widget /FT /" + type + " /T (" + name + ") /Rect [" + rect +
         "] /DA (/Helv 8 Tf 0 g) " + extra + " >>";
}

class jump_view : public docfix::test_view {
 public:
  using docfix::test_view::test_view;
  void JumpAndFocusWidget(const vx_wstring& name, bool) override { jumps.push_back(U8(name)); }
  void JumpAndFocusWidget(CRF_Annot* widget) override {
    // The prefix keeps the two overloads apart in jumps: a jump by name to "d" is recorded as "d",
    // one by widget as "widget:d".
    jumps.push_back("widget:" + U8(PDF_GetFullName(widget->GetAnnotDict())));
  }
  std::vector<std::string> jumps;
};

struct pick_doc {
  // Objects are numbered by their place in the bodies: with two widgets these are 4 and 5, the
  // font is 6 and the info dictionary 7. If the file does not parse, doc, view, filler, page and
  // pv stay null, so a test has to assert doc before it uses anything else.
  pick_doc(const std::string& file, const std::vector<std::string>& widgets,
           const std::string& extraCatalog = "") {
    std::string annots, fields;
    for (size_t i = 0; i < widgets.size(); i++) {
      const std::string ref = std::to_string(4 + i) + " 0 R ";
      // An entry that is not a widget, such as a parent field, still takes an object number but
      // enters neither list.
      if (widgets[i].find("/Subtype /Widget") != std::string::npos) annots += ref;
      // A child widget is drawn on the page but is not a root field, so it is left out of /Fields.
      if (widgets[i].find("/Parent") == std::string::npos &&
          widgets[i].find("/Subtype /Widget") != std::string::npos)
        fields += ref;
    }
    std::vector<std::string> bodies = widgets;
    // The font follows the last widget and the info dictionary follows the font. The order of the
    // two push_back calls below has to match these numbers.
    const std::string font = std::to_string(4 + widgets.size()) + " 0 R";
    bodies.push_back(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    bodies.push_back("<< /Producer (test) >>");
    const std::string info = "/Info " + std::to_string(5 + widgets.size()) + " 0 R";
    path = docfix::WriteDoc(file, {annots}, bodies,
                            "/AcroForm << /Fields [" + fields +
                                "] /DA (/Helv 8 Tf 0 g) /DR << /Font << /Helv " + font +
                                " >> >> >> " + extraCatalog,
                            "/Root 1 0 R " + info);
    // The hook has to be in place before ParseFile is given this reader, because the tests cast
    // the page's annotations to CRF_Widget.
    reader.install = [](CRF_Document* d) { d->RegisterAnnotHandler(RF_CreateWidgetHandler(d)); };
    doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    view.reset(new jump_view(&reader, doc));
    doc->SetInitialized(1);
    reader.m_bFillPermission = 1;
    reader.m_bEmbeddedJS = 1;
    reader.SetCurrentDocumentIndex(0);
    module = dynamic_cast<CPFF_Module*>(reader.GetModuleByName("module_form_filler"));
    filler = module ? module->GetFiller() : nullptr;
    page = doc->GetPage(0);
    // W and Render walk the page's annotations, so these are loaded before a test can call either.
    page->LoadAnnots();
    pv = view->Page(0);
    view->current = pv;
  }
  ~pick_doc() {
    // The view points at the document and goes first; the document is closed while its reader
    // still exists. The reader itself is a member and goes only after this body, after the
    // application.
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
    CRF_App::Destroy();
  }
  // The first annotation with that full name wins. The result is null for an unknown name or an
  // annotation that is not a CRF_Widget.
  CRF_Widget* W(const std::string& name) {
    for (int i = 0; i < page->CountAnnots(); i++) {
      CRF_Annot* a = page->GetAnnotAt(i);
      if (U8(PDF_GetFullName(a->GetAnnotDict())) == name) return dynamic_cast<CRF_Widget*>(a);
    }
    return nullptr;
  }
  std::string Value(const std::string& name) { return U8(W(name)->GetWidgetValue()); }
  // What a timer of the document's scripts does when it fires in a nested
  // event loop: a job of its own that removes the field. "removed", or the
  // refusal the job heard.
  std::string RemoveAsATimer(const std::string& name) {
    // The name is pasted between single quotes in the script, so it must not contain one. The
    // message is held in a local string and outlives the released context.
    IRF_JSRuntime* runtime = doc->GetJSRuntime();
    if (!runtime) return "no runtime";
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    context->OnExternal_Exec();
    const bool ran =
        context->RunScript(vx_wstring::FromUTF8(("removeField('" + name + "');").c_str()), info);
    runtime->ReleaseContext(context);
    return ran ? "removed" : U8(info);
  }
  // Gives the widget the focus as a click would, without its release.
  void Focus(const std::string& name) { doc->SetFocusAnnot(W(name)); }
  // The page rendered by the widget handler into a white bitmap.
  std::unique_ptr<vx_dib> Render() {
    std::unique_ptr<vx_dib> bitmap(new vx_dib);
    bitmap->Create(100, 100, VX_DIB_Rgb32);
    bitmap->Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(bitmap.get());
    // Turns page points, y upwards, into bitmap pixels, y downwards: y becomes 100 - y, so a
    // widget at y 70..90 is drawn in rows 10..30.
    vx_matrix m(1, 0, 0, -1, 0, 100);
    for (int i = 0; i < page->CountAnnots(); i++) {
      CRF_Annot* a = page->GetAnnotAt(i);
      if (a->GetAnnotHandler()) a->GetAnnotHandler()->OnDraw(pv, a, &device, &m);
    }
    return bitmap;
  }

  static CRF_App* MakeApp() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App* made = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
    made->SetJSRuntimeFactory(new CJS_RuntimeFactory());
    PFF_InstallModule();
    return made;
  }
  // Declared first so that the application, its script factory and the filler module exist before
  // the reader is constructed.
  CRF_App* app = MakeApp();
  pdfopen::context_scope ctx;
  docfix::test_reader reader;
  std::string path;
  CRF_Document* doc = nullptr;
  std::unique_ptr<jump_view> view;
  CPFF_Module* module = nullptr;
  CPFF_FormFiller* filler = nullptr;
  CRF_Page* page = nullptr;
  CRF_PageView* pv = nullptr;
};

}  // namespace pickfix

#endif  // TESTS_READER_MODULES_FORMFILLER_PFF_PICK_FIXTURE_H
