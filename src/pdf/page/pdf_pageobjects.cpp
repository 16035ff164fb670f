// Page-object lists: ordering, editing, boxes, transparency flags and the
// naming of new resources.
#include "pdf/pdf_pageobjects.h"

#include "pdf/pdf_content_parser.h"

#include <stdio.h>
#include <string.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"

// Objects of long lists come in blocks of this many list nodes.
static const int kObjectBlock = 128;

pdf_pageobjects::pdf_pageobjects(int owns_objects)
    : m_pFormDict(nullptr),
      m_pFormStream(nullptr),
      m_pDocument(nullptr),
      m_pPageResources(nullptr),
      m_pResources(nullptr),
      m_Transparency(0),
      m_pResourceNaming(nullptr),
      m_ObjectList(kObjectBlock),
      m_bBackgroundAlphaNeeded(0),
      m_bReleaseMembers(owns_objects),
      m_pParser(nullptr),
      m_ParseState(PDFPARSE_NOTSTARTED) {}

pdf_pageobjects::~pdf_pageobjects() {
  delete m_pParser;
  m_pParser = nullptr;
  if (!m_bReleaseMembers) return;
  VX_POSITION pos = m_ObjectList.GetHeadPosition();
  while (pos) {
    pdf_pageobject* obj = (pdf_pageobject*)m_ObjectList.GetNext(pos);
    if (obj) obj->Release();
  }
  delete m_pResourceNaming;
}

int pdf_pageobjects::EstimateParseProgress() const {
  if (m_pParser) return m_pParser->EstimateProgress();
  return m_ParseState == PDFPARSE_DONE ? 100 : 0;
}

void pdf_pageobjects::ContinueParse(vxi_pause* pause) {
  if (!m_pParser) return;
  m_pParser->Continue(pause);
  if (m_pParser->GetStatus() != pdf_content_parser::Done) return;
  m_ParseState = PDFPARSE_DONE;
  delete m_pParser;
  m_pParser = nullptr;
}

int pdf_pageobjects::GetObjectIndex(pdf_pageobject* obj) const {
  int index = 0;
  VX_POSITION pos = m_ObjectList.GetHeadPosition();
  while (pos) {
    if (m_ObjectList.GetNext(pos) == obj) return index;
    index++;
  }
  return -1;
}

pdf_pageobject* pdf_pageobjects::GetObjectByIndex(int index) const {
  VX_POSITION pos = m_ObjectList.FindIndex(index);
  return pos ? (pdf_pageobject*)m_ObjectList.GetAt(pos) : nullptr;
}

VX_POSITION pdf_pageobjects::InsertObject(VX_POSITION after, pdf_pageobject* obj) {
  if (!after) return m_ObjectList.AddHead(obj);
  return m_ObjectList.InsertAfter(after, obj);
}

void pdf_pageobjects::ReplaceObject(VX_POSITION pos, pdf_pageobject* obj) {
  pdf_pageobject* old = (pdf_pageobject*)m_ObjectList.GetAt(pos);
  if (old == obj) return;
  if (old) old->Release();
  m_ObjectList.SetAt(pos, obj);
}

void pdf_pageobjects::RemoveObject(VX_POSITION pos) {
  pdf_pageobject* old = (pdf_pageobject*)m_ObjectList.GetAt(pos);
  if (old) old->Release();
  m_ObjectList.RemoveAt(pos);
}

VX_POSITION pdf_pageobjects::MoveObject(VX_POSITION pos, VX_POSITION after) {
  if (pos == after) return pos;
  void* obj = m_ObjectList.GetAt(pos);
  m_ObjectList.RemoveAt(pos);
  if (!after) return m_ObjectList.AddHead(obj);
  return m_ObjectList.InsertAfter(after, obj);
}

void pdf_pageobjects::Transform(const vx_matrix& matrix) {
  VX_POSITION pos = m_ObjectList.GetHeadPosition();
  while (pos) {
    pdf_pageobject* obj = (pdf_pageobject*)m_ObjectList.GetNext(pos);
    if (obj) obj->Transform(matrix);
  }
}

pdf_rect pdf_pageobjects::CalcBoundingBox() const {
  if (m_ObjectList.IsEmpty()) return pdf_rect();
  float left = 1000000.0f, bottom = 1000000.0f, right = -1000000.0f, top = -1000000.0f;
  VX_POSITION pos = m_ObjectList.GetHeadPosition();
  while (pos) {
    pdf_pageobject* obj = (pdf_pageobject*)m_ObjectList.GetNext(pos);
    if (!obj) continue;
    if (obj->m_Left < left) left = obj->m_Left;
    if (obj->m_Bottom < bottom) bottom = obj->m_Bottom;
    if (obj->m_Right > right) right = obj->m_Right;
    if (obj->m_Top > top) top = obj->m_Top;
  }
  return pdf_rect(left, right, bottom, top);
}

