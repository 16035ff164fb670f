/*
 * Keeps a form's settings as an XML document and lists of words read from JSON. The XML side pairs
 * the document with two maps from a name to its node; the document owns the nodes and the maps
 * only point at them, so each change has to reach both. Loading from a file or from an attachment
 * of a PDF ends in one stream loader, and saving goes through one stream writer. Small view
 * classes read and write the attributes of a single node. The JSON side is separate and owns the
 * dictionaries in its map.
 */
#include "framework/form/rf_formconfig.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>

#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_memory.h"
#include "vx/vx_stream.h"

namespace {

bool Empty(const wchar_t* name) { return !name || !*name; }

vx_wstring NameOf(vxi_xml2_node* node) {
  return node ? node->GetAttrUnicodeString("name", L"") : vx_wstring();
}

// The Filespec dictionary of the first embedded file, in name-tree order,
// whose file name is the configuration's; null when none.
pdf_dictionary* FindConfigSpec(pdf_document* doc) {
  vx_array_tmpl<pdf_object*> specs;
  CRF_FileAttachment(doc).GetFileAttachments(specs);
  for (int i = 0; i < specs.GetSize(); i++) {
    // Entries of the name tree may be references, so each is resolved before its type is tested.
    // The dictionary returned still belongs to the PDF document.
    pdf_object* value = specs[i] ? specs[i]->GetDirect() : nullptr;
    if (!value || value->GetType() != PDFOBJ_DICTIONARY) continue;
    pdf_dictionary* dict = static_cast<pdf_dictionary*>(value);
    if (FileSpec_GetName(dict) == RF_FORMCONFIG_FILENAME) return dict;
  }
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------ form configuration

CRF_FormConfig::CRF_FormConfig() : m_pXMLDoc(nullptr), m_DictMap(10), m_FieldMap(10) {}

CRF_FormConfig::~CRF_FormConfig() {
  // This frees the nodes that both maps point at. The maps own nothing and are just emptied.
  delete m_pXMLDoc;
  m_DictMap.RemoveAll();
  m_FieldMap.RemoveAll();
}

// Makes an empty configuration that already has its root element, so dictionaries and fields can
// be added at once. The caller owns the result, as with the Load functions.
CRF_FormConfig* CRF_FormConfig::Create() {
  CRF_FormConfig* config = new CRF_FormConfig();
  config->_Create();
  return config;
}

void CRF_FormConfig::_Create() {
  VX_ASSERT(m_pXMLDoc == nullptr);
  VXXML2_Init();
  m_pXMLDoc = vxi_xml2_doc::Create();
  m_pXMLDoc->SetRootElement(vxi_xml2_node::Create("config"));
}

CRF_FormConfig* CRF_FormConfig::LoadFile(const wchar_t* path) {
  if (Empty(path)) return nullptr;
  std::unique_ptr<vxi_stream_reader> file(vxi_stream_reader::CreateFileStreamReader(path));
  if (!file) return nullptr;
  return LoadStream(file.get());
}

CRF_FormConfig* CRF_FormConfig::LoadStream(vxi_stream_reader* stream) {
  if (!stream) return nullptr;
  int size = stream->GetSize();
  // The size is checked before the buffer is allocated, so a huge file costs no memory. An empty
  // stream is refused too.
  if (size <= 0 || (uint32_t)size > RF_FORMCONFIG_MAX_BYTES) return nullptr;
  std::string bytes((size_t)size, '\0');
  if (!stream->ReadAt(0, &bytes[0], size)) return nullptr;
  VXXML2_ParseInfo info;
  vxi_xml2_doc* doc = vxi_xml2_doc::ParseMemory(bytes.data(), bytes.size(), &info);
  // A configuration is UTF-8: one in another encoding is not ours.
  if (doc && !info.encoding.IsEmpty()) {
    delete doc;
    doc = nullptr;
    RF_Log(RF_LOG_READER, "form configuration: %s text refused", info.encoding.c_str());
  } else if (!doc) {
    RF_Log(RF_LOG_READER, "form configuration: %s", VXXML2_ParseStatusText(info.status));
  }
  if (!doc) return nullptr;
  CRF_FormConfig* config = new CRF_FormConfig();
  // _LoadXMLDoc stores the document before it can fail, so deleting the configuration also frees
  // the document. Deleting it here as well would free it twice.
  if (!config->_LoadXMLDoc(doc)) {
    delete config;
    return nullptr;
  }
  return config;
}

// Takes ownership of the document, also when it returns 0. The maps are built once from the
// elements that have a name; those without one stay in the XML and are saved again, but no lookup
// finds them.
int CRF_FormConfig::_LoadXMLDoc(vxi_xml2_doc* doc) {
  VX_ASSERT(m_pXMLDoc == nullptr);
  m_pXMLDoc = doc;
  vxi_xml2_node* root = Root();
  if (!root) return 0;
  // A later element of a name wins; the earlier one stays in the XML.
  for (vxi_xml2_node* dict : VXXML2_GetElements(root, "dict")) {
    vx_wstring name = NameOf(dict);
    if (!name.IsEmpty()) m_DictMap.SetAt(name, dict);
  }
  for (vxi_xml2_node* field : VXXML2_GetElements(root->GetElement("fields"), "field")) {
    vx_wstring name = NameOf(field);
    if (!name.IsEmpty()) m_FieldMap.SetAt(name, field);
  }
  // A configuration just loaded counts as unmodified, whatever state parsing left behind.
  doc->SetModified(0);
  return 1;
}

CRF_FormConfig* CRF_FormConfig::LoadFromDocument(pdf_document* doc) {
  if (!doc) return nullptr;
  CRF_FileSpec filespec(FindConfigSpec(doc));
  pdf_stream* stream = filespec.GetDict() ? filespec.GetFileStream() : nullptr;
  if (!stream) return nullptr;
  pdf_stream_acc acc;
  // The size limit is given to the decoder too, so a small compressed stream cannot unpack past it
  // before LoadStream looks at the size.
  if (!acc.LoadAllData(stream, FALSE, 0, FALSE, RF_FORMCONFIG_MAX_BYTES)) {
    RF_Log(RF_LOG_READER, "form configuration: embedded data unreadable or too large");
    return nullptr;
  }
  // The reader works on the buffer held by acc, so acc has to live until LoadStream returns.
  // LoadStream copies the bytes it needs, and the configuration does not depend on either
  // afterwards.
  std::unique_ptr<vxi_stream_reader> reader(vxi_stream_reader::CreateMemoryStreamReader(
      const_cast<unsigned char*>(acc.GetData()), acc.GetSize(), FALSE));
  if (!reader) return nullptr;
  return LoadStream(reader.get());
}

vxi_xml2_node* CRF_FormConfig::Root() const {
  return m_pXMLDoc ? m_pXMLDoc->GetRootElement() : nullptr;
}

int CRF_FormConfig::SaveFile(const wchar_t* path) {
  if (Empty(path)) return 0;
  std::unique_ptr<vxi_stream_writer> file(vxi_stream_writer::CreateFileStreamWriter(path));
  if (!file) return 0;
  return SaveStream(file.get());
}

int CRF_FormConfig::SaveStream(vxi_stream_writer* stream) {
  if (!stream || !m_pXMLDoc) return 0;
  return vxi_xml2_doc::Save(m_pXMLDoc, stream, "UTF-8");
}

int CRF_FormConfig::SaveToDocument(pdf_document* doc) {
  if (!doc || !m_pXMLDoc) return 0;
  std::unique_ptr<vxi_stream_writer> out(vxi_stream_writer::CreateMemoryStreamWriter());
  // The whole XML is written to memory before the PDF is touched, so a failure here leaves the
  // document as it was.
  if (!out || !SaveStream(out.get()) || out->GetSize() <= 0) return 0;
  std::unique_ptr<vxi_stream_reader> data(
      vxi_stream_reader::CreateMemoryStreamReader(out->GetBuffer(), out->GetSize(), FALSE));
  if (!data) return 0;
  vx_wstring name(RF_FORMCONFIG_FILENAME);
  pdf_dictionary* found = FindConfigSpec(doc);
  // An attachment already present gets new data instead of a second one being added under the same
  // name: FindConfigSpec returns the first match and would go on finding the old one.
  if (found) {
    CRF_FileSpec filespec(found);
    if (!filespec.ReAttachFileStream(name, data.get())) return 0;
  } else {
    // Order matters: the file specification object is made first, then filled with the data, and
    // only a filled one is listed in the name tree.
    CRF_FileSpec filespec(nullptr);
    uint32_t num = filespec.CreateFileSpecObj(doc);
    if (!num) return 0;
    // A failed embed or listing (a damaged name tree) leaves nothing behind
    // and the configuration still modified.
    if (!filespec.AttachFileStream(name, data.get()) ||
        !CRF_FileAttachment(doc).AddFileAttachment(doc->GetIndirectObject(num))) {
      filespec.DeleteFileSpecObj(doc);
      return 0;
    }
  }
  // Reached only after success, so each failure above leaves IsModified as it was and a later save
  // can try again.
  m_pXMLDoc->SetModified(0);
  return 1;
}

int CRF_FormConfig::IsModified() const { return m_pXMLDoc && m_pXMLDoc->IsModified(); }

void CRF_FormConfig::ClearModified() {
  if (m_pXMLDoc) m_pXMLDoc->SetModified(0);
}

// Does not look for an existing dictionary. Adding a name twice puts two elements into the XML,
// and the map then leads to the newer one, as it does after loading. Ask GetDict first where one
// is enough.
vxi_xml2_node* CRF_FormConfig::AddDict(const wchar_t* name) {
  vxi_xml2_node* root = Root();
  if (Empty(name) || !root) return nullptr;
  vxi_xml2_node* dict = vxi_xml2_node::Create("dict");
  root->AddNode(dict);
  dict->SetAttrUnicodeString("name", name);
  m_DictMap.SetAt(name, dict);
  return dict;
}

vxi_xml2_node* CRF_FormConfig::GetDict(const wchar_t* name) const {
  if (Empty(name)) return nullptr;
  return static_cast<vxi_xml2_node*>(m_DictMap.GetValueAt(name));
}

void CRF_FormConfig::RemoveDict(const wchar_t* name) {
  if (Empty(name)) return;
  vxi_xml2_node* dict = GetDict(name);
  vxi_xml2_node* root = Root();
  if (dict && root) root->RemoveNode(dict);
  // The entry goes together with the node; left behind, it would let GetDict hand out a node no
  // longer in the document.
  m_DictMap.RemoveKey(name);
}

void CRF_FormConfig::RemoveAllDicts() {
  m_DictMap.RemoveAll();
  vxi_xml2_node* root = Root();
  // Works by element name and not through the map, so dictionaries without a name and earlier ones
  // of a repeated name go as well.
  if (root) root->RemoveElements("dict");
}

// Appends to the caller's list without clearing it. The order is the map's and need not be that of
// the XML.
void CRF_FormConfig::GetAllDictNames(vx_objectarray_tmpl<vx_wstring>& names) const {
  VX_POSITION pos = m_DictMap.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    m_DictMap.GetNextAssoc(pos, key, value);
    names.Add(key);
  }
}

// Only the calls that add something pass create. Removing passes 0, so that a removal from a
// configuration without fields does not add an empty element to it.
vxi_xml2_node* CRF_FormConfig::FieldsElement(int create) {
  vxi_xml2_node* root = Root();
  if (!root) return nullptr;
  vxi_xml2_node* fields = root->GetElement("fields");
  if (!fields && create) {
    fields = vxi_xml2_node::Create("fields");
    root->AddNode(fields);
  }
  return fields;
}

vxi_xml2_node* CRF_FormConfig::AddField(const wchar_t* name) {
  if (Empty(name)) return nullptr;
  vxi_xml2_node* fields = FieldsElement(1);
  if (!fields) return nullptr;
  vxi_xml2_node* field = vxi_xml2_node::Create("field");
  fields->AddNode(field);
  field->SetAttrUnicodeString("name", name);
  m_FieldMap.SetAt(name, field);
  return field;
}

vxi_xml2_node* CRF_FormConfig::GetField(const wchar_t* name) const {
  if (Empty(name)) return nullptr;
  return static_cast<vxi_xml2_node*>(m_FieldMap.GetValueAt(name));
}

void CRF_FormConfig::RemoveField(const wchar_t* name) {
  if (Empty(name)) return;
  vxi_xml2_node* field = GetField(name);
  vxi_xml2_node* fields = FieldsElement(0);
  if (field && fields) fields->RemoveNode(field);
  m_FieldMap.RemoveKey(name);
}

int CRF_FormConfig::RenameField(const wchar_t* oldName, const wchar_t* newName) {
  if (Empty(oldName) || Empty(newName)) return 0;
  vxi_xml2_node* field = GetField(oldName);
  // The new name must be free, which also makes renaming a field to its own name return 0.
  // Otherwise two nodes would share a name and one would drop out of the map.
  if (!field || GetField(newName)) return 0;
  // The node stays where it is and keeps its other attributes and its children; the map key and
  // the name attribute change together.
  m_FieldMap.RemoveKey(oldName);
  field->SetAttrUnicodeString("name", newName);
  m_FieldMap.SetAt(newName, field);
  return 1;
}

void CRF_FormConfig::RemoveAllFields() {
  m_FieldMap.RemoveAll();
  vxi_xml2_node* fields = FieldsElement(0);
  // The "fields" element itself stays, empty, and the next AddField uses it again.
  if (fields) fields->RemoveAllChildren();
}

void CRF_FormConfig::GetAllFieldNames(vx_objectarray_tmpl<vx_wstring>& names) const {
  VX_POSITION pos = m_FieldMap.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    m_FieldMap.GetNextAssoc(pos, key, value);
    names.Add(key);
  }
}

