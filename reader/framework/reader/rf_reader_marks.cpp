// The reader's mark images, masked, frozen and externally locked fields,
// sign permissions and field selection.
#include <json/json.h>

#include <cstring>
#include <memory>

#include <QImage>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_draw.h"
#include "framework/base/rf_json.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_stand_ins.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_sigfield.h"
#include "vx/vx_dib.h"

namespace {

// The reader works on pointers into `bytes`, so the UTF-8 copy has to live until the parse is
// over.
bool ParseJson(const QString& text, Json::Value& value) {
  QByteArray bytes = text.toUtf8();
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  return RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), value);
}

// The non-empty strings of a JSON array text; false when it is not one.
bool StringArray(const QString& json, QList<QString>& out) {
  // Unsuitable items are skipped without failing the whole: ["A","",3,"B"] gives A and B with
  // true, while {"A":1} gives false. Names are appended; `out` is not cleared first.
  Json::Value root;
  if (!ParseJson(json, root) || !root.isArray()) return false;
  for (const Json::Value& item : root)
    if (item.isString() && !item.asString().empty())
      out.append(QString::fromUtf8(item.asCString()));
  return true;
}

void FillSet(vx_wstring2ptr_map& set, const QString& json) {
  // The old names go before the new text is looked at, so an empty or unreadable text leaves an
  // empty set.
  set.RemoveAll();
  if (json.isEmpty()) return;
  QList<QString> names;
  if (!StringArray(json, names)) return;
  // The map serves as a set. The stored 1 is only a placeholder; InSet looks at the key alone.
  for (const QString& name : names) set.SetAt(RF_QString2VXWS(name), reinterpret_cast<void*>(1));
}

QString SetJson(const vx_wstring2ptr_map& set) {
  // An empty set gives an empty string, not an empty array, and FillSet reads that back as an
  // empty set.
  if (set.IsEmpty()) return QString();
  Json::Value list(Json::arrayValue);
  VX_POSITION pos = set.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    set.GetNextAssoc(pos, key, value);
    list.append(key.UTF8Encode().c_str());
  }
  return QString::fromUtf8(Json::StyledWriter().write(list).c_str());
}

bool InSet(const vx_wstring2ptr_map& set, const vx_wstring& name) {
  if (name.IsEmpty() || set.IsEmpty()) return false;
  void* value = nullptr;
  return set.Lookup(name, value);
}

}  // namespace

// ------------------------------------------------------------ mark images

void CRF_Reader::SetImage(vx_dib*& slot, vx_dib* dib) {
  // The slot owns its image and takes over `dib`. Setting the same pointer again must do nothing,
  // or the image would be deleted while still in use. Null clears the slot.
  if (slot == dib) return;
  delete slot;
  slot = dib;
}

void CRF_Reader::SetImage(vx_dib*& slot, QImage& image, int width, int height, int fileImage,
                          int tile) {
  // An empty image leaves the slot as it was. Otherwise the caller's image is itself converted and
  // scaled, because it is passed by reference.
  if (image.width() <= 0 || image.height() <= 0) return;
  image = image.convertToFormat(QImage::Format_ARGB32);
  // A width of 0 keeps the image's own size; otherwise it is stretched to the given size without
  // keeping its proportions.
  if (width > 0) image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // The new image stays in this pointer until it is complete, so each early return frees it and
  // the slot keeps its old image.
  std::unique_ptr<vx_dib> dib(new vx_dib());
  if (!dib->Create(image.width(), image.height(), VX_DIB_Argb, nullptr, image.bytesPerLine()))
    return;
  // Copied row by row, four bytes per pixel, so neither side depends on how the other pads its
  // rows.
  for (int y = 0; y < image.height(); ++y)
    memcpy(const_cast<uint8_t*>(dib->GetScanline(y)), image.constScanLine(y),
           static_cast<size_t>(image.width()) * 4);
  if (fileImage) {
    // A watermark: about a quarter of its opacity.
    for (int y = 0; y < image.height(); ++y) {
      // The fourth byte of a pixel is its alpha. Full opacity 255 becomes 64, and 128 becomes 32;
      // the colours stay as they are.
      uint8_t* row = const_cast<uint8_t*>(dib->GetScanline(y));
      for (int x = 0; x < image.width(); ++x) row[x * 4 + 3] = row[x * 4 + 3] * 64 / 255;
    }
  }
  if (tile) {
    // Small images are repeated to at least 256 on the longer side. A side of 100 gives 256 / 100
    // + 1 = 3.56, cut to 3, so the result is 300; a side of 256 or more gives factor 1.
    int side = image.width() < image.height() ? image.height() : image.width();
    int factor = side >= 256 ? 1 : static_cast<int>(256.0f / static_cast<float>(side) + 1.0f);
    vx_dib* tiled =
        CRF_Utility::CreateTiledDIB(factor * image.width(), factor * image.height(), dib.get());
    // If the tiling fails, the untiled copy is freed and the slot is not changed.
    if (!tiled) return;
    dib.reset(tiled);
  }
  SetImage(slot, dib.release());
}

