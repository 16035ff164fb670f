// The table's calls into the file parser. A table without a parser (a
// document made in memory) never reaches them; until the file parser is part
// of the engine each answers "nothing".
#include "pdf/pdf_objects.h"

pdf_object* pdf_indirect_objects::ParserParseObject(uint32_t objnum, PARSE_CONTEXT* context) {
  return nullptr;
}

int pdf_indirect_objects::ParserObjectType(uint32_t objnum) { return 0; }

uint32_t pdf_indirect_objects::ParserLastObjNum() { return 0; }

void pdf_indirect_objects::ParserDeleteObject(uint32_t objnum) {}

void pdf_indirect_objects::ParserReloadFileStream(pdf_stream* stream) {}

uint32_t pdf_indirect_objects::ParserGenNum(uint32_t objnum) { return 0; }
