// Info dictionary and XMP packet of a document, kept in step; viewer
// preferences.
#include "pdf/pdf_metadata.h"

#include <stdio.h>
#include <string.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_buffer.h"
#include "vx/vx_xml.h"

#include "pdf_metadata_data.h"

namespace {

struct key_property {
  const char* key;
  const char* property;
};
// Each property here carries its prefix, because SplitProperty cuts it at the colon before a
// lookup: "dc:title" becomes "dc" and "title".
const key_property kMirrored[] = {
    {"Title", "dc:title"},
    {"Author", "dc:creator"},
    {"Subject", "dc:description"},
    {"Keywords", "dc:subject"},
    {"Creator", "xmp:CreatorTool"},
    {"Producer", "pdf:Producer"},
    {"CreationDate", "xmp:CreateDate"},
    {"ModDate", "xmp:ModifyDate"},
};

struct prefix_uri {
  const char* prefix;
  const wchar_t* uri;
};
// Serves two uses: KnownUri compares namespaces through it, and EnsureDescription declares each
// entry on a Description it creates.
const prefix_uri kNamespaces[] = {
    {"dc", L"http://purl.org/dc/elements/1.1/"},
    {"xmp", L"http://ns.adobe.com/xap/1.0/"},
    {"pdf", L"http://ns.adobe.com/pdf/1.3/"},
    {"xmpMM", L"http://ns.adobe.com/xap/1.0/mm/"},
};
const wchar_t kRdfUri[] = L"http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Null means the prefix is not in the table. FindPropertyElement then matches by prefix alone, and
// PutXMPString adds no xmlns declaration.
const wchar_t* KnownUri(const vx_stringc& prefix) {
  for (const prefix_uri& pu : kNamespaces)
    if (prefix == pu.prefix) return pu.uri;
  return nullptr;
}

// Accepts null, so callers can pass the result of GetElement straight in, even for a child that is
// not an element.
bool IsTag(const vx_xml_element* e, const char* tag) { return e && e->GetTagName(0) == tag; }

// The first child element with the local name (any prefix), from index 0.
vx_xml_element* ChildByLocal(const vx_xml_element* e, const char* tag) {
  if (!e) return nullptr;
  for (int i = 0; i < e->CountChildren(); i++) {
    vx_xml_element* c = e->GetElement((unsigned)i);
    if (IsTag(c, tag)) return c;
  }
  return nullptr;
}

// A property element child of a Description: same local name, and the same
// prefix or the same namespace.
vx_xml_element* FindPropertyElement(const vx_xml_element* desc, const vx_string& prefix,
                                    const vx_string& local) {
  // A packet may bind a known namespace to another prefix. If "d" is bound to the dc URI, d:title
  // is still found as dc:title through the URI comparison below.
  const wchar_t* uri = KnownUri(prefix);
  for (int i = 0; i < desc->CountChildren(); i++) {
    vx_xml_element* c = desc->GetElement((unsigned)i);
    if (!c || c->GetTagName(0) != local) continue;
    vx_string cp = c->GetNamespace(1);
    if (cp == prefix) return c;
    if (uri && vx_wstring::FromUTF8(c->GetNamespaceURI(cp)) == uri) return c;
  }
  return nullptr;
}

// Joins the direct text runs only; text inside nested elements is not included, so callers first
// pick the innermost holder, such as an rdf:li.
vx_wstring TextOf(const vx_xml_element* e) {
  vx_wstring text;
  for (int i = 0; i < e->CountChildren(); i++)
    if (e->GetChildType((unsigned)i) == vx_xml_element::Content) text += e->GetContent((unsigned)i);
  return text;
}

// The rdf:li that holds an Alt's default text: the "x-default" one, else
// the first.
vx_xml_element* DefaultItem(const vx_xml_element* alt) {
  vx_xml_element* first = nullptr;
  for (int i = 0; i < alt->CountChildren(); i++) {
    vx_xml_element* c = alt->GetElement((unsigned)i);
    if (!IsTag(c, "li")) continue;
    // Remembered as the fallback, while the loop goes on looking for an item marked x-default
    // further along.
    if (!first) first = c;
    vx_wstring lang;
    if (c->GetAttrValue("xml", "lang", lang) && lang == L"x-default") return c;
  }
  return first;
}

// Null means the property has no list container and its text sits directly in the element.
vx_xml_element* Container(const vx_xml_element* e) {
  vx_xml_element* c = ChildByLocal(e, "Alt");
  if (!c) c = ChildByLocal(e, "Seq");
  if (!c) c = ChildByLocal(e, "Bag");
  return c;
}

// Text XML 1.0 can carry: other control characters, lone surrogates and
// non-characters are dropped.
vx_wstring XmlSafe(const vx_wstring& value) {
  vx_wstring out;
  for (int i = 0; i < value.GetLength(); i++) {
    // The test is on the numeric value of each element: tab, line feed and carriage return stay,
    // while "A", U+0001, "B" becomes "AB".
    uint32_t c = (uint32_t)value[i];
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF) continue;
    out += value[i];
  }
  return out;
}