void pdf_pageobjects::LoadTransInfo() {
  if (!m_pFormDict) return;
  pdf_dictionary* group = m_pFormDict->GetDict("Group");
  if (!group) return;
  if (group->GetString("S") != "Transparency") return;
  m_Transparency |= PDFTRANS_GROUP;
  if (group->GetInteger("I")) m_Transparency |= PDFTRANS_ISOLATED;
  if (group->GetInteger("K")) m_Transparency |= PDFTRANS_KNOCKOUT;
}

vx_string pdf_pageobjects::FindCSName(pdf_colorspace* cs) {
  if (!cs) return vx_string();
  if (cs->GetArray()) return RealizeResource(cs->GetArray(), nullptr, "ColorSpace", &cs->m_pArray);
  switch (cs->GetFamily()) {
    case PDFCS_DEVICEGRAY:
      return "DeviceGray";
    case PDFCS_DEVICERGB:
      return "DeviceRGB";
    case PDFCS_DEVICECMYK:
      return "DeviceCMYK";
    case PDFCS_PATTERN:
      return "Pattern";
    default:
      return vx_string();
  }
}

// The smallest "<prefix><n>" that is not a key of the dictionary.
static vx_string FirstFreeName(pdf_dictionary* dict, const vx_stringc& prefix) {
  char buf[32];
  for (int n = 0;; n++) {
    snprintf(buf, sizeof(buf), "%d", n);
    vx_string name(prefix);
    name += buf;
    if (!dict->KeyExist(name)) return name;
  }
}

vx_string pdf_pageobjects::RealizeResource(pdf_object* obj, pdf_objnum_import_map* import_map,
                                           const char* category, pdf_object** out) {
  if (!obj || !m_pDocument || !category || !category[0]) return vx_string();
  if (!m_pResources) {
    pdf_dictionary* resources = new pdf_dictionary;
    if (!m_pDocument->AddIndirectObject(resources)) {
      resources->Release();
      return vx_string();
    }
    m_pResources = resources;
    if (!m_pPageResources) m_pPageResources = resources;
    if (m_pFormDict) m_pFormDict->SetAtReference("Resources", m_pDocument, resources->GetObjNum());
  }
  pdf_dictionary* category_dict = m_pResources->GetDict(category);
  if (!category_dict) {
    category_dict = new pdf_dictionary;
    m_pResources->SetAt(category, category_dict);
  }

  if (m_ObjectList.GetCount() <= PDF_RESOURCE_NAMING_THRESHOLD) {
    VX_POSITION pos = category_dict->GetStartPosition();
    while (pos) {
      vx_string key;
      pdf_object* value = category_dict->GetNextElement(pos, key);
      pdf_object* direct = value ? value->GetDirect() : nullptr;
      if (direct && direct->IsIdentical(obj)) {
        if (out) *out = direct;
        return key;
      }
    }
  }

  if (import_map) {
    obj = m_pDocument->ImportExternalObject(obj, import_map);
    if (!obj) return vx_string();
  } else if (obj->GetObjNum() != 0 && m_pDocument->GetIndirectObject(obj->GetObjNum()) != obj) {
    // An indirect object of another document keeps its own number, which
    // names something else here: it needs an import map.
    return vx_string();
  }
  uint32_t objnum = m_pDocument->AddIndirectObject(obj);
  if (!objnum) return vx_string();

  vx_string cat(category);
  if (cat == "Font") {
    m_pDocument->ConvertIndirectObjects(obj, TRUE, TRUE);
  } else if (cat == "Pattern" || cat == "Shading") {
    pdf_object* target =
        obj->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(obj)->GetDict() : obj;
    m_pDocument->ConvertIndirectObjects(target, TRUE, TRUE);
  } else if (cat == "ColorSpace") {
    m_pDocument->ConvertIndirectObjects(obj, TRUE, FALSE);
  } else if (cat == "XObject") {
    pdf_dictionary* dict = obj->GetDict();
    if (dict && dict->GetString("Subtype") == "Image") {
      pdf_object* cs = dict->GetElement("ColorSpace");
      pdf_object* cs_value = cs ? cs->GetDirect() : nullptr;
      if (cs_value && cs_value->GetType() != PDFOBJ_NAME) {
        bool direct = cs_value->GetObjNum() == 0;
        RealizeResource(cs_value, nullptr, "ColorSpace", nullptr);
        // A direct space that was just registered is referenced from the
        // image from now on: the document's table owns it, and a space held
        // by both would be freed twice.
        if (direct && cs_value->GetObjNum() != 0)
          dict->SetAtReference("ColorSpace", m_pDocument, cs_value->GetObjNum());
      }
      m_pDocument->ConvertIndirectObjects(obj, TRUE, FALSE);
    }
  }

  if (!m_pResourceNaming && m_ObjectList.GetCount() > PDF_RESOURCE_NAMING_THRESHOLD)
    m_pResourceNaming = new pdf_resource_naming;
  vx_string name;
  if (m_pResourceNaming) {
    name = m_pResourceNaming->GetName(category_dict, category);
  } else if (cat == "XObject") {
    pdf_dictionary* dict = obj->GetDict();
    vx_string subtype = dict ? dict->GetString("Subtype") : vx_string();
    const char* prefix = subtype == "Image"  ? "Im"
                         : subtype == "Form" ? "FRM"
                         : subtype == "PS"   ? "PS"
                                             : "X";
    name = FirstFreeName(category_dict, prefix);
  } else {
    char prefix[2] = {category[0], 0};
    name = FirstFreeName(category_dict, prefix);
  }
  category_dict->SetAtReference(name, m_pDocument, objnum);
  if (out) *out = obj;
  return name;
}

