/*
 * Lists the files attached to a PDF in a table and opens, saves, adds or deletes them. In mode 0
 * the rows come from the document's own attachments, in mode 1 from FileAttachment annotations on
 * its pages. A row keeps an object number and a position rather than a pointer; opening, saving
 * and deleting go through Resolve, which looks the object up afresh and drops the row when it is
 * gone. The toolbar sends its clicks to the panel, and the panel has it recompute its buttons when
 * the selection, the permissions or the document change. Questions, warnings and file choosers
 * pass through one replaceable set of hooks shared by all panels.
 */
#include "VexoAttachmentWidget.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "FileAttachment/FA_Annot.h"
#include "FileSelect/FS_Hooks.h"
#include "VexoNavigateBar.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_embedded_file.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_text.h"

namespace {

// Made on first use with the desktop set and returned by reference, so VexoAttachmentSetHooks can
// replace it. A hook may be empty, so callers test it before calling.
VexoAttachmentHooks& Hooks() {
  static VexoAttachmentHooks hooks = VexoAttachmentDesktopHooks();
  return hooks;
}

// The length is passed, so an embedded zero does not cut the text; ToWide goes through a C string
// and stops at one.
QString FromWide(const vx_wstring& s) { return QString::fromWCharArray(s.c_str(), s.GetLength()); }

vx_wstring ToWide(const QString& s) {
  std::wstring w = s.toStdWString();
  return vx_wstring(w.c_str());
}

// Keys of the map kept under Qt::UserRole in a row's first cell. Resolve refuses a map with fewer
// than these four entries.
const char* const kObjNum = "objnum";
const char* const kIndex = "index";
const char* const kPage = "page";
const char* const kAnnot = "annot";

// The first bytes of a written file (what a program's signature shows in).
QByteArray Head(const QString& path) {
  // A file that cannot be opened gives an empty array, not an error.
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

}  // namespace

VexoAttachmentHooks VexoAttachmentDesktopHooks() {
  VexoAttachmentHooks h;
  h.openFile = [](CRF_Reader* reader, const QString& caption) {
    return RF_GetOpenFileName(reader, caption, QString(), QObject::tr("All Files (*.*)"));
  };
  h.chooseFolder = [](CRF_Reader* reader) {
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    // Returns an empty string on cancel, which SaveSelected takes as the wish to stop.
    return QFileDialog::getExistingDirectory(
        CRF_App::Get() ? CRF_App::Get()->GetDialogParentWidget(reader) : nullptr,
        QObject::tr("Open Directory"), QDir::homePath(), options);
  };
  h.ask = [](CRF_Reader* reader, const QString& text) {
    QWidget* parent = CRF_App::Get() ? CRF_App::Get()->GetDialogParentWidget(reader) : nullptr;
    // Anything but Yes, closing the box included, counts as no.
    return QMessageBox::question(parent, QObject::tr("Attachments"), text) == QMessageBox::Yes;
  };
  h.warn = [](CRF_Reader* reader, const QString& title, const QString& text) {
    RF_MessageBox_Warning(reader, title, text, QMessageBox::Ok, QMessageBox::Ok);
  };
  h.openExternal = [](const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  };
  return h;
}

// Replaces the whole set at once. An empty ask hook counts as a refusal: existing files are not
// replaced and nothing is handed to the system's program.
void VexoAttachmentSetHooks(const VexoAttachmentHooks& hooks) { Hooks() = hooks; }

// Rounds to the nearest KB, with halves going down: 1536 bytes gives 2047 / 1024 = 1, and 1537
// gives 2 KB. Sizes from 1 to 512 are set to 1, because the formula would show such a file as 0
// KB. A size that is missing, negative or not a number reads as unknown.
QString VexoAttachmentSizeText(pdf_dictionary* params) {
  pdf_object* size = params ? params->GetElementValue("Size") : nullptr;
  if (!size || size->GetType() != PDFOBJ_NUMBER) return QObject::tr("unknown");
  const long long n = (long long)size->GetNumber();
  if (n < 0) return QObject::tr("unknown");
  const long long kb = n == 0 ? 0 : n <= 512 ? 1 : (n + 511) / 1024;
  return QStringLiteral("%1 KB").arg(kb);
}

// Prefers the modification date. The creation date is tried when the first is absent, is not a
// string, or yields no text.
QString VexoAttachmentDateText(pdf_dictionary* params) {
  if (!params) return QObject::tr("unknown");
  for (const char* key : {"ModDate", "CreationDate"}) {
    pdf_object* v = params->GetElementValue(key);
    if (!v || v->GetType() != PDFOBJ_STRING) continue;
    pdf_datetime dt;
    dt.FromPDFDatetimeString(v->GetString());
    vx_string text = RF_GetLocalDateTimeString(dt);
    if (!text.IsEmpty()) return QString::fromLocal8Bit(text.c_str());
  }
  return QObject::tr("unknown");
}

// ------------------------------------------------------------ toolbar

VexoAttachmentToolbar::VexoAttachmentToolbar(CRF_Document* doc, VexoAttachmentWidget* panel)
    : QWidget(panel), m_pDocument(doc), m_pPanel(panel) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setFixedHeight(RFSA_AdaptHeight(28));
  VexoPaintPanelGrey(this);
  auto make = [this](const QString& name, const QString& text, const char* icon) {
    QPushButton* b = new QPushButton(
        QIcon(QStringLiteral(":/VexoReader/Resources/attachment/%1").arg(QLatin1String(icon))),
        text, this);
    b->setObjectName(name);
    b->setFixedSize(RFSA_AdaptWidth(55), RFSA_AdaptHeight(20));
    return b;
  };
  m_pOpen = make(QStringLiteral("attachmentOpen"), tr("Open"), "attachment_open.png");
  m_pSave = make(QStringLiteral("attachmentSave"), tr("Save"), "attachment_save.png");
  m_pAdd = make(QStringLiteral("attachmentAdd"), tr("Add"), "attachment_add.png");
  m_pAddAnnot = make(QStringLiteral("attachmentAddAnnot"), tr("Add"), "attachment_annot_add.png");
  m_pDelete = make(QStringLiteral("attachmentDelete"), tr("Delete"), "attachment_delete.png");
  // Both Add buttons exist in either mode, but one is hidden; resizeEvent puts them in the same
  // place.
  const int mode = panel->GetMode();
  m_pAdd->setVisible(mode == 0);
  m_pAddAnnot->setVisible(mode == 1);
  // Asks the panel for its table, so the panel must create the table before this toolbar.
  UpdateButtonsState(doc, mode);
  connect(m_pOpen, &QPushButton::clicked, panel, &VexoAttachmentWidget::onOpenButtonClicked);
  connect(m_pSave, &QPushButton::clicked, panel, &VexoAttachmentWidget::onSaveButtonClicked);
  connect(m_pAdd, &QPushButton::clicked, panel, &VexoAttachmentWidget::onAddButtonClicked);
  connect(m_pAddAnnot, &QPushButton::clicked, panel,
          &VexoAttachmentWidget::onAddAnnotButtonClicked);
  connect(m_pDelete, &QPushButton::clicked, panel, &VexoAttachmentWidget::onDeleteButtonClicked);
}

