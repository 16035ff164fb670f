/*
 * Keeps settings as an XML tree addressed by dotted keys and writes it back to its file. Typed
 * getters and setters convert to and from text and meet in LookupText and SetText, which reach the
 * tree through GetElement. A second map of run values lies over the tree: lookups see it first,
 * but it is not saved. Changes stay in memory until Save, which the destructor also calls. A file
 * that cannot be parsed is moved aside, or the object is barred from writing, so its content is
 * not overwritten.
 */
#include "framework/base/rf_setting.h"

#include <string.h>

#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_scramble.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml.h"
#include "vx/vx_xml2.h"

namespace {

QString QPath(const vx_string& path) { return QString::fromUtf8(path.c_str(), path.GetLength()); }

// The core parser is lenient; a file it half-reads would lose the rest on
// the next write, so the whole text must first pass the one XML reader
// (well-formed, no document type declaration).
bool IsWellFormed(const QByteArray& bytes) {
  if (bytes.trimmed().isEmpty()) return false;
  std::unique_ptr<vxi_xml2_doc> doc(
      vxi_xml2_doc::ParseMemory(bytes.constData(), static_cast<size_t>(bytes.size())));
  return doc != nullptr;
}

// Parses twice: the strict reader only judges, the lenient one builds the tree. The caller owns
// the result.
vx_xml_element* ParseBytes(const QByteArray& bytes) {
  if (!IsWellFormed(bytes)) return nullptr;
  return vx_xml_element::Parse(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

// Element names this tree may hold: the ASCII subset of XML names.
bool IsXmlName(const vx_stringc& part) {
  int len = part.GetLength();
  if (len == 0) return false;
  const VX_BYTE* p = part.GetPtr();
  for (int i = 0; i < len; ++i) {
    char ch = static_cast<char>(p[i]);
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
    bool other = (ch >= '0' && ch <= '9') || ch == '-';
    if (!letter && (i == 0 || !other)) return false;
  }
  return true;
}

vx_wstring ElementText(vx_xml_element* element) {
  // Only a leading text child counts; an element that starts with a child element reads as empty.
  if (element->CountChildren() > 0 && element->GetChildType(0) == vx_xml_element::Content)
    return element->GetContent(0);
  return vx_wstring();
}

}  // namespace

CRF_Setting::CRF_Setting(const vx_string& path)
    : m_pRoot(nullptr), m_FilePath(path), m_bWritable(true) {}

CRF_Setting::~CRF_Setting() {
  // Must come before the tree is deleted. No change handler runs here, and a failed write goes
  // unreported.
  Save(0);
  delete m_pRoot;
}

CRF_Setting* CRF_Setting::CreateFromFile(const vx_string& path) {
  QFile file(QPath(path));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  vx_xml_element* root = ParseBytes(file.readAll());
  if (!root) return nullptr;
  CRF_Setting* setting = new CRF_Setting(path);
  setting->m_pRoot = root;
  return setting;
}

// Does not return null: a missing, empty or unreadable file gives an object without a tree, and
// the first setter creates the root. Use CreateFromFile to learn whether the file could be read.
CRF_Setting* CRF_Setting::Open(const vx_string& path) {
  CRF_Setting* setting = CreateFromFile(path);
  if (setting) return setting;
  setting = new CRF_Setting(path);
  QString qpath = QPath(path);
  QFileInfo info(qpath);
  if (!info.exists()) return setting;
  if (info.isFile() && info.size() == 0) return setting;  // nothing to keep
  if (!info.isFile()) {
    // The path is taken by something other than a file, such as a folder. Values still work in
    // memory, but Save refuses.
    setting->m_bWritable = false;
    return setting;
  }
  // Keep what could not be read; write new settings beside it.
  for (int n = 0; n < 1000; ++n) {
    QString aside = qpath + QStringLiteral(".broken");
    if (n > 0) aside += QString::number(n);
    if (QFileInfo::exists(aside)) continue;
    if (QFile::rename(qpath, aside)) return setting;
    break;
  }
  // The unreadable file is still in place, so saving would destroy it.
  setting->m_bWritable = false;
  return setting;
}

// Fills only an object that has no tree yet. After a failure the tree is still null and another
// stream can be tried.
int CRF_Setting::Init(vxi_stream_reader* stream) {
  if (m_pRoot || !stream) return 0;
  int size = stream->GetSize();
  if (size <= 0) return 0;
  QByteArray bytes(size, Qt::Uninitialized);
  if (!stream->ReadAt(0, bytes.data(), size)) return 0;
  m_pRoot = ParseBytes(bytes);
  return m_pRoot ? 1 : 0;
}

int CRF_Setting::Save(int notify) {
  // Without a tree nothing is written, so merely opening a missing file does not create it.
  if (!m_pRoot || !m_bWritable || m_FilePath.IsEmpty()) return 0;
  vx_string text = m_pRoot->OutputStream();
  // QSaveFile writes to a temporary file and replaces the real one at commit, so a failure on the
  // way leaves the old settings intact.
  QSaveFile file(QPath(m_FilePath));
  if (!file.open(QIODevice::WriteOnly)) return 0;
  if (file.write(text.c_str(), text.GetLength()) != text.GetLength()) {
    file.cancelWriting();
    return 0;
  }
  if (!file.commit()) return 0;
  if (notify && m_ChangeHandler) m_ChangeHandler();
  return 1;
}

int CRF_Setting::SaveStream(vxi_stream_writer* stream) {
  if (!stream || !m_pRoot) return 0;
  m_pRoot->OutputStream(stream);
  return 1;
}

// Walks from the root one part at a time: "app.view.zoom" visits "view", then "zoom". With create
// set, missing elements are added; otherwise the first gap gives null. "app." names the root
// itself, while "app" without a dot is refused. A dot at the end is ignored, so "app.view." equals
// "app.view".
vx_xml_element* CRF_Setting::GetElement(const vx_string& key, int create) {
  if (!create && !m_pRoot) return nullptr;
  int len = key.GetLength();
  const char* text = key.c_str();
  if (len == 0 || !memchr(text, '.', static_cast<size_t>(len))) return nullptr;
  if (len < 3 || memcmp(text, "app", 3) != 0) return nullptr;
  // The fourth character separates "app" from the rest, whatever it is.
  int pos = len >= 4 ? 4 : len;
  // Check the whole key before creating anything.
  for (int start = pos; start < len;) {
    const char* dot =
        static_cast<const char*>(memchr(text + start, '.', static_cast<size_t>(len - start)));
    int end = dot ? static_cast<int>(dot - text) : len;
    if (end == start && dot) return nullptr;  // an empty part in the middle
    if (!IsXmlName(vx_stringc(text + start, end - start))) return nullptr;
    start = dot ? end + 1 : len;
  }
  if (!m_pRoot) {
    if (!create) return nullptr;
    m_pRoot = new vx_xml_element("app");
  }
  vx_xml_element* element = m_pRoot;
  for (int start = pos; start < len;) {
    const char* dot =
        static_cast<const char*>(memchr(text + start, '.', static_cast<size_t>(len - start)));
    int end = dot ? static_cast<int>(dot - text) : len;
    vx_stringc part(text + start, end - start);
    vx_xml_element* child = nullptr;
    for (int i = 0; i < element->CountChildren(); ++i) {
      if (element->GetChildType(static_cast<unsigned int>(i)) != vx_xml_element::Element) continue;
      vx_xml_element* candidate = element->GetElement(static_cast<unsigned int>(i));
      // Of several children with the same name, the first is used.
      if (candidate && candidate->GetTagName() == part) {
        child = candidate;
        break;
      }
    }
    if (!child) {
      if (!create) return nullptr;
      child = new vx_xml_element(part);
      element->AddChildElement(child);
    }
    element = child;
    start = dot ? end + 1 : len;
  }
  return element;
}

int CRF_Setting::KeyExist(const vx_stringc& key) {
  if (m_RunValues.count(std::string(key.GetCStr(), key.GetLength()))) return 1;
  return GetElement(vx_string(key), 0) ? 1 : 0;
}

// The key is taken as it is, without the checks GetElement makes, so it must be spelled exactly as
// in later lookups.
void CRF_Setting::SetRunValue(const vx_stringc& key, const vx_wstring& value) {
  if (key.GetLength() == 0) return;
  m_RunValues[std::string(key.GetCStr(), key.GetLength())] = value;
}

// Drops the run value as well, but the result speaks only for the tree: a key that had just a run
// value returns 0.
int CRF_Setting::RemoveKey(const vx_stringc& key) {
  if (key.GetLength() == 0) return 0;
  m_RunValues.erase(std::string(key.GetCStr(), key.GetLength()));
  vx_xml_element* element = GetElement(vx_string(key), 0);
  if (!element) return 0;
  vx_xml_element* parent = element->GetParent();
  if (!parent) return 0;  // the root itself stays
  int index = parent->FindElement(element);
  if (index < 0) return 0;
  parent->RemoveChild(static_cast<unsigned int>(index));
  return 1;
}

// Returns 1 for an element that exists without text. Storing "app.view.zoom" also creates
// "app.view", which then reads as an empty string and not as the caller's default.
int CRF_Setting::LookupText(const vx_stringc& key, vx_wstring& text) {
  auto run = m_RunValues.find(std::string(key.GetCStr(), key.GetLength()));
  if (run != m_RunValues.end()) {
    text = run->second;
    return 1;
  }
  vx_xml_element* element = GetElement(vx_string(key), 0);
  if (!element) return 0;
  text = ElementText(element);
  return 1;
}

void CRF_Setting::SetText(const vx_stringc& key, const vx_wstring& text) {
  // Otherwise the run value would go on hiding the text stored now.
  m_RunValues.erase(std::string(key.GetCStr(), key.GetLength()));
  vx_xml_element* element = GetElement(vx_string(key), 1);
  if (!element) return;
  // Takes child elements away too: setting "app.view" removes "app.view.zoom".
  element->RemoveChildren();
  element->AddChildContent(text);
}

int CRF_Setting::LookupUnicodeString(const vx_stringc& key, vx_wstring& value) {
  return LookupText(key, value);
}

int CRF_Setting::LookupString(const vx_stringc& key, vx_string& value) {
  vx_wstring text;
  if (!LookupText(key, text)) return 0;
  value = vx_string::FromUnicode(text);
  return 1;
}

int CRF_Setting::LookupUTF8String(const vx_stringc& key, vx_string& value) {
  vx_wstring text;
  if (!LookupText(key, text)) return 0;
  value = text.UTF8Encode();
  return 1;
}

int CRF_Setting::LookupInteger(const vx_stringc& key, int& value) {
  vx_wstring text;
  if (!LookupText(key, text)) return 0;
  value = text.GetInteger();
  return 1;
}

int CRF_Setting::LookupFloat(const vx_stringc& key, float& value) {
  vx_wstring text;
  if (!LookupText(key, text)) return 0;
  value = text.GetFloat();
  return 1;
}

int CRF_Setting::LookupBoolean(const vx_stringc& key, int& value) {
  vx_wstring text;
  if (!LookupText(key, text)) return 0;
  // Only "true", in any letter case, counts; "1" or "yes" reads as 0.
  value = text.EqualsASCIINoCase("true") ? 1 : 0;
  return 1;
}

int CRF_Setting::LookupColor(const vx_stringc& key, unsigned int& value) {
  vx_string text;
  if (!LookupUTF8String(key, text)) return 0;
  value = RF_String2Color(text.c_str());
  return 1;
}

vx_string CRF_Setting::GetString(const vx_stringc& key, const vx_string& def) {
  // The getters all work this way: the lookup leaves the value untouched when the key is missing,
  // so the default remains.
  vx_string value = def;
  LookupString(key, value);
  return value;
}

vx_wstring CRF_Setting::GetUnicodeString(const vx_stringc& key, const vx_wstring& def) {
  vx_wstring value = def;
  LookupUnicodeString(key, value);
  return value;
}

vx_string CRF_Setting::GetUTF8String(const vx_stringc& key, const vx_string& def) {
  vx_string value = def;
  LookupUTF8String(key, value);
  return value;
}

int CRF_Setting::GetInteger(const vx_stringc& key, int def) {
  int value = def;
  LookupInteger(key, value);
  return value;
}

float CRF_Setting::GetFloat(const vx_stringc& key, float def) {
  float value = def;
  LookupFloat(key, value);
  return value;
}

int CRF_Setting::GetBoolean(const vx_stringc& key, int def) {
  int value = def;
  LookupBoolean(key, value);
  return value;
}

unsigned int CRF_Setting::GetColor(const vx_stringc& key, unsigned int def) {
  unsigned int value = def;
  LookupColor(key, value);
  return value;
}

void CRF_Setting::SetString(const vx_stringc& key, const vx_string& value) {
  SetText(key, vx_wstring::FromLocal(value.c_str(), value.GetLength()));
}

void CRF_Setting::SetUnicodeString(const vx_stringc& key, const vx_wstring& value) {
  SetText(key, value);
}

void CRF_Setting::SetPassword(const vx_stringc& key, const vx_wstring& value) {
  QString sealed = RF_EncryptPassword(RF_VXWS2QString(value.c_str()));
  // Without a usable key nothing is written rather than the clear text.
  if (sealed.isEmpty() && !value.IsEmpty()) return;
  SetText(key, RF_QString2VXWS(sealed));
}

vx_wstring CRF_Setting::GetPassword(const vx_stringc& key, const vx_wstring& def) {
  vx_wstring text;
  if (!LookupText(key, text)) return def;
  QString stored = RF_VXWS2QString(text.c_str());
  // Tested here because RF_DecryptPassword would treat text without the prefix as scrambled and
  // garble a password stored in the clear.
  if (!stored.startsWith(QLatin1String("enc2:"))) return text;  // as typed, older files
  // A failed decryption gives empty text, not the default, which is for missing keys only.
  return RF_QString2VXWS(RF_DecryptPassword(stored));
}

void CRF_Setting::SetUTF8String(const vx_stringc& key, const vx_string& value) {
  SetText(key, vx_wstring::FromUTF8(value.c_str(), value.GetLength()));
}

void CRF_Setting::SetInteger(const vx_stringc& key, int value) {
  SetText(key, vx_wstring::FromInteger(value));
}

void CRF_Setting::SetFloat(const vx_stringc& key, float value) {
  SetText(key, vx_wstring::FromFloat(value));
}

void CRF_Setting::SetBoolean(const vx_stringc& key, int value) {
  // Any nonzero value is stored as "true" and reads back as 1.
  SetText(key, vx_wstring(value ? L"true" : L"false"));
}

void CRF_Setting::SetColor(const vx_stringc& key, unsigned int value) {
  vx_string text = RF_Color2String(value);
  SetText(key, vx_wstring::FromUTF8(text.c_str(), text.GetLength()));
}