// Cuts at the first colon, so "a:b:c" gives "a" and "b:c". Without a colon the prefix is left as
// the caller passed it, and the whole text becomes the local name.
void SplitProperty(const vx_stringc& property, vx_string& prefix, vx_string& local) {
  int colon = -1;
  for (int i = 0; i < property.GetLength(); i++)
    if (property.GetCStr()[i] == ':') {
      colon = i;
      break;
    }
  if (colon < 0) {
    local = vx_string(property);
    return;
  }
  prefix = vx_string(property.GetCStr(), colon);
  local = vx_string(property.GetCStr() + colon + 1, property.GetLength() - colon - 1);
}

bool IsXmlSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// CDATA text is literal, so its markup characters must be escaped once the CDATA wrapper is gone:
// "a<b" is written as "a&lt;b". Otherwise the parser would take them for tags or entities.
void AppendEscaped(vx_binary_buf& out, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (p[i] == '&')
      out.AppendBlock("&amp;", 5);
    else if (p[i] == '<')
      out.AppendBlock("&lt;", 4);
    else if (p[i] == '>')
      out.AppendBlock("&gt;", 4);
    else
      out.AppendByte(p[i]);
  }
}

// The element parser drops CDATA sections and the leading white space of
// text; a packet is rewritten whole, so both are turned into character data
// it keeps: CDATA text escaped, leading white space of a text run that holds
// more than white space written as character references. Comments,
// processing instructions and markup are copied unchanged.
void KeepTextForParser(const uint8_t* p, size_t n, vx_binary_buf& out) {
  size_t i = 0;
  // Each turn consumes one whole unit starting at i: a CDATA section, a comment, a processing
  // instruction, a tag, or a text run up to the next '<'. In each case i moves forward, so the
  // loop ends.
  while (i < n) {
    if (p[i] == '<') {
      const char* end = nullptr;
      size_t skip = 0;
      // The length test comes first so that memcmp does not read past the end of the buffer.
      if (n - i >= 9 && memcmp(p + i, "<![CDATA[", 9) == 0) {
        size_t j = i + 9;
        while (j + 3 <= n && memcmp(p + j, "]]>", 3) != 0) j++;
        // An unterminated section runs to the end of the input; its text is still kept, and i
        // becomes n below.
        if (j + 3 > n) j = n;
        AppendEscaped(out, p + i + 9, j - i - 9);
        i = j + 3 > n ? n : j + 3;
        continue;
      }
      if (n - i >= 4 && memcmp(p + i, "<!--", 4) == 0)
        end = "-->", skip = 4;
      else if (n - i >= 2 && p[i + 1] == '?')
        end = "?>", skip = 2;
      // The search for the end starts behind the opening mark, so that the dashes of "<!--" or the
      // '?' of "<?" are not counted as part of the closing mark.
      size_t j = i + (skip ? skip : 1);
      if (end) {
        size_t el = strlen(end);
        while (j + el <= n && memcmp(p + j, end, el) != 0) j++;
        j = j + el > n ? n : j + el;
      } else {
        // A '>' inside a quoted attribute value does not end the tag: <a b="x>y"> is copied as one
        // piece. Only the same quote character that opened the value closes it.
        uint8_t quote = 0;
        while (j < n && (quote || p[j] != '>')) {
          if (quote && p[j] == quote)
            quote = 0;
          else if (!quote && (p[j] == '"' || p[j] == '\''))
            quote = p[j];
          j++;
        }
        // Takes the '>' along; a tag cut off by the end of the input has none, and j is already n.
        if (j < n) j++;
      }
      out.AppendBlock(p + i, j - i);
      i = j;
      continue;
    }
    size_t j = i;
    while (j < n && p[j] != '<') j++;
    size_t lead = i;
    while (lead < j && IsXmlSpace(p[lead])) lead++;
    // A run with text has its leading white space written as references: a line feed, a space and
    // "Hi" become "&#xA;&#x20;Hi". A run of white space alone, such as indentation between tags,
    // is copied as it is.
    if (lead < j) {
      for (size_t k = i; k < lead; k++) {
        // The longest reference made here is "&#x20;", six characters and the terminator, so eight
        // bytes are enough.
        char ref[8];
        int len = snprintf(ref, sizeof(ref), "&#x%X;", p[k]);
        out.AppendBlock(ref, (size_t)len);
      }
      out.AppendBlock(p + lead, j - lead);
    } else {
      out.AppendBlock(p + i, j - i);
    }
    i = j;
  }
}