// A null document turns every button off. Each kind of Add has its own permission bit, 0x08 for
// document attachments and 0x20 for annotations, and both need a file that can be written.
void VexoAttachmentToolbar::UpdateButtonsState(CRF_Document* doc, int annotMode) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  const unsigned perms = doc ? doc->GetPermissions() : 0;
  const bool fileWritable = doc && !doc->IsFileReadOnly();
  const bool add = reader && !reader->IsReadOnlyMode() && fileWritable && (perms & 0x08);
  const bool addAnnot = reader && reader->IsAnnotatePermissionOn() && fileWritable &&
                        doc->IsInitialized() && (perms & 0x20);
  m_pAdd->setEnabled(add);
  m_pAddAnnot->setEnabled(addAnnot);
  QTableWidget* table = m_pPanel ? m_pPanel->GetTable() : nullptr;
  // A table can keep a current row with nothing selected, so both are tested.
  const bool current = table && table->currentRow() >= 0 && !table->selectedItems().isEmpty();
  // Reading m_pPanel is guarded by current, which is true only when the panel gave a table.
  m_pOpen->setEnabled(current && !m_pPanel->SelectMultiItem());
  m_pSave->setEnabled(current);
  // Deleting needs the same rights as adding in the same mode, while saving needs just a
  // selection.
  m_pDelete->setEnabled(current && (annotMode ? addAnnot : add));
}

