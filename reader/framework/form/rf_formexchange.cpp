// Form data in and out: FDF, XFDF and the simple XML file, submission to
// the trial's server, a server's FDF reply and the server's earlier data.
#include "framework/form/rf_formexchange.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/network/rf_network_support.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_fdf.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

namespace {

// Bits of the field flags as PDF numbers them from 1: positions 2, 3 and 21, thus 1 << 1, 1 << 2
// and 1 << 20.
const uint32_t kRequiredFlag = 2;
const uint32_t kNoExportFlag = 4;
const uint32_t kFileSelectFlag = 0x100000;
// Imported XML texts are form data, never this large.
const qint64 kMaxImportBytes = 64LL * 1024 * 1024;

std::string Utf8(const vx_wstring& text) {
  vx_string bytes = text.UTF8Encode();
  return std::string(bytes.c_str(), static_cast<size_t>(bytes.GetLength()));
}

// XML text: the characters XML reserves as entities, those XML cannot
// carry in the records' escaped form; in attributes also the double quote
// and the white space a parser would fold.
std::string Xml(const vx_wstring& value, bool attribute) {
  // The records' escape runs first, on the characters; the entities follow on the UTF-8 bytes.
  // Going byte by byte works because every byte of a multi-byte character is above 0x7F and cannot
  // look like one of the marks below.
  std::string utf8 = Utf8(RF_EscapeXmlText(value));
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case '\r':
        // Written as a reference in element text too: an XML parser turns a bare carriage return
        // into a line feed, and the value would come back changed.
        out += "&#13;";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool WriteWhole(const vx_wstring& path, const std::string& bytes) {
  QFile out(RF_VXWS2QString(path.c_str()));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  bool ok = out.write(bytes.data(), (qint64)bytes.size()) == (qint64)bytes.size();
  out.close();
  // The error is read after close because buffered bytes may be written only then. A short write
  // and a failed flush both give false.
  return ok && out.error() == QFileDevice::NoError;
}

// The exported fields of the XML and XFDF files, with their index among
// all fields.
struct exported {
  // Counts the skipped fields too. With a text field, a push button and a check box, the exports
  // are numbered 0 and 2, and ExportToXML writes TextField0 and CheckBox2.
  int index;
  pdf_form_field* field;
};

std::vector<exported> ExportedFields(pdf_interactive_form* form) {
  std::vector<exported> out;
  int count = form ? form->CountFields() : 0;
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned int>(i));
    if (!field || field->GetType() == pdf_form_field::PushButton) continue;
    uint32_t flags = field->GetFieldFlags();
    if (flags & (kNoExportFlag | kFileSelectFlag)) continue;
    // An empty field is left out only when it is required. An optional empty field is exported
    // with its empty value, so an import can clear it.
    if ((flags & kRequiredFlag) && field->GetFieldValue().IsEmpty()) continue;
    out.push_back({i, field});
  }
  return out;
}

// The values a field exports: each selected value of a list with multiple
// selection, else the one value.
std::vector<vx_wstring> ExportedValues(pdf_form_field* field) {
  if (field->GetType() == pdf_form_field::ListBox &&
      (field->GetFieldFlags() & PDF_FIELDFLAG_MULTISELECT)) {
    vx_objectarray_tmpl<vx_wstring> selected;
    field->GetSelectedItemValues(field, selected);
    // One selected item, or none, takes the common way below. The result therefore has at least
    // one value, and every exported field gets at least one element.
    if (selected.GetSize() > 1) {
      std::vector<vx_wstring> out;
      for (int i = 0; i < selected.GetSize(); i++) out.push_back(selected[i]);
      return out;
    }
  }
  return {field->GetFieldValue()};
}

// Parses an imported XML text, through the one safe XML reader.
vxi_xml2_doc* ParseXml(const QByteArray& bytes) {
  // The caller owns the document returned. Text that does not parse is logged and gives null.
  VXXML2_ParseInfo info;
  vxi_xml2_doc* doc = vxi_xml2_doc::ParseMemory(bytes.constData(), (size_t)bytes.size(), &info);
  if (!doc) RF_Log(RF_LOG_READER, "form data: %s", VXXML2_ParseStatusText(info.status));
  return doc;
}

vxi_xml2_doc* ParseXmlFile(const vx_wstring& path) {
  QFile in(RF_VXWS2QString(path.c_str()));
  // The size is tested before anything is read. A file of exactly 64 MiB is still accepted.
  if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxImportBytes) return nullptr;
  return ParseXml(in.readAll());
}

bool SameNoCase(const vx_string& a, const char* b) { return a.CompareNoCase(b) == 0; }

