// Generated files for the opening-cost tests: large page trees, large object
// streams and small hostile files, written byte by byte.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace genfile {

// Objects written plainly (number -> body) and, optionally, members of one
// object stream; the cross-reference data is a stream (W [1 4 2]) listing
// every object, in ranges of consecutive numbers.
struct xref_stream_file {
  std::map<uint32_t, std::string> plain;
  uint32_t objstm = 0;                                    // 0: no object stream
  std::vector<std::pair<uint32_t, std::string>> members;  // in header order
  std::string objstm_extra;                               // more ObjStm entries
  std::string trailer = "/Root 1 0 R";

  std::string Build() const {
    std::string data = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    struct entry {
      uint8_t type;
      uint32_t f2;
      uint16_t f3;
    };
    std::map<uint32_t, entry> entries;
    for (const auto& kv : plain) {
      entries[kv.first] = {1, (uint32_t)data.size(), 0};
      data += std::to_string(kv.first) + " 0 obj\n" + kv.second + "\nendobj\n";
    }
    if (objstm) {
      std::string head, body;
      for (size_t i = 0; i < members.size(); i++) {
        head += std::to_string(members[i].first) + " " + std::to_string(body.size()) + " ";
        body += members[i].second + "\n";
        entries[members[i].first] = {2, objstm, (uint16_t)i};
      }
      entries[objstm] = {1, (uint32_t)data.size(), 0};
      data += std::to_string(objstm) + " 0 obj\n<< /Type /ObjStm /N " +
              std::to_string(members.size()) + " /First " + std::to_string(head.size()) +
              " /Length " + std::to_string(head.size() + body.size()) + " " + objstm_extra +
              " >>\nstream\n" + head + body + "\nendstream\nendobj\n";
    }
    uint32_t xref_num = entries.empty() ? 1 : entries.rbegin()->first + 1;
    uint32_t xref_at = (uint32_t)data.size();
    entries[xref_num] = {1, xref_at, 0};
    std::string rows, index;
    uint32_t run_start = 0, run_len = 0;
    for (const auto& kv : entries) {
      if (run_len && kv.first != run_start + run_len) {
        index += std::to_string(run_start) + " " + std::to_string(run_len) + " ";
        run_len = 0;
      }
      if (!run_len) run_start = kv.first;
      run_len++;
      const entry& e = kv.second;
      char row[7] = {(char)e.type, (char)(e.f2 >> 24), (char)(e.f2 >> 16), (char)(e.f2 >> 8),
                     (char)e.f2,   (char)(e.f3 >> 8),  (char)e.f3};
      rows.append(row, 7);
    }
    index += std::to_string(run_start) + " " + std::to_string(run_len);
    data += std::to_string(xref_num) + " 0 obj\n<< /Type /XRef /Size " +
            std::to_string(xref_num + 1) + " /W [1 4 2] /Index [" + index + "] /Length " +
            std::to_string(rows.size()) + " " + trailer + " >>\nstream\n" + rows +
            "\nendstream\nendobj\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    return data;
  }
};

// A classic file of objects 1..n.
inline std::string ClassicFile(const std::vector<std::string>& bodies,
                               const std::string& trailer = "/Root 1 0 R") {
  std::string data = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); i++) {
    offsets.push_back(data.size());
    data += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  size_t xref = data.size();
  data += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t off : offsets) {
    snprintf(line, sizeof(line), "%010zu 00000 n \n", off);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " " + trailer +
          " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return data;
}