// Copies all named entries of the other configuration into this one. An entry of the same name is
// replaced whole, not merged: A and B here with B and C there give A, their B and C. The other
// configuration is not changed.
int CRF_FormConfig::Import(CRF_FormConfig* other, CRF_InterForm* /*form*/) {
  VX_ASSERT(other != nullptr);
  vxi_xml2_node* root = Root();
  if (!root) return 0;
  VX_POSITION pos = other->m_DictMap.GetStartPosition();
  while (pos) {
    vx_wstring name;
    void* value = nullptr;
    other->m_DictMap.GetNextAssoc(pos, name, value);
    vxi_xml2_node* theirs = static_cast<vxi_xml2_node*>(value);
    if (!theirs) continue;
    vxi_xml2_node* mine = GetDict(name.c_str());
    if (mine) root->RemoveNode(mine);
    // A node belongs to its own document, so a copy is added. SetAt then overwrites the map's
    // pointer to the node just removed.
    vxi_xml2_node* copy = theirs->Clone();
    root->AddNode(copy);
    m_DictMap.SetAt(name, copy);
  }
  // The root exists at this point, so this call finds or makes the element, and the loop below
  // uses it without a test.
  vxi_xml2_node* fields = FieldsElement(1);
  pos = other->m_FieldMap.GetStartPosition();
  while (pos) {
    vx_wstring name;
    void* value = nullptr;
    other->m_FieldMap.GetNextAssoc(pos, name, value);
    vxi_xml2_node* theirs = static_cast<vxi_xml2_node*>(value);
    if (!theirs) continue;
    vxi_xml2_node* mine = GetField(name.c_str());
    if (mine) fields->RemoveNode(mine);
    vxi_xml2_node* copy = theirs->Clone();
    fields->AddNode(copy);
    m_FieldMap.SetAt(name, copy);
  }
  return 1;
}