// Our XML carries the characters XML cannot hold in the escaped form;
// values and names are read back to the exact characters.
vx_wstring ElementText(vxi_xml2_node* node) {
  return node ? RF_UnescapeXmlText(node->GetUnicodeContent()) : vx_wstring();
}

bool AttributeText(vxi_xml2_node* node, const char* name, vx_wstring& text) {
  // False means the attribute is missing. Callers use that to skip the element or to fall back on
  // another name.
  if (!node->LookupAttrUnicodeString(name, text)) return false;
  text = RF_UnescapeXmlText(text);
  return true;
}

// The private folder of temporary files ("<temp>/lumivo-<uid>", 0700).
QString PrivateTempDir() { return RF_NetDownloadDir(); }

// A temporary file in the private folder, removed when it goes.
std::unique_ptr<QTemporaryFile> NewTempFile(const QString& suffix) {
  QString dir = PrivateTempDir();
  if (dir.isEmpty()) return nullptr;
  std::unique_ptr<QTemporaryFile> file(
      new QTemporaryFile(dir + QStringLiteral("/form-XXXXXX") + suffix));
  if (!file->open()) return nullptr;
  // Closed at once, but the file stays on disk with its unique name, so that other code can write
  // to it by path. It is deleted when the returned object is destroyed, so the object must outlive
  // every use of the path.
  file->close();
  return file;
}

vx_wstring PathOf(const QTemporaryFile& file) { return RF_QString2VXWS(file.fileName()); }

// Reduces an address to scheme, host and port for comparison. An https address without a port gets
// 443 and equals one that writes it out; path and query play no part. Without a scheme or a host
// the result is empty, which callers must not take for a match.
QString Origin(const QUrl& url) {
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return QString();
  QString scheme = url.scheme().toLower();
  int port = url.port(scheme == QLatin1String("https")  ? 443
                      : scheme == QLatin1String("http") ? 80
                                                        : -1);
  return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
         QString::number(port);
}

QString Origin(const vx_wstring& url) {
  return url.IsEmpty() ? QString() : Origin(QUrl(RF_VXWS2QString(url.c_str())));
}

}  // namespace

// ------------------------------------------------------------ free functions

void RF_SplitPath(const vx_wstring& path, vx_objectarray_tmpl<vx_wstring>& pieces) {
  int start = 0;
  // Runs one step past the last character so that the final piece is added too. Empty pieces are
  // dropped: "/a//b/" gives a and b.
  for (int i = 0; i <= path.GetLength(); i++) {
    if (i < path.GetLength() && path.c_str()[i] != L'/') continue;
    if (i > start) pieces.Add(vx_wstring(path.c_str() + start, i - start));
    start = i + 1;
  }
}

// Gives the path of the PDF as seen from the FDF's folder. For /home/x/out/a.fdf and
// /home/x/in/b.pdf the shared folders are home and x, one "../" leaves out, and the result is
// ../in/b.pdf.
vx_wstring RF_FDFRelativePath(const vx_wstring& fdfPath, const vx_wstring& pdfPath) {
  std::wstring f(fdfPath.c_str(), (size_t)fdfPath.GetLength());
  std::wstring p(pdfPath.c_str(), (size_t)pdfPath.GetLength());
  // For a path of blanks only, the search gives npos and erase removes everything; the test for
  // empty below then catches it.
  f.erase(0, f.find_first_not_of(L" \t\r\n"));
  p.erase(0, p.find_first_not_of(L" \t\r\n"));
  // Different first characters mean different drives, or an absolute path beside a relative one.
  // No relative path joins those, so the PDF's path is returned unchanged.
  if (f.empty() || p.empty() || f[0] != p[0]) return pdfPath;
  for (wchar_t& c : f)
    if (c == L'\\') c = L'/';
  for (wchar_t& c : p)
    if (c == L'\\') c = L'/';
  size_t fs = f.rfind(L'/'), ps = p.rfind(L'/');
  std::wstring fdir = fs == std::wstring::npos ? std::wstring() : f.substr(0, fs);
  std::wstring pdir = ps == std::wstring::npos ? std::wstring() : p.substr(0, ps);
  std::wstring name = ps == std::wstring::npos ? p : p.substr(ps + 1);
  // Exact comparison: folders differing in letter case are different
  // folders on this system.
  if (fdir == pdir) return vx_wstring(name.c_str(), (int)name.size());
  vx_objectarray_tmpl<vx_wstring> fparts, pparts;
  RF_SplitPath(vx_wstring(fdir.c_str(), (int)fdir.size()), fparts);
  RF_SplitPath(vx_wstring(pdir.c_str(), (int)pdir.size()), pparts);
  // Counts the leading folders both paths share: each further folder of the FDF is one step up,
  // each further one of the PDF a step down.
  int k = 0;
  while (k < fparts.GetSize() && k < pparts.GetSize() && fparts[k] == pparts[k]) k++;
  vx_wstring out;
  for (int i = k; i < fparts.GetSize(); i++) out += L"../";
  for (int i = k; i < pparts.GetSize(); i++) {
    out += pparts[i];
    out += L"/";
  }
  out += vx_wstring(name.c_str(), (int)name.size());
  return out;
}

