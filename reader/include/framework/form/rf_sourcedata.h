// The source data of a document: the XML it stores under "DataRecords" in
// its information dictionary, or one built from that dictionary's strings
// and the form's fields; and the records an HTML fragment carries in its
// "form-data" attributes.
#ifndef RF_SOURCEDATA_H
#define RF_SOURCEDATA_H

#include "vx/vx_string.h"

class CRF_Document;
class vxi_xml2_node;

// The stored stream byte for byte, else canonical XML "file" with
// "metadata" and "form"; values of fields the reader masks read "******".
// Empty without a document or engine document.
vx_string RF_SDGetSourceData(CRF_Document* doc);
// Appends one "emr_record" per element of the fragment that carries a
// JSON object in "form-data".
void RF_SDBuildRTFRecords(vxi_xml2_node* out, const vx_string& html);
void RF_SDBuildRTFRecordsByRTFElement(vxi_xml2_node* out, vxi_xml2_node* element);

#endif  // RF_SOURCEDATA_H
