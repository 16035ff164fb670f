// Writing PDF objects as PDF syntax.
#include "pdf/pdf_serial.h"
#include "pdf/pdf_limits.h"

#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"
#include "pdf_internal.h"

const pdf_serial_style PDF_SERIAL_STYLE_DEFAULT = {" R ", " R", " R ", false, false, true, true};
const pdf_serial_style PDF_SERIAL_STYLE_DIAGNOSTIC = {" R", " R", " R ", true, true, false, false};

static const int kMaxWriteDepth = PDF_MAX_WRITE_DEPTH;

static void AppendReference(vx_bytetext_buf& buf, uint32_t objnum, uint32_t gennum,
                            const char* suffix) {
  buf << " " << objnum << " " << gennum << suffix;
}

static uint32_t GenerationOf(pdf_indirect_objects* table, uint32_t objnum) {
  return table ? table->GetObjectGenNum(objnum) : 0;
}

static void WriteObject(vx_bytetext_buf& buf, const pdf_object* obj, const pdf_serial_style& style,
                        pdf_indirect_objects* table, int depth);

// An element or value: indirect objects held in place become references.
static void WriteMember(vx_bytetext_buf& buf, const pdf_object* obj, const pdf_serial_style& style,
                        pdf_indirect_objects* table, int depth, const char* indirect_suffix) {
  if (obj && obj->GetObjNum() && obj->GetObjNum() != PDF_DELETED_OBJNUM) {
    uint32_t gennum =
        obj->GetType() == PDFOBJ_STREAM && !static_cast<const pdf_stream*>(obj)->IsMemoryBased()
            ? static_cast<const pdf_stream*>(obj)->GetGenNum()
            : GenerationOf(table, obj->GetObjNum());
    AppendReference(buf, obj->GetObjNum(), gennum, indirect_suffix);
    return;
  }
  WriteObject(buf, obj, style, table, depth + 1);
}

static void WriteObject(vx_bytetext_buf& buf, const pdf_object* obj, const pdf_serial_style& style,
                        pdf_indirect_objects* table, int depth) {
  if (!obj || depth > kMaxWriteDepth) {
    if (style.null_pointer_as_null || obj) buf << " null";
    return;
  }
  switch (obj->GetType()) {
    case PDFOBJ_BOOLEAN:
      buf << (obj->GetBooleanValue() ? " true" : " false");
      return;
    case PDFOBJ_NUMBER:
      buf << " " << static_cast<const pdf_number*>(obj)->GetString();
      return;
    case PDFOBJ_STRING: {
      const pdf_string* s = static_cast<const pdf_string*>(obj);
      if (style.strings_as_text)
        buf << obj->GetUnicodeText().UTF8Encode();
      else
        buf << PDF_EncodeString(s->m_String, s->m_bHex);
      return;
    }
    case PDFOBJ_NAME:
      buf << (style.space_before_name ? " /" : "/")
          << PDF_NameEncode(static_cast<const pdf_name*>(obj)->m_Name);
      return;
    case PDFOBJ_ARRAY: {
      const pdf_array* array = static_cast<const pdf_array*>(obj);
      buf << "[";
      for (int i = 0; i < array->GetCount(); i++)
        WriteMember(buf, array->GetElement(i), style, table, depth, style.array_indirect_suffix);
      buf << "]";
      return;
    }
    case PDFOBJ_DICTIONARY: {
      const pdf_dictionary* dict = static_cast<const pdf_dictionary*>(obj);
      buf << "<<";
      VX_POSITION pos = dict->GetStartPosition();
      while (pos) {
        vx_string key;
        const pdf_object* value = dict->GetNextElement(pos, key);
        buf << "/" << PDF_NameEncode(key);
        WriteMember(buf, value, style, table, depth, style.dict_indirect_suffix);
      }
      buf << ">>";
      return;
    }
    case PDFOBJ_STREAM: {
      if (!style.write_streams) return;
      const pdf_stream* stream = static_cast<const pdf_stream*>(obj);
      if (stream->GetDict())
        WriteObject(buf, stream->GetDict(), style, table, depth + 1);
      else
        buf << "<<>>";
      buf << "stream\r\n";
      pdf_stream_acc acc;
      acc.LoadAllData(stream, TRUE, 0, FALSE);
      if (acc.GetSize()) buf.AppendBlock(acc.GetData(), acc.GetSize());
      buf << "\r\nendstream";
      return;
    }
    case PDFOBJ_NULL:
      buf << " null";
      return;
    case PDFOBJ_REFERENCE: {
      const pdf_reference* ref = static_cast<const pdf_reference*>(obj);
      AppendReference(buf, ref->GetRefObjNum(),
                      GenerationOf(ref->GetObjList(), ref->GetRefObjNum()), style.ref_suffix);
      return;
    }
  }
}

void PDF_SerializeObject(vx_bytetext_buf& buf, const pdf_object* obj, const pdf_serial_style& style,
                         pdf_indirect_objects* table) {
  WriteObject(buf, obj, style, table, 0);
}

vx_bytetext_buf& operator<<(vx_bytetext_buf& buf, const pdf_object* obj) {
  WriteObject(buf, obj, PDF_SERIAL_STYLE_DEFAULT, nullptr, 0);
  return buf;
}

void PDF_OutputObject(vx_bytetext_buf& buf, const pdf_object* obj) {
  WriteObject(buf, obj, PDF_SERIAL_STYLE_DIAGNOSTIC, nullptr, 0);
}

vx_string PDF_ObjectToString(const pdf_object* obj) {
  vx_bytetext_buf buf;
  PDF_OutputObject(buf, obj);
  return buf.GetString();
}

vx_string GetHexString(const vx_string& bytes) { return PDF_EncodeString(bytes, 1); }
vx_string PDF_GetHexString(const vx_string& bytes) { return PDF_EncodeString(bytes, 1); }