int RF_FDFToURLEncodedData(vx_wstring fdfPath, vx_wstring outPath) {
  std::unique_ptr<pdf_fdf_document> fdf(pdf_fdf_document::ParseFile(fdfPath.c_str()));
  pdf_dictionary* main = fdf ? fdf->GetFDFDict() : nullptr;
  pdf_array* list = main ? main->GetArray("Fields") : nullptr;
  // An FDF that does not parse is a failure, not an empty form.
  if (!list) return 0;
  // A list of pairs keeps the order of the FDF and keeps names that occur twice; a map would lose
  // both.
  QList<QPair<QString, QString>> pairs;
  for (int i = 0; i < list->GetCount(); i++) {
    pdf_dictionary* entry = list->GetDict(i);
    if (!entry) continue;
    QString name = RF_VXWS2QString(entry->GetUnicodeText("T").c_str());
    pdf_object* v = entry->GetElementValue("V");
    QString value;
    // A name object, such as the state of a check box, is read as UTF-8, while a string goes
    // through the PDF text decoding.
    if (v && v->GetType() == PDFOBJ_NAME)
      value = QString::fromUtf8(v->GetString().c_str(), v->GetString().GetLength());
    else if (v && v->GetType() == PDFOBJ_STRING)
      value = RF_VXWS2QString(v->GetUnicodeText().c_str());
    pairs.append(qMakePair(name, value));
  }
  QByteArray body = RF_NetFormEncodePairs(pairs);
  return WriteWhole(outPath, body.toStdString()) ? 1 : 0;
}

// A submission may go to the origin of either address kept with the document, or to one listed in
// the settings. Everything else is refused and logged. A null document leaves only the settings.
bool RF_SubmitAllowed(CRF_Document* document, const vx_wstring& url) {
  QUrl target(RF_VXWS2QString(url.c_str()));
  QString origin = Origin(target);
  // Without this test, a target that has no origin would equal a document address that has none,
  // both being empty.
  if (!origin.isEmpty()) {
    if (document &&
        (origin == Origin(document->m_wsSourceURL) || origin == Origin(document->m_wsSURL)))
      return true;
    IRF_AppServices* app = RF_GetAppServices();
    CRF_Setting* settings = app ? app->GetSetting() : nullptr;
    if (settings) {
      vx_string listed = settings->GetUTF8String("app.script.ajax.origins", vx_string());
      QString text = QString::fromUtf8(listed.c_str(), listed.GetLength());
      // Entries are separated by commas or white space and reduced to their origin like the
      // target, so an entry may carry a path without effect.
      for (const QString& item :
           text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts))
        if (Origin(QUrl(item)) == origin) return true;
    }
  }
  // Only scheme and host are logged, since the path and query of the address may hold form data.
  QString where = target.scheme() + QStringLiteral("://") + target.host();
  RF_Log(RF_LOG_READER, "form: refused a submission to %s", where.toUtf8().constData());
  return false;
}

// ------------------------------------------------------------ exports

int CRF_InterForm::ExportToFDF(const vx_wstring& path, int) {
  // This form of the export covers the whole form and names the PDF by its full path. The second
  // parameter has no name and no effect.
  if (path.IsEmpty() || !m_pPDFInterForm || m_pDocument->GetDocumentType() == 1) return 0;
  std::unique_ptr<pdf_fdf_document> fdf(
      m_pPDFInterForm->ExportToFDF(m_pDocument->GetFilePath(), 1));
  if (!fdf) return 0;
  vx_bytetext_buf buf;
  if (!fdf->WriteBuf(buf)) return 0;
  std::string bytes(reinterpret_cast<const char*>(buf.GetBuffer()), (size_t)buf.GetSize());
  return WriteWhole(path, bytes) ? 1 : 0;
}