// ------------------------------------------------------------ field and dictionary views

vx_wstring CRF_FCField::Get(const char* attr) const {
  // This view accepts a null node: reading gives an empty text and writing does nothing. So the
  // result of a failed GetField can be wrapped directly, whereas CRF_FCDict asserts a node.
  return m_pNode ? m_pNode->GetAttrUnicodeString(attr, L"") : vx_wstring();
}

void CRF_FCField::Set(const char* attr, const wchar_t* value) {
  if (m_pNode) m_pNode->SetAttrUnicodeString(attr, value ? value : L"");
}

CRF_FCDict::CRF_FCDict(vxi_xml2_node* node) : m_pNode(node) { VX_ASSERT(node != nullptr); }

vx_wstring CRF_FCDict::GetName() const { return m_pNode->GetAttrUnicodeString("name", L""); }

void CRF_FCDict::SetName(const wchar_t* name) {
  // Changes only the attribute. The map of a CRF_FormConfig keeps the key under which the node was
  // added, so GetDict goes on finding it by the old name.
  m_pNode->SetAttrUnicodeString("name", name ? name : L"");
}

vx_string CRF_FCDict::GetName_UTF8() const { return m_pNode->GetAttrUTF8String("name", ""); }

void CRF_FCDict::SetName_UTF8(const char* name) {
  m_pNode->SetAttrUTF8String("name", name ? name : "");
}

