// The data of an XFA form: the "datasets" packet of the interactive-form
// dictionary's "XFA" array, read and written by dotted paths such as
// "form1.address.city" or "form1.item[2].#value".
//
// The packet is kept as the bytes it was stored with. A value is set by
// replacing only the text of the addressed element, so everything else in
// the packet (CDATA sections, white space, comments, other values) stays
// byte for byte as it was. Reading never changes the packet.
#ifndef PDF_XFA_H
#define PDF_XFA_H

#include <stdint.h>

#include "pdf/pdf_objects.h"
#include "vx/vx_buffer.h"
#include "vx/vx_string.h"

class pdf_xfa_form : public vx_object {
 public:
  pdf_xfa_form();
  ~pdf_xfa_form();

  pdf_xfa_form(const pdf_xfa_form&) = delete;
  pdf_xfa_form& operator=(const pdf_xfa_form&) = delete;

  // Finds the packet named "datasets" (the last one when several are) and
  // loads it. 1 when a datasets stream was found, else 0. A packet that is
  // not well-formed XML is found (1) but neither read nor written.
  int LoadForm(pdf_array* xfa);
  // The interactive-form dictionary's "XFA" value as found: an array of
  // packets (as LoadForm), or one stream holding the whole XDP document,
  // whose datasets element is then read and edited within it (1 only when
  // it has a data element).
  int LoadXFA(pdf_object* xfa);

  // The text of the addressed element (its own text and CDATA, entities
  // decoded); empty when there is no packet, no data element or no such
  // element. Creates nothing.
  vx_wstring GetFieldValue(const vx_wstring& path) const;
  // 1 when the path addresses an element (GetFieldValue is then meaningful).
  int HasField(const vx_wstring& path) const;

  // Replaces the text (and any child elements) of the addressed element by
  // the value, creating missing elements of the path, and writes the packet
  // back into its stream. 0 (and nothing changed) without a packet or data
  // element, or when a path segment is not usable as an element name.
  int SetFieldValue(const vx_wstring& path, const vx_wstring& value);

  // The stream holding the data (owned by the document) or null; its bytes.
  pdf_stream* GetDatasetsStream() const { return m_pDatasets; }
  const vx_binary_buf& GetPacket() const { return m_Packet; }
  // 1 when the packet was read as well-formed XML with a data element.
  int IsLoaded() const { return m_bParsed && m_DataNode >= 0; }

  // Nodes of the packet, public for the implementation's helpers.
  struct node {
    int parent;
    int start;       // offset of '<'
    int name_start;  // offset of the qualified name
    int name_len;
    int content_start;  // just after the start tag
    int content_end;    // offset of the end tag ("</"), or of "/>" when empty
    int end;            // just after the element
    int self_closing;   // written as "<a/>"
  };

 private:
  void Reset();
  int Scan();
  // The element the path addresses; -1 when missing. With missing set,
  // *missing receives the index of the first segment that is missing and
  // *parent the node to create it under (for SetFieldValue).
  int Resolve(const vx_wstring& path, int* parent, int* missing_segment) const;

  pdf_stream* m_pDatasets;
  vx_binary_buf m_Packet;
  int m_bParsed;
  int m_DataNode;
  vx_array_tmpl<node> m_Nodes;
};

#endif  // PDF_XFA_H