// Places the buttons from the right edge inwards. With unscaled numbers and a width of 300, Open
// is at 240, Save at 182, either Add at 124 and Delete at 66, all at y = 4.
void VexoAttachmentToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int W = width(), a = RFSA_AdaptWidth(55), g = RFSA_AdaptWidth(3), m = RFSA_AdaptWidth(5);
  const int y = (RFSA_AdaptHeight(28) - RFSA_AdaptHeight(20)) / 2;
  m_pOpen->move(W - a - m, y);
  m_pSave->move(W - 2 * a - g - m, y);
  m_pAdd->move(W - 3 * a - 2 * g - m, y);
  m_pAddAnnot->move(W - 3 * a - 2 * g - m, y);
  m_pDelete->move(W - 4 * a - 3 * g - m, y);
}

// ------------------------------------------------------------ panel

VexoAttachmentWidget::VexoAttachmentWidget(int mode, QWidget* parent, CRF_Document* doc)
    : QWidget(parent),
      m_pReader(doc ? CRF_Reader::From(doc->GetReader()) : nullptr),
      m_pDocument(doc),
      m_nMode(mode ? 1 : 0) {
  setObjectName(m_nMode ? QStringLiteral("annotAttachmentWidget")
                        : QStringLiteral("attachmentWidget"));
  // The reader then holds a pointer to this panel, so the destructor must unregister it.
  if (m_pReader) m_pReader->RegisterDocEventHandler(this);
  m_pHeader = new VexoNavigateBackWidget(this);
  m_pHeader->SetLabelText(m_nMode ? tr("Annotated Attachments") : tr("Common Attachments"));

  // The fifth column, the page, exists in mode 1 only; AppendRow fills it under the same test.
  m_pTable = new QTableWidget(0, m_nMode ? 5 : 4, this);
  m_pTable->setObjectName(QStringLiteral("qv_attachment_table"));
  QStringList headers = {tr("Name"), tr("Description"), tr("Size"), tr("Modified")};
  if (m_nMode) headers << tr("Location");
  m_pTable->setHorizontalHeaderLabels(headers);
  const int widths[] = {150, 60, 60, 130, 60};
  // Bounded by the column count, so the fifth width is used in mode 1 alone.
  for (int i = 0; i < m_pTable->columnCount(); i++) m_pTable->setColumnWidth(i, widths[i]);
  m_pTable->setFrameShape(QFrame::NoFrame);
  m_pTable->setSortingEnabled(true);
  m_pTable->setShowGrid(false);
  m_pTable->verticalHeader()->hide();
  m_pTable->horizontalHeader()->setHighlightSections(false);
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Whole-row selection is what lets SelectMultiItem divide selected cells by columns.
  m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);

  // Built after the table, which its constructor already asks for.
  m_pToolbar = new VexoAttachmentToolbar(doc, this);

  VexoLayOutPanel(this, m_pHeader, m_pToolbar, m_pTable);

  if (m_nMode)
    LoadAttachmentAnnots(doc);
  else
    LoadAttachmentsFromDocument(doc);
  connect(m_pTable, &QTableWidget::itemSelectionChanged, this,
          &VexoAttachmentWidget::onItemSelectionChanged);
  connect(m_pTable, &QTableWidget::itemDoubleClicked, this,
          &VexoAttachmentWidget::onDoubleClickItem);
  // The toolbar last computed its state on an empty table, and the selection signal was not
  // connected while the rows were loaded.
  m_pToolbar->UpdateButtonsState(doc, m_nMode);
}

VexoAttachmentWidget::~VexoAttachmentWidget() {
  if (m_pReader) m_pReader->UnregisterDocEventHandler(this);
}