// Exports with a choice of fields. The entries must be pdf_form_field pointers: they are cast back
// from void* without a check.
int CRF_InterForm::ExportToFDF(const vx_wstring& path, const vx_array_tmpl<void*>& fields,
                               int include) {
  if (path.IsEmpty() || !m_pPDFInterForm || m_pDocument->GetDocumentType() == 1) return 0;
  // The PDF is named relative to the FDF being written, so the reference holds when both are moved
  // together.
  vx_wstring reference = RF_FDFRelativePath(path, m_pDocument->GetFilePath());
  vx_array_tmpl<pdf_form_field*> chosen;
  for (int i = 0; i < fields.GetSize(); i++) chosen.Add(static_cast<pdf_form_field*>(fields[i]));
  std::unique_ptr<pdf_fdf_document> fdf(
      m_pPDFInterForm->ExportToFDF(reference, chosen, include ? TRUE : FALSE, TRUE));
  if (!fdf) return 0;
  return fdf->WriteFile(path.UTF8Encode().c_str()) ? 1 : 0;
}

namespace {

// The characters of a text value (a string, or the longest string of an
// array); decoded only when its bytes could exceed the limit.
int64_t FdfTextLength(const pdf_object* v) {
  if (!v) return 0;
  if (v->GetType() == PDFOBJ_ARRAY) {
    int64_t longest = 0;
    const pdf_array* array = v->GetArray();
    for (int i = 0; i < array->GetCount(); i++)
      longest = std::max(longest, FdfTextLength(array->GetElementValue(i)));
    return longest;
  }
  if (v->GetType() != PDFOBJ_STRING) return 0;
  vx_string bytes = v->GetString();
  // Decoding gives no more characters than there are bytes, so a byte count within the limit
  // settles the question without decoding. Such a result is an upper bound and not the exact
  // length.
  if (bytes.GetLength() <= PDF_FORM_MAX_VALUE_LENGTH) return bytes.GetLength();
  return PDF_DecodeText(bytes).GetLength();
}

// True when a field entry of the FDF, or one below it, gives a value past
// the limit (logged with its field's name).
// Each entry dictionary is read once (`seen`): Kids that list an entry
// twice, or loop back, cost nothing.
using entry_set = std::unordered_set<const pdf_dictionary*>;

// Walks an entry and its Kids, depth first, and stops at the first value that is too long. The
// depth limit bounds the recursion.
bool FdfTooLong(const pdf_dictionary* entry, const vx_wstring& parent, int depth, entry_set& seen) {
  if (!entry || depth > PDF_FORM_MAX_DEPTH || !seen.insert(entry).second) return false;
  vx_wstring name = entry->GetUnicodeText("T");
  // Names join from the top down: "date" below "visit" becomes "visit.date". Top entries come with
  // an empty parent and get no leading dot.
  if (!parent.IsEmpty()) name = parent + L"." + name;
  if (CRF_InterForm::RefuseLongValue(name, FdfTextLength(entry->GetElementValue("V")))) return true;
  pdf_array* kids = entry->GetArray("Kids");
  for (int i = 0; kids && i < kids->GetCount(); i++) {
    if (FdfTooLong(kids->GetDict(i), name, depth + 1, seen)) return true;
  }
  return false;
}

// The field entries of the FDF that give a value, with their full names and
// their text values (a string, or the strings of an array).
void FdfValues(const pdf_dictionary* entry, const vx_wstring& parent, int depth,
               std::vector<std::pair<vx_wstring, std::vector<vx_wstring>>>& out, entry_set& seen) {
  if (!entry || depth > PDF_FORM_MAX_DEPTH || !seen.insert(entry).second) return;
  vx_wstring name = entry->GetUnicodeText("T");
  if (!parent.IsEmpty()) name = parent + L"." + name;
  if (const pdf_object* v = entry->GetElementValue("V")) {
    // Only strings are gathered. A name object, as a check box has, gives no row, since the rows
    // serve to check list box options.
    std::vector<vx_wstring> values;
    if (v->GetType() == PDFOBJ_STRING) values.push_back(PDF_DecodeText(v->GetString()));
    if (v->GetType() == PDFOBJ_ARRAY) {
      const pdf_array* array = v->GetArray();
      for (int i = 0; i < array->GetCount(); i++) {
        const pdf_object* item = array->GetElementValue(i);
        if (item && item->GetType() == PDFOBJ_STRING)
          values.push_back(PDF_DecodeText(item->GetString()));
      }
    }
    if (!values.empty()) out.emplace_back(name, std::move(values));
  }
  const pdf_array* kids = entry->GetArray("Kids");
  for (int i = 0; kids && i < kids->GetCount(); i++)
    FdfValues(kids->GetDict(i), name, depth + 1, out, seen);
}

}  // namespace