// These overloads take ownership of the image passed in, whereas the QImage overloads below build
// their own copy.
void CRF_Reader::SetNAMark(vx_dib* dib) { SetImage(m_pNAMark, dib); }
void CRF_Reader::SetVoidMark(vx_dib* dib) { SetImage(m_pVoidMark, dib); }
void CRF_Reader::SetFrozenMark(vx_dib* dib) { SetImage(m_pFrozenMark, dib); }
void CRF_Reader::SetExternalLockedMark(vx_dib* dib) { SetImage(m_pExternalLockedMark, dib); }
void CRF_Reader::SetFileNAImage(vx_dib* dib) { SetImage(m_pFileNAImage, dib); }
void CRF_Reader::SetFileVoidImage(vx_dib* dib) { SetImage(m_pFileVoidImage, dib); }
void CRF_Reader::SetMaskImage(vx_dib* dib) { SetImage(m_pMaskImage, dib); }
void CRF_Reader::SetNAMark(QImage& image) { SetImage(m_pNAMark, image, 26, 16, 0, 0); }
void CRF_Reader::SetVoidMark(QImage& image) { SetImage(m_pVoidMark, image, 40, 16, 0, 0); }
void CRF_Reader::SetFrozenMark(QImage& image) { SetImage(m_pFrozenMark, image, 18, 18, 0, 0); }
void CRF_Reader::SetExternalLockedMark(QImage& image) {
  SetImage(m_pExternalLockedMark, image, 18, 18, 0, 0);
}
// At 384 by 384 the tiling factor is 1, so the image is faded but not repeated.
void CRF_Reader::SetFileNAImage(QImage& image) { SetImage(m_pFileNAImage, image, 384, 384, 1, 1); }
void CRF_Reader::SetFileVoidImage(QImage& image) {
  SetImage(m_pFileVoidImage, image, 384, 384, 1, 1);
}
// The mask keeps its own size and opacity and is only tiled: a 64 by 64 image becomes 320 by 320.
void CRF_Reader::SetMaskImage(QImage& image) { SetImage(m_pMaskImage, image, 0, 0, 0, 1); }

// ------------------------------------------------------------ field sets

void CRF_Reader::SetMaskFields(const QString& json) { FillSet(m_MaskFields, json); }

int CRF_Reader::IsMaskField(const vx_wstring& name) const {
  return InSet(m_MaskFields, name) ? 1 : 0;
}

// Follows a review signature to the field it reviews, and from there on, until a masked field is
// found or the chain ends. A field counts as masked by its data-spec name or its full name.
int CRF_Reader::IsMaskField(pdf_form_field* field) const {
  // A review chain could loop in a crafted file; a few steps are plenty.
  for (int depth = 0; field && !m_MaskFields.IsEmpty() && depth < 32; ++depth) {
    vx_wstring dsName = field->GetDataSpecName();
    if (!dsName.IsEmpty() && InSet(m_MaskFields, dsName)) return 1;
    if (InSet(m_MaskFields, field->GetFullName())) return 1;
    // A review signature shows what it reviews: masked with it.
    if (field->GetType() != pdf_form_field::Sign) return 0;
    pdf_signature_field signature(field->GetFieldDict());
    if (!signature.IsDirectiveReview()) return 0;
    // Null ends the loop through its condition, and the field counts as not masked.
    field = signature.GetDirectiveReview(field->GetInterForm());
  }
  return 0;
}

QString CRF_Reader::GetMaskFields() const { return SetJson(m_MaskFields); }
void CRF_Reader::SetFrozenFields(const QString& json) { FillSet(m_FrozenFields, json); }
QString CRF_Reader::GetFrozenFields() const { return SetJson(m_FrozenFields); }
bool CRF_Reader::IsFieldFrozen(const vx_wstring& name) const { return InSet(m_FrozenFields, name); }
void CRF_Reader::SetExternalLockedFields(const QString& json) {
  FillSet(m_ExternalLockedFields, json);
}
QString CRF_Reader::GetExternalLockedFields() const { return SetJson(m_ExternalLockedFields); }
bool CRF_Reader::IsFieldExternalLocked(const vx_wstring& name) const {
  return InSet(m_ExternalLockedFields, name);
}

