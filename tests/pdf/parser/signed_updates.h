// Signed files with incremental updates, written byte by byte: a first
// revision closed by a signature, then updates whose cross-reference data
// take each form readers meet (a table, a stream, a hybrid of both, object
// streams, free and duplicate entries), some of them signed again. The
// signatures hold no real signature (their contents are zeros) but a true
// byte range: what finds and compares signed revisions takes them as
// signed. The parser tests read them; the change-check fuzzer takes them as
// seeds.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

namespace sigfile {

enum xref_form {
  kTable,      // a classic table and trailer
  kStream,     // a cross-reference stream
  kHybrid,     // a table whose trailer names a stream for object stream members
  kObjStm,     // a stream; the objects go into an object stream
  kDuplicate,  // a table naming each object twice, a stale copy first
};

// A stream object's body.
inline std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data +
         "\nendstream";
}

// Objects of the first revision: 1 catalog, 2 page tree, 3 page, 4 its
// content, 5 the first signature's value, 6 its field, 7 a text field, 8
// a signature field left for a later update to sign.
const uint32_t kCatalog = 1, kPage = 3, kContent = 4, kTextField = 7, kSecondSigField = 8;

struct update {
  xref_form form = kTable;
  // Object bodies by number (plain, or members for kObjStm and kHybrid).
  std::map<uint32_t, std::string> objects;
  // Numbers the update frees.
  std::vector<uint32_t> freed;
  // Closes the update with a signature of field 8.
  bool sign = false;
};

class signed_file {
 public:
  // The first revision, its cross-reference data a table or a stream.
  explicit signed_file(xref_form base = kTable) {
    m_Data = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    update first;
    first.form = base == kTable ? kTable : kStream;
    first.objects = {
        {1,
         "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R 8 0 R] "
         "/SigFlags 3 >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3,
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
         "/Annots [6 0 R 7 0 R 8 0 R] /Resources << >> >>"},
        {4, Stream("0 0 1 rg 20 20 160 160 re f")},
        {6,
         "<< /FT /Sig /T (author) /V 5 0 R /Type /Annot /Subtype /Widget "
         "/Rect [0 0 0 0] /P 3 0 R /F 132 >>"},
        {7,
         "<< /FT /Tx /T (name) /V (first) /Type /Annot /Subtype /Widget "
         "/Rect [20 170 180 190] /P 3 0 R >>"},
        {8,
         "<< /FT /Sig /T (reviewer) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] "
         "/P 3 0 R /F 132 >>"},
    };
    m_Size = 9;
    Write(first, 5);
  }

  void Update(update u) {
    uint32_t value = 0;
    if (u.sign) {
      value = m_Size++;
      u.objects[kSecondSigField] =
          "<< /FT /Sig /T (reviewer) /V " + std::to_string(value) +
          " 0 R /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R /F 132 >>";
    }
    for (const auto& kv : u.objects)
      if (kv.first >= m_Size) m_Size = kv.first + 1;
    Write(u, value);
  }

  const std::string& Data() const { return m_Data; }
  // The length of each revision written, oldest first.
  const std::vector<size_t>& Revisions() const { return m_Revisions; }

 private:
  struct entry {
    uint8_t type;  // 0 free, 1 at an offset, 2 in an object stream
    uint32_t f2;   // offset, next free, or object stream number
    uint16_t f3;   // generation, or place in the object stream
  };

  std::string Obj(uint32_t num, const std::string& body) {
    return std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }

  // Writes the objects, the signature value `value` (0: none), the
  // cross-reference data and the trailer, then fills in the byte range.
  void Write(const update& u, uint32_t value) {
    std::map<uint32_t, entry> plain, members;
    const bool packed = u.form == kObjStm || u.form == kHybrid;
    if (value) {
      plain[value] = {1, (uint32_t)m_Data.size(), 0};
      m_Data += Obj(value,
                    "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                    "/M (D:20260101000000Z) /ByteRange [0 0000000000 0000000000 0000000000] "
                    "/Contents <" +
                        std::string(512, '0') + "> >>");
    }
    uint32_t objstm = 0;
    if (packed && !u.objects.empty()) {
      std::string head, body;
      uint16_t place = 0;
      for (const auto& kv : u.objects) {
        head += std::to_string(kv.first) + " " + std::to_string(body.size()) + " ";
        body += kv.second + "\n";
        members[kv.first] = {2, 0, place++};
      }
      objstm = m_Size++;
      for (auto& kv : members) kv.second.f2 = objstm;
      plain[objstm] = {1, (uint32_t)m_Data.size(), 0};
      m_Data +=
          Obj(objstm, Stream(head + body, "/Type /ObjStm /N " + std::to_string(members.size()) +
                                              " /First " + std::to_string(head.size())));
    } else {
      for (const auto& kv : u.objects) {
        if (u.form == kDuplicate) {
          // A stale copy first; the table names it, then the object itself.
          m_Stale[kv.first] = (uint32_t)m_Data.size();
          m_Data += Obj(kv.first, "null");
        }
        plain[kv.first] = {1, (uint32_t)m_Data.size(), 0};
        m_Data += Obj(kv.first, kv.second);
      }
    }
    std::map<uint32_t, entry> freed;
    for (uint32_t n : u.freed) freed[n] = {0, 0, 1};
    if (m_Revisions.empty()) freed[0] = {0, 0, 65535};
    std::string trailer = "/Size " + std::to_string(m_Size) + " /Root 1 0 R";
    if (m_LastXRef) trailer += " /Prev " + std::to_string(m_LastXRef);
    trailer += " /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]";
    size_t xref_at = m_Data.size();
    if (u.form == kTable || u.form == kDuplicate || u.form == kHybrid) {
      std::map<uint32_t, entry> all = plain;
      for (const auto& kv : freed) all[kv.first] = kv.second;
      std::string more;
      if (u.form == kHybrid) {
        // The stream of the members, which readers of tables alone skip.
        uint32_t stm = m_Size++;
        std::map<uint32_t, entry> in_stream = members;
        in_stream[stm] = {1, (uint32_t)m_Data.size(), 0};
        m_Data += Obj(stm, XRefStream(in_stream, "/Size " + std::to_string(m_Size)));
        all[stm] = in_stream[stm];
        xref_at = m_Data.size();
        more = " /XRefStm " + std::to_string(in_stream[stm].f2);
        trailer = "/Size " + std::to_string(m_Size) + trailer.substr(trailer.find(" /Root"));
      }
      m_Data += "xref\n" + Table(all, u.form == kDuplicate) + "trailer\n<< " + trailer + more +
                " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    } else {
      std::map<uint32_t, entry> all = plain;
      for (const auto& kv : members) all[kv.first] = kv.second;
      for (const auto& kv : freed) all[kv.first] = kv.second;
      uint32_t stm = m_Size++;
      all[stm] = {1, (uint32_t)xref_at, 0};
      trailer = "/Size " + std::to_string(m_Size) + trailer.substr(trailer.find(" /Root"));
      m_Data += Obj(stm, XRefStream(all, trailer)) + "startxref\n" + std::to_string(xref_at) +
                "\n%%EOF\n";
    }
    m_LastXRef = xref_at;
    if (value) FillByteRange();
    m_Revisions.push_back(m_Data.size());
  }

  std::string Table(const std::map<uint32_t, entry>& all, bool duplicate) {
    std::string out;
    char row[32];
    auto line = [&](const entry& e) {
      if (e.type == 0)
        snprintf(row, sizeof(row), "%010u %05u f\r\n", e.f2, e.f3);
      else
        snprintf(row, sizeof(row), "%010u %05u n\r\n", e.f2, e.f3);
      return std::string(row);
    };
    for (auto it = all.begin(); it != all.end();) {
      auto end = it;
      uint32_t count = 0;
      while (end != all.end() && end->first == it->first + count) {
        ++end;
        ++count;
      }
      std::string rows;
      for (auto r = it; r != end; ++r) rows += line(r->second);
      if (duplicate) {
        // The same numbers once more, first at their stale copies.
        std::string stale;
        for (auto r = it; r != end; ++r) {
          auto s = m_Stale.find(r->first);
          stale += s != m_Stale.end() ? line({1, s->second, 0}) : line(r->second);
        }
        out += std::to_string(it->first) + " " + std::to_string(count) + "\n" + stale;
      }
      out += std::to_string(it->first) + " " + std::to_string(count) + "\n" + rows;
      it = end;
    }
    return out;
  }

  std::string XRefStream(const std::map<uint32_t, entry>& all, const std::string& trailer) {
    std::string rows, index;
    for (auto it = all.begin(); it != all.end();) {
      auto end = it;
      uint32_t count = 0;
      while (end != all.end() && end->first == it->first + count) {
        const entry& e = end->second;
        const char row[7] = {(char)e.type,       (char)(e.f2 >> 24), (char)(e.f2 >> 16),
                             (char)(e.f2 >> 8),  (char)e.f2,         (char)(e.f3 >> 8),
                             (char)(e.f3 & 0xFF)};
        rows.append(row, 7);
        ++end;
        ++count;
      }
      index += std::to_string(it->first) + " " + std::to_string(count) + " ";
      it = end;
    }
    return Stream(rows, "/Type /XRef /W [1 4 2] /Index [" + index + "] " + trailer);
  }

  void FillByteRange() {
    const std::string holder = "/ByteRange [0 0000000000 0000000000 0000000000]";
    size_t at = m_Data.rfind(holder);
    size_t open = m_Data.find("/Contents <", at) + 10;
    size_t close = m_Data.find('>', open) + 1;
    char range[64];
    snprintf(range, sizeof(range), "/ByteRange [0 %010zu %010zu %010zu]", open, close,
             m_Data.size() - close);
    m_Data.replace(at, holder.size(), range);
  }

  std::string m_Data;
  uint32_t m_Size = 0;
  size_t m_LastXRef = 0;
  std::map<uint32_t, uint32_t> m_Stale;
  std::vector<size_t> m_Revisions;
};

// The page's content stream moved into an object stream by one update
// after the signature: a stream as a member, which no member may be.
inline std::string ContentMovedIntoObjStm() {
  signed_file file;
  update u;
  u.form = kObjStm;
  u.objects[kContent] = Stream("1 0 0 rg 0 0 200 200 re f");
  file.Update(u);
  return file.Data();
}

}  // namespace sigfile