int CRF_InterForm::ExportToXML(const vx_wstring& path) {
  // Only document type 0 is accepted here and in ImportFromXML, while the FDF and XFDF functions
  // refuse only type 1.
  if (!m_pPDFInterForm || m_pDocument->GetDocumentType() != 0) return 0;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\">\n";
  for (const exported& e : ExportedFields(m_pPDFInterForm)) {
    const char* kind;
    switch (e.field->GetType()) {
      case pdf_form_field::RadioButton:
        kind = "RadioButton";
        break;
      case pdf_form_field::CheckBox:
        kind = "CheckBox";
        break;
      case pdf_form_field::ListBox:
        kind = "ListBox";
        break;
      case pdf_form_field::ComboBox:
        kind = "ComboBox";
        break;
      case pdf_form_field::Sign:
        kind = "Signature";
        break;
      default:
        // Plain and rich text alike.
        kind = "TextField";
    }
    // The tag is only a label made of kind and index. The field's own name may hold characters
    // that an element name cannot, so it goes into the xfdf:original attribute, which the import
    // reads first.
    std::string tag = kind + std::to_string(e.index);
    // Several chosen values: one element each, read back together.
    for (const vx_wstring& value : ExportedValues(e.field)) {
      xml += "<" + tag + " xfdf:original=\"" + Xml(e.field->GetFullName(), true) + "\">" +
             Xml(value, false) + "</" + tag + ">\n";
    }
  }
  xml += "</fields>\n";
  return WriteWhole(path, xml) ? 1 : 0;
}

int CRF_InterForm::ExportToXFDF(const vx_wstring& path) {
  if (!m_pPDFInterForm || m_pDocument->GetDocumentType() == 1) return 0;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\" xml:space=\"preserve\">\n";
  vx_wstring file = m_pDocument->GetFilePath();
  std::wstring whole(file.c_str(), (size_t)file.GetLength());
  size_t slash = whole.rfind(L'/');
  // Only the file name goes into the href, so the folders of this machine do not leave with the
  // data.
  if (slash != std::wstring::npos) whole = whole.substr(slash + 1);
  xml += "<f href=\"" + Xml(vx_wstring(whole.c_str(), (int)whole.size()), true) + "\"/>\n";
  xml += "<fields>\n";
  for (const exported& e : ExportedFields(m_pPDFInterForm)) {
    xml += "<field name=\"" + Xml(e.field->GetFullName(), true) + "\">";
    for (const vx_wstring& value : ExportedValues(e.field))
      xml += "<value>" + Xml(value, false) + "</value>";
    xml += "</field>\n";
  }
  xml += "</fields>\n";
  // Both stay empty when the document has no ID array or a shorter one, and the "ids" element is
  // written all the same.
  std::string ids[2];
  pdf_document* pdf = m_pDocument->GetPDFDocument();
  pdf_parser* parser = pdf ? pdf->GetParser() : nullptr;
  pdf_array* id = parser ? parser->GetIDArray() : nullptr;
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 2 && id && i < id->GetCount(); i++) {
    pdf_object* item = id->GetElementValue(i);
    vx_string bytes = item ? item->GetString() : vx_string();
    for (int b = 0; b < bytes.GetLength(); b++) {
      // A char may be signed. Without the cast, a byte such as 0xE5 would be negative and the
      // shift would give an index before the table; with it the digits are E and 5.
      unsigned char c = (unsigned char)bytes.c_str()[b];
      ids[i] += kHex[c >> 4];
      ids[i] += kHex[c & 15];
    }
  }
  xml += "<ids original=\"" + ids[0] + "\" modified=\"" + ids[1] + "\"/>\n";
  xml += "</xfdf>";
  return WriteWhole(path, xml) ? 1 : 0;
}

// ------------------------------------------------------------ imports

