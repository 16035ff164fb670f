// The XMP edits of pdf_metadata, and the check they need first: kept out
// of pdf_metadata.cpp so that readers of metadata do not link libxml2.
#include <memory>

#include "pdf_metadata_data.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

int pdf_metadata::EditableXMP() {
  data* d = m_pData;
  if (d->unchecked) {
    // The element parser reads broken XML leniently; rewriting what it made
    // of such a packet could lose parts of it, so only a well-formed packet
    // is ever rewritten.
    std::unique_ptr<vxi_xml2_doc> checked(
        vxi_xml2_doc::ParseMemory(d->packet.GetBuffer(), d->packet.GetSize()));
    if (!checked) d->unreadable = 1;
    d->unchecked = 0;
    d->packet.SetBuffer(nullptr, 0);
  }
  return d->doc && !d->unreadable ? 1 : 0;
}

int pdf_metadata::SetXMPString(const vx_stringc& property, const vx_wstring& value) {
  if (!EditableXMP()) return 0;
  return PutXMPString(property, value);
}

void pdf_metadata::SetString(const vx_stringc& key, vx_wstring infoValue, vx_wstring xmpValue) {
  SetString(key, infoValue);
  const char* property = PDF_MirroredXMPProperty(key);
  if (property) SetXMPString(property, xmpValue);
}

int pdf_metadata::AddNS(const vx_stringc& prefix, const vx_wstring& uri) {
  if (prefix.IsEmpty() || !EditableXMP()) return 0;
  return PutNS(prefix, uri);
}