// Counts "word" children only and belongs with GetSubDict. With the children word, note, word this
// gives 2, while CountSubDicts_Estimate gives 3. Do not use the index of one pair with the other.
int CRF_FCDict::CountSubDicts() const { return m_pNode->CountElements("word"); }

vxi_xml2_node* CRF_FCDict::GetSubDict(int index) const {
  if (index < 0) return nullptr;
  return m_pNode->GetElement("word", index);
}

int CRF_FCDict::CountSubDicts_Estimate() const { return m_pNode->CountElements(); }

vxi_xml2_node* CRF_FCDict::GetSubDict_Estimate(int index) const {
  // The index counts child elements of every name, so the node returned need not be a "word".
  VX_ASSERT(index >= 0 && index < m_pNode->CountElements());
  return m_pNode->GetElement(index);
}

vxi_xml2_node* CRF_FCDict::AddSubDict(const wchar_t* name) {
  vxi_xml2_node* word = vxi_xml2_node::Create("word");
  m_pNode->AddNode(word);
  word->SetAttrUnicodeString("name", name ? name : L"");
  return word;
}

vxi_xml2_node* CRF_FCDict::AddSubDict_UTF8(const char* name) {
  vxi_xml2_node* word = vxi_xml2_node::Create("word");
  m_pNode->AddNode(word);
  word->SetAttrUTF8String("name", name ? name : "");
  return word;
}

