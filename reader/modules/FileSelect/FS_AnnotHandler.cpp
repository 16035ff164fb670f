#include "FileSelect/FS_AnnotHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <memory>

#include "FileSelect/FS_CSV.h"
#include "FileSelect/FS_Hooks.h"
#include "FileSelect/FS_Module.h"
#include "PFF_DrawBox.h"
#include "PFF_Fillers.h"
#include "PFF_FormFiller.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_utility.h"
#include "framework/document/rf_embedded_file.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_system.h"

namespace {

const char kPictureFilter[] =
    "All Picture Files(*.bmp *.gif *.jpg *.jpeg *.png *.pbm *.pgm *.ppm *.xbm *.xpm *.svg);;BMP "
    "Files(*.bmp);;GIF Files(*.gif);;JPG Files(*.jpg *.jpeg);;PNG Files(*.png);;PBM "
    "Files(*.pbm);;PGM Files(*.pgm);;PPM Files(*.ppm);;XBM Files(*.xbm);;XPM Files(*.xpm);;SVG "
    "Files(*.svg);;All Files(*.*)";
const char kAllFilter[] = "All Files(*.*)";

CRF_Widget* AsWidget(CRF_Annot* annot) {
  VX_ASSERT(annot != nullptr && annot->GetType() == "Widget");
  return static_cast<CRF_Widget*>(annot);
}

// The field's Filespec dictionary, when V holds one.
pdf_dictionary* FileSpecOf(CRF_Widget* widget) {
  pdf_form_field* field = widget->GetFormField();
  pdf_object* value = field ? field->GetFieldObjectValue() : nullptr;
  return value && value->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(value)
                                                        : nullptr;
}

unsigned Argb(unsigned rgb) {
  return vx_argb_encode(255, (int)(rgb & 0xFF), (int)((rgb >> 8) & 0xFF),
                        (int)((rgb >> 16) & 0xFF));
}

bool Refers(const pdf_object* obj, uint32_t objnum, int depth) {
  if (!obj || depth > 32) return false;
  switch (obj->GetType()) {
    case PDFOBJ_REFERENCE:
      return static_cast<const pdf_reference*>(obj)->GetRefObjNum() == objnum;
    case PDFOBJ_ARRAY: {
      const pdf_array* a = static_cast<const pdf_array*>(obj);
      for (int i = 0; i < a->GetCount(); i++)
        if (Refers(a->GetElement(i), objnum, depth + 1)) return true;
      return false;
    }
    case PDFOBJ_STREAM:
      return Refers(static_cast<const pdf_stream*>(obj)->GetDict(), objnum, depth + 1);
    case PDFOBJ_DICTIONARY: {
      const pdf_dictionary* d = static_cast<const pdf_dictionary*>(obj);
      VX_POSITION pos = d->GetStartPosition();
      vx_string key;
      while (pos) {
        if (Refers(d->GetNextElement(pos, key), objnum, depth + 1)) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// Whether any object of the document, other than the Filespec dictionary
// itself, still refers to it.
bool UsedElsewhere(pdf_document* doc, uint32_t objnum) {
  const uint32_t last = doc->GetLastObjNum();
  for (uint32_t n = 1; n <= last; n++) {
    if (n == objnum) continue;
    if (Refers(doc->GetIndirectObject(n), objnum, 0)) return true;
  }
  if (Refers(doc->GetRoot(), objnum, 0)) return true;
  return false;
}

// What the desktop would run rather than show: programs and scripts by
// their content, desktop entries and other launchers by their type.
bool WouldRun(const QString& path, const QByteArray& head) {
  if (head.startsWith("#!") ||
      head.startsWith("\x7f"
                      "ELF") ||
      head.startsWith("MZ") || head.startsWith("\xfe\xed\xfa\xce") ||
      head.startsWith("\xfe\xed\xfa\xcf") || head.startsWith("\xce\xfa\xed\xfe") ||
      head.startsWith("\xcf\xfa\xed\xfe") || head.startsWith("\xca\xfe\xba\xbe") ||
      head.contains("[Desktop Entry]"))
    return true;
  static const char* const kRun[] = {"application/x-desktop",
                                     "application/x-executable",
                                     "application/x-sharedlib",
                                     "application/x-shellscript",
                                     "application/x-ms-dos-executable",
                                     "application/x-msdownload",
                                     "application/x-msi",
                                     "application/vnd.microsoft.portable-executable",
                                     "application/x-java-archive",
                                     "application/x-java-jnlp-file",
                                     "text/x-python",
                                     "application/x-perl",
                                     "application/x-ruby",
                                     "application/javascript",
                                     "application/x-bat",
                                     "application/x-csh",
                                     "application/vnd.appimage",
                                     "application/x-deb",
                                     "application/x-rpm"};
  QMimeDatabase db;
  for (const QMimeType& type :
       {db.mimeTypeForFile(path), db.mimeTypeForFile(path, QMimeDatabase::MatchExtension),
        db.mimeTypeForData(head)}) {
    for (const char* name : kRun)
      if (type.inherits(QLatin1String(name))) return true;
  }
  const QString suffix = QFileInfo(path).suffix().toLower();
  static const char* const kSuffixes[] = {
      "desktop", "sh",  "bash",    "run", "bin", "exe", "bat",      "cmd", "com", "msi",
      "jar",     "app", "command", "py",  "pl",  "rb",  "appimage", "scr", "ps1", "vbs"};
  for (const char* s : kSuffixes)
    if (suffix == QLatin1String(s)) return true;
  return false;
}

}  // namespace

bool FS_WouldRun(const QString& path, const QByteArray& head) { return WouldRun(path, head); }

CFS_AnnotHandler::CFS_AnnotHandler(CFS_Module* module) : m_pModule(module) {}
CFS_AnnotHandler::~CFS_AnnotHandler() = default;

int CFS_AnnotHandler::CanAnswer(CRF_Annot* annot) const {
  VX_ASSERT(annot != nullptr && annot->GetType() == "Widget");
  CRF_Widget* widget = static_cast<CRF_Widget*>(annot);
  CRF_Document* doc = annot->GetDocument();
  if (doc && doc->GetDocumentType() == 1) return 0;
  if (annot->GetFlags() & 3) return 0;
  CRF_Reader* reader = m_pModule->GetReader();
  const vx_wstring name = widget->GetName();
  pdf_form_field* field = widget->GetFormField();
  if ((field && reader->IsMaskField(field)) || reader->IsFieldFrozen(name)) return 0;
  return reader->IsFieldExternalLocked(name) ? 0 : 1;
}

vx_rect CFS_AnnotHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  VX_ASSERT(view != nullptr && annot != nullptr);
  pdf_rect r = annot->GetRect();
  r.Normalize();
  return view->ViewRectFromDocRect(r);
}

bool CFS_AnnotHandler::MayChange(CRF_Widget* widget, bool withWidget) const {
  CRF_Document* doc = widget->GetDocument();
  CRF_Reader* reader = m_pModule->GetReader();
  if (!doc || !reader || !reader->IsFillPermissionOn() || doc->IsFileReadOnly() ||
      !doc->IsInitialized() || !(doc->GetPermissions() & (RF_PERM_FILLFORM | RF_PERM_ANNOTATE)))
    return false;
  return !withWidget || !widget->IsReadOnly();
}

int CFS_AnnotHandler::OnLButtonDown(CRF_PageView*, CRF_Annot* annot, _RF_PointerInfo&, vx_point) {
  if (!m_bButtonDown) {
    m_bButtonDown = 1;
    if (CRF_Document* doc = annot->GetDocument()) doc->SetFocusAnnot(annot);
  }
  return 1;
}

int CFS_AnnotHandler::OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                    vx_point point) {
  return OnLButtonDown(view, annot, info, point);
}

int CFS_AnnotHandler::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                  vx_point) {
  if (!m_bButtonDown) return 1;
  m_bButtonDown = 0;
  CRF_Widget* widget = AsWidget(annot);
  CRF_Document* doc = widget->GetDocument();
  if (!doc) return 1;
  if (!MayChange(widget, false)) {
    doc->SetFocusAnnot(nullptr);
    return 1;
  }
  const bool readOnly = widget->IsReadOnly() != 0;
  doc->SetFocusAnnot(nullptr);
  if (readOnly) return 1;
  AttachChosenFile(view, widget);
  return 1;
}

void CFS_AnnotHandler::Record(CRF_Widget* widget, const vx_wstring& oldName,
                              const vx_wstring& newName) {
  CRF_Document* doc = widget->GetDocument();
  pdf_form_field* field = widget->GetFormField();
  if (!doc || !field) return;
  pdf_datetime now;
  now.CurrentSystem();
  const int na = field->IsFieldNA() ? 1 : 0, isVoid = field->IsFieldVoid() ? 1 : 0;
  const int hw = widget->IsWidgetValueHW() ? 1 : 0;
  doc->AddDocumentModifyRecord(nullptr, now, 1, 0, field->GetFullName(), field->GetAlternateName(),
                               oldName, na, isVoid, hw, newName, na, isVoid, hw, vx_wstring());
}

void CFS_AnnotHandler::AttachChosenFile(CRF_PageView* view, CRF_Widget* widget) {
  CRF_Reader* reader = m_pModule->GetReader();
  CRF_Document* doc = widget->GetDocument();
  pdf_form_field* field = widget->GetFormField();
  if (!field || !doc) return;
  const FS_Hooks& hooks = FS_GetHooks();
  QString path = hooks.openFile(reader, QObject::tr("File Select"),
                                QLatin1String(widget->IsPicture() ? kPictureFilter : kAllFilter));
  path = QDir::toNativeSeparators(path);
  if (path.isEmpty()) return;
  const vx_wstring wpath = RF_QString2VXWS(path);
  pdf_document* pdf = doc->GetPDFDocument();
  pdf_dictionary* existing = FileSpecOf(widget);
  vx_wstring oldName, newName;
  pdf_dictionary* filespec = nullptr;
  if (existing && existing->GetObjNum()) {
    // A second file goes into the field's own Filespec dictionary.
    CRF_FileSpec fs(existing);
    oldName = fs.GetDA_F();
    if (!fs.AttachFile(wpath)) {
      hooks.notice(reader,
                   QObject::tr("The file %1 cannot be read; the field keeps its file.").arg(path));
      return;
    }
    newName = fs.GetDA_F();
    filespec = existing;
  } else {
    if (existing) oldName = CRF_FileSpec(existing).GetDA_F();
    CRF_FileSpec fs(nullptr);
    if (!fs.CreateFileSpecObj(pdf)) return;
    if (!fs.AttachFile(wpath)) {
      fs.DeleteFileSpecObj(pdf);
      hooks.notice(reader,
                   QObject::tr("The file %1 cannot be read; the field is unchanged.").arg(path));
      return;
    }
    newName = fs.GetDA_F();
    filespec = fs.GetDict();
  }
  field->SetFieldFileObjectValue(filespec, 0);
  Record(widget, oldName, newName);
  widget->ResetAppearance();
  if (widget->IsData() && !widget->GetDataFNS().IsEmpty() &&
      QFileInfo(path).suffix().toLower() == QLatin1String("csv"))
    ImportCSV(widget, path);
  doc->SetModified(1, 1);
  doc->UpdateAllViews(nullptr);
  (void)view;
}

void CFS_AnnotHandler::ImportCSV(CRF_Widget* widget, const QString& path) {
  const QStringList names = RF_VXWS2QString(widget->GetDataFNS().c_str()).split(QLatin1Char(';'));
  QStringList cells;
  QString error;
  if (!RF_ReadCSVCells(path, cells, &error)) {
    FS_GetHooks().notice(m_pModule->GetReader(),
                         QObject::tr("No fields were filled from %1. %2").arg(path, error));
    return;
  }
  CRF_InterForm* form = widget->GetInterForm();
  if (!form) return;
  const int n = qMin(names.size(), cells.size());
  // The first name and cell belong to the field itself.
  for (int i = 1; i < n; i++) {
    if (names[i].isEmpty()) continue;
    form->SetFieldValue(RF_QString2VXWS(names[i]), RF_QString2VXWS(cells[i]), nullptr);
  }
}

int CFS_AnnotHandler::OnLButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                      vx_point) {
  OpenFileForEdit(view, AsWidget(annot));
  return 1;
}

