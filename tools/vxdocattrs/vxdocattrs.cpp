// vxdocattrs FILE: opens the file in a reader window without a screen and
// prints the Document Attributes dialog's rows ("name: value", one a
// line), then the milliseconds the dialog took to read them. For the
// dialog's benchmark and for looking at a file's attributes.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "VexoDocumentPropertiesDlg.h"
#include "VexoReader.h"
#include "framework/reader/rf_app.h"
#include "vx/vx_memory.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: vxdocattrs FILE\n");
    return 2;
  }
  const QString input = QString::fromLocal8Bit(argv[1]);
  if (!QFileInfo(input).isFile()) {
    fprintf(stderr, "vxdocattrs: cannot open %s: no such file\n", argv[1]);
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vx_context::Create();
  int result = 0;
  {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QString path = folder.path();
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), path);
    {
      std::unique_ptr<VexoReader> window(new VexoReader(nullptr, 1));
      window->resize(900, 1000);
      const std::wstring wide = input.toStdWString();
      if (!window->OpenFile(wide.c_str(), 0)) {
        fprintf(stderr, "vxdocattrs: cannot open %s\n", argv[1]);
        result = 1;
      } else {
        QElapsedTimer timer;
        timer.start();
        VexoDocumentPropertiesDlg dialog(window.get(), window.get());
        const double ms = timer.nsecsElapsed() / 1e6;
        for (const char* name :
             {"fileLabel",         "titleLabel",     "authorLabel",         "subjectLabel",
              "keywordsLabel",     "createdLabel",   "modifiedLabel",       "applicationLabel",
              "pdfVersionLabel",   "locationLabel",  "fileSizeLabel",       "pageSizeLabel",
              "numberOfPageLabel", "certifySNLabel", "modifyLabel",         "printLabel",
              "assembleLabel",     "copyLabel",      "pageExtractionLabel", "commentLabel",
              "fillFormLabel",     "signLabel",      "certifyLabel"}) {
          QLabel* label = dialog.Value(QString::fromLatin1(name));
          printf("%s: %s\n", name, label ? label->text().toUtf8().constData() : "");
        }
        printf("dialog ms: %.1f\n", ms);
      }
    }
    CRF_App::Destroy();
  }
  vx_context::Destroy();
  return result;
}