int CRF_InterForm::ImportValue(const vx_wstring& name, const std::vector<vx_wstring>& values) {
  pdf_form_field* field = m_pPDFInterForm ? m_pPDFInterForm->GetField(0, name) : nullptr;
  // The full name is compared again, so a lookup that hands back another field sets nothing. A
  // locked field is left alone without failing the import.
  if (!field || field->GetFullName() != name || IsFieldLocked(name)) return 0;
  vx_string type;
  int oldHW = 0;
  // The old value and both marks are read before the change, because RecordValueChange needs them
  // and the field no longer has them afterwards.
  vx_wstring old = GetFieldValue(field, type, oldHW);
  int oldNA = field->IsFieldNA() ? 1 : 0;
  int oldVoid = field->IsFieldVoid() ? 1 : 0;
  // Several values count only for a list box with multiple selection. In any other field the last
  // value is the one used.
  bool several = values.size() > 1 && field->GetType() == pdf_form_field::ListBox &&
                 (field->GetFieldFlags() & PDF_FIELDFLAG_MULTISELECT);
  if (several) {
    vx_objectarray_tmpl<vx_wstring> chosen, selected;
    for (const vx_wstring& value : values) chosen.Add(value);
    field->GetSelectedItemValues(field, selected);
    bool same = selected.GetSize() == chosen.GetSize();
    // Compared in order. An unchanged selection returns 0 and leaves no record of a change.
    for (int i = 0; same && i < chosen.GetSize(); i++) same = selected[i] == chosen[i];
    if (same || !field->SetSelectedValues(chosen, 1, 0)) return 0;
  } else {
    // Formatted before the comparison, so a raw value that formats to the present text is no
    // change. A field listed without a value gets the empty text.
    vx_wstring text = OnFieldFormat(field, values.empty() ? vx_wstring() : values.back());
    if (text == old) return 0;
    if (!field->SetFieldValue(text, 1, 0)) return 0;
  }
  RecordValueChange(field, nullptr, old, oldHW, oldNA, oldVoid);
  return 1;
}

namespace {

// The fields and values of a data file, read whole before any is set.
using field_values = std::vector<std::pair<vx_wstring, std::vector<vx_wstring>>>;

bool AnyTooLong(const field_values& fields) {
  for (const auto& field : fields) {
    for (const vx_wstring& value : field.second) {
      if (CRF_InterForm::RefuseLongValue(field.first, value.GetLength())) return true;
    }
  }
  return false;
}

// True when a value for a list box names none of its options (logged with
// the field's name): the list would drop it silently and keep or clear its
// selection, so the file is refused like one with a value past the limit.
// An empty value clears the list and is not refused.
template <class Lookup>
bool AnyNamesNoOption(const field_values& fields, Lookup field_of) {
  for (const auto& entry : fields) {
    // A name the form does not have is passed over here, and so is any field that is not a list
    // box: neither can fail this test.
    pdf_form_field* field = field_of(entry.first);
    if (!field || field->GetType() != pdf_form_field::ListBox) continue;
    for (const vx_wstring& value : entry.second) {
      if (value.IsEmpty() || field->FindOption(value) >= 0) continue;
      RF_Log(RF_LOG_READER, "form: the value \"%s\" for \"%s\" names no option; refused",
             value.UTF8Encode().c_str(), entry.first.UTF8Encode().c_str());
      return true;
    }
  }
  return false;
}

}  // namespace

int CRF_InterForm::ImportFromFDF(const vx_wstring& path, int notify) {
  if (path.IsEmpty() || !m_pPDFInterForm || m_pDocument->GetDocumentType() == 1) return 0;
  std::unique_ptr<pdf_fdf_document> fdf(pdf_fdf_document::ParseFile(path.c_str()));
  if (!fdf) return 0;
  // A value past the limit, or one naming no option of its list, refuses
  // the whole file: nothing is set.
  pdf_dictionary* main = fdf->GetFDFDict();
  pdf_array* list = main ? main->GetArray("Fields") : nullptr;
  field_values read;
  // Two sets are needed: the check marks each entry it visits, and with one shared set FdfValues
  // would find them all seen and gather nothing. Both last for the whole list, so an entry reached
  // from two places is read once.
  entry_set checked, collected;
  for (int i = 0; list && i < list->GetCount(); i++) {
    if (FdfTooLong(list->GetDict(i), vx_wstring(), 0, checked)) return 0;
    FdfValues(list->GetDict(i), vx_wstring(), 0, read, collected);
  }
  auto field_of = [this](const vx_wstring& name) { return GetField(name); };
  if (AnyNamesNoOption(read, field_of)) return 0;
  // The values gathered above served only for the checks; the FDF document itself is what gets
  // imported.
  return m_pPDFInterForm->ImportFromFDF(fdf.get(), notify) ? 1 : 0;
}

