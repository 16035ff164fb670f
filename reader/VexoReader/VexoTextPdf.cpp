/*
 * Rewrites a loaded PDF document as a plain, readable file: objects in number order, streams
 * decoded where possible, then a fresh cross-reference table and trailer. RF_MakeTextPdf drives it
 * and records where each object starts; RF_OutputIndirectObject wraps one object, and
 * RF_OutputObject writes its value, calling itself for direct members and handing streams to
 * OutputStream. Members with an object number of their own are written as references, which keeps
 * the recursion inside one object. Output is appended to the caller's string throughout.
 */
#include "VexoTextPdf.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"
#include "vx/vx_system.h"

namespace {

void AppendString(std::string& out, const vx_string& text) {
  if (text.GetLength() > 0) out.append(text.c_str(), (size_t)text.GetLength());
}

// The generation is always 0, matching the "0 obj" headers and the 00000 in-use entries written
// further down, so references stay valid whatever generation the source file used.
void AppendRef(std::string& out, uint32_t objnum) {
  out += std::to_string(objnum);
  out += " 0 R";
}

// A real in the fewest digits that read back as the same float, never in
// exponent form: the engine's own short form drops digits a reader sees
// (a pattern's offset moving by a fraction of a pixel).
void AppendReal(std::string& out, float value) {
  char text[64];
  // Six digits are enough for 0.1, while one third needs eight: 0.33333334 is the first form that
  // reads back equal. Nine digits identify every finite float.
  for (int digits = 6; digits <= 9; digits++) {
    snprintf(text, sizeof(text), "%.*g", digits, (double)value);
    if (strtof(text, nullptr) == value) break;
  }
  // PDF numbers have no exponent form. 0.00001 prints as 1e-05, is redone as 0.000010000000 and
  // trimmed to 0.00001. The buffer also holds the largest float, 39 digits before the point and 12
  // after.
  if (strchr(text, 'e')) {
    snprintf(text, sizeof(text), "%.12f", (double)value);
    char* end = text + strlen(text);
    while (end > text && end[-1] == '0') *--end = 0;
    // A whole number such as 10000000000 has lost all its decimals by now, so the bare point goes
    // too.
    if (end > text && end[-1] == '.') *--end = 0;
  }
  out += text;
}

// A member of a container: indirect objects by reference, as the file
// holds them.
void AppendMember(const pdf_object* obj, bool leading_space, std::string& out) {
  // A nonzero number marks an object that is written in its own right elsewhere; expanding it here
  // would duplicate it and could loop on cycles such as a page and its parent. A null pointer
  // falls through and is written as null.
  if (obj && obj->GetObjNum() != 0) {
    if (leading_space) out += ' ';
    AppendRef(out, obj->GetObjNum());
    return;
  }
  RF_OutputObject(obj, leading_space, out);
}

// Full names of the abbreviations a filter list may use.
vx_string FullFilterName(const vx_string& name) {
  static const char* const kNames[][2] = {{"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},
                                          {"LZW", "LZWDecode"},      {"Fl", "FlateDecode"},
                                          {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"},
                                          {"DCT", "DCTDecode"}};
  for (const auto& entry : kNames)
    if (name == entry[0]) return entry[1];
  // Full names and unknown ones pass through unchanged, so the result can be compared directly
  // with the name the decoder reports.
  return name;
}

// One step of a decoding chain. The parameter is a borrowed pointer, so an entry must not outlive
// the object that holds it.
struct filter_entry {
  vx_string name;
  const pdf_object* param;  // as stored: a reference, a dictionary or null
};

// The stream's filter list with the parameters that go with each filter.
std::vector<filter_entry> FilterList(const pdf_dictionary* dict) {
  std::vector<filter_entry> list;
  const pdf_object* filter = dict->GetElementValue("Filter");
  const pdf_object* parms = dict->GetElementValue("DecodeParms");
  if (!filter) return list;
  // Filter may be a single name or an array. For a single name the parameters are fetched again
  // with GetElement, so that a reference is written back as a reference; an array of parameters
  // does not fit a single name and is ignored.
  if (filter->GetType() == PDFOBJ_NAME) {
    list.push_back({filter->GetString(), parms && parms->GetType() != PDFOBJ_ARRAY
                                             ? dict->GetElement("DecodeParms")
                                             : nullptr});
    return list;
  }
  const pdf_array* names = filter->GetArray();
  const pdf_array* params = parms ? parms->GetArray() : nullptr;
  if (!names) return list;
  for (int i = 0; i < names->GetCount(); i++) {
    // The parameter array may be shorter than the filter list; filters beyond its end get none.
    const pdf_object* param = params && i < params->GetCount() ? params->GetElement(i) : nullptr;
    list.push_back({names->GetString(i), param});
  }
  return list;
}

// Looks through a reference, so one that leads to a null object, or to nothing, counts as no
// parameters.
bool IsNullParam(const pdf_object* param) {
  if (!param) return true;
  const pdf_object* direct = param->GetDirect();
  return !direct || direct->GetType() == PDFOBJ_NULL;
}

void AppendHex(std::string& out, const unsigned char* data, uint32_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  out.reserve(out.size() + size * 2 + size / 16 + 1);
  for (uint32_t i = 0; i < size; i++) {
    // Breaks the line after every 32 bytes, that is 64 digits; the hexadecimal decoder skips white
    // space.
    if (i > 0 && i % 32 == 0) out += "\r\n";
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  // The end-of-data marker: without it a reader takes "endstream" for data.
  out += '>';
}

// Writes the stream with as few filters as its data allows. Returns false only if neither decoded
// nor stored bytes could be loaded; the stream is then written empty, without filters, so the
// object still exists for its references.
bool OutputStream(const pdf_stream* stream, bool leading_space, std::string& out) {
  const pdf_dictionary* dict = stream->GetDict();
  std::vector<filter_entry> filters = dict ? FilterList(dict) : std::vector<filter_entry>();
  // The filters the written data still needs, from the first one that was
  // not decoded.
  std::vector<filter_entry> remaining;
  pdf_stream_acc acc;
  pdf_stream_acc raw;
  const pdf_stream_acc* used = &acc;
  bool readable = true;
  if (acc.LoadAllData(stream, FALSE, 0, FALSE)) {
    // Decoding stops at an image filter, whose name is reported here. With [/ASCII85Decode
    // /DCTDecode] the first is undone, and DCTDecode and all after it remain to be listed.
    const vx_string& stopped = acc.GetImageDecoder();
    if (!stopped.IsEmpty()) {
      size_t at = 0;
      while (at < filters.size() && FullFilterName(filters[at].name) != stopped) at++;
      if (at < filters.size())
        remaining.assign(filters.begin() + at, filters.end());
      else
        remaining.push_back({stopped, acc.GetImageParam()});
    }
  } else if (raw.LoadAllData(stream, TRUE)) {
    // Damaged or unsupported data: the stored bytes with every filter, so
    // that nothing of the stream is lost.
    remaining = filters;
    used = &raw;
  } else {
    readable = false;
  }
  const unsigned char* data = readable ? used->GetData() : nullptr;
  const uint32_t size = data ? used->GetSize() : 0;
  // Data still under a filter is written as hexadecimal even if it happens to be ASCII; fully
  // decoded data only if it has a byte of 0x80 or more.
  bool binary = !remaining.empty();
  for (uint32_t i = 0; i < size && !binary; i++) binary = data[i] >= 0x80;

  std::string body;
  if (binary)
    AppendHex(body, data, size);
  else if (size)
    body.assign((const char*)data, size);

  // New values of the entries the rewrite changes; empty: left out.
  std::string filter_value;
  std::string parms_value;
  if (binary) {
    if (remaining.empty()) {
      filter_value = "/ASCIIHexDecode";
    } else {
      // The hexadecimal layer was added last, so it must be undone first and leads the list: a
      // remaining DCTDecode gives [/ASCIIHexDecode /DCTDecode].
      filter_value = "[/ASCIIHexDecode";
      bool any_param = false;
      for (const filter_entry& f : remaining) {
        filter_value += " /";
        AppendString(filter_value, PDF_NameEncode(f.name));
        any_param = any_param || !IsNullParam(f.param);
      }
      filter_value += ']';
      // The parameters follow their filters one place on, behind the
      // hexadecimal decoder's null.
      if (any_param) {
        parms_value = "[null";
        for (const filter_entry& f : remaining) {
          if (IsNullParam(f.param))
            parms_value += " null";
          else
            AppendMember(f.param, true, parms_value);
        }
        parms_value += ']';
      }
    }
  }

  if (leading_space) out += ' ';
  out += "<<";
  bool length_done = false, filter_done = false, parms_done = false;
  if (dict) {
    VX_POSITION pos = dict->GetStartPosition();
    while (pos) {
      vx_string key;
      const pdf_object* value = dict->GetNextElement(pos, key);
      // The length is that of the body just built, written as a direct number even where the
      // source held a reference.
      if (key == "Length") {
        out += " /Length ";
        out += std::to_string(body.size());
        length_done = true;
        continue;
      }
      if (key == "Filter" || key == "DecodeParms") {
        const bool is_filter = key == "Filter";
        const std::string& replaced = is_filter ? filter_value : parms_value;
        (is_filter ? filter_done : parms_done) = true;
        // An empty replacement means the entry no longer applies, as with Filter once the data is
        // fully decoded and plain text.
        if (replaced.empty()) continue;
        out += " /";
        AppendString(out, key);
        out += ' ';
        out += replaced;
        continue;
      }
      out += " /";
      AppendString(out, PDF_NameEncode(key));
      AppendMember(value, true, out);
    }
  }
  // Adds what the dictionary did not have, such as a Filter for binary data that was stored
  // without one.
  if (!length_done) out += " /Length " + std::to_string(body.size());
  if (!filter_done && !filter_value.empty()) out += " /Filter " + filter_value;
  if (!parms_done && !parms_value.empty()) out += " /DecodeParms " + parms_value;
  out += " >>stream\r\n";
  out += body;
  // The line break before the keyword is not part of the data and is not counted in Length.
  out += "\r\nendstream";
  return readable;
}

}  // namespace

// Returns false if a stream written directly by this call was unreadable. Streams place the
// leading space themselves, so they branch off before it is added here.
bool RF_OutputObject(const pdf_object* obj, bool leading_space, std::string& out) {
  if (obj && obj->GetType() == PDFOBJ_STREAM)
    return OutputStream(static_cast<const pdf_stream*>(obj), leading_space, out);
  if (leading_space) out += ' ';
  if (!obj) {
    out += "null";
    return true;
  }
  switch (obj->GetType()) {
    case PDFOBJ_BOOLEAN:
      AppendString(out, obj->GetString());
      break;
    case PDFOBJ_NUMBER: {
      const pdf_number* number = static_cast<const pdf_number*>(obj);
      if (number->IsInteger())
        out += std::to_string(number->GetInteger());
      else
        AppendReal(out, number->GetNumber());
      break;
    }
    case PDFOBJ_STRING: {
      const pdf_string* s = static_cast<const pdf_string*>(obj);
      AppendString(out, PDF_EncodeString(s->GetBytes(), s->IsHex()));
      break;
    }
    case PDFOBJ_NAME:
      out += '/';
      AppendString(out, PDF_NameEncode(static_cast<const pdf_name*>(obj)->m_Name));
      break;
    case PDFOBJ_ARRAY: {
      const pdf_array* array = static_cast<const pdf_array*>(obj);
      out += '[';
      bool ok = true;
      for (int i = 0; i < array->GetCount(); i++) {
        const pdf_object* element = array->GetElement(i);
        if (element && element->GetObjNum() != 0) {
          if (i > 0) out += ' ';
          AppendRef(out, element->GetObjNum());
        } else {
          // The call stands before "&& ok" so that later elements are still written after one has
          // failed.
          ok = RF_OutputObject(element, i > 0, out) && ok;
        }
      }
      out += ']';
      return ok;
    }
    case PDFOBJ_DICTIONARY: {
      const pdf_dictionary* dict = static_cast<const pdf_dictionary*>(obj);
      out += "<<";
      bool ok = true;
      VX_POSITION pos = dict->GetStartPosition();
      while (pos) {
        vx_string key;
        const pdf_object* value = dict->GetNextElement(pos, key);
        out += " /";
        AppendString(out, PDF_NameEncode(key));
        if (value && value->GetObjNum() != 0) {
          out += ' ';
          AppendRef(out, value->GetObjNum());
        } else {
          ok = RF_OutputObject(value, true, out) && ok;
        }
      }
      out += " >>";
      return ok;
    }
    case PDFOBJ_NULL:
      out += "null";
      break;
    case PDFOBJ_REFERENCE:
      AppendRef(out, static_cast<const pdf_reference*>(obj)->GetRefObjNum());
      break;
    default:
      VX_ASSERT(!"an object of an unknown kind");
      out += "null";
      break;
  }
  return true;
}

bool RF_OutputIndirectObject(uint32_t objnum, const pdf_object* obj, std::string& out) {
  out += std::to_string(objnum);
  out += " 0 obj\r\n";
  bool ok = RF_OutputObject(obj, false, out);
  out += "\r\nendobj\r\n";
  return ok;
}

bool RF_MakeTextPdf(pdf_document* doc, std::string& out) {
  if (!doc) return false;
  pdf_parser* parser = doc->GetParser();
  // A document without a parser, or whose parser knows no root, falls back on the number of its
  // root object. Without either, nothing has been written yet when false is returned.
  uint32_t root = parser ? parser->GetRootObjNum() : 0;
  if (!root && doc->GetRoot()) root = doc->GetRoot()->GetObjNum();
  if (!root) return false;
  // The header names the version the file was read with; a header that
  // gave no digits says 1.7.
  int version = parser ? parser->GetFileVersion() : 17;
  if (version < 10 || version > 29) version = 17;
  // The string may already hold text, so offsets count from here and not from its beginning.
  const size_t start = out.size();
  out += "%PDF-" + std::to_string(version / 10) + "." + std::to_string(version % 10) + "\r\n";

  const uint32_t last = doc->GetLastObjNum();
  // Offsets from the file's start; 0 for numbers with no object.
  std::vector<size_t> offsets(last + 1, 0);
  for (uint32_t n = 1; n <= last; n++) {
    pdf_object* obj = doc->GetIndirectObject(n);
    if (!obj) continue;
    out += "\r\n";
    offsets[n] = out.size() - start;
    RF_OutputIndirectObject(n, obj, out);
  }

  out += "\r\n";
  const size_t xref = out.size() - start;
  out += "xref\r\n0 " + std::to_string(last + 1) + "\r\n";
  // Free entries chained in number order, the last back to 0.
  std::vector<uint32_t> next_free(last + 1, 0);
  uint32_t following = 0;
  for (uint32_t n = last + 1; n-- > 0;) {
    // Walks downwards so each free number learns the next higher one. If 2 and 4 of 1 to 5 are
    // missing, 4 points to 0, 2 to 4 and 0 to 2.
    if (n == 0 || offsets[n] == 0) {
      next_free[n] = following;
      following = n;
    }
  }
  char line[48];
  for (uint32_t n = 0; n <= last; n++) {
    if (n == 0)
      snprintf(line, sizeof(line), "%010u 65535 f\r\n", next_free[0]);
    else if (offsets[n] == 0)
      snprintf(line, sizeof(line), "%010u 00001 f\r\n", next_free[n]);
    else
      snprintf(line, sizeof(line), "%010zu 00000 n\r\n", offsets[n]);
    out += line;
  }
  // Size is one more than the highest object number, since entry 0 counts.
  out += "trailer\r\n<</Size " + std::to_string(last + 1) + " /Root " + std::to_string(root) +
         " 0 R>>\r\nstartxref\r\n" + std::to_string(xref) + "\r\n%%EOF\r\n";
  return true;
}