// Empty until OpenCurrent has made the folder. QTemporaryDir deletes the folder with its files
// when it is destroyed.
QString VexoAttachmentWidget::TempFolder() const {
  return m_pTempDir && m_pTempDir->isValid() ? m_pTempDir->path() : QString();
}

// Two rows of four columns give 8 / 4 = 2, so the answer is 1. The count holds because AppendRow
// puts an item in every cell; empty cells would not be counted.
int VexoAttachmentWidget::SelectMultiItem() const {
  if (!m_pTable || m_pTable->columnCount() == 0) return 0;
  return m_pTable->selectedItems().size() / m_pTable->columnCount() > 1;
}

// Events for other documents are ignored while the panel has one of its own.
void VexoAttachmentWidget::OnDocPermissionsDidChange(CRF_Document* doc) {
  if (!m_pDocument || doc == m_pDocument) m_pToolbar->UpdateButtonsState(m_pDocument, m_nMode);
}

void VexoAttachmentWidget::OnDocWillClose(CRF_Document* doc) {
  // The frame drops its panels before its document; should the order ever
  // change, the panel forgets the document instead of reading it freed.
  if (doc == m_pDocument) {
    // Cleared before the rows: emptying the table can signal a selection change, and that slot
    // passes m_pDocument to the toolbar.
    m_pDocument = nullptr;
    m_pTable->setRowCount(0);
    m_pToolbar->UpdateButtonsState(nullptr, m_nMode);
  }
}

// Sorting must be off during this call. Otherwise setting the first cell could move the new row,
// and the remaining cells would land in another one.
void VexoAttachmentWidget::AppendRow(pdf_dictionary* fileSpec, pdf_dictionary* annot, int page) {
  const int row = m_pTable->rowCount();
  m_pTable->insertRow(row);
  m_pTable->setRowHeight(row, RFSA_AdaptHeight(20));
  const QString name = FromWide(FileSpec_GetName(fileSpec));
  QString desc;
  if (annot) {
    if (annot->KeyExist("Contents")) desc = FromWide(PDF_DecodeText(annot->GetString("Contents")));
    // A description that merely repeats the file name is left blank.
    if (desc == name) desc.clear();
  } else if (fileSpec->KeyExist("Desc")) {
    desc = FromWide(PDF_DecodeText(fileSpec->GetString("Desc")));
  }
  pdf_dictionary* params = FileSpec_Get_EF_F(fileSpec);
  QTableWidgetItem* first = new QTableWidgetItem(name);
  QVariantMap map;
  // Numbers, not pointers: other code may free the objects, and a row
  // must then find them gone instead of reading freed memory.
  pdf_dictionary* held = annot ? annot : fileSpec;
  // For an annotation this is the annotation's number, not that of its file specification. It is 0
  // for a direct object.
  map.insert(QLatin1String(kObjNum), held->GetObjNum());
  // Provisional for document attachments: LoadAttachmentsFromDocument replaces it with the entry's
  // place in the list.
  map.insert(QLatin1String(kIndex), row);
  map.insert(QLatin1String(kPage), page);
  map.insert(QLatin1String(kAnnot), annot != nullptr);
  first->setData(Qt::UserRole, map);
  m_pTable->setItem(row, 0, first);
  m_pTable->setItem(row, 1, new QTableWidgetItem(desc));
  m_pTable->setItem(row, 2, new QTableWidgetItem(VexoAttachmentSizeText(params)));
  m_pTable->setItem(row, 3, new QTableWidgetItem(VexoAttachmentDateText(params)));
  // Pages are stored from 0 and shown from 1, so page 0 reads as Page 1.
  if (m_nMode) m_pTable->setItem(row, 4, new QTableWidgetItem(tr("Page %1").arg(page + 1)));
}