// WriteBack puts the serialized tree between this header and the trailer. It measures both with
// strlen, so neither may contain a NUL byte.
const char kPacketHeader[] = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
const char kPacketTrailer[] = "<?xpacket end=\"w\"?>";

}  // namespace

// The result points to a string literal in the table, so the caller must not free it. Keys outside
// the table live in the Info dictionary only.
const char* PDF_MirroredXMPProperty(const vx_stringc& key) {
  for (const key_property& kp : kMirrored)
    if (key == kp.key) return kp.property;
  return nullptr;
}

pdf_metadata::pdf_metadata() : m_pData(new data), m_pInfo(nullptr) {}

pdf_metadata::~pdf_metadata() {
  VX_ASSERT(m_pData != nullptr);
  // Pending XMP edits are written first, while the tree still exists. This reaches into the
  // document, so a document with pending edits must outlive this object.
  WriteBack();
  // Deleting root also ends the use of rdf, which points into the same tree or at root itself.
  delete m_pData->root;
  delete m_pData;
  m_pData = nullptr;
}

// Resets the state and reads the packet of pDoc. XMP edits still pending from an earlier load are
// dropped with the old tree, not written, so WriteBack has to come before a second LoadDoc if they
// matter.
void pdf_metadata::LoadDoc(pdf_document* pDoc) {
  VX_ASSERT(pDoc != nullptr);
  delete m_pData->root;
  m_pData->root = nullptr;
  m_pData->rdf = nullptr;
  m_pData->modified = 0;
  m_pData->unreadable = 0;
  m_pData->unchecked = 0;
  m_pData->packet.SetBuffer(nullptr, 0);
  m_pData->doc = pDoc;
  m_pInfo = pDoc->GetInfo();
  pdf_dictionary* catalog = pDoc->GetRoot();
  pdf_stream* stream = catalog ? catalog->GetStream("Metadata") : nullptr;
  // Without a catalog or a Metadata stream there is no tree and unreadable stays 0, so the first
  // edit may build a new packet.
  if (!stream) return;
  pdf_stream_acc acc;
  VX_BOOL loaded = acc.LoadAllData(stream);
  if (loaded && acc.GetSize()) {
    vx_binary_buf text;
    KeepTextForParser(acc.GetData(), acc.GetSize(), text);
    // Trailing spaces of values are data: keep them.
    if (text.GetSize())
      m_pData->root = vx_xml_element::Parse(text.GetBuffer(), (unsigned)text.GetSize(), 1);
  }
  vx_xml_element* root = m_pData->root;
  if (root) {
    // The packet may have rdf:RDF as its outermost element or inside a wrapper. If neither holds,
    // rdf stays null: reads give -1, and an edit adds an RDF element under the existing root.
    m_pData->rdf = IsTag(root, "RDF") ? root : ChildByLocal(root, "RDF");
    // Whether the packet is well-formed is asked at the first XMP edit
    // (EditableXMP), so that readers never load the XML library.
    if (m_pData->packet.CopyBuffer(acc.GetData(), acc.GetSize()))
      m_pData->unchecked = 1;
    else
      m_pData->unreadable = 1;
  } else if (!loaded || acc.GetSize()) {
    // Reached when the stream could not be loaded, or had bytes that gave no tree. A stream that
    // loads but is empty does not come here and counts as having no packet, so it may be filled.
    m_pData->unreadable = 1;
  }
}