// ------------------------------------------------------------ sign permissions

void CRF_Reader::SetFieldPermissions(const QString& json) {
  // The text is kept even if it is refused below. The parsed state is emptied first, so nothing of
  // the earlier permissions mixes with the new ones.
  m_FieldPermissionsJson = json;
  m_FieldPermissions.clear();
  m_InvalidPermissionFields.clear();
  m_bPermissionsInvalid = false;
  if (json.isEmpty()) return;
  Json::Value root;
  if (!ParseJson(json, root) || !root.isObject()) {
    // An empty map would let anyone sign anything: deny until valid text.
    m_bPermissionsInvalid = true;
    return;
  }
  for (Json::ValueConstIterator it = root.begin(); it != root.end(); ++it) {
    QString name = QString::fromStdString(it.name());
    if (name.isEmpty()) continue;
    // Only this field is barred, not the whole text. From {"A":["PI"],"B":"PI"}, A may be signed
    // with the role PI, and B by nobody, because its value is not an array.
    if (!it->isArray()) {
      m_InvalidPermissionFields.append(name);
      continue;
    }
    QStringList roles;
    for (const Json::Value& role : *it)
      if (role.isString() && !role.asString().empty())
        roles.append(QString::fromUtf8(role.asCString()));
    m_FieldPermissions.insert(name, roles);
  }
}

// Also lifts the general refusal that an unreadable text had set, so HasSignPermission no longer
// restricts any field.
void CRF_Reader::ClearFieldPermissions() {
  m_FieldPermissionsJson.clear();
  m_FieldPermissions.clear();
  m_InvalidPermissionFields.clear();
  m_bPermissionsInvalid = false;
}

bool CRF_Reader::HasSignPermission(const vx_wstring& name) const {
  // The refusals come first: an unreadable text bars all fields, a malformed entry bars its own
  // field. They must precede the look-up, which finds no roles in either case and would take that
  // for no restriction.
  if (m_bPermissionsInvalid) return false;
  QString key = RF_VXWS2QString(name.c_str());
  if (m_InvalidPermissionFields.contains(key)) return false;
  QStringList roles = m_FieldPermissions.value(key);
  // A field without listed roles is unrestricted; otherwise one matching role of the user is
  // enough.
  if (roles.isEmpty()) return true;
  for (const QString& role : m_UserRoles)
    if (roles.contains(role)) return true;
  return false;
}

// ------------------------------------------------------------ selection

int CRF_Reader::IsFieldSelected(const vx_wstring& name) const {
  for (int i = 0; i < m_SelectedFields.GetSize(); ++i)
    if (m_SelectedFields[i] == name) return 1;
  return 0;
}

// The list keeps the order of selection and does not filter duplicates; UnselectField removes one
// entry per call. Neither updates the views.
void CRF_Reader::SelectField(const vx_wstring& name) { m_SelectedFields.Add(name); }

void CRF_Reader::UnselectField(const vx_wstring& name) {
  for (int i = 0; i < m_SelectedFields.GetSize(); ++i) {
    if (m_SelectedFields[i] == name) {
      m_SelectedFields.RemoveAt(i);
      return;
    }
  }
}

void CRF_Reader::UnselectAllFields() {
  // The list is emptied before the update, so the views are refreshed with the selection already
  // gone.
  m_SelectedFields.RemoveAll();
  UpdateCurrentDocViews();
}

QString CRF_Reader::GetSelectedFieldsJson() const {
  // No selection gives an empty string, as SetJson does for an empty set. Otherwise the names come
  // in the order of selection.
  if (m_SelectedFields.GetSize() == 0) return QString();
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < m_SelectedFields.GetSize(); ++i)
    list.append(m_SelectedFields[i].UTF8Encode().c_str());
  return QString::fromUtf8(Json::StyledWriter().write(list).c_str());
}

void CRF_Reader::SetSelectedFieldsJson(const QString& json) {
  m_SelectedFields.RemoveAll();
  if (json.isEmpty()) return;
  QList<QString> names;
  if (!StringArray(json, names)) return;
  // The order of the array becomes the order of the selection, and the views are updated once
  // after the last name, not for each one.
  for (const QString& name : names) m_SelectedFields.Add(RF_QString2VXWS(name));
  UpdateCurrentDocViews();
}