void VexoAttachmentWidget::LoadAttachmentsFromDocument(CRF_Document* doc) {
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  if (!pdf) return;
  vx_array_tmpl<pdf_object*> list;
  CRF_FileAttachment(pdf).GetFileAttachments(list);
  m_pTable->setSortingEnabled(false);
  for (int i = 0; i < list.GetSize(); i++) {
    pdf_object* o = list[i] ? list[i]->GetDirect() : nullptr;
    // Entries that are not dictionaries get no row, so rows and list positions can differ: if
    // entry 1 is skipped, entry 2 lands in row 1 but must keep index 2.
    if (o && o->GetType() == PDFOBJ_DICTIONARY) {
      AppendRow(o->GetDict(), nullptr, 0);
      // A direct Filespec has no number; its place in the tree finds it.
      QTableWidgetItem* item = m_pTable->item(m_pTable->rowCount() - 1, 0);
      // toMap gives a copy, so the changed map has to be set back on the item.
      QVariantMap map = item->data(Qt::UserRole).toMap();
      map.insert(QLatin1String(kIndex), i);
      item->setData(Qt::UserRole, map);
    }
  }
  // Switching sorting on again sorts the rows at once, so row numbers from the loop no longer
  // hold.
  m_pTable->setSortingEnabled(true);
}

void VexoAttachmentWidget::LoadAttachmentAnnots(CRF_Document* doc) {
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  if (!pdf) return;
  m_pTable->setSortingEnabled(false);
  for (int p = 0; p < doc->GetPageCount(); p++) {
    pdf_dictionary* page = pdf->GetPage(p);
    pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
    for (int i = 0; annots && i < annots->GetCount(); i++) {
      pdf_dictionary* a = annots->GetDict(i);
      // An annotation without a dictionary under FS is passed over, as AppendRow needs one to read
      // the name and size from.
      if (!a || a->GetString("Subtype") != "FileAttachment" || !a->GetDict("FS")) continue;
      // Only annotations that are objects of their own can be found again.
      if (!a->GetObjNum()) continue;
      AppendRow(a->GetDict("FS"), a, p);
    }
  }
  m_pTable->setSortingEnabled(true);
}

// Collects the list anew and compares by pointer with the direct objects. The panel must still
// have its document when this is called.
bool VexoAttachmentWidget::IsListed(pdf_dictionary* fileSpec) const {
  vx_array_tmpl<pdf_object*> list;
  CRF_FileAttachment(m_pDocument->GetPDFDocument()).GetFileAttachments(list);
  for (int i = 0; i < list.GetSize(); i++)
    if (list[i] && list[i]->GetDirect() == fileSpec) return true;
  return false;
}

// Fills the target with pointers looked up at this moment, to be used straight away. When the
// object is gone the row is removed, which deletes its items and shifts the rows below, so callers
// must not touch that item afterwards and must ask for row numbers again. A missing item, document
// or map returns false and leaves the row.
bool VexoAttachmentWidget::Resolve(int row, Target* out) {
  QTableWidgetItem* item = row >= 0 ? m_pTable->item(row, 0) : nullptr;
  if (!item || !m_pDocument || !m_pDocument->GetPDFDocument()) return false;
  const QVariantMap map = item->data(Qt::UserRole).toMap();
  if (map.size() < 4) return false;
  pdf_document* pdf = m_pDocument->GetPDFDocument();
  const uint32_t objnum = map.value(QLatin1String(kObjNum)).toUInt();
  const int page = map.value(QLatin1String(kPage)).toInt();
  bool found = false;
  if (map.value(QLatin1String(kAnnot)).toBool()) {
    pdf_dictionary* pageDict = pdf->GetPage(page);
    // Looks only on the page the row recorded, matching the annotation by number.
    pdf_array* annots = pageDict ? pageDict->GetArray("Annots") : nullptr;
    for (int i = 0; annots && i < annots->GetCount() && !found; i++) {
      pdf_dictionary* a = annots->GetDict(i);
      if (a && a->GetObjNum() == objnum && a->GetDict("FS")) {
        out->annot = a;
        out->dict = a->GetDict("FS");
        out->page = page;
        found = true;
      }
    }
  } else {
    vx_array_tmpl<pdf_object*> list;
    CRF_FileAttachment(pdf).GetFileAttachments(list);
    const int index = map.value(QLatin1String(kIndex)).toInt();
    for (int i = 0; i < list.GetSize() && !found; i++) {
      pdf_object* o = list[i] ? list[i]->GetDirect() : nullptr;
      if (!o || o->GetType() != PDFOBJ_DICTIONARY) continue;
      // A numbered entry matches by number wherever it now stands. A direct one matches by
      // position, and only if the entry there has no number either: a row with number 0 and index
      // 2 takes the third entry or nothing.
      if (objnum ? o->GetObjNum() == objnum : (i == index && !o->GetObjNum())) {
        out->dict = o->GetDict();
        found = true;
      }
    }
  }
  if (!found) m_pTable->removeRow(row);
  return found;
}