vx_xml_element* pdf_metadata::GetRoot() const { return m_pData->root; }
vx_xml_element* pdf_metadata::GetRDF() const { return m_pData->rdf; }
int pdf_metadata::IsModified() const { return m_pData->modified; }

// Returns the length of the text, or -1 when there is no value. An Info entry wins even when it is
// empty: the result is then 0 and the XMP packet is not asked.
int pdf_metadata::GetString(const vx_stringc& key, vx_wstring& value) {
  if (m_pInfo) {
    pdf_object* v = m_pInfo->GetElementValue(key);
    if (v) {
      value = v->GetUnicodeText();
      return value.GetLength();
    }
  }
  const char* property = PDF_MirroredXMPProperty(key);
  if (property && m_pData->root) return GetXMPString(property, value);
  return -1;
}

// Returns the length, or -1 with value left unchanged. The first Description that has the property
// decides, even if a later one has it too.
int pdf_metadata::GetXMPString(const vx_stringc& property, vx_wstring& value) {
  vx_xml_element* rdf = m_pData->rdf;
  if (!rdf) return -1;
  vx_string prefix, local;
  SplitProperty(property, prefix, local);
  // The property may sit in any Description, as an element or an attribute.
  for (int i = 0; i < rdf->CountChildren(); i++) {
    vx_xml_element* desc = rdf->GetElement((unsigned)i);
    if (!IsTag(desc, "Description")) continue;
    vx_wstring attr;
    // The attribute form is looked up by the prefix as given; only the element form below also
    // compares namespaces.
    if (!prefix.IsEmpty() && desc->GetAttrValue(prefix, local, attr)) {
      value = attr;
      return value.GetLength();
    }
    vx_xml_element* prop = FindPropertyElement(desc, prefix, local);
    if (!prop) continue;
    // Producers differ in the container they use (or write plain text):
    // read whatever holds the value.
    vx_xml_element* holder = prop;
    if (vx_xml_element* c = Container(prop)) {
      // An Alt gives its default language, while a Seq or Bag gives its first item: a Seq of "Ann"
      // and "Bob" reads as "Ann".
      holder = IsTag(c, "Alt") ? DefaultItem(c) : ChildByLocal(c, "li");
      // A container without a usable item counts as no value, and later Descriptions are not
      // searched.
      if (!holder) return -1;
    }
    value = TextOf(holder);
    return value.GetLength();
  }
  return -1;
}

pdf_dictionary* pdf_metadata::GetOrCreateInfo() {
  // The pointer is cached, so the document is asked to create the dictionary at most until it has
  // returned one.
  if (m_pInfo) return m_pInfo;
  pdf_document* doc = m_pData->doc;
  if (!doc) return nullptr;
  m_pInfo = doc->GetOrCreateInfo();
  return m_pInfo;
}

void pdf_metadata::SetFileStatus(int status, const vx_wstring& reason) {
  if (!m_pData->doc) return;
  m_pData->doc->SetFileStatus(status, reason);
  // The cached pointer is fetched again so that it matches the document after the call. If it
  // stayed null, GetString would go on skipping the Info dictionary.
  m_pInfo = m_pData->doc->GetInfo();
}

