// vxfieldlist list FILE: the designer's field list of a form, one line per
// item. vxfieldlist confuse FILE OUT: neutral field names saved to OUT.
// For the designer's benchmark beside qpdf; the last line on stderr gives
// the milliseconds of the work alone (opening not counted).
#include <stdio.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "../../TemplateConfig/designer_fields.h"
#include "../../TemplateConfig/fields_widget.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_memory.h"

namespace {

struct context_scope {
  context_scope() { vx_context::Create(); }
  ~context_scope() { vx_context::Destroy(); }
};

class designer_reader : public CRF_Reader {
 public:
  int IsTemplateDesigner() const override { return 1; }
};

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if ((mode != "list" || argc != 3) && (mode != "confuse" || argc != 4)) {
    fprintf(stderr, "usage: vxfieldlist list FILE | vxfieldlist confuse FILE OUT\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 0;
  context_scope context;
  designer_reader reader;
  reader.SetDesignMode(1);
  reader.SetReadOnlyMode(0);
  CRF_Document* doc =
      CRF_Document::ParseFile(&reader, vx_wstring::FromUTF8(argv[2]).c_str(), RF_OPEN_LOCAL);
  if (!doc) {
    fprintf(stderr, "vxfieldlist: %s: cannot open\n", argv[2]);
    return 1;
  }
  QElapsedTimer wall;
  wall.start();
  if (mode == "list") {
    VexoFieldsWidget list(&reader);
    list.LoadFieldsFromDocument(doc);
    qint64 ms = wall.elapsed();
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      printf("%s%s\n", std::string(depth * 2, ' ').c_str(), item->text(0).toUtf8().constData());
      for (int i = 0; i < item->childCount(); i++) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < list.GetTree()->topLevelItemCount(); i++)
      walk(list.GetTree()->topLevelItem(i), 0);
    fprintf(stderr, "vxfieldlist: list %lld ms\n", (long long)ms);
  } else {
    ConfuseFields(&reader, doc);
    qint64 ms = wall.elapsed();
    if (!doc->SaveAs(vx_wstring::FromUTF8(argv[3]).c_str(), 0)) {
      fprintf(stderr, "vxfieldlist: %s: cannot save\n", argv[3]);
      status = 1;
    }
    fprintf(stderr, "vxfieldlist: confuse %lld ms, with saving %lld ms\n", (long long)ms,
            (long long)wall.elapsed());
  }
  CRF_Document::CloseDocument(&reader, doc);
  return status;
}