int CFS_AnnotHandler::OnRButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                  vx_point) {
  if (!m_bButtonDown) return 1;
  m_bButtonDown = 0;
  CRF_Widget* widget = AsWidget(annot);
  CRF_Document* doc = widget->GetDocument();
  if (!doc) return 1;
  doc->SetFocusAnnot(nullptr);
  pdf_form_field* field = widget->GetFormField();
  const bool hasValue = field && field->GetFieldObjectValue();
  const bool hasFile = FileSpecOf(widget) != nullptr;
  const QString open = QObject::tr("Open"), saveAs = QObject::tr("Save As"),
                clean = QObject::tr("Clean");
  QStringList entries;
  if (hasValue && hasFile) entries << open << saveAs;
  if (hasValue && MayChange(widget, true)) entries << QString() << clean;
  if (entries.value(0).isEmpty() && !entries.isEmpty()) entries.removeFirst();
  if (entries.isEmpty()) return 1;
  const QString chosen = FS_GetHooks().chooseMenu(m_pModule->GetReader(), entries);
  if (chosen.isEmpty()) return 1;
  if (chosen == clean)
    Clean(view, widget);
  else if (chosen == saveAs)
    SaveAs(widget);
  else if (chosen == open)
    OpenFileForEdit(view, widget);
  return 1;
}