int CRF_InterForm::ImportFromXFDF(const vx_wstring& path) {
  if (path.IsEmpty() || !m_pPDFInterForm || m_pDocument->GetDocumentType() == 1) return 0;
  std::unique_ptr<vxi_xml2_doc> doc(ParseXmlFile(path));
  vxi_xml2_node* root = doc ? doc->GetRootElement() : nullptr;
  if (!root || !SameNoCase(root->GetName(), "xfdf")) return 0;
  int result = 0;
  field_values read;
  for (int i = 0; i < root->CountElements(); i++) {
    vxi_xml2_node* fields = root->GetElement(i);
    if (!fields || !SameNoCase(fields->GetName(), "fields")) continue;
    // One "fields" element is enough for success. The result does not tell whether a value
    // changed, or whether a named field exists in this form.
    result = 1;
    for (int k = 0; k < fields->CountElements(); k++) {
      vxi_xml2_node* field = fields->GetElement(k);
      if (!field || !SameNoCase(field->GetName(), "field")) continue;
      vx_wstring name;
      // A field without a name names no field: skipped, never the first
      // field of the form.
      if (!AttributeText(field, "name", name) || name.IsEmpty()) continue;
      std::vector<vx_wstring> values;
      for (int v = 0; v < field->CountElements(); v++) {
        vxi_xml2_node* child = field->GetElement(v);
        if (child && SameNoCase(child->GetName(), "value")) values.push_back(ElementText(child));
      }
      // A field without "value" children is kept with an empty list, which ImportValue takes as an
      // order to clear it.
      read.emplace_back(name, std::move(values));
    }
  }
  // A value past the limit, or one naming no option of its list, refuses
  // the whole file: nothing is set.
  auto field_of = [this](const vx_wstring& name) { return GetField(name); };
  if (AnyTooLong(read) || AnyNamesNoOption(read, field_of)) return 0;
  // Setting begins only here, after the whole file has been read and checked, so a bad value at
  // the end leaves no half-filled form.
  for (const auto& field : read) ImportValue(field.first, field.second);
  return result;
}

int CRF_InterForm::ImportFromXML(const vx_wstring& path) {
  if (path.IsEmpty() || !m_pPDFInterForm || m_pDocument->GetDocumentType() != 0) return 0;
  std::unique_ptr<vxi_xml2_doc> doc(ParseXmlFile(path));
  vxi_xml2_node* root = doc ? doc->GetRootElement() : nullptr;
  if (!root || !SameNoCase(root->GetName(), "fields")) return 0;
  // Elements of one field next to each other are its chosen values.
  field_values read;
  for (int i = 0; i < root->CountElements(); i++) {
    vxi_xml2_node* element = root->GetElement(i);
    if (!element) continue;
    // Without the attribute the element's own name is the field's name, so plain XML can be
    // imported too.
    vx_wstring name;
    // The attribute's local name: xfdf:original.
    if (!AttributeText(element, "original", name) || name.IsEmpty())
      name = element->GetUnicodeName();
    if (name.IsEmpty()) continue;
    // Two neighbours named "drug" with the values a and b become one entry with both. A later
    // "drug" after some other field starts an entry of its own, which is imported after the first
    // and replaces its value.
    if (read.empty() || read.back().first != name)
      read.emplace_back(name, std::vector<vx_wstring>());
    read.back().second.push_back(ElementText(element));
  }
  auto field_of = [this](const vx_wstring& name) { return GetField(name); };
  if (AnyTooLong(read) || AnyNamesNoOption(read, field_of)) return 0;
  for (const auto& field : read) ImportValue(field.first, field.second);
  return 1;
}

// Fills empty fields from earlier data, an XML text whose root is "form". It returns 1 once the
// text is accepted, even if no field took a value.
int CRF_InterForm::ImportHistoryFormData(const char* xml, int length) {
  if (!xml || length <= 0 || !m_pPDFInterForm) return 0;
  if (!CanFillForm()) return 0;
  unsigned int permissions = m_pDocument->GetPermissions();
  // Either of the two permission bits is enough.
  if (!(permissions & 0x20) && !(permissions & 0x100)) return 0;
  std::unique_ptr<vxi_xml2_doc> doc(ParseXml(QByteArray(xml, length)));
  vxi_xml2_node* root = doc ? doc->GetRootElement() : nullptr;
  if (!root || root->GetName() != "form") return 0;
  field_values read;
  for (vxi_xml2_node* element : VXXML2_GetElements(root, "field")) {
    vx_wstring name = RF_UnescapeXmlText(element->GetAttrUnicodeString("name"));
    if (!name.IsEmpty()) read.emplace_back(name, std::vector<vx_wstring>{ElementText(element)});
  }
  if (AnyTooLong(read)) return 0;
  int set = 0;
  for (const auto& entry : read) {
    const vx_wstring& name = entry.first;
    pdf_form_field* field = GetField(name);
    if (!field || field->CountControls() < 1) continue;
    CRF_Widget* widget = GetWidget(field->GetControl(0));
    // What is already in the form wins: a field with a value is not touched. For the same reason
    // the first non-empty value given for a name stays when the name comes again.
    if (!widget || !PFF_WidgetCanFill(widget) || !field->GetFieldValue().IsEmpty()) continue;
    vx_wstring before = field->GetFieldValue();
    widget->SetWidgetValue(entry.second[0]);
    // Compared with the value before, since the widget may not take the text. Only a real change
    // marks the document as modified below.
    if (field->GetFieldValue() != before) set = 1;
  }
  if (set) m_pDocument->SetModified(1, 1);
  return 1;
}