// Compares by pointer, so it must get the dictionary Resolve has just found. Without a reader the
// result is null.
CRF_Document* VexoAttachmentWidget::OpenedFrom(pdf_dictionary* fileSpec) const {
  for (int i = 0; m_pReader && i < m_pReader->CountDocuments(); i++) {
    CRF_Document* d = m_pReader->GetDocument(i);
    if (d && d->GetFSDict() == fileSpec) return d;
  }
  return nullptr;
}

void VexoAttachmentWidget::Tell(const QString& text) {
  if (Hooks().warn) Hooks().warn(m_pReader, tr("Warning"), text);
}

// Brings the attachment to the front if it is already open. Otherwise it is written to the
// temporary folder, and a PDF goes to the reader while other files go, after a question, to the
// system's program.
bool VexoAttachmentWidget::OpenCurrent() {
  Target t;
  if (!Resolve(m_pTable->currentRow(), &t)) return false;
  if (CRF_Document* open = OpenedFrom(t.dict)) {
    // When the reader does not switch by document, the switch is tried by index.
    if (!m_pReader->SetCurrentDocument(open))
      m_pReader->SetCurrentDocumentIndex(m_pReader->GetDocumentIndex(open));
    return true;
  }
  CRF_FileSpec attached(t.dict);
  pdf_stream* stream = attached.GetFileStream();
  if (!stream) {
    Tell(tr("The attachment holds no file to open."));
    return false;
  }
  // Made at the first opening and used again by later ones.
  if (!m_pTempDir) m_pTempDir.reset(new QTemporaryDir());
  if (!m_pTempDir->isValid()) {
    Tell(tr("No folder for the attachment could be made."));
    return false;
  }
  // The file's own name may be anything: only its base name is used, in
  // the panel's private folder.
  const QString name = FromWide(attached.GetSafeFileName());
  QString path = m_pTempDir->path() + QLatin1Char('/') + name;
  // An earlier copy may still be in use, so it is not overwritten: if a.txt exists the next copies
  // are 0a.txt and 1a.txt.
  for (int n = 0; QFileInfo::exists(path); n++)
    path = m_pTempDir->path() + QLatin1Char('/') + QString::number(n) + name;
  // Written a chunk at a time: a large attachment is never held whole.
  QString error;
  if (!RF_SaveEmbeddedFile(stream, path, &error)) {
    Tell(tr("The attachment could not be written to %1: %2").arg(path, error));
    return false;
  }
  // The suffix is compared in lower case, so A.PDF counts too. A PDF the reader cannot open ends
  // here and is not offered to the system.
  if (QFileInfo(name).suffix().toLower() == QLatin1String("pdf")) {
    if (m_pReader &&
        m_pReader->OpenAttachment(m_pDocument, ToWide(name), ToWide(path).c_str(), t.dict, nullptr))
      return true;
    Tell(tr("The attachment %1 could not be opened.").arg(name));
    return false;
  }
  // Judges the written copy by its path and first bytes, before the question, so the user's
  // consent cannot let a program through.
  if (FS_WouldRun(path, Head(path))) {
    Tell(tr("%1 is a program or script and is not opened.").arg(name));
    return false;
  }
  if (!Hooks().ask || !Hooks().ask(m_pReader, tr("Open %1 with the system's program?").arg(name)))
    return false;
  if (!Hooks().openExternal || !Hooks().openExternal(path)) {
    Tell(tr("No program could open %1.").arg(name));
    return false;
  }
  return true;
}

