// XFA datasets: a byte-preserving scan of the packet (element ranges only),
// path lookup over it, and splicing of new values into the stored bytes.
#include "pdf/pdf_xfa.h"
#include "pdf/pdf_limits.h"

#include <string.h>

#include "pdf/pdf_stream_acc.h"

namespace {

// kMaxDepth bounds the stack of open elements in Scan. kMaxCreated bounds the empty siblings that
// SetFieldValue may add for one path segment, not for the whole path.
const int kMaxDepth = PDF_XFA_MAX_DEPTH;
const int kMaxCreated = PDF_XFA_MAX_CREATED;
const char kDataNamespacePrefix[] = "http://www.xfa.org/schema/xfa-data/";

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes from 0x80 up are accepted unchecked, so multi-byte UTF-8 names pass without being decoded.
// The colon is included, which keeps a prefix and its local name together as one name.
bool IsNameByte(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == ':' || c >= 0x80;
}

// Offset of the first occurrence of pattern at or after pos; -1 when none.
int FindBytes(const uint8_t* p, int n, int pos, const char* pattern) {
  int m = (int)strlen(pattern);
  for (int i = pos; i + m <= n; i++)
    if (p[i] == (uint8_t)pattern[0] && memcmp(p + i, pattern, (size_t)m) == 0) return i;
  return -1;
}

// The length test comes first, so a pattern running past n is a mismatch and no byte beyond the
// range is read.
bool StartsWith(const uint8_t* p, int n, int pos, const char* pattern) {
  int m = (int)strlen(pattern);
  return pos + m <= n && memcmp(p + pos, pattern, (size_t)m) == 0;
}

// The local part of a qualified name (after its last ':').
void LocalName(const uint8_t* name, int len, const uint8_t*& local, int& local_len) {
  // Walks back to the last colon: "xfa:data" gives "data" with length 4. A name without a colon is
  // returned whole. The result points into the caller's bytes and is not terminated.
  int i = len;
  while (i > 0 && name[i - 1] != ':') i--;
  local = name + i;
  local_len = len - i;
}

// Encodes one code point in one to four bytes, for example 0x20AC as E2 82 AC. There is no range
// check here; both callers reject surrogates and values above 0x10FFFF beforehand.
void AppendUTF8(vx_binary_buf& out, uint32_t cp) {
  uint8_t b[4];
  int n;
  if (cp < 0x80) {
    b[0] = (uint8_t)cp;
    n = 1;
  } else if (cp < 0x800) {
    b[0] = (uint8_t)(0xC0 | (cp >> 6));
    b[1] = (uint8_t)(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = (uint8_t)(0xE0 | (cp >> 12));
    b[1] = (uint8_t)(0x80 | ((cp >> 6) & 0x3F));
    b[2] = (uint8_t)(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = (uint8_t)(0xF0 | (cp >> 18));
    b[1] = (uint8_t)(0x80 | ((cp >> 12) & 0x3F));
    b[2] = (uint8_t)(0x80 | ((cp >> 6) & 0x3F));
    b[3] = (uint8_t)(0x80 | (cp & 0x3F));
    n = 4;
  }
  out.AppendBlock(b, (size_t)n);
}

// Character data with the predefined entities and character references
// decoded; an unknown or broken reference is kept as written.
void DecodeText(const uint8_t* p, int n, vx_binary_buf& out) {
  int i = 0;
  while (i < n) {
    if (p[i] != '&') {
      int j = i;
      while (j < n && p[j] != '&') j++;
      out.AppendBlock(p + i, (size_t)(j - i));
      i = j;
      continue;
    }
    int semi = -1;
    // The semicolon must lie within 11 bytes of the ampersand. That leaves at most 8 hexadecimal
    // or 9 decimal digits in a reference, so cp cannot overflow 32 bits below.
    for (int j = i + 1; j < n && j < i + 12; j++)
      if (p[j] == ';') {
        semi = j;
        break;
      }
    uint32_t cp = 0;
    bool ok = false;
    // Excludes both a missing semicolon and the empty reference "&;".
    if (semi > i + 1) {
      const char* e = (const char*)p + i + 1;
      int len = semi - i - 1;
      if (len == 2 && memcmp(e, "lt", 2) == 0)
        cp = '<', ok = true;
      else if (len == 2 && memcmp(e, "gt", 2) == 0)
        cp = '>', ok = true;
      else if (len == 3 && memcmp(e, "amp", 3) == 0)
        cp = '&', ok = true;
      else if (len == 4 && memcmp(e, "apos", 4) == 0)
        cp = '\'', ok = true;
      else if (len == 4 && memcmp(e, "quot", 4) == 0)
        cp = '"', ok = true;
      else if (e[0] == '#' && len > 1) {
        // Only a lowercase x marks a hexadecimal reference. With an uppercase X the digit loop
        // meets a non-digit and the text is kept as written.
        bool hex = e[1] == 'x';
        int k = hex ? 2 : 1;
        ok = k < len;
        for (; k < len && ok; k++) {
          char c = e[k];
          int d = (c >= '0' && c <= '9')          ? c - '0'
                  : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                  : -1;
          if (d < 0)
            ok = false;
          else
            cp = cp * (hex ? 16 : 10) + (uint32_t)d;
        }
        // Zero, surrogates and values beyond Unicode are refused even when the digits are well
        // formed.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
      }
    }
    // Only the ampersand is emitted, and scanning resumes right behind it. In "&x&lt;" the first
    // ampersand is therefore kept and the later reference is still decoded.
    if (!ok) {
      out.AppendByte('&');
      i++;
      continue;
    }
    AppendUTF8(out, cp);
    i = semi + 1;
  }
}

// A value as character data: markup characters escaped, CR kept as a
// reference (a raw CR would be read back as LF), characters that XML 1.0
// cannot carry dropped.
void EscapeValue(const vx_wstring& value, vx_binary_buf& out) {
  // Quotes need no escaping because the result is placed between tags, not inside an attribute.
  // Escaping '>' also keeps "]]>" from appearing in the text.
  for (int i = 0; i < value.GetLength(); i++) {
    uint32_t c = (uint32_t)value[i];
    if (c == '&')
      out.AppendBlock("&amp;", 5);
    else if (c == '<')
      out.AppendBlock("&lt;", 4);
    else if (c == '>')
      out.AppendBlock("&gt;", 4);
    else if (c == '\r')
      out.AppendBlock("&#xD;", 5);
    else if (c < 0x20 && c != '\t' && c != '\n')
      continue;
    else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
      continue;
    else
      AppendUTF8(out, c);
  }
}

// One path segment: local name and zero-based index. False for a segment
// that cannot address anything (empty name, broken index).
bool SplitSegment(const vx_wstring& seg, vx_string& name, int& index) {
  vx_wstring s = seg;
  index = 0;
  if (s.GetLength() > 0 && s[s.GetLength() - 1] == L']') {
    int open = s.ReverseFind(L'[');
    if (open < 0) return false;
    // For "item[12]" the length is 8 and the bracket is at 4, which leaves 2 digits. The limit of
    // six digits keeps the index at 999999 or less, so the sum cannot overflow.
    int digits = s.GetLength() - open - 2;
    if (digits < 1 || digits > 6) return false;
    for (int i = open + 1; i < s.GetLength() - 1; i++) {
      if (s[i] < L'0' || s[i] > L'9') return false;
      index = index * 10 + (s[i] - L'0');
    }
    s = s.Left(open);
  }
  // One leading '#' is ignored, so "#item" and "item" address the same element. A lone '#' becomes
  // empty and is refused.
  if (s.GetLength() > 0 && s[0] == L'#') s = s.Mid(1);
  if (s.IsEmpty()) return false;
  name = s.UTF8Encode();
  return true;
}

// A name that can be written as a new element without a prefix.
bool IsPlainElementName(const vx_string& name) {
  if (name.IsEmpty()) return false;
  uint8_t c0 = (uint8_t)name[0];
  // These characters may occur inside an XML name but may not begin one. Colons are refused
  // everywhere in the loop below, since a new element would need a declaration for its prefix.
  if ((c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '.') return false;
  for (int i = 0; i < name.GetLength(); i++) {
    uint8_t c = (uint8_t)name[i];
    if (c == ':' || !IsNameByte(c)) return false;
  }
  return true;
}

// Splits at dots into parallel arrays: "a.b[2]" gives names a, b and indexes 0, 2. The names are
// heap strings, and segments read before a failure remain in the array, so callers run FreeNames
// on success and failure alike.
bool SplitPath(const vx_wstring& path, vx_array_tmpl<vx_string*>& names,
               vx_array_tmpl<int>& indexes) {
  int start = 0;
  bool ok = true;
  // The loop runs one step past the end so that the last segment is closed without a dot. An empty
  // path yields one empty segment and fails, as does "a..b".
  for (int i = 0; i <= path.GetLength() && ok; i++) {
    if (i < path.GetLength() && path[i] != L'.') continue;
    vx_string name;
    int index = 0;
    ok = SplitSegment(path.Mid(start, i - start), name, index);
    if (ok) {
      names.Add(new vx_string(name));
      indexes.Add(index);
    }
    start = i + 1;
  }
  return ok && names.GetSize() > 0;
}

void FreeNames(vx_array_tmpl<vx_string*>& names) {
  for (int i = 0; i < names.GetSize(); i++) delete names[i];
  names.RemoveAll();
}

}  // namespace

pdf_xfa_form::pdf_xfa_form() : m_pDatasets(nullptr), m_bParsed(0), m_DataNode(-1) {}

pdf_xfa_form::~pdf_xfa_form() {}

// Node offsets are meaningful only for the packet they were scanned from, so packet, nodes and
// flags are cleared together.
void pdf_xfa_form::Reset() {
  m_pDatasets = nullptr;
  m_Packet.Clear();
  m_Nodes.RemoveAll();
  m_bParsed = 0;
  m_DataNode = -1;
}

// Walks the array as name and value pairs, ignoring an unpaired last element. If several pairs are
// named "datasets", the last one holding a stream wins. The result 1 means that the stream was
// found, not that it parsed: m_bParsed and m_DataNode tell whether paths can be looked up.
int pdf_xfa_form::LoadForm(pdf_array* xfa) {
  Reset();
  if (!xfa) return 0;
  for (int i = 0; i + 1 < xfa->GetCount(); i += 2) {
    pdf_object* name = xfa->GetElementValue(i);
    if (!name || name->GetUnicodeText() != L"datasets") continue;
    pdf_object* value = xfa->GetElementValue(i + 1);
    if (value && value->GetType() == PDFOBJ_STREAM) m_pDatasets = static_cast<pdf_stream*>(value);
  }
  if (!m_pDatasets) return 0;
  pdf_stream_acc acc;
  if (acc.LoadAllData(m_pDatasets) && acc.GetSize())
    m_Packet.AppendBlock(acc.GetData(), acc.GetSize());
  Scan();
  return 1;
}

int pdf_xfa_form::LoadXFA(pdf_object* xfa) {
  pdf_object* direct = xfa ? xfa->GetDirect() : nullptr;
  if (direct && direct->GetType() == PDFOBJ_ARRAY) return LoadForm(static_cast<pdf_array*>(direct));
  Reset();
  if (!direct || direct->GetType() != PDFOBJ_STREAM) return 0;
  // One stream holding the whole XDP document: its datasets element is
  // edited in place within it.
  pdf_stream* stream = static_cast<pdf_stream*>(direct);
  pdf_stream_acc acc;
  if (acc.LoadAllData(stream) && acc.GetSize()) m_Packet.AppendBlock(acc.GetData(), acc.GetSize());
  Scan();
  // Unlike LoadForm, a single stream is accepted only if Scan found a data element. m_pDatasets is
  // set after that, so a rejected stream is not remembered as a target for writing.
  if (m_DataNode < 0) {
    Reset();
    return 0;
  }
  m_pDatasets = stream;
  return 1;
}

// Records every element's byte ranges; 0 (nothing usable) unless the packet
// is one well-formed root element with matching end tags.
int pdf_xfa_form::Scan() {
  // Results are cleared first and m_bParsed is set only after the whole packet has passed. The
  // early returns may leave some nodes behind, but Resolve and SetFieldValue check the flag before
  // using them.
  m_Nodes.RemoveAll();
  m_bParsed = 0;
  m_DataNode = -1;
  const uint8_t* p = m_Packet.GetBuffer();
  int n = (int)m_Packet.GetSize();
  if (!p || n <= 0) return 0;
  // Holds the indexes of the open elements, outermost first. Indexes are used because nodes are
  // still being added to m_Nodes during the scan.
  vx_array_tmpl<int> stack;
  int pos = 0;
  bool root_done = false;
  while (pos < n) {
    int lt = pos;
    while (lt < n && p[lt] != '<') lt++;
    if (lt >= n) break;
    // Comments and CDATA sections also begin with "<!", so both must be tested before the general
    // declaration case. Skipping them whole keeps a '<' inside them from being taken for a tag.
    if (StartsWith(p, n, lt, "<!--")) {
      int e = FindBytes(p, n, lt + 4, "-->");
      if (e < 0) return 0;
      pos = e + 3;
    } else if (StartsWith(p, n, lt, "<![CDATA[")) {
      if (stack.GetSize() == 0) return 0;
      int e = FindBytes(p, n, lt + 9, "]]>");
      if (e < 0) return 0;
      pos = e + 3;
    } else if (StartsWith(p, n, lt, "<?")) {
      int e = FindBytes(p, n, lt + 2, "?>");
      if (e < 0) return 0;
      pos = e + 2;
    } else if (StartsWith(p, n, lt, "<!")) {
      // A declaration is accepted only before the root. Its end is a '>' outside quotes and square
      // brackets, so the inner '>' in "<!DOCTYPE a [<!ENTITY b 'c'>]>" does not end it.
      if (stack.GetSize() != 0 || root_done) return 0;
      int i = lt + 2, brackets = 0;
      uint8_t quote = 0;
      for (; i < n; i++) {
        uint8_t c = p[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          brackets++;
        } else if (c == ']') {
          brackets--;
        } else if (c == '>' && brackets <= 0) {
          break;
        }
      }
      if (i >= n) return 0;
      pos = i + 1;
    } else if (StartsWith(p, n, lt, "</")) {
      if (stack.GetSize() == 0) return 0;
      int ns = lt + 2, ne = ns;
      while (ne < n && IsNameByte(p[ne])) ne++;
      int i = ne;
      while (i < n && IsSpace(p[i])) i++;
      if (i >= n || p[i] != '>') return 0;
      // The end tag must repeat the full name of the innermost open element, prefix included. This
      // completes the two offsets left at -1 when the start tag was recorded.
      node& top = m_Nodes[stack[stack.GetSize() - 1]];
      if (ne - ns != top.name_len || memcmp(p + ns, p + top.name_start, (size_t)top.name_len) != 0)
        return 0;
      top.content_end = lt;
      top.end = i + 1;
      stack.RemoveAt(stack.GetSize() - 1);
      if (stack.GetSize() == 0) root_done = true;
      pos = i + 1;
    } else {
      // Refuses a second root element as well as nesting beyond the limit.
      if (root_done || stack.GetSize() >= kMaxDepth) return 0;
      int ns = lt + 1, ne = ns;
      while (ne < n && IsNameByte(p[ne])) ne++;
      if (ne == ns) return 0;
      int i = ne;
      bool self_closing = false;
      // Checks attributes only for their form and stores none of them. The loop leaves i on the
      // '>' or on the '/' of "/>", and the offsets below are computed from that position.
      for (;;) {
        while (i < n && IsSpace(p[i])) i++;
        if (i >= n) return 0;
        if (p[i] == '>') break;
        if (p[i] == '/') {
          if (i + 1 >= n || p[i + 1] != '>') return 0;
          self_closing = true;
          break;
        }
        int as = i;
        while (i < n && IsNameByte(p[i])) i++;
        if (i == as) return 0;
        while (i < n && IsSpace(p[i])) i++;
        if (i >= n || p[i] != '=') return 0;
        i++;
        while (i < n && IsSpace(p[i])) i++;
        if (i >= n || (p[i] != '"' && p[i] != '\'')) return 0;
        uint8_t q = p[i++];
        while (i < n && p[i] != q) {
          // XML forbids a raw '<' in an attribute value, so the packet is rejected.
          if (p[i] == '<') return 0;
          i++;
        }
        if (i >= n) return 0;
        i++;
      }
      // Offsets count from the packet start, and end is exclusive. "<a>x</a>" at 0 gives content 3
      // to 4 and end 8. "<a/>" gives an empty content range at 2, the slash, and end 4;
      // SetFieldValue relies on this when it opens such a tag.
      node nd;
      nd.parent = stack.GetSize() ? stack[stack.GetSize() - 1] : -1;
      nd.start = lt;
      nd.name_start = ns;
      nd.name_len = ne - ns;
      nd.self_closing = self_closing ? 1 : 0;
      if (self_closing) {
        nd.content_start = nd.content_end = i;
        nd.end = i + 2;
      } else {
        nd.content_start = i + 1;
        nd.content_end = nd.end = -1;
      }
      if (!m_Nodes.Add(nd)) return 0;
      if (self_closing) {
        if (stack.GetSize() == 0) root_done = true;
        pos = i + 2;
      } else {
        if (!stack.Add(m_Nodes.GetSize() - 1)) return 0;
        pos = i + 1;
      }
    }
  }
  // Reaching the end with an element still open, or without any root, makes the packet unusable.
  if (!root_done || stack.GetSize() != 0) {
    m_Nodes.RemoveAll();
    return 0;
  }
  m_bParsed = 1;
  // The datasets element: the root of a datasets packet, or the root's
  // child of that name in a whole XDP document.
  int datasets = -1;
  for (int i = 0; i < m_Nodes.GetSize() && datasets < 0; i++) {
    const node& nd = m_Nodes[i];
    // Node 0 is the root, with parent -1, and its children have parent 0. A parent above 0
    // therefore means deeper nesting, which is not searched.
    if (nd.parent > 0) continue;
    const uint8_t* local;
    int local_len;
    LocalName(p + nd.name_start, nd.name_len, local, local_len);
    if (local_len == 8 && memcmp(local, "datasets", 8) == 0) datasets = i;
  }
  // The packet is well formed but has no data element to address; m_DataNode stays -1 and lookups
  // fail.
  if (datasets < 0) return 1;
  // The data element: its first child named "data" in the XFA data
  // namespace (declared on it or on an ancestor).
  for (int i = datasets + 1; i < m_Nodes.GetSize(); i++) {
    const node& nd = m_Nodes[i];
    if (nd.parent != datasets) continue;
    const uint8_t* local;
    int local_len;
    LocalName(p + nd.name_start, nd.name_len, local, local_len);
    if (local_len != 4 || memcmp(local, "data", 4) != 0) continue;
    // The prefix of the name, then its declaration on this element or the
    // root ("xmlns:prefix" or, without prefix, "xmlns").
    vx_string attr = "xmlns";
    // For "xfa:data" the prefix length is 8 - 4 - 1 = 3, so the attribute searched for is
    // "xmlns:xfa".
    if (local_len != nd.name_len) {
      attr += ':';
      attr += vx_string((const char*)p + nd.name_start, nd.name_len - local_len - 1);
    }
    vx_string uri;
    bool found = false;
    // Walks from the element up through its ancestors and stops at the nearest declaration. That
    // one hides outer ones, so an outer match does not help if the nearest URI is a different one.
    for (int e = i; e >= 0 && !found; e = m_Nodes[e].parent) {
      const node& en = m_Nodes[e];
      // This is the position of the '/' or '>' that closes the start tag, so the attribute search
      // cannot run into the content.
      int tag_end = en.self_closing ? en.content_end : en.content_start - 1;
      int k = en.name_start + en.name_len;
      while (k < tag_end) {
        while (k < tag_end && IsSpace(p[k])) k++;
        int as = k;
        while (k < tag_end && IsNameByte(p[k])) k++;
        int ae = k;
        while (k < tag_end && p[k] != '"' && p[k] != '\'') k++;
        if (k >= tag_end) break;
        uint8_t q = p[k++];
        int vs = k;
        while (k < tag_end && p[k] != q) k++;
        if (ae - as == attr.GetLength() &&
            memcmp(p + as, attr.c_str(), (size_t)attr.GetLength()) == 0) {
          uri = vx_string((const char*)p + vs, k - vs);
          found = true;
          break;
        }
        k++;
      }
    }
    // The URI only has to begin with the constant; whatever follows it is accepted.
    if (found && uri.Find(kDataNamespacePrefix) == 0) {
      m_DataNode = i;
      break;
    }
  }
  return 1;
}

// Follows the path from the data element, which is not itself named in it. When a segment is not
// found, parent and missing_segment tell where the path broke off. For a malformed path or an
// unusable packet both stay -1, which lets SetFieldValue tell the two failures apart.
int pdf_xfa_form::Resolve(const vx_wstring& path, int* parent, int* missing_segment) const {
  if (parent) *parent = -1;
  if (missing_segment) *missing_segment = -1;
  if (!m_bParsed || m_DataNode < 0) return -1;
  vx_array_tmpl<vx_string*> names;
  vx_array_tmpl<int> indexes;
  if (!SplitPath(path, names, indexes)) {
    FreeNames(names);
    return -1;
  }
  const uint8_t* p = m_Packet.GetBuffer();
  int current = m_DataNode;
  for (int s = 0; s < names.GetSize(); s++) {
    const vx_string& want = *names[s];
    int count = 0, next = -1;
    const node& cur = m_Nodes[current];
    // Children follow their parent in document order, within its range.
    for (int i = current + 1; i < m_Nodes.GetSize() && m_Nodes[i].start < cur.end; i++) {
      const node& nd = m_Nodes[i];
      if (nd.parent != current) continue;
      const uint8_t* local;
      int local_len;
      LocalName(p + nd.name_start, nd.name_len, local, local_len);
      // Only local names are compared, so "item" also matches an element written with a prefix.
      if (local_len != want.GetLength() || memcmp(local, want.c_str(), (size_t)local_len) != 0)
        continue;
      // Counts namesakes from zero: for "item[1]" the first match compares 0 with 1 and is passed
      // over, and the second is taken.
      if (count++ == indexes[s]) {
        next = i;
        break;
      }
    }
    if (next < 0) {
      if (parent) *parent = current;
      if (missing_segment) *missing_segment = s;
      FreeNames(names);
      return -1;
    }
    current = next;
  }
  FreeNames(names);
  return current;
}

int pdf_xfa_form::HasField(const vx_wstring& path) const {
  return Resolve(path, nullptr, nullptr) >= 0 ? 1 : 0;
}

// Joins the text lying directly in the element and skips child elements whole. An unknown path and
// an empty element both give an empty string; HasField tells them apart.
vx_wstring pdf_xfa_form::GetFieldValue(const vx_wstring& path) const {
  int target = Resolve(path, nullptr, nullptr);
  if (target < 0) return vx_wstring();
  const node& nd = m_Nodes[target];
  const uint8_t* p = m_Packet.GetBuffer();
  vx_binary_buf out;
  bool has_children = false;
  // This cursor only moves forward. Nodes are stored by ascending start offset, so one pass over
  // them serves all children, and descendants of a skipped child are passed over as well.
  int child = target + 1;
  int i = nd.content_start;
  while (i < nd.content_end) {
    if (p[i] != '<') {
      int j = i;
      while (j < nd.content_end && p[j] != '<') j++;
      DecodeText(p + i, j - i, out);
      i = j;
    } else if (StartsWith(p, nd.content_end, i, "<![CDATA[")) {
      // The searches here go unchecked because Scan accepted the packet only after finding each of
      // these terminators. CDATA bytes are copied undecoded, as references have no meaning there.
      int e = FindBytes(p, nd.content_end, i + 9, "]]>");
      out.AppendBlock(p + i + 9, (size_t)(e - i - 9));
      i = e + 3;
    } else if (StartsWith(p, nd.content_end, i, "<!--")) {
      i = FindBytes(p, nd.content_end, i + 4, "-->") + 3;
    } else if (StartsWith(p, nd.content_end, i, "<?")) {
      i = FindBytes(p, nd.content_end, i + 2, "?>") + 2;
    } else {
      // A child element: skip its whole range.
      while (child < m_Nodes.GetSize() && m_Nodes[child].start < i) child++;
      if (child >= m_Nodes.GetSize() || m_Nodes[child].start != i) break;
      has_children = true;
      i = m_Nodes[child].end;
    }
  }
  vx_wstring text = vx_wstring::FromUTF8((const char*)out.GetBuffer(), (int)out.GetSize());
  // Blank text is dropped only beside child elements; in an element without any, a value of spaces
  // is returned unchanged.
  if (has_children) {
    // Indentation between child elements is not a value.
    bool blank = true;
    for (int k = 0; k < text.GetLength() && blank; k++)
      blank = text[k] == L' ' || text[k] == L'\t' || text[k] == L'\r' || text[k] == L'\n';
    if (blank) return vx_wstring();
  }
  return text;
}

// Works out a replacement and the byte range it covers, then rebuilds the packet around it. Bytes
// outside that range are copied unchanged, so formatting and attributes elsewhere survive.
int pdf_xfa_form::SetFieldValue(const vx_wstring& path, const vx_wstring& value) {
  if (!m_pDatasets || !m_bParsed || m_DataNode < 0) return 0;
  int parent = -1, missing = -1;
  int target = Resolve(path, &parent, &missing);
  const uint8_t* p = m_Packet.GetBuffer();
  vx_binary_buf escaped;
  EscapeValue(value, escaped);
  vx_binary_buf repl;
  int from, to;  // replaced byte range of the packet
  if (target >= 0) {
    const node& nd = m_Nodes[target];
    // The range starts at the slash, so attributes are kept: "<a/>" becomes "<a>v</a>".
    if (nd.self_closing) {
      from = nd.content_end;
      to = nd.end;
      repl.AppendByte('>');
      repl.AppendBlock(escaped.GetBuffer(), escaped.GetSize());
      repl.AppendBlock("</", 2);
      repl.AppendBlock(p + nd.name_start, (size_t)nd.name_len);
      repl.AppendByte('>');
    } else {
      // The whole content is replaced, including any child elements, comments and CDATA sections.
      from = nd.content_start;
      to = nd.content_end;
      repl.AppendBlock(escaped.GetBuffer(), escaped.GetSize());
    }
  } else {
    // The path is malformed, so there is no place to create anything.
    if (parent < 0 || missing < 0) return 0;
    vx_array_tmpl<vx_string*> names;
    vx_array_tmpl<int> indexes;
    if (!SplitPath(path, names, indexes)) {
      FreeNames(names);
      return 0;
    }
    // Count the existing namesakes under the parent for the first missing
    // segment; deeper segments are all new.
    int existing = 0;
    {
      const vx_string& want = *names[missing];
      const node& pn = m_Nodes[parent];
      for (int i = parent + 1; i < m_Nodes.GetSize() && m_Nodes[i].start < pn.end; i++) {
        const node& nd = m_Nodes[i];
        if (nd.parent != parent) continue;
        const uint8_t* local;
        int local_len;
        LocalName(p + nd.name_start, nd.name_len, local, local_len);
        if (local_len == want.GetLength() && memcmp(local, want.c_str(), (size_t)local_len) == 0)
          existing++;
      }
    }
    vx_binary_buf tail;  // closing tags, innermost first
    bool ok = true;
    for (int s = missing; s < names.GetSize() && ok; s++) {
      const vx_string& name = *names[s];
      // Empty siblings fill the gap up to the wanted index. With one existing item, "item[3]"
      // gives 3 - 1 = 2 empty elements, and the new one lands at index 3. Deeper segments start
      // inside a new element, so their pad is the index itself.
      int pad = indexes[s] - (s == missing ? existing : 0);
      if (!IsPlainElementName(name) || pad < 0 || pad > kMaxCreated) {
        ok = false;
        break;
      }
      for (int k = 0; k < pad; k++) {
        repl.AppendByte('<');
        repl.AppendBlock(name.c_str(), (size_t)name.GetLength());
        repl.AppendBlock("/>", 2);
      }
      repl.AppendByte('<');
      repl.AppendBlock(name.c_str(), (size_t)name.GetLength());
      repl.AppendByte('>');
    }
    if (ok) {
      repl.AppendBlock(escaped.GetBuffer(), escaped.GetSize());
      // The tags are closed in reverse order, innermost first, down to the first segment that was
      // created.
      for (int s = names.GetSize() - 1; s >= missing; s--) {
        repl.AppendBlock("</", 2);
        repl.AppendBlock(names[s]->c_str(), (size_t)names[s]->GetLength());
        repl.AppendByte('>');
      }
    }
    FreeNames(names);
    if (!ok) return 0;
    const node& pn = m_Nodes[parent];
    // A self-closing parent has no end tag to insert before, so it is opened and the new elements
    // are wrapped in its content.
    if (pn.self_closing) {
      vx_binary_buf wrapped;
      wrapped.AppendByte('>');
      wrapped.AppendBlock(repl.GetBuffer(), repl.GetSize());
      wrapped.AppendBlock("</", 2);
      wrapped.AppendBlock(p + pn.name_start, (size_t)pn.name_len);
      wrapped.AppendByte('>');
      repl.TakeOver(wrapped);
      from = pn.content_end;
      to = pn.end;
    } else {
      // An empty range makes this a pure insertion just before the parent's end tag, behind all
      // existing children, so their indexes do not change.
      from = to = pn.content_end;
    }
  }
  // The new packet is assembled separately, so a failed allocation returns 0 with the old packet
  // and its nodes intact.
  vx_binary_buf packet;
  if (!packet.EstimateSize(m_Packet.GetSize() + repl.GetSize()) ||
      !packet.AppendBlock(p, (size_t)from) ||
      !packet.AppendBlock(repl.GetBuffer(), repl.GetSize()) ||
      !packet.AppendBlock(p + to, m_Packet.GetSize() - (size_t)to))
    return 0;
  m_Packet.TakeOver(packet);
  // The splice shifts the offsets behind it, so the nodes must be rebuilt before the next lookup.
  // Node references taken earlier must not be used from here on.
  Scan();
  // The complete packet is stored, not just the changed part. For a form loaded from a single
  // stream this is the entire document around the datasets element.
  m_pDatasets->SetData(m_Packet.GetBuffer(), (uint32_t)m_Packet.GetSize(), FALSE, FALSE);
  return 1;
}