// ------------------------------------------------------------ submission

vx_wstring CRF_InterForm::GetTemporaryFileName(const vx_wstring& extension) {
  std::unique_ptr<QTemporaryFile> file = NewTempFile(RF_VXWS2QString(extension.c_str()));
  if (!file) return vx_wstring();
  // The name stays reserved by the empty file the caller then overwrites.
  file->setAutoRemove(false);
  return PathOf(*file);
}

int CRF_InterForm::Submit(int kind, const vx_wstring& url, const vx_array_tmpl<void*>* fields,
                          int include, int urlEncoded) {
  if (url.IsEmpty() || !m_pPDFInterForm) return 0;
  IRF_FormHost* host = RF_GetFormHost(m_pDocument);
  VX_ASSERT(host != nullptr);
  // The target is checked before any file is written, so a refused address leaves no form data on
  // disk.
  if (!host || !RF_SubmitAllowed(m_pDocument, url)) return 0;
  const char* suffix = kind == 0   ? ".fdf"
                       : kind == 1 ? ".xml"
                       : kind == 3 ? ".xfdf"
                       : kind == 6 ? ".pdf"
                                   : nullptr;
  // Unknown kinds stop here. A choice of fields is accepted with kinds 0 and 6 only; kind 6 then
  // saves the whole document, and the choice has no effect on the file.
  if (!suffix || (fields && kind != 0 && kind != 6)) return 0;
  // Both files go with this scope on every path.
  std::unique_ptr<QTemporaryFile> data = NewTempFile(QString::fromLatin1(suffix));
  if (!data) return 0;
  vx_wstring path = PathOf(*data);
  int made;
  if (kind == 6)
    made = m_pDocument->SaveAs(path.c_str(), 1) ? 1 : 0;
  else if (kind == 0)
    made = fields ? ExportToFDF(path, *fields, include) : ExportToFDF(path, 0);
  else if (kind == 1)
    made = ExportToXML(path);
  else
    made = ExportToXFDF(path);
  if (!made) return 0;
  std::unique_ptr<QTemporaryFile> body;
  vx_wstring send = path;
  if (urlEncoded) {
    body = NewTempFile(QStringLiteral(".txt"));
    // The conversion reads the exported file as an FDF. If that fails, nothing is uploaded.
    // Otherwise the encoded file is sent in place of the export.
    if (!body || !RF_FDFToURLEncodedData(path, PathOf(*body))) return 0;
    send = PathOf(*body);
  }
  vx_string reply;
  int result = host->UploadFile(url.c_str(), send.c_str(), reply);
  // Both files are deleted before the reply is handled, so the form data stays on disk no longer
  // than the upload takes.
  body.reset();
  data.reset();
  // The reply is looked at whatever the result was. The value returned is the host's own and does
  // not depend on the reply.
  if (!reply.IsEmpty()) DoFDFBuffer(reply);
  return result;
}

int CRF_InterForm::SubmitForm(int kind, vx_wstring url, int urlEncoded) {
  // A null list stands for the whole form; SubmitFields passes its list, which may be empty and is
  // still a choice.
  return Submit(kind, url, nullptr, 0, urlEncoded);
}

int CRF_InterForm::SubmitFields(int kind, const vx_wstring& url, const vx_array_tmpl<void*>& fields,
                                int include, int urlEncoded) {
  return Submit(kind, url, &fields, include, urlEncoded);
}

void CRF_InterForm::DoFDFBuffer(vx_string reply) {
  if (reply.IsEmpty()) return;
  std::unique_ptr<pdf_fdf_document> fdf(pdf_fdf_document::ParseMemory(
      reinterpret_cast<const unsigned char*>(reply.c_str()), (unsigned int)reply.GetLength()));
  pdf_dictionary* main = fdf ? fdf->GetFDFDict() : nullptr;
  pdf_dictionary* js = main ? main->GetDict("JavaScript") : nullptr;
  // Only a "Before" script leads to the log entry. A reply that is no FDF or has no such script is
  // dropped silently, and no field values are taken from a reply here.
  if (!js || !js->GetElementValue("Before")) return;
  // A server's reply does not get to run script in the form: what it
  // would do is noted, nothing more.
  RF_Log(RF_LOG_SCRIPT, "form: the script of a server's FDF reply was not run");
}
