// A designer reader over a form with one field of every kind, the property
// panel loaded for it, and the outside tools that read what it saved.
#ifndef TESTS_TEMPLATECONFIG_DESIGNER_FIXTURE_H
#define TESTS_TEMPLATECONFIG_DESIGNER_FIXTURE_H

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../TemplateConfig/field_property_widget.h"
#include "../reader/framework/document/docmodel_fixture.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"

namespace designfix {

class designer_reader : public docfix::test_reader {
 public:
  int IsTemplateDesigner() const override { return 1; }
};

inline std::string Params() { return "{\"VISITNUM\":3,\"sequence\":1,\"type\":\"A\"}"; }

// Objects: 1 catalog, 2 pages, 3 page, 4 page rotated 90, 5 font, 6 and 7
// check-box appearances, fields from 8 (see Bodies).
inline std::vector<std::string> FieldBodies() {
  auto w = [](const std::string& name, const std::string& extra, int page = 3) {
    return "<< /Type /Annot /Subtype /Widget /T (" + name + ") /Rect [10 10 60 20] /P " +
           std::to_string(page) + " 0 R /DA (/Helv 10 Tf 0 g) " + extra + " >>";
  };
  return {
      w("txt", "/FT /Tx /MaxLen 5"),      // 8
      w("rich", "/FT /Tx /Ff 33554432"),  // 9
      w("chk",
        "/FT /Btn /AP << /N << /2 6 0 R /Off 7 0 R >> >> /AS /Off /V /Off "
        "/DV /Off /Tabrix << /DSName (SEX) >>"),                                       // 10
      w("rad", "/FT /Btn /Ff 49152 /AP << /N << /1 6 0 R /Off 7 0 R >> >> /AS /Off"),  // 11
      w("btn", "/FT /Btn /Ff 65536"),                                                  // 12
      w("lst", "/FT /Ch /Opt [(a) (b)]"),                                              // 13
      w("cmb",
        "/FT /Ch /Ff 131072 /Opt [[(2) (Female)] [(1) (Male)]] /V (2) "
        "/Tabrix << /DSName (SEX) >>"),                                                   // 14
      w("file", "/FT /Tx /Ff 1048576"),                                                   // 15
      w("sig", "/FT /Sig"),                                                               // 16
      w("hw", "/FT /Tx /Tabrix << /HW true >>"),                                          // 17
      w("_tabrix_params_", "/FT /Tx /F 2 /DV (" + Params() + ") /V (" + Params() + ")"),  // 18
      w("rot", "/FT /Tx /MK << /R 90 >>", 4),                                             // 19
      w("dt",
        "/FT /Tx /AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"yyyy-mm-dd\"\\);) "
        ">> >>"),                                                               // 20
      w("sig2", "/FT /Sig /Lock 22 0 R"),                                       // 21
      "<< /Type /SigFieldLock /Action /Foo /Fields [(a) (b)] >>",               // 22
      w("act", "/FT /Btn /Ff 65536 /A << /S /JavaScript /JS (old\\(\\);) >>"),  // 23
  };
}

inline std::string WriteForm(const std::string& name) {
  std::vector<std::string> fields = FieldBodies();
  std::string page3, all;
  for (int i = 0; i < (int)fields.size(); ++i) {
    int num = 8 + i;
    if (num == 22) continue;
    std::string ref = std::to_string(num) + " 0 R ";
    all += ref;
    if (num != 19) page3 += ref;
  }
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + all +
          "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >> >>",
      "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" + page3 + "] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Rotate 90 /Annots [19 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /Length 0 >>\nstream\n\nendstream",
  };
  for (const std::string& f : fields) bodies.push_back(f);
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

struct designer {
  // A new form under the name, or with `existing` the file at that path.
  explicit designer(const std::string& file, std::function<void(designer_reader&)> prepare = {},
                    bool existing = false) {
    path = existing ? file : WriteForm(file);
    reader.install = [this](CRF_Document* d) { reader.CRF_Reader::InstallMessageHandlers(d); };
    reader.SetDesignMode(1);
    reader.SetReadOnlyMode(0);
    if (prepare) prepare(reader);
    doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
    EXPECT_NE(doc, nullptr);
    if (!doc) return;
    view.reset(new docfix::test_view(&reader, doc));
    form = RF_GetInterForm(doc, 1);
    panel.reset(new VexoFieldPropertyWidget);
    panel->resize(320, 900);
    panel->LoadDictsFromDocument(doc);
  }
  ~designer() {
    panel.reset();
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  pdf_form_control* Control(const wchar_t* name) {
    return form->GetPDFInterForm()->GetControl(0, vx_wstring(name));
  }
  void Select(const wchar_t* name) { panel->SetSelectedControl(name ? Control(name) : nullptr); }
  CRF_Widget* Widget(const wchar_t* name) { return form->GetWidget(Control(name)); }
  template <typename T>
  T* Editor(VexoFieldPropertyWidget::PropertyItem item) {
    QWidget* cell = panel->GetPropertyEditor(item);
    if (T* t = qobject_cast<T*>(cell)) return t;
    return cell ? cell->findChild<T*>() : nullptr;
  }
  // "isModifiedChanged" events so far.
  // Saving fires it too (modified off): those are not counted.
  int Modified() const { return Fired() - m_nSaveEvents; }
  int Fired() const {
    int n = 0;
    for (const std::string& e : reader.events) n += e.rfind("isModifiedChanged", 0) == 0;
    return n;
  }
  // Embeds the configuration when it changed, saves incrementally and
  // checks the file with qpdf.
  void Save() {
    CRF_FormConfig* config = form->GetFormConfig();
    int before = Fired();
    if (config && config->IsModified()) {
      ASSERT_TRUE(config->SaveToDocument(doc->GetPDFDocument()));
    }
    ASSERT_TRUE(doc->Save(nullptr, 0));
    m_nSaveEvents += Fired() - before;
    std::string out;
    EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &out))
        << out;
  }
  // The object's dictionary as qpdf reads it.
  QJsonObject Object(int num) {
    std::string out;
    EXPECT_EQ(
        0, vxtest::RunCommand(
               "qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null", &out));
    QJsonArray qpdf = QJsonDocument::fromJson(QByteArray::fromStdString(out))["qpdf"].toArray();
    QJsonObject entry = qpdf.at(1).toObject()["obj:" + QString::number(num) + " 0 R"].toObject();
    return entry["value"].toObject();
  }
  // A direct dictionary, or the object a reference names.
  QJsonObject Deref(const QJsonValue& value) {
    if (value.isObject()) return value.toObject();
    QString ref = value.toString();
    return ref.endsWith(" 0 R") ? Object(ref.section(' ', 0, 0).toInt()) : QJsonObject();
  }
  // The object as mutool prints it.
  std::string Show(const std::string& what) {
    std::string out;
    EXPECT_EQ(0,
              vxtest::RunCommand(
                  "mutool show " + vxtest::ShellQuote(path) + " " + what + " 2>/dev/null", &out));
    return out;
  }

  pdfopen::context_scope ctx;
  designer_reader reader;
  std::string path;
  CRF_Document* doc = nullptr;
  CRF_InterForm* form = nullptr;
  std::unique_ptr<docfix::test_view> view;
  std::unique_ptr<VexoFieldPropertyWidget> panel;
  int m_nSaveEvents = 0;
};

}  // namespace designfix

#endif  // TESTS_TEMPLATECONFIG_DESIGNER_FIXTURE_H