// Changes the Info dictionary only; the overload with an xmpValue also updates the mirrored
// property.
void pdf_metadata::SetString(const vx_stringc& key, vx_wstring value) {
  if (key.IsEmpty()) return;
  pdf_dictionary* info = GetOrCreateInfo();
  if (!info) return;
  pdf_object* v = info->GetElementValue(key);
  if (v && v->GetType() == PDFOBJ_STRING) {
    // An equal value returns early, so the existing string object is not touched.
    if (v->GetUnicodeText() == value) return;
    v->SetUnicodeText(value.c_str(), value.GetLength());
    return;
  }
  // A value of another type cannot take the text, so it is removed and a new string put under the
  // key.
  if (v) info->RemoveAt(key);
  info->SetAt(key, new pdf_string(value));
}

namespace {

// The first rdf:Description, with the skeleton made where missing.
vx_xml_element* EnsureDescription(vx_xml_element*& root, vx_xml_element*& rdf) {
  // Both pointers are passed by reference, so what is made here becomes the caller's tree. The
  // order is from the outside in: root, then RDF inside it, then Description.
  if (!root) {
    root = new vx_xml_element("x", "xmpmeta");
    root->SetAttrValue("xmlns:x", vx_wstring(L"adobe:ns:meta/"));
  }
  if (!rdf) {
    rdf = new vx_xml_element("rdf", "RDF");
    rdf->SetAttrValue("xmlns:rdf", vx_wstring(kRdfUri));
    root->AddChildElement(rdf);
  }
  vx_xml_element* desc = ChildByLocal(rdf, "Description");
  if (!desc) {
    desc = new vx_xml_element("rdf", "Description");
    desc->SetAttrValue("rdf:about", vx_wstring());
    // Declaring the known prefixes here lets properties be added to this Description later without
    // further declarations.
    for (const prefix_uri& pu : kNamespaces)
      desc->SetAttrValue(vx_string("xmlns:") + pu.prefix, vx_wstring(pu.uri));
    rdf->AddChildElement(desc);
  }
  return desc;
}

// Matches the local name under any prefix, so a container written with another prefix for rdf is
// reused and not doubled.
vx_xml_element* EnsureChild(vx_xml_element* parent, const char* prefix, const char* tag) {
  vx_xml_element* c = ChildByLocal(parent, tag);
  if (!c) {
    c = new vx_xml_element(prefix, tag);
    parent->AddChildElement(c);
  }
  return c;
}

vx_xml_element* NewItem(vx_xml_element* container, bool lang) {
  vx_xml_element* li = new vx_xml_element("rdf", "li");
  // The x-default mark is what DefaultItem looks for when the text is read back.
  if (lang) li->SetAttrValue("xml:lang", vx_wstring(L"x-default"));
  container->AddChildElement(li);
  return li;
}

}  // namespace