bool VexoAttachmentWidget::SaveSelected() {
  QList<QTableWidgetItem*> items;
  // Taking the first column gives one item per row. The items are gathered beforehand because
  // Resolve can remove rows during the loop.
  for (QTableWidgetItem* item : m_pTable->selectedItems())
    if (item->column() == 0) items << item;
  if (items.isEmpty()) return false;
  const QString folder = Hooks().chooseFolder ? Hooks().chooseFolder(m_pReader) : QString();
  if (folder.isEmpty()) return false;
  QStringList failed;
  bool any = false;
  for (QTableWidgetItem* item : items) {
    Target t;
    // The row is asked for again each time, as removed rows shift the others.
    if (!Resolve(m_pTable->row(item), &t)) continue;
    CRF_FileSpec attached(t.dict);
    pdf_stream* stream = attached.GetFileStream();
    const QString name = FromWide(attached.GetSafeFileName());
    if (!stream) {
      failed << tr("%1 (it holds no file)").arg(name);
      continue;
    }
    const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
    // This also catches two selected attachments with the same name: the second asks before
    // replacing the first. A refusal skips the file and does not count as a failure.
    if (QFileInfo::exists(path) &&
        (!Hooks().ask || !Hooks().ask(m_pReader, tr("%1 exists. Replace it?").arg(path))))
      continue;
    // A damaged attachment, or one past its bounds (its declared size, the
    // limit, the disk's free space), leaves no file (and an older one as it
    // was); the reason is told.
    QString error;
    if (RF_SaveEmbeddedFile(stream, path, &error))
      any = true;
    else
      failed << tr("%1 (%2)").arg(name, error);
  }
  // Failures are told in one message after the loop, so one bad attachment does not stop the rest.
  if (!failed.isEmpty()) Tell(tr("Not saved: %1").arg(failed.join(QStringLiteral("; "))));
  // True when at least one file was written and none failed.
  return any && failed.isEmpty();
}

// Run before anything is created in the document. A folder is refused as unreadable, and a file of
// exactly kVexoMaxAttachmentSize is still accepted.
bool VexoAttachmentWidget::CheckSize(const QString& path) {
  QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) {
    Tell(tr("%1 cannot be read.").arg(path));
    return false;
  }
  if (info.size() > kVexoMaxAttachmentSize) {
    if (Hooks().warn) Hooks().warn(m_pReader, tr("Warning"), tr("The file is too huge to add!"));
    return false;
  }
  return true;
}

// An empty name means the chooser was cancelled and is refused without a message.
bool VexoAttachmentWidget::AddFile(const QString& chosen) {
  if (chosen.isEmpty() || !m_pDocument || !m_pDocument->GetPDFDocument()) return false;
  const QString path = QDir::toNativeSeparators(chosen);
  if (!CheckSize(path)) return false;
  pdf_document* pdf = m_pDocument->GetPDFDocument();
  CRF_FileSpec attached(nullptr);
  if (!attached.CreateFileSpecObj(pdf) || !attached.AttachFile(ToWide(path))) {
    // Takes the new object out again on failure, so that no unused file specification stays in the
    // document; the next step does the same.
    attached.DeleteFileSpecObj(pdf);
    Tell(tr("%1 could not be attached.").arg(path));
    return false;
  }
  if (!CRF_FileAttachment(pdf).AddFileAttachment(attached.GetDict())) {
    attached.DeleteFileSpecObj(pdf);
    Tell(tr("%1 could not be attached.").arg(path));
    return false;
  }
  // AppendRow needs sorting off; switching it on afterwards moves the new row to its sorted place.
  m_pTable->setSortingEnabled(false);
  AppendRow(attached.GetDict(), nullptr, 0);
  m_pTable->setSortingEnabled(true);
  m_pDocument->SetModified(1, 1);
  return true;
}