void CFS_AnnotHandler::Clean(CRF_PageView*, CRF_Widget* widget) {
  CRF_Document* doc = widget->GetDocument();
  pdf_form_field* field = widget->GetFormField();
  if (!doc || !field) return;
  pdf_dictionary* filespec = FileSpecOf(widget);
  const vx_wstring oldName = filespec ? CRF_FileSpec(filespec).GetDA_F() : vx_wstring();
  const uint32_t objnum = filespec ? filespec->GetObjNum() : 0;
  field->SetFieldFileObjectValue(nullptr, 0);
  Record(widget, oldName, vx_wstring());
  // The file goes with the value, unless something else still shows it.
  pdf_document* pdf = doc->GetPDFDocument();
  if (objnum && pdf && !UsedElsewhere(pdf, objnum)) CRF_FileSpec(filespec).DeleteFileSpecObj(pdf);
  widget->ResetAppearance();
  doc->SetModified(1, 1);
  doc->UpdateAllViews(nullptr);
}

void CFS_AnnotHandler::SaveAs(CRF_Widget* widget) {
  CRF_Reader* reader = m_pModule->GetReader();
  CRF_Document* doc = widget->GetDocument();
  pdf_dictionary* filespec = FileSpecOf(widget);
  if (!doc || !filespec) return;
  CRF_FileSpec fs(filespec);
  pdf_stream* stream = fs.GetFileStream();
  if (!stream) return;
  const FS_Hooks& hooks = FS_GetHooks();
  const QString folder = QFileInfo(RF_VXWS2QString(doc->GetFilePath().c_str())).absolutePath();
  const QString proposed =
      folder + QLatin1Char('/') + RF_VXWS2QString(fs.GetSafeFileName().c_str());
  QString target =
      hooks.saveFile(reader, QObject::tr("Save As"), proposed, QLatin1String(kAllFilter));
  target = QDir::toNativeSeparators(target);
  if (target.isEmpty()) return;
  // A chunk at a time, within the size the attachment declares and the
  // disk's room; the target stays as it was when the save fails.
  QString error;
  if (!RF_SaveEmbeddedFile(stream, target, &error))
    hooks.notice(reader, QObject::tr("The file %1 cannot be written: %2").arg(target, error));
}