// `pages` pages under a flat Kids array (fanout 0) or a balanced tree of
// `fanout` kids per node. Objects: 1 catalog, then the tree, then pages.
inline std::string PageTreeFile(int pages, int fanout) {
  std::vector<std::string> bodies(1);
  bodies[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  // The inner nodes below the root, bottom level first: each covers a
  // range of the level below (first child, child count).
  std::vector<std::vector<std::pair<int, int>>> levels;
  int width = pages;
  if (fanout > 1) {
    while (width > fanout) {
      std::vector<std::pair<int, int>> lv;
      for (int i = 0; i < width; i += fanout) lv.push_back({i, std::min(fanout, width - i)});
      levels.push_back(lv);
      width = (int)lv.size();
    }
  }
  // Numbering: 2 root, then the inner levels from the top, then pages.
  std::vector<int> first_num(levels.size());
  int next_inner = 3;
  for (int l = (int)levels.size() - 1; l >= 0; l--) {
    first_num[l] = next_inner;
    next_inner += (int)levels[l].size();
  }
  int first_page = next_inner;
  bodies.resize((size_t)(first_page - 1 + pages));
  // Counts of each inner node, bottom first.
  std::vector<std::vector<int>> counts(levels.size());
  for (size_t l = 0; l < levels.size(); l++) {
    for (const auto& r : levels[l]) {
      int c = 0;
      for (int k = 0; k < r.second; k++) c += l == 0 ? 1 : counts[l - 1][r.first + k];
      counts[l].push_back(c);
    }
  }
  auto child_num = [&](int l, int i) {  // child i of a node at level l
    return l == 0 ? first_page + i : first_num[l - 1] + i;
  };
  auto parent_of = [&](int l, int i) -> int {  // parent object of level-l node i
    if (l + 1 >= (int)levels.size()) return 2;
    return first_num[l + 1] + i / fanout;
  };
  for (size_t l = 0; l < levels.size(); l++) {
    for (size_t i = 0; i < levels[l].size(); i++) {
      std::string kids;
      for (int k = 0; k < levels[l][i].second; k++)
        kids += std::to_string(child_num((int)l, levels[l][i].first + k)) + " 0 R ";
      bodies[(size_t)(first_num[l] + (int)i - 1)] =
          "<< /Type /Pages /Parent " + std::to_string(parent_of((int)l, (int)i)) + " 0 R /Count " +
          std::to_string(counts[l][i]) + " /Kids [" + kids + "] >>";
    }
  }
  std::string root_kids;
  int top = (int)levels.size() - 1;
  int top_width = levels.empty() ? pages : (int)levels[(size_t)top].size();
  for (int i = 0; i < top_width; i++)
    root_kids +=
        std::to_string(levels.empty() ? first_page + i : first_num[(size_t)top] + i) + " 0 R ";
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + root_kids + "] >>";
  for (int p = 0; p < pages; p++) {
    int parent = levels.empty() ? 2 : first_num[0] + p / fanout;
    bodies[(size_t)(first_page - 1 + p)] =
        "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 612 792] >>";
  }
  return ClassicFile(bodies);
}

// A file whose one object stream holds `members` null objects beside the
// catalog and an empty page tree (which makes the open repair the tree, and
// so load every object).
inline std::string ObjStmFile(int members) {
  xref_stream_file f;
  f.plain[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  f.plain[2] = "<< /Type /Pages /Count 0 /Kids [] >>";
  f.objstm = 3;
  for (int i = 0; i < members; i++) f.members.push_back({(uint32_t)(4 + i), "null"});
  return f.Build();
}

// Deflate of `size` zero bytes, at the best compression.
inline std::string DeflateZeros(size_t size) {
  z_stream z;
  memset(&z, 0, sizeof z);
  deflateInit(&z, 9);
  std::vector<unsigned char> zeros(1 << 20), out(1 << 16);
  std::string result;
  size_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    size_t chunk = std::min(left, zeros.size());
    left -= chunk;
    flush = left ? Z_NO_FLUSH : Z_FINISH;
    z.next_in = zeros.data();
    z.avail_in = (uInt)chunk;
    do {
      z.next_out = out.data();
      z.avail_out = (uInt)out.size();
      deflate(&z, flush);
      result.append((const char*)out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return result;
}

inline std::string Deflate(const std::string& data) {
  uLongf size = compressBound((uLong)data.size());
  std::string out(size, '\0');
  compress2((Bytef*)&out[0], &size, (const Bytef*)data.data(), (uLong)data.size(), 9);
  out.resize(size);
  return out;
}

// Three nested Flate layers over `size` zero bytes.
inline std::string FlateBomb(size_t size) { return Deflate(Deflate(DeflateZeros(size))); }

inline std::string StreamObject(const std::string& dict_entries, const std::string& data) {
  return "<< " + dict_entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// One page whose /Contents (object 5) is member 0 of object stream 4,
// `more` the members after it. A member may not be a stream; hostile files
// make the contents one.
inline std::string PageContentsInObjStm(
    const std::string& member5, const std::vector<std::pair<uint32_t, std::string>>& more = {}) {
  xref_stream_file f;
  f.plain[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  f.plain[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  f.plain[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>";
  f.objstm = 4;
  f.members.push_back({5, member5});
  for (const auto& m : more) f.members.push_back(m);
  return f.Build();
}

}  // namespace genfile
