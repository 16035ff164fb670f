// The export actions: the text of all pages, every signed version, the
// text PDF, the form data and the modification records, each to a file
// the user chooses. A file that cannot be written in full is named in a
// warning; a cancelled dialog or nothing to export ends quietly.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "VexoTextPdf.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/document/rf_textpage.h"
#include "framework/form/rf_export.h"
#include "framework/reader/rf_dialogs.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobjects.h"

namespace {

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The text of every page, each behind "\n\nPage<n>\n\n"; one page parsed
// at a time.
QString AllPagesText(pdf_document* doc) {
  QString text;
  for (int i = 0; i < doc->GetPageCount(); i++) {
    // The heading goes in before the page is looked up, so a page without a dictionary keeps its
    // number: if page 2 of 3 has none, the text still runs Page1, Page2, Page3, with nothing under
    // Page2.
    text += QStringLiteral("\n\nPage") + QString::number(i + 1) + QStringLiteral("\n\n");
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    // Both objects live for one turn of the loop; textPage is built on page and declared after it,
    // so it is destroyed first.
    pdf_page page;
    page.Load(doc, dict, FALSE);
    pdf_parse_options options;
    page.ParseContent(&options);
    CRF_TextPage textPage(&page, false);
    text += RF_VXWS2QString(textPage.GetPageText().c_str());
  }
  return text;
}

}  // namespace

// Null without an active frame, a document or its PDF. The out parameter can be non-null while the
// result is null, so callers test the result before using either.
pdf_document* VexoReader::ExportDocument(CRF_Document** document) const {
  CRF_Document* doc = m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
  if (document) *document = doc;
  return doc ? doc->GetPDFDocument() : nullptr;
}

// True only if opening, writing, flushing and closing all went well; otherwise the user is warned
// here, so callers need not do it again.
bool VexoReader::WriteExportFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // A short write counts as failure: 900 bytes taken out of 1000 makes ok false, and so does the
  // -1 that write() returns on an error.
  if (ok) ok = file.write(data) == data.size();
  // A full disk shows only when the buffered bytes go out.
  if (ok) ok = file.flush();
  // ok holds the outcome up to here, as closing can change what error() reports; error() is then
  // read for a failure of the close itself.
  file.close();
  if (ok && file.error() == QFileDevice::NoError) return true;
  MessageBoxWarning(tr("Export"),
                    tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Ok, QMessageBox::NoButton);
  return false;
}

void VexoReader::on_actionExportAllText_triggered() {
  CRF_Document* doc = nullptr;
  pdf_document* pdf = ExportDocument(&doc);
  if (!pdf) return;
  // Only the last suffix goes: a title of "plan.v2.pdf" suggests "plan.v2.txt".
  const QString start = QFileInfo(RF_VXWS2QString(doc->m_wsTitle.c_str())).completeBaseName() +
                        QStringLiteral(".txt");
  QString path =
      RF_GetSaveFileName(this, QObject::tr("Save As"), start, QStringLiteral("TEXT File(*.txt)"));
  if (path.isEmpty()) return;
  path = QDir::toNativeSeparators(path);
  // The suffix test ignores case: "notes" becomes "notes.txt" and "notes.md" becomes
  // "notes.md.txt", while "NOTES.TXT" stays.
  if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0)
    path += QStringLiteral(".txt");
  WriteExportFile(path, AllPagesText(pdf).toUtf8());
}

void VexoReader::on_actionExportAllVersions_triggered() {
  CRF_Document* doc = nullptr;
  if (!ExportDocument(&doc)) return;
  const QString folder =
      QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return;
  if (!ExportAllVersions(doc, folder))
    MessageBoxWarning(tr("Export"),
                      tr("The versions could not all be written to \"%1\".")
                          .arg(QDir::toNativeSeparators(folder)),
                      QMessageBox::Ok, QMessageBox::NoButton);
}

void VexoReader::on_actionExportTextPDF_triggered() {
  pdf_document* pdf = ExportDocument(nullptr);
  if (!pdf) return;
  const QString path =
      RF_GetSaveFileName(this, QObject::tr("Save"), QString(), QStringLiteral("PDF File(*.pdf)"));
  if (path.isEmpty()) return;
  std::string text;
  RF_MakeTextPdf(pdf, text);
  // fromStdString goes by the string's length, so zero bytes inside the PDF do not cut it short.
  WriteExportFile(path, QByteArray::fromStdString(text));
}

void VexoReader::on_actionExportFormData_triggered() {
  CRF_Document* doc = nullptr;
  pdf_document* pdf = ExportDocument(&doc);
  if (!pdf) return;
  QString name = RF_VXWS2QString(doc->m_wsTitle.c_str());
  // Without a title the file path stands in; fileName() then drops the folders, so "/tmp/form.pdf"
  // gives "form.pdf".
  name = QFileInfo(name.isEmpty() ? RF_VXWS2QString(doc->GetFilePath().c_str()) : name).fileName();
  const vx_string xml = RF_GetFormData(pdf, RF_QString2VXWS(name).c_str());
  // The XML is made before the dialog opens, so a document with nothing to export never asks for a
  // file name.
  if (xml.IsEmpty()) return;
  const QString path =
      RF_GetSaveFileName(this, QObject::tr("Save"), QString(), QStringLiteral("XML File(*.xml)"));
  if (path.isEmpty()) return;
  WriteExportFile(path, QByteArray(kXmlDeclaration) + QByteArray(xml.c_str(), xml.GetLength()));
}

void VexoReader::on_actionExportModifyRecords_triggered() {
  pdf_document* pdf = ExportDocument(nullptr);
  if (!pdf) return;
  const vx_string xml = CRF_ModifyRecords::LoadFromPDFDocument(pdf);
  if (xml.IsEmpty()) return;
  const QString path =
      RF_GetSaveFileName(this, QObject::tr("Save"), QString(), QStringLiteral("XML File(*.xml)"));
  if (path.isEmpty()) return;
  WriteExportFile(path, QByteArray(kXmlDeclaration) + QByteArray(xml.c_str(), xml.GetLength()));
}