QString CFS_AnnotHandler::GetExtractFolder() const {
  return m_pExtractDir ? m_pExtractDir->path() : QString();
}

int CFS_AnnotHandler::OpenFileForEdit(CRF_PageView*, CRF_Widget* widget) {
  CRF_Reader* reader = m_pModule->GetReader();
  pdf_dictionary* filespec = FileSpecOf(widget);
  CRF_Document* doc = widget->GetDocument();
  if (!filespec || !doc) return 0;
  for (int i = 0; i < reader->CountDocuments(); i++) {
    CRF_Document* open = reader->GetDocument(i);
    if (open && open->GetFSDict() == filespec) {
      reader->SetCurrentDocument(open);
      return 0;
    }
  }
  CRF_FileSpec fs(filespec);
  pdf_stream* stream = fs.GetFileStream();
  if (!stream) return 0;
  const FS_Hooks& hooks = FS_GetHooks();
  // Copies go to a folder of this process alone, never to a path another
  // user could have prepared.
  if (!m_pExtractDir) m_pExtractDir.reset(new QTemporaryDir());
  if (!m_pExtractDir->isValid()) {
    hooks.notice(reader, QObject::tr("No private folder for the attached file: %1")
                             .arg(m_pExtractDir->errorString()));
    return 0;
  }
  QString name = RF_VXWS2QString(fs.GetSafeFileName().c_str());
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    name = QStringLiteral("attachment");
  const QString folder = m_pExtractDir->path();
  QString path = folder + QLatin1Char('/') + name;
  for (int k = 0; QFileInfo::exists(path); k++)
    path = folder + QLatin1Char('/') + QString::number(k) + name;
  // Saved as every attachment is: a chunk at a time, never past the size
  // it declares, nothing left behind when it fails.
  QString error;
  if (!RF_SaveEmbeddedFile(stream, path, &error)) {
    hooks.notice(reader,
                 QObject::tr("The attached file cannot be written to %1: %2").arg(path, error));
    return 0;
  }
  QFile out(path);
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QByteArray head;
  if (out.open(QIODevice::ReadOnly)) head = out.read(4096);
  out.close();
  if (RF_VXWS2QString(fs.GetFileExt().c_str()).toLower() == QLatin1String("pdf")) {
    reader->OpenAttachment(doc, RF_QString2VXWS(name), RF_QString2VXWS(path).c_str(), filespec,
                           nullptr);
    return 1;
  }
  if (WouldRun(path, head)) {
    hooks.notice(reader, QObject::tr("%1 is a program or launcher and is not opened. It was "
                                     "saved as %2.")
                             .arg(name, QDir::toNativeSeparators(path)));
    return 0;
  }
  if (!hooks.confirmOpen(reader, name)) return 0;
  if (!hooks.openExternal(path)) {
    hooks.notice(reader, QObject::tr("No program opens %1.").arg(name));
    return 0;
  }
  return 1;
}