// ------------------------------------------------------------ dictionary configuration

int CRF_DictConfig::s_nLive = 0;

// Counts the live objects; the destructor takes one off again. It is a plain int without a lock.
CRF_DictConfig::CRF_DictConfig() : m_DictMap(10) { ++s_nLive; }

CRF_DictConfig::~CRF_DictConfig() {
  RemoveAllDicts();
  --s_nLive;
}

CRF_DictConfig* CRF_DictConfig::CreateFromJson(const char* text, int length) {
  CRF_DictConfig* config = new CRF_DictConfig();
  // The result is not looked at: text that cannot be read gives an empty configuration, not null.
  config->LoadFromJson(text, length);
  return config;
}

// Adds to what is already there. A length of -1 means the text ends at its null character. True
// means the text was a JSON array, even if every element in it was skipped.
bool CRF_DictConfig::LoadFromJson(const char* text, int length) {
  if (!text) return false;
  if (length == -1) length = (int)strlen(text);
  if (length <= 0) return false;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowComments"] = true;
  Json::Value root;
  if (!RF_ParseJson(builder, text, text + length, root) || !root.isArray()) return false;
  for (Json::ArrayIndex i = 0; i < root.size(); i++) {
    const Json::Value& element = root[i];
    if (!element.isObject()) continue;
    // Only texts count: a number or an object in either member is no word.
    const Json::Value& item = element["item"];
    const Json::Value& name = element["name"];
    if (!item.isString() || !name.isString()) continue;
    vx_wstring word = vx_wstring::FromUTF8(item.asCString());
    vx_wstring dict = vx_wstring::FromUTF8(name.asCString());
    if (word.IsEmpty() || dict.IsEmpty()) continue;
    // Elements of one name collect in one dictionary: the items "mg" and "ml", both named "unit",
    // give "unit" with two words. The name is not empty here, so AddDict does not return null.
    AddDict(dict.c_str())->m_Words.Add(word);
  }
  return true;
}

CRF_DCDict* CRF_DictConfig::GetDict(const wchar_t* name) const {
  if (Empty(name)) return nullptr;
  return static_cast<CRF_DCDict*>(m_DictMap.GetValueAt(name));
}

CRF_DCDict* CRF_DictConfig::AddDict(const wchar_t* name) {
  if (Empty(name)) return nullptr;
  CRF_DCDict* dict = GetDict(name);
  // Returns the existing dictionary, unlike the function of this name in CRF_FormConfig.
  // LoadFromJson needs that to gather words under one name.
  if (dict) return dict;
  dict = new CRF_DCDict(vx_wstring(name));
  m_DictMap.SetAt(name, dict);
  return dict;
}

void CRF_DictConfig::RemoveDict(const wchar_t* name) {
  if (Empty(name)) return;
  delete GetDict(name);
  m_DictMap.RemoveKey(name);
}

void CRF_DictConfig::RemoveAllDicts() {
  VX_POSITION pos = m_DictMap.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    m_DictMap.GetNextAssoc(pos, key, value);
    // The map owns these objects. Until RemoveAll below, it still holds pointers to deleted ones,
    // so nothing may look up a name in between.
    delete static_cast<CRF_DCDict*>(value);
  }
  m_DictMap.RemoveAll();
}

void CRF_DictConfig::GetAllDictNames(vx_objectarray_tmpl<vx_wstring>& names) const {
  VX_POSITION pos = m_DictMap.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    m_DictMap.GetNextAssoc(pos, key, value);
    names.Add(key);
  }
}
