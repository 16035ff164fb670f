// The state of a pdf_metadata, shared by its two source files.
#pragma once

#include "pdf/pdf_metadata.h"
#include "vx/vx_buffer.h"

struct pdf_metadata::data : public vx_object {
  pdf_document* doc = nullptr;
  vx_xml_element* root = nullptr;
  vx_xml_element* rdf = nullptr;
  int modified = 0;
  // The document holds a packet this code could not read: it is left alone.
  int unreadable = 0;
  // The packet as the document held it, until EditableXMP has checked it.
  int unchecked = 0;
  vx_binary_buf packet;
};

// The XMP property an Info key is mirrored to; null for other keys.
const char* PDF_MirroredXMPProperty(const vx_stringc& key);