int CFS_AnnotHandler::OnMouseMove(CRF_PageView*, CRF_Annot* annot, _RF_PointerInfo&, vx_point) {
  CRF_Widget* widget = AsWidget(annot);
  if (widget->IsWidgetNA() || widget->IsWidgetVoid() || !annot->IsVisible()) return 0;
  if (CRF_SystemHandler* system = m_pModule->GetReader()->GetSystemHandler())
    system->SetCursor((RF_CursorType)7);
  return 1;
}

void CFS_AnnotHandler::RunEnterExit(CRF_PageView* view, CRF_Annot* annot, unsigned int flags,
                                    bool enter) {
  if (m_bBusy) return;
  if (CRF_Document* doc = annot->GetDocument()) doc->UpdateAllViews(nullptr);
  CRF_Widget* widget = AsWidget(annot);
  const pdf_aaction::AActionType trigger =
      enter ? pdf_aaction::CursorEnter : pdf_aaction::CursorExit;
  if (!widget->HasAAction(trigger)) return;
  m_bBusy = 1;
  RF_FieldAction action;
  action.m_bModifier = RF_IsControlKeyPressed(flags) != 0;
  action.m_bShift = RF_IsShiftKeyPressed(flags) != 0;
  widget->OnAAction(trigger, action, view);
  m_bBusy = 0;
}

void CFS_AnnotHandler::OnMouseEnter(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) {
  RunEnterExit(view, annot, flags, true);
}

void CFS_AnnotHandler::OnMouseLeave(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) {
  RunEnterExit(view, annot, flags, false);
}

int CFS_AnnotHandler::OnSetFocus(CRF_Annot* annot) {
  if (CRF_Document* doc = annot->GetDocument()) doc->UpdateAllViews(nullptr);
  return 1;
}

int CFS_AnnotHandler::OnKillFocus(CRF_Annot* annot) { return OnSetFocus(annot); }

void CFS_AnnotHandler::DrawFrame(const vx_rect& rect, unsigned int colour,
                                 vx_render_device* device) {
  vx_path path;
  path.AppendRect((float)rect.left - 1, (float)rect.top - 1, (float)rect.right + 1,
                  (float)rect.bottom + 1);
  vx_graph_state state;
  state.m_fWidth = 2;
  device->DrawPath(&path, nullptr, &state, 0, colour, 0);
}