// EditableXMP must have passed before this call, as the assertion states. Returns 0 only for an
// empty local name, before the tree is touched; otherwise the property is set and the tree marked
// modified.
int pdf_metadata::PutXMPString(const vx_stringc& property, const vx_wstring& value) {
  VX_ASSERT(m_pData->doc && !m_pData->unreadable && !m_pData->unchecked);
  vx_string prefix, local;
  SplitProperty(property, prefix, local);
  if (local.IsEmpty()) return 0;
  vx_wstring text = XmlSafe(value);
  // Called before the loop because it may create the RDF element the loop walks. The Description
  // it returns receives the property if none is found.
  vx_xml_element* first = EnsureDescription(m_pData->root, m_pData->rdf);
  // An existing property, in whatever Description and form, is updated
  // rather than written a second time.
  vx_xml_element* prop = nullptr;
  vx_xml_element* rdf = m_pData->rdf;
  for (int i = 0; i < rdf->CountChildren() && !prop; i++) {
    vx_xml_element* desc = rdf->GetElement((unsigned)i);
    if (!IsTag(desc, "Description")) continue;
    vx_wstring attr;
    if (!prefix.IsEmpty() && desc->GetAttrValue(prefix, local, attr)) {
      // A property written as an attribute stays one; adding an element beside it would give two
      // values.
      desc->SetAttrValue(vx_string(property), text);
      m_pData->modified = 1;
      return 1;
    }
    prop = FindPropertyElement(desc, prefix, local);
  }
  if (!prop) {
    prop = new vx_xml_element(prefix, local);
    first->AddChildElement(prop);
    // The prefix must be declared where the property is written.
    const wchar_t* uri = KnownUri(prefix);
    // A prefix outside kNamespaces has no known URI and gets no declaration here; PutNS can
    // declare it, and does so on this same first Description.
    if (!prefix.IsEmpty() && uri && first->GetNamespaceURI(prefix).IsEmpty())
      first->SetAttrValue(vx_string("xmlns:") + prefix, vx_wstring(uri));
  }
  vx_xml_element* holder = prop;
  // Title and description are language alternatives, the creator is a list, and other properties
  // are plain text unless a container already exists.
  bool alt = property == "dc:title" || property == "dc:description";
  if (alt || property == "dc:creator") {
    const char* kind = alt ? "Alt" : "Seq";
    vx_xml_element* c = ChildByLocal(prop, kind);
    if (!c) {
      // Plain text or another container: replaced, never mixed with the
      // new container.
      prop->RemoveChildren();
      c = EnsureChild(prop, "rdf", kind);
    }
    if (alt) {
      // Only the default item is rewritten, so texts in other languages survive: with x-default
      // "Old" and de "Alt", setting "New" leaves "Alt" alone.
      holder = DefaultItem(c);
      if (!holder) holder = NewItem(c, true);
    } else {
      // One author text: the sequence becomes that one item.
      c->RemoveChildren();
      holder = NewItem(c, true);
    }
  } else if (vx_xml_element* c = Container(prop)) {
    // A list written by another producer (dc:subject as rdf:Bag): one item.
    c->RemoveChildren();
    holder = NewItem(c, IsTag(c, "Alt"));
  }
  // The old content goes first, so the text is replaced and not appended to. An empty text leaves
  // an empty element, which GetXMPString reports as length 0, not -1.
  holder->RemoveChildren();
  if (!text.IsEmpty()) holder->AddChildContent(text);
  m_pData->modified = 1;
  return 1;
}

int pdf_metadata::PutNS(const vx_stringc& prefix, const vx_wstring& uri) {
  VX_ASSERT(m_pData->doc && !m_pData->unreadable && !m_pData->unchecked && !prefix.IsEmpty());
  vx_xml_element* desc = EnsureDescription(m_pData->root, m_pData->rdf);
  // The declaration goes on the first Description, the one PutXMPString adds new properties to.
  desc->SetAttrValue(vx_string("xmlns:") + vx_string(prefix), XmlSafe(uri));
  m_pData->modified = 1;
  return 1;
}

void pdf_metadata::UpdateCompletion(int has_form, int completed, const vx_wstring& date) {
  if (!has_form || !m_pData->doc) return;
  if (completed) {
    vx_wstring status;
    // A form already marked complete keeps its first CompleteDate: completed on the 3rd and saved
    // again on the 5th, it still shows the 3rd.
    if (GetString("CompleteStatus", status) >= 0 && status == L"1") return;
    SetString("CompleteStatus", vx_wstring(L"1"));
    SetString("CompleteDate", date);
  } else {
    // An incomplete form loses an earlier completion date, so completing it again records a new
    // one.
    SetString("CompleteStatus", vx_wstring(L"0"));
    SetString("CompleteDate", vx_wstring());
  }
}

void pdf_metadata::UpdateFormStatus(pdf_interactive_form* form, const vx_wstring& date) {
  if (!form || !form->HasForm()) return;
  UpdateCompletion(1, form->IsFormCompleted() ? 1 : 0, date);
}

// The form status and the packet are given the same moment, so CompleteDate and xmp:MetadataDate
// written by one save agree.
void pdf_metadata::UpdateBeforeSave(pdf_interactive_form* form, const pdf_datetime& now) {
  UpdateFormStatus(form, vx_wstring::FromUTF8(now.ToPDFDateTimeString()));
  WriteBack(now);
}

