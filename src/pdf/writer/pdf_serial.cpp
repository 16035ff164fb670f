// Writing PDF objects as PDF syntax: the one serializer behind the file
// writer, object streams, FDF and the diagnostic form.
#include "pdf/pdf_serial.h"

#include <stdio.h>
#include <string.h>

#include "pdf/pdf_limits.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"
#include "pdf_creator_internal.h"
#include "pdf_internal.h"

const pdf_serial_style PDF_SERIAL_STYLE_DEFAULT = {" R ", " R", " R ", false,
                                                   false, true, true,  false};
const pdf_serial_style PDF_SERIAL_STYLE_DIAGNOSTIC = {" R", " R",  " R ", true,
                                                      true, false, false, false};

namespace {

struct writer {
  vx_binary_buf& buf;
  const pdf_serial_style& style;
  const pdf_serial_options& options;
  bool failed;
};

void Text(writer& w, const char* text) { w.buf.AppendBlock(text, strlen(text)); }
void Text(writer& w, const vx_stringc& text) {
  w.buf.AppendBlock(text.GetCStr(), text.GetLength());
}

void Reference(writer& w, uint32_t objnum, uint32_t gennum, const char* suffix) {
  char head[32];
  int n = snprintf(head, sizeof head, " %u %u", objnum, gennum);
  w.buf.AppendBlock(head, (size_t)n);
  Text(w, suffix);
}

uint32_t Generation(const writer& w, pdf_indirect_objects* table, uint32_t objnum) {
  if (w.options.zero_generations || !table) return 0;
  return table->GetObjectGenNum(objnum);
}

void Write(writer& w, const pdf_object* obj, bool encrypt, int depth);

// An element or value: indirect objects held in place become references.
void Member(writer& w, const pdf_object* obj, bool encrypt, int depth, const char* suffix) {
  if (obj && obj->GetObjNum() && obj->GetObjNum() != PDF_DELETED_OBJNUM) {
    uint32_t gennum;
    if (w.options.zero_generations)
      gennum = 0;
    else if (obj->GetType() == PDFOBJ_STREAM &&
             !static_cast<const pdf_stream*>(obj)->IsMemoryBased())
      gennum = static_cast<const pdf_stream*>(obj)->GetGenNum();
    else
      gennum = Generation(w, w.options.table, obj->GetObjNum());
    Reference(w, obj->GetObjNum(), gennum, suffix);
    return;
  }
  Write(w, obj, encrypt, depth + 1);
}

void String(writer& w, const pdf_string* s, bool encrypt) {
  if (w.style.strings_as_text) {
    Text(w, s->GetUnicodeText().UTF8Encode());
    return;
  }
  if (!encrypt || !w.options.crypt || s->m_String.IsEmpty()) {
    Text(w, PDF_EncodeString(s->m_String, s->m_bHex));
    return;
  }
  // A string whose encryption fails fails the write: never written empty or
  // in clear.
  pdf_encryptor enc;
  if (!enc.Initialize(w.options.crypt, w.options.objnum, (const unsigned char*)s->m_String.c_str(),
                      (uint32_t)s->m_String.GetLength(), w.options.gennum)) {
    w.failed = true;
    return;
  }
  Text(w, PDF_EncodeString(vx_string((const char*)enc.m_pData, (int)enc.m_dwSize), s->m_bHex));
}

void Write(writer& w, const pdf_object* obj, bool encrypt, int depth) {
  if (w.failed) return;
  // Containers nested deeper than any parsed file fail the write rather
  // than lose their contents.
  if (depth > PDF_MAX_WRITE_DEPTH) {
    w.failed = true;
    return;
  }
  if (!obj) {
    if (w.style.null_pointer_as_null) Text(w, " null");
    return;
  }
  switch (obj->GetType()) {
    case PDFOBJ_BOOLEAN:
      Text(w, obj->GetBooleanValue() ? " true" : " false");
      return;
    case PDFOBJ_NUMBER:
      Text(w, " ");
      Text(w, static_cast<const pdf_number*>(obj)->GetString());
      return;
    case PDFOBJ_STRING:
      String(w, static_cast<const pdf_string*>(obj), encrypt);
      return;
    case PDFOBJ_NAME:
      Text(w, w.style.space_before_name ? " /" : "/");
      Text(w, PDF_NameEncode(static_cast<const pdf_name*>(obj)->m_Name));
      return;
    case PDFOBJ_ARRAY: {
      const pdf_array* array = static_cast<const pdf_array*>(obj);
      Text(w, "[");
      for (int i = 0; i < array->GetCount() && !w.failed; i++)
        Member(w, array->GetElement(i), encrypt, depth, w.style.array_indirect_suffix);
      Text(w, "]");
      return;
    }
    case PDFOBJ_DICTIONARY: {
      const pdf_dictionary* dict = static_cast<const pdf_dictionary*>(obj);
      // The encryption dictionary itself and the signature bytes stay plain.
      const bool plain = dict == w.options.plain_dict;
      const bool signature = w.options.crypt && IsSignatureDict(dict);
      Text(w, "<<");
      VX_POSITION pos = dict->GetStartPosition();
      while (pos && !w.failed) {
        vx_string key;
        const pdf_object* value = dict->GetNextElement(pos, key);
        Text(w, "/");
        Text(w, PDF_NameEncode(key));
        const bool enc = encrypt && !plain && !(signature && key == "Contents");
        Member(w, value, enc, depth, w.style.dict_indirect_suffix);
      }
      Text(w, ">>");
      return;
    }
    case PDFOBJ_STREAM: {
      if (w.style.direct_stream_fails) {
        w.failed = true;
        return;
      }
      if (!w.style.write_streams) return;
      const pdf_stream* stream = static_cast<const pdf_stream*>(obj);
      if (stream->GetDict())
        Write(w, stream->GetDict(), encrypt, depth + 1);
      else
        Text(w, "<<>>");
      Text(w, "stream\r\n");
      pdf_stream_acc acc;
      acc.LoadAllData(stream, TRUE, 0, FALSE);
      if (acc.GetSize()) w.buf.AppendBlock(acc.GetData(), acc.GetSize());
      Text(w, "\r\nendstream");
      return;
    }
    case PDFOBJ_NULL:
      Text(w, " null");
      return;
    case PDFOBJ_REFERENCE: {
      const pdf_reference* ref = static_cast<const pdf_reference*>(obj);
      pdf_indirect_objects* table = w.options.table ? w.options.table : ref->GetObjList();
      Reference(w, ref->GetRefObjNum(), Generation(w, table, ref->GetRefObjNum()),
                w.style.ref_suffix);
      return;
    }
  }
}

}  // namespace