void CFS_AnnotHandler::DrawMask(const vx_rect& rect, vx_render_device* device) {
  device->FillRect(&rect, vx_argb_encode(170, 205, 215, 255));
}

void CFS_AnnotHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                              const vx_matrix* matrix) {
  VX_ASSERT(view != nullptr && annot != nullptr);
  CRF_Widget* widget = AsWidget(annot);
  CRF_Document* doc = widget->GetDocument();
  CRF_Reader* reader = m_pModule->GetReader();
  if (!doc) return;
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  const vx_rect box = PFF_DeviceBox(annot, matrix);
  const vx_wstring name = widget->GetName();
  pdf_form_field* field = widget->GetFormField();
  const bool masked = field && reader->IsMaskField(field);
  const bool locked = reader->IsFieldExternalLocked(name), frozen = reader->IsFieldFrozen(name);
  const bool isVoid = widget->IsWidgetVoid() != 0, na = widget->IsWidgetNA() != 0;
  if (!doc->IsFileReadOnly() && reader->m_bHighlight && !widget->IsReadOnly() && !na && !isVoid &&
      !frozen && !locked && CPFF_FormFiller::IsFillingAllowed(widget)) {
    PFF_DrawFillHighlight(reader, widget, device, matrix, box);
    PFF_DrawOverflowMark(view, widget, device, box);
  }
  if (doc->GetFocusAnnot() == annot) {
    if (m_bButtonDown) device->FillRect(&box, vx_argb_encode(150, 0, 50, 0));
    vx_path path;
    path.AppendRect((float)box.left - 1, (float)box.top - 1, (float)box.right + 1,
                    (float)box.bottom + 1);
    vx_graph_state state;
    state.m_fWidth = 2;
    state.SetDashCount(2);
    state.m_pDashes[0] = 1;
    state.m_pDashes[1] = 1;
    device->DrawPath(&path, nullptr, &state, 0, vx_argb_encode(255, 0, 0, 0), 0);
  }
  if (annot->IsSelected(view)) {
    pdf_rect r = annot->GetRect();
    r.Normalize();
    vx_path path;
    path.AppendRect(r.left, r.bottom, r.right, r.top);
    vx_graph_state state;
    state.m_fWidth = 2;
    device->DrawPath(&path, matrix, &state, 0, vx_argb_encode(255, 255, 0, 0), 0);
  }
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (masked) {
    if (reader->GetMaskImage())
      CRF_Utility::RenderTiledDIB(device, box.left, box.top, w, h, VX_BLEND_NORMAL,
                                  reader->GetMaskImage());
    else
      device->FillRect(&box, Argb(reader->GetMaskColor()));
  } else if ((locked || frozen || isVoid || na) && w > 0 && h > 0) {
    const unsigned colour = locked   ? reader->m_ExternalLockedHighlightColor
                            : frozen ? reader->m_FrozenHighlightColor
                            : isVoid ? reader->m_VoidHighlightColor
                                     : reader->m_NAHighlightColor;
    vx_dib tint;
    if (tint.Create(w, h, VX_DIB_Rgb)) {
      tint.Clear(Argb(colour));
      device->SetDIBits(&tint, box.left, box.top, VX_BLEND_MULTIPLY);
    }
  }
  vx_dib* mark = locked   ? reader->GetExternalLockedMark()
                 : frozen ? reader->GetFrozenMark()
                 : isVoid ? reader->GetVoidMark()
                 : na     ? reader->GetNAMark()
                          : nullptr;
  if (mark) device->SetDIBits(mark, box.left, box.top, VX_BLEND_NORMAL);
  if (reader->m_bMouseOverHighlight && doc->GetMouseOverAnnot() == annot) {
    pdf_rect r = annot->GetRect();
    r.Normalize();
    vx_path path;
    path.AppendRect(r.left, r.bottom, r.right, r.top);
    vx_graph_state state;
    state.m_fWidth = 2;
    device->DrawPath(&path, matrix, &state, 0, Argb(reader->m_MouseOverHighlightColor), 0);
  }
}