// For callers that already know the form's state and have no form object to pass.
void pdf_metadata::UpdateBeforeSave(int has_form, int completed, const pdf_datetime& now) {
  UpdateCompletion(has_form, completed, vx_wstring::FromUTF8(now.ToPDFDateTimeString()));
  WriteBack(now);
}

int pdf_metadata::WriteBack() { return WriteBack(pdf_datetime()); }

// Returns 1 when the packet is written or there is nothing to write, and 0 on failure. After a
// failure modified stays set, so a later call tries again.
int pdf_metadata::WriteBack(const pdf_datetime& now) {
  data* d = m_pData;
  if (!d->modified || !d->doc || !d->root) return 1;
  // Changed, so the packet passed EditableXMP.
  PutXMPString("xmp:MetadataDate", vx_wstring::FromUTF8(now.ToXMPDateTimeString()));
  vx_string body = d->root->OutputStream();
  size_t header = strlen(kPacketHeader), trailer = strlen(kPacketTrailer);
  // The buffer has no terminating NUL; its length travels with it.
  size_t size = header + (size_t)body.GetLength() + trailer;
  unsigned char* bytes = (unsigned char*)VX_AllocMemory(size);
  if (!bytes) return 0;
  memcpy(bytes, kPacketHeader, header);
  memcpy(bytes + header, body.c_str(), (size_t)body.GetLength());
  memcpy(bytes + header + body.GetLength(), kPacketTrailer, trailer);
  pdf_dictionary* catalog = d->doc->GetRoot();
  if (!catalog) {
    // The bytes have not been handed to a stream yet, so they are freed here.
    VX_FreeMemory(bytes);
    return 0;
  }
  pdf_stream* stream = catalog->GetStream("Metadata");
  if (stream) {
    // Same object, new data: references to it stay valid and the next save
    // (full or incremental) writes it under its number.
    stream->SetData(bytes, (uint32_t)size, FALSE, TRUE);
    pdf_dictionary* dict = stream->GetDict();
    // Entries that are already right are not set again.
    if (dict && dict->GetString("Type") != "Metadata") dict->SetAtName("Type", "Metadata");
    if (dict && dict->GetString("Subtype") != "XML") dict->SetAtName("Subtype", "XML");
  } else {
    pdf_dictionary* dict = new pdf_dictionary;
    dict->SetAtName("Type", "Metadata");
    dict->SetAtName("Subtype", "XML");
    stream = new pdf_stream(bytes, (uint32_t)size, dict);
    // A PDF stream has to be an indirect object, so the catalog gets a reference to its number and
    // not the stream itself.
    uint32_t num = d->doc->AddIndirectObject(stream);
    if (!num) return 0;
    catalog->SetAtReference("Metadata", d->doc, num);
  }
  // Cleared only after the stream is in place.
  d->modified = 0;
  return 1;
}

// Looked up afresh on each call, so changes to the catalog show at once. Null covers a missing
// document, catalog or entry and an entry that is not a dictionary.
pdf_dictionary* pdf_viewer_preferences::Prefs() const {
  pdf_dictionary* catalog = m_pDoc ? m_pDoc->GetRoot() : nullptr;
  pdf_object* v = catalog ? catalog->GetElementValue("ViewerPreferences") : nullptr;
  return v && v->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(v) : nullptr;
}

int pdf_viewer_preferences::IsDirectionR2L() const {
  pdf_dictionary* prefs = Prefs();
  // A missing entry counts as left to right and gives 0.
  return prefs && prefs->GetString("Direction") == "R2L" ? 1 : 0;
}

// Only "None" turns scaling off; a missing dictionary, a missing entry or another name gives 1.
int pdf_viewer_preferences::PrintScaling() const {
  pdf_dictionary* prefs = Prefs();
  return prefs && prefs->GetString("PrintScaling") == "None" ? 0 : 1;
}