VX_BOOL PDF_SerializeObject(vx_binary_buf& buf, const pdf_object* obj,
                            const pdf_serial_style& style, const pdf_serial_options& options) {
  const size_t start = buf.GetSize();
  writer w = {buf, style, options, false};
  Write(w, obj, options.crypt != nullptr, 0);
  if (!w.failed) return TRUE;
  buf.SetSize(start);  // no part of an object that could not be written
  return FALSE;
}

VX_BOOL PDF_SerializeObject(vx_binary_buf& buf, const pdf_object* obj,
                            const pdf_serial_style& style, pdf_indirect_objects* table) {
  pdf_serial_options options;
  options.table = table;
  return PDF_SerializeObject(buf, obj, style, options);
}

VX_BOOL PDF_OutputObject(vx_binary_buf& buf, const pdf_object* obj) {
  return PDF_SerializeObject(buf, obj, PDF_SERIAL_STYLE_DIAGNOSTIC);
}

vx_string PDF_ObjectToString(const pdf_object* obj) {
  vx_bytetext_buf buf;
  if (!PDF_OutputObject(buf, obj)) return vx_string();
  return buf.GetString();
}

vx_string GetHexString(const vx_string& bytes) { return PDF_EncodeString(bytes, 1); }
vx_string PDF_GetHexString(const vx_string& bytes) { return PDF_EncodeString(bytes, 1); }
