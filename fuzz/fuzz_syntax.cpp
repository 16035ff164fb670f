// Fuzz entry point of the PDF syntax parser: reads every object it can find
// in the bytes (plain objects and "N G obj" indirect objects), writes each
// back in both text forms, parses that again and loads stream data.
#include <stddef.h>
#include <stdint.h>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_serial.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_syntax.h"

// The costlier checks run on the first objects only, so that one input of
// a megabyte stays quick under the sanitizers.
static const int kDeepChecks = 256;

static void WriteAndReparse(pdf_object* obj, bool deep) {
  vx_bytetext_buf buf;
  // Parsed objects nest no deeper than the writer takes.
  if (!PDF_SerializeObject(buf, obj, PDF_SERIAL_STYLE_DEFAULT)) __builtin_trap();
  if (deep) PDF_ObjectToString(obj);
  pdf_simple_memory_reader reader(buf.GetBuffer(), (int)buf.GetSize());
  pdf_syntax_parser parser;
  parser.SetFileStreamOption(0);
  parser.InitParser(&reader, 0);
  pdf_object* again = parser.GetObject(nullptr, 0, 0);
  if (again) {
    again->IsIdentical(obj);
    again->Destroy();
  }
  if (!deep) return;
  if (obj->GetType() == PDFOBJ_STREAM) {
    pdf_stream_acc acc;
    acc.LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE);
  }
  pdf_object* copy = obj->Clone(TRUE);
  if (copy) copy->Destroy();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  pdf_indirect_objects table;
  pdf_simple_memory_reader reader(data, (int)size);
  {
    // Streams as windows on the reader, which outlives every object kept.
    pdf_syntax_parser parser;
    parser.SetFileStreamOption(1);
    parser.InitParser(&reader, 0);
    uint32_t next_number = 1;
    int seen = 0;
    while (parser.GetPos() < (int)size) {
      int before = parser.GetPos();
      pdf_object* obj = parser.GetObject(&table, 0, 0);
      if (obj) {
        WriteAndReparse(obj, seen++ < kDeepChecks);
        // Keep a few objects in the table so that references resolve.
        if (next_number < 64 && obj->GetType() != PDFOBJ_REFERENCE)
          table.InsertIndirectObject(next_number++, obj);
        else
          obj->Destroy();
      }
      if (parser.GetPos() <= before) {
        parser.SetPos(before);
        parser.GetNextWord();
        if (parser.GetPos() <= before) break;
      }
    }
  }
  {
    // Strict rules over the start of the data.
    pdf_syntax_parser parser;
    parser.InitParser(&reader, 0);
    for (int i = 0; i < kDeepChecks && parser.GetPos() < (int)size; i++) {
      int before = parser.GetPos();
      pdf_object* obj = parser.GetObjectByStrict(&table, 1, 0);
      if (obj) obj->Destroy();
      if (parser.GetPos() <= before) parser.GetNextWord();
      if (parser.GetPos() <= before) break;
    }
  }
  // An indirect object from the start of the data.
  pdf_object* imported = table.ImportIndirectObject(data, (uint32_t)size);
  if (imported) WriteAndReparse(imported, true);
  // The scans used to repair damaged files.
  pdf_syntax_parser scanner;
  scanner.InitParser(&reader, 0);
  for (int i = 0; i < kDeepChecks && scanner.SearchWord("obj", TRUE, TRUE, 0); i++) {
    int pos = scanner.GetPos();
    scanner.SetPos(pos + 3);
    pdf_object* obj = scanner.GetObject(&table, 1, 0);
    if (obj) obj->Destroy();
    if (scanner.GetPos() <= pos) scanner.SetPos(pos + 3);
  }
  scanner.SetPos((int)size - 1);
  scanner.SearchWord("startxref", TRUE, FALSE, 4096);
  scanner.SetPos(0);
  scanner.SearchMultiWord(vx_stringc("trailer\0xref\0startxref", 22), TRUE, 0);
  return 0;
}
