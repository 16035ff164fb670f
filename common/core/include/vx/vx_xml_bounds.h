// The bounds of every XML packet the system reads, whichever reader builds
// its tree (the element tree of vx_xml.h or the libxml2 document of
// vx_xml2.h): one configuration, checked by one linear scan of the text
// before either reader starts, so that no packet costs more than its size
// in time and a bounded multiple of it in memory.
#ifndef VX_XML_BOUNDS_H
#define VX_XML_BOUNDS_H

#include <stddef.h>

#include "vx/vx_system.h"

// The most bytes one XML packet is read from.
#define VX_XML_MAX_INPUT_BYTES (256u << 20)
// Attributes of one element.
#define VX_XML_MAX_ATTRIBUTES 1024
// Characters (code units of the text's encoding) of one element or
// attribute name, with its prefix.
#define VX_XML_MAX_NAME 1024
// Characters of one text run, attribute value, CDATA section, comment or
// processing instruction (their delimiters not counted): below libxml2's own
// bound without its "huge" option (ten million), so that both readers take
// the same texts.
#define VX_XML_MAX_TEXT (8u << 20)
// Elements, attributes, text runs, comments and processing instructions
// of one packet together.
#define VX_XML_MAX_NODES 1000000

// What the scan found (VX_XML_BOUNDS_OK when the text is within bounds).
enum VX_XML_BoundsResult : int {
  VX_XML_BOUNDS_OK = 0,
  VX_XML_BOUNDS_INPUT = 1,       // more than VX_XML_MAX_INPUT_BYTES
  VX_XML_BOUNDS_ATTRIBUTES = 2,  // an element with more than VX_XML_MAX_ATTRIBUTES
  VX_XML_BOUNDS_NAME = 3,        // a name longer than VX_XML_MAX_NAME
  VX_XML_BOUNDS_TEXT = 4,        // a text longer than VX_XML_MAX_TEXT
  VX_XML_BOUNDS_NODES = 5,       // more than VX_XML_MAX_NODES
  VX_XML_BOUNDS_ENCODING = 6,    // an encoding whose markup the scan cannot see
};

// A short English phrase for a result, for log lines.
const char* VXXML_BoundsText(int result);

// The scan, fed the text in consecutive pieces. For the element tree
// (`bytes`) it reads bytes, as that reader does; for libxml2 it reads the
// markup in the text's own code units: UTF-8 and the other encodings in which '<', '>',
// '=', quotes and the rest of the markup are single ASCII bytes (the ISO
// 8859 and Windows code pages, the Japanese, Chinese and Korean multi-byte
// sets), UTF-16 and UCS-4 by their byte-order mark or first characters,
// UTF-7 decoded after a declaration naming it. A declaration of any other
// encoding (say ISO-2022-JP, whose bytes can hide markup) or EBCDIC text is
// refused: its markup is not where the
// bytes show it. It stops at the first bound passed; what follows is not
// looked at.
class vx_xml_bounds {
 public:
  explicit vx_xml_bounds(bool bytes);
  // Scans the next piece; false once a bound is passed (then the rest may
  // be dropped unread).
  bool Feed(const void* data, size_t size);
  // The result, once the whole text has been fed.
  int Finish();
  int GetResult() const { return m_Result; }
  // Bytes looked at so far.
  VX_UINT64 GetScanned() const { return m_Scanned; }

 private:
  void Unit(VX_DWORD c);
  void EndOfTag(VX_DWORD c);
  void Utf7(VX_DWORD b);
  void Fail(int result) {
    if (m_Result == VX_XML_BOUNDS_OK) m_Result = result;
  }
  bool CheckDeclaredEncoding();
  void Node() {
    if (++m_Nodes > VX_XML_MAX_NODES) Fail(VX_XML_BOUNDS_NODES);
  }
  // `slack`: the characters of a terminator counted before it is known.
  void Text(int slack = 0) {
    if (++m_Text > VX_XML_MAX_TEXT + slack) Fail(VX_XML_BOUNDS_TEXT);
  }
  void Name() {
    if (++m_Name > VX_XML_MAX_NAME) Fail(VX_XML_BOUNDS_NAME);
  }

  int m_Result;
  VX_UINT64 m_Scanned;
  // The code unit: 1, 2 or 4 bytes, big-endian or not; 0 until known.
  int m_Width;
  bool m_BigEndian;
  VX_BYTE m_Head[4];
  int m_HeadSize;
  VX_BYTE m_Pending[4];
  int m_PendingSize;
  // Where the scan stands.
  int m_State;
  int m_Match;       // characters of a terminator or an opener matched
  VX_DWORD m_Quote;  // the quote of an attribute value or declaration literal
  int m_Brackets;    // of a declaration's internal subset
  VX_UINT64 m_Text;  // characters of the current text, value or section
  VX_UINT64 m_Name;  // characters of the current name
  int m_Attributes;  // of the current start tag
  VX_UINT64 m_Nodes;
  bool m_Bytes;   // bytes whatever the text says (the element tree)
  bool m_First;   // no markup seen yet: an XML declaration may come
  bool m_InRoot;  // past the first start tag
  char m_Declaration[256];
  int m_DeclarationSize;
  // After a declaration of UTF-7: its bytes decoded before the scan.
  bool m_Utf7;
  bool m_Utf7Shifted;
  bool m_Utf7Any;
  VX_DWORD m_Utf7Bits;
  int m_Utf7Count;
};

// The scan of a whole text in memory; `scanned` (when given) gets the bytes
// looked at.
int VXXML_CheckBounds(const void* data, size_t size, bool bytes, VX_UINT64* scanned = nullptr);

class vxi_stream_reader;
// The same for a stream's bytes from `from` to its end, read in blocks; the
// stream's position is kept.
int VXXML_CheckStreamBounds(vxi_stream_reader* stream, int from, bool bytes,
                            VX_UINT64* scanned = nullptr);

#endif  // VX_XML_BOUNDS_H