// ------------------------------------------------------------ naming

pdf_resource_naming::~pdf_resource_naming() {
  VX_POSITION pos = m_NamingCache.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_NamingCache.GetNextAssoc(pos, key, value);
    delete static_cast<naming_record*>(value);
  }
  m_NamingCache.RemoveAll();
}

vx_string pdf_resource_naming::GetName(pdf_dictionary* category_dict, const char* category) {
  char buf[32];
  void* value = nullptr;
  if (m_NamingCache.Lookup(category, value)) {
    naming_record* record = static_cast<naming_record*>(value);
    snprintf(buf, sizeof(buf), "%d", record->m_NextNumber++);
    vx_string name = record->m_BaseName;
    name += buf;
    return name;
  }
  // One scan of the keys: the base is the first "<c><n>" that no key
  // contains, so every name that begins with it is new.
  vx_objectarray_tmpl<vx_string> keys;
  if (category_dict) {
    VX_POSITION pos = category_dict->GetStartPosition();
    while (pos) {
      vx_string key;
      category_dict->GetNextElement(pos, key);
      keys.Add(key);
    }
  }
  vx_string base;
  for (int n = 0;; n++) {
    snprintf(buf, sizeof(buf), "%c%d", category[0], n);
    bool used = false;
    for (int i = 0; i < keys.GetSize() && !used; i++) used = keys[i].Find(buf) >= 0;
    if (!used) {
      base = buf;
      break;
    }
  }
  naming_record* record = new naming_record;
  record->m_BaseName = base;
  record->m_NextNumber = 1;
  m_NamingCache.SetAt(category, record);
  return base;
}

// ------------------------------------------------------------ forms

pdf_form::pdf_form(pdf_document* doc, pdf_dictionary* page_resources, pdf_stream* form_stream)
    : pdf_pageobjects(1) {
  m_pDocument = doc;
  m_pFormStream = form_stream;
  m_pFormDict = form_stream ? form_stream->GetDict() : nullptr;
  m_pResources = m_pFormDict ? m_pFormDict->GetDict("Resources") : nullptr;
  if (!m_pResources) m_pResources = page_resources;
  m_pPageResources = page_resources;
  m_Transparency = 0;
  LoadTransInfo();
}

void pdf_form::StartParse(const pdf_all_states* states, const vx_matrix* matrix,
                          pdf_type3_char* type3_char, const pdf_parse_options* options, int level) {
  if (m_ParseState == PDFPARSE_PARSING || m_ParseState == PDFPARSE_DONE) return;
  m_pParser = new pdf_content_parser;
  m_pParser->Start(this, states, matrix, type3_char, options, level);
  m_ParseState = PDFPARSE_PARSING;
}

void pdf_form::ParseContent(const pdf_all_states* states, const vx_matrix* matrix,
                            pdf_type3_char* type3_char, const pdf_parse_options* options,
                            int level) {
  StartParse(states, matrix, type3_char, options, level);
  ContinueParse(nullptr);
}

pdf_form* pdf_form::Clone() const {
  pdf_form* clone = new pdf_form(m_pDocument, m_pPageResources, m_pFormStream);
  VX_POSITION pos = m_ObjectList.GetHeadPosition();
  while (pos) {
    pdf_pageobject* obj = (pdf_pageobject*)m_ObjectList.GetNext(pos);
    pdf_pageobject* copy = obj ? obj->Clone() : nullptr;
    if (copy) clone->m_ObjectList.AddTail(copy);
  }
  return clone;
}