bool VexoAttachmentWidget::AddAnnotFile(const QString& chosen) {
  if (chosen.isEmpty() || !m_pDocument || !m_pDocument->GetPDFDocument()) return false;
  const QString path = QDir::toNativeSeparators(chosen);
  if (!CheckSize(path)) return false;
  // The panel's own document, on the page its view shows.
  CRF_DocView* view = m_pDocument->GetCurrentDocView();
  // Falls back to the first page when there is no view, and max turns a negative index into 0.
  const int index = view ? std::max(0, view->GetCurrentPageIndex()) : 0;
  CRF_Page* page = m_pDocument->GetPage(index);
  CRF_MarkupAnnot* annot =
      page ? CFA_Annot::CreateFileAnnot(page, vx_gpoint(0, 0), ToWide(path).c_str(), 1) : nullptr;
  pdf_dictionary* dict = annot ? annot->GetAnnotDict() : nullptr;
  // The row is read from the FS dictionary, so an annotation without one counts as a failure.
  if (!dict || !dict->GetDict("FS")) {
    Tell(tr("%1 could not be attached.").arg(path));
    return false;
  }
  m_pTable->setSortingEnabled(false);
  AppendRow(dict->GetDict("FS"), dict, index);
  m_pTable->setSortingEnabled(true);
  m_pDocument->SetModified(1, 1);
  return true;
}

// Works from items rather than row numbers, which change as rows go. The result is true if at
// least one attachment was removed.
bool VexoAttachmentWidget::DeleteSelected() {
  QList<QTableWidgetItem*> items;
  for (QTableWidgetItem* item : m_pTable->selectedItems())
    if (item->column() == 0) items << item;
  bool changed = false;
  for (QTableWidgetItem* item : items) {
    const int row = m_pTable->row(item);
    Target t;
    if (!Resolve(row, &t)) continue;
    // Ends the whole run, not just this item: with three selected and the second open, the first
    // is deleted and the other two stay.
    if (OpenedFrom(t.dict)) {
      Tell(tr("%1 is open; close it before deleting it.").arg(item->text()));
      break;
    }
    bool removed = false;
    if (t.annot) {
      CRF_Page* page = m_pDocument->GetPage(t.page);
      // The page's annotations are loaded first, so that FindAnnot has them to search for this
      // dictionary.
      if (page && !page->IsAnnotsLoaded()) page->LoadAnnots();
      CRF_Annot* a = page ? page->FindAnnot(t.annot) : nullptr;
      if (a) {
        page->RemoveAnnot(a);
        removed = true;
      }
    } else {
      removed = CRF_FileAttachment(m_pDocument->GetPDFDocument()).DelFileAttachment(t.dict) > 0;
    }
    if (!removed) {
      Tell(tr("%1 could not be deleted.").arg(item->text()));
      continue;
    }
    changed = true;
    // The number is still right, since Resolve removes a row only when it fails. This deletes the
    // item, so its text is used before this point.
    m_pTable->removeRow(row);
  }
  // Marked modified only when something went.
  if (changed) m_pDocument->SetModified(1, 1);
  m_pToolbar->UpdateButtonsState(m_pDocument, m_nMode);
  return changed;
}

void VexoAttachmentWidget::onOpenButtonClicked(bool) { OpenCurrent(); }

void VexoAttachmentWidget::onSaveButtonClicked(bool) { SaveSelected(); }

void VexoAttachmentWidget::onAddButtonClicked(bool) {
  // A cancelled chooser gives an empty name, which AddFile turns away.
  if (Hooks().openFile) AddFile(Hooks().openFile(m_pReader, tr("Add Attachment")));
}

void VexoAttachmentWidget::onAddAnnotButtonClicked(bool) {
  if (Hooks().openFile) AddAnnotFile(Hooks().openFile(m_pReader, tr("Add Attachment")));
}

void VexoAttachmentWidget::onDeleteButtonClicked(bool) { DeleteSelected(); }

void VexoAttachmentWidget::onItemSelectionChanged() {
  m_pToolbar->UpdateButtonsState(m_pDocument, m_nMode);
}

// The item is not needed: a double click makes its row current, and OpenCurrent works from the
// current row.
void VexoAttachmentWidget::onDoubleClickItem(QTableWidgetItem*) { OpenCurrent(); }
