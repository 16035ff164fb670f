// JBIG2 decoder driver: organisations, segment headers and dispatch.
#include "vx_jbig2_context.h"

#include <string.h>

#include "vx_jbig2_limits.h"

namespace {

// Segment headers have at least this many bytes.
constexpr VX_DWORD kMinHeaderSize = 11;
// Referred-to segments a segment may name.
constexpr VX_DWORD kMaxReferred = 64;

const VX_BYTE kFileId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};

// The page's work counter of this thread, when a renderer set one.
thread_local VX_INT64* t_pageWork = nullptr;

}  // namespace

// Returns the previous counter so that the caller can put it back. A context picks the pointer up
// in its constructor, so the counter must be set before the context is built and must outlive it.
VX_INT64* VX_Jbig2SetPageWork(VX_INT64* spent) {
  VX_INT64* before = t_pageWork;
  t_pageWork = spent;
  return before;
}

// Null data becomes an empty stream. The global segments get a context of their own, whose
// decoding waits until GetFirstPage.
vx_jbig2_context::vx_jbig2_context(const VX_BYTE* global, VX_DWORD global_size, const VX_BYTE* data,
                                   VX_DWORD size, int organisation)
    : m_nOrganisation(organisation), m_Stream(data, data ? size : 0) {
  m_pWork = t_pageWork ? t_pageWork : &m_nOwnWork;
  if (global && global_size) {
    m_pGlobalContext.reset(
        new vx_jbig2_context(nullptr, 0, global, global_size, VX_JBIG2_ORG_EMBEDDED));
    // The global segments are part of the same decode's work.
    m_pGlobalContext->m_pWork = m_pWork;
  }
}

vx_jbig2_context::~vx_jbig2_context() {}

void vx_jbig2_context::AddSegment(std::unique_ptr<vx_jbig2_segment> segment) {
  // The map only borrows the pointer; m_Segments owns the segment, and moving the unique_ptr
  // leaves the object where it is. When a number occurs twice, emplace keeps the first entry, so
  // lookups go on finding the earlier segment.
  m_SegmentsByNumber.emplace(segment->m_dwNumber, segment.get());
  m_Segments.push_back(std::move(segment));
}

vx_jbig2_segment* vx_jbig2_context::FindSegmentByNumber(VX_DWORD number) const {
  // Global segments win: one there hides a segment of the same number in the page's own data.
  if (m_pGlobalContext) {
    vx_jbig2_segment* seg = m_pGlobalContext->FindSegmentByNumber(number);
    if (seg) return seg;
  }
  auto it = m_SegmentsByNumber.find(number);
  return it == m_SegmentsByNumber.end() ? nullptr : it->second;
}

// The index counts only segments of the wanted type, in the order they are referred to. If a
// segment refers to 3 (dictionary), 5 (table) and 8 (dictionary), index 1 with the dictionary type
// gives 8. Numbers that can't be found are passed over.
vx_jbig2_segment* vx_jbig2_context::FindReferredSegmentByTypeAndIndex(
    const vx_jbig2_segment* segment, int type, int index) const {
  int count = 0;
  for (VX_DWORD number : segment->m_Referred) {
    vx_jbig2_segment* seg = FindSegmentByNumber(number);
    if (seg && seg->GetType() == type) {
      if (count == index) return seg;
      count++;
    }
  }
  return nullptr;
}

int vx_jbig2_context::Dispatch() {
  switch (m_nOrganisation) {
    case VX_JBIG2_ORG_FILE:
      return DecodeFile();
    case VX_JBIG2_ORG_SEQUENTIAL:
    case VX_JBIG2_ORG_EMBEDDED:
      return DecodeSequential();
    case VX_JBIG2_ORG_RANDOM:
      return DecodeRandomFirstPage();
    default:
      return VX_JBIG2_ERR_ORGANISATION;
  }
}

int vx_jbig2_context::GetFirstPage(VX_BYTE* buffer, int width, int height, int stride) {
  // Page segments may refer to global ones, so these are decoded first. The flag keeps a second
  // call from decoding a stream that has already been read.
  if (m_pGlobalContext && !m_bGlobalDone) {
    const int ret = m_pGlobalContext->DecodeSequential();
    if (ret != VX_JBIG2_OK) return ret;
    m_bGlobalDone = true;
  }
  return GetNextPage(buffer, width, height, stride);
}

int vx_jbig2_context::GetFirstPage(std::unique_ptr<vx_jbig2_image>* out) {
  if (m_pGlobalContext && !m_bGlobalDone) {
    const int ret = m_pGlobalContext->DecodeSequential();
    if (ret != VX_JBIG2_OK) return ret;
    m_bGlobalDone = true;
  }
  return GetNextPage(out);
}

// Decodes into the caller's memory. m_bBufSpecified makes ParsePageInfo keep this image instead of
// allocating one of the page's own size, and stops FinishRegion from growing it.
int vx_jbig2_context::GetNextPage(VX_BYTE* buffer, int width, int height, int stride) {
  m_pPage.reset(new vx_jbig2_image(width, height, stride, buffer));
  m_bBufSpecified = true;
  return Dispatch();
}

int vx_jbig2_context::GetNextPage(std::unique_ptr<vx_jbig2_image>* out) {
  m_pPage.reset();
  m_bBufSpecified = false;
  const int ret = Dispatch();
  // The image changes hands only on success. It can still be null then, when the data held no page
  // information segment.
  if (ret == VX_JBIG2_OK) *out = std::move(m_pPage);
  return ret;
}

int vx_jbig2_context::DecodeSequential() {
  // Tells a caller asking for another page that nothing is left, as opposed to data that ends
  // after some segments, which is a success.
  if (m_Stream.AtEnd()) return VX_JBIG2_END_OF_FILE;
  // A tail too short to hold a header is ignored.
  while (m_Stream.GetBytesLeft() >= kMinHeaderSize) {
    std::unique_ptr<vx_jbig2_segment> seg(new vx_jbig2_segment);
    int ret = ParseSegmentHeader(seg.get());
    if (ret != VX_JBIG2_OK) return ret;
    seg->m_dwDataOffset = m_Stream.GetBytePos();
    ret = ParseSegmentData(seg.get());
    // The end segment isn't stored, and the stream stands right behind its header, where the next
    // GetNextPage call goes on reading.
    if (ret == VX_JBIG2_END_OF_PAGE || ret == VX_JBIG2_END_OF_FILE) return VX_JBIG2_OK;
    if (ret != VX_JBIG2_OK) return ret;
    // The next header follows the data part, however much of it the parser
    // read.
    const VX_INT64 next = (VX_INT64)seg->m_dwDataOffset + seg->m_dwDataLength;
    // The sum is taken in 64 bits since offset plus length can pass 32; a length that overruns the
    // data ends the loop instead of wrapping back to earlier bytes.
    m_Stream.SetBytePos(next > m_Stream.GetLength() ? m_Stream.GetLength() : (VX_DWORD)next);
    // Stored only once its data has been parsed, so in this organisation a segment finds only
    // those completed before it.
    AddSegment(std::move(seg));
  }
  return VX_JBIG2_OK;
}

int vx_jbig2_context::DecodeFile() {
  if (m_Stream.GetBytesLeft() < 8) return VX_JBIG2_ERR_TRUNCATED;
  if (memcmp(m_Stream.GetData() + m_Stream.GetBytePos(), kFileId, 8) != 0) {
    return VX_JBIG2_ERR_HEADER;
  }
  m_Stream.Skip(8);
  VX_BYTE flags;
  if (!m_Stream.ReadByte(&flags)) return VX_JBIG2_ERR_TRUNCATED;
  // Bit 1 set means the page count is unknown and its 4-byte field is absent. When present, the
  // count is read just to step over it.
  if (!(flags & 2)) {
    VX_DWORD pages;
    if (!m_Stream.ReadInteger(&pages)) return VX_JBIG2_ERR_TRUNCATED;
  }
  if (flags & 1) {
    // Remembered so that a later Dispatch continues with the segments instead of expecting the
    // file id again.
    m_nOrganisation = VX_JBIG2_ORG_SEQUENTIAL;
    return DecodeSequential();
  }
  m_nOrganisation = VX_JBIG2_ORG_RANDOM;
  return DecodeRandomFirstPage();
}

// In random-access order all headers come first, so they are gathered here and the data parts are
// decoded in a second pass. The end-of-file header closes the list and is not stored.
int vx_jbig2_context::DecodeRandomFirstPage() {
  while (m_Stream.GetBytesLeft() > kMinHeaderSize) {
    std::unique_ptr<vx_jbig2_segment> seg(new vx_jbig2_segment);
    const int ret = ParseSegmentHeader(seg.get());
    if (ret != VX_JBIG2_OK) return ret;
    if (seg->GetType() == VX_JBIG2_SEG_END_OF_FILE) break;
    AddSegment(std::move(seg));
  }
  m_nSegmentIndex = 0;
  return DecodeRandom();
}

int vx_jbig2_context::DecodeRandom() {
  // Data parts follow the headers in the same order.
  for (; m_nSegmentIndex < m_Segments.size(); m_nSegmentIndex++) {
    vx_jbig2_segment* seg = m_Segments[m_nSegmentIndex].get();
    // Replaces the offset noted by ParseSegmentHeader, which pointed at the next header and not at
    // this segment's data.
    seg->m_dwDataOffset = m_Stream.GetBytePos();
    const int ret = ParseSegmentData(seg);
    // Worked out after parsing, because ParseSegmentData replaces an unknown length with the real
    // one.
    const VX_INT64 next = (VX_INT64)seg->m_dwDataOffset + seg->m_dwDataLength;
    m_Stream.SetBytePos(next > m_Stream.GetLength() ? m_Stream.GetLength() : (VX_DWORD)next);
    if (ret == VX_JBIG2_END_OF_PAGE || ret == VX_JBIG2_END_OF_FILE) {
      m_nSegmentIndex++;
      return VX_JBIG2_OK;
    }
    if (ret != VX_JBIG2_OK) return ret;
  }
  return VX_JBIG2_OK;
}

// Leaves the stream on the first byte after the header. On failure the segment is only partly
// filled, and both callers discard it.
int vx_jbig2_context::ParseSegmentHeader(vx_jbig2_segment* seg) {
  if (!m_Stream.ReadInteger(&seg->m_dwNumber) || !m_Stream.ReadByte(&seg->m_cFlags)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  VX_BYTE first;
  if (!m_Stream.ReadByte(&first)) return VX_JBIG2_ERR_TRUNCATED;
  // The top three bits hold the count in the short form; the low five are retention flags, which
  // are not used here.
  VX_DWORD count = first >> 5;
  if (count == 7) {
    // Long form: a 4-byte count, then one retention bit per segment and
    // one for this segment.
    m_Stream.SetBytePos(m_Stream.GetBytePos() - 1);
    VX_DWORD v;
    if (!m_Stream.ReadInteger(&v)) return VX_JBIG2_ERR_TRUNCATED;
    // The top three bits of the long field are the 7 that announced it, so only the lower 29 are
    // the count.
    count = v & 0x1FFFFFFF;
    if (count > kMaxReferred) return VX_JBIG2_ERR_LIMIT;
    // Count + 1 bits rounded up to bytes: 7 referred segments need 8 bits, one byte, and 8 need
    // two.
    const VX_DWORD retain_bytes = (count + 8) / 8;
    if (m_Stream.GetBytesLeft() < retain_bytes) return VX_JBIG2_ERR_TRUNCATED;
    m_Stream.Skip(retain_bytes);
  }
  // The width follows from this segment's own number, as it may refer only to lower ones: segment
  // 256 refers to at most 255, which fits one byte, and segment 65536 to at most 65535, which fits
  // two.
  const int size = seg->m_dwNumber <= 256 ? 1 : seg->m_dwNumber <= 65536 ? 2 : 4;
  seg->m_Referred.reserve(count);
  for (VX_DWORD i = 0; i < count; i++) {
    VX_DWORD number;
    if (size == 1) {
      VX_BYTE b;
      if (!m_Stream.ReadByte(&b)) return VX_JBIG2_ERR_TRUNCATED;
      number = b;
    } else if (size == 2) {
      VX_WORD w;
      if (!m_Stream.ReadShort(&w)) return VX_JBIG2_ERR_TRUNCATED;
      number = w;
    } else if (!m_Stream.ReadInteger(&number)) {
      return VX_JBIG2_ERR_TRUNCATED;
    }
    // Requiring lower numbers rules out a segment that refers to itself, and cycles of references.
    if (number >= seg->m_dwNumber) return VX_JBIG2_ERR_TRUNCATED;
    seg->m_Referred.push_back(number);
  }
  // Bit 6 selects a 4-byte page number instead of a single byte.
  if (seg->m_cFlags & 0x40) {
    if (!m_Stream.ReadInteger(&seg->m_dwPageAssociation)) return VX_JBIG2_ERR_TRUNCATED;
  } else {
    VX_BYTE b;
    if (!m_Stream.ReadByte(&b)) return VX_JBIG2_ERR_TRUNCATED;
    seg->m_dwPageAssociation = b;
  }
  if (!m_Stream.ReadInteger(&seg->m_dwDataLength)) return VX_JBIG2_ERR_TRUNCATED;
  seg->m_dwDataOffset = m_Stream.GetBytePos();
  seg->m_State = 1;
  return VX_JBIG2_OK;
}

// Finds the length of a generic region whose header left it open, by searching for the end marker.
// It works on the raw bytes and doesn't move m_Stream.
int vx_jbig2_context::FindGenericRegionEnd(vx_jbig2_segment* seg) {
  const VX_BYTE* data = m_Stream.GetData();
  const VX_DWORD end = m_Stream.GetLength();
  VX_DWORD pos = seg->m_dwDataOffset;
  // Region information (17 bytes), flags, adaptive pixels.
  if (end - pos < 18) return VX_JBIG2_ERR_TRUNCATED;
  const VX_BYTE flags = data[pos + 17];
  const bool mmr = flags & 1;
  const int tmpl = (flags >> 1) & 3;
  // Steps over the adaptive pixel bytes, so that their values can't be mistaken for the marker: 8
  // for template 0, 2 for the other templates, none with MMR.
  pos += 18 + (mmr ? 0 : tmpl == 0 ? 8 : 2);
  // The coded data ends at a marker (0x00 0x00 after MMR data, 0xFF 0xAC
  // after arithmetic data) followed by the 4-byte row count.
  const VX_BYTE m0 = mmr ? 0x00 : 0xFF, m1 = mmr ? 0x00 : 0xAC;
  // Six bytes must remain, two of marker and four of row count.
  for (; pos + 6 <= end; pos++) {
    if (data[pos] != m0 || data[pos + 1] != m1) continue;
    const VX_BYTE* p = data + pos + 2;
    seg->m_dwRowCount = (VX_DWORD)p[0] << 24 | (VX_DWORD)p[1] << 16 | (VX_DWORD)p[2] << 8 | p[3];
    // The length includes the marker and the row count, so the next header is found right behind
    // them. With data at 100 and the marker at 150 it is 156 - 100 = 56.
    seg->m_dwDataLength = pos + 6 - seg->m_dwDataOffset;
    seg->m_bHasRowCount = true;
    return VX_JBIG2_OK;
  }
  return VX_JBIG2_ERR_TRUNCATED;
}

// Settles the data length and hands the segment to the parser for its type. Besides success and
// errors it can return end of page or end of file, which the decode loops turn into a successful
// stop.
int vx_jbig2_context::ParseSegmentData(vx_jbig2_segment* seg) {
  const int type = seg->GetType();
  const bool generic = type == VX_JBIG2_SEG_GENERIC_INTERMEDIATE ||
                       type == VX_JBIG2_SEG_GENERIC_IMMEDIATE ||
                       type == VX_JBIG2_SEG_GENERIC_LOSSLESS;
  if (seg->m_dwDataLength == kJbig2UnknownLength) {
    if (generic) {
      const int ret = FindGenericRegionEnd(seg);
      if (ret != VX_JBIG2_OK) return ret;
    } else {
      // Only generic regions may leave their length open; anything else
      // takes the rest of the data.
      seg->m_dwDataLength = m_Stream.GetLength() - seg->m_dwDataOffset;
    }
  }
  // Every parser reads its own data only: fields past the end fail, and
  // arithmetic data past the end reads as 0xFF.
  const VX_DWORD offset =
      seg->m_dwDataOffset <= m_Stream.GetLength() ? seg->m_dwDataOffset : m_Stream.GetLength();
  const VX_DWORD avail = m_Stream.GetLength() - offset;
  // The parsers get a cursor of their own and m_Stream stays put, which is why the loops move it
  // afterwards. A declared length of 500 with 120 bytes available gives a cursor over 120.
  vx_jbig2_bitstream data(m_Stream.GetData() + offset,
                          seg->m_dwDataLength < avail ? seg->m_dwDataLength : avail);
  switch (type) {
    case VX_JBIG2_SEG_GENERIC_INTERMEDIATE:
    case VX_JBIG2_SEG_GENERIC_IMMEDIATE:
    case VX_JBIG2_SEG_GENERIC_LOSSLESS:
      // Regions need a page to belong to, intermediate ones included: ParsePageInfo must have run
      // since the last end of page.
      if (!m_bInPage) return VX_JBIG2_ERR_FAILED;
      return ParseGenericRegion(seg, &data);
    case VX_JBIG2_SEG_REFINE_INTERMEDIATE:
    case VX_JBIG2_SEG_REFINE_IMMEDIATE:
    case VX_JBIG2_SEG_REFINE_LOSSLESS:
      if (!m_bInPage) return VX_JBIG2_ERR_FAILED;
      return ParseGenericRefinementRegion(seg, &data);
    // Dictionaries and tables are accepted outside a page, which lets a global context hold them
    // without any page information.
    case VX_JBIG2_SEG_SYMBOL_DICT:
      return ParseSymbolDict(seg, &data);
    case VX_JBIG2_SEG_PATTERN_DICT:
      return ParsePatternDict(seg, &data);
    case VX_JBIG2_SEG_TEXT_INTERMEDIATE:
    case VX_JBIG2_SEG_TEXT_IMMEDIATE:
    case VX_JBIG2_SEG_TEXT_LOSSLESS:
      if (!m_bInPage) return VX_JBIG2_ERR_FAILED;
      return ParseTextRegion(seg, &data);
    case VX_JBIG2_SEG_HALFTONE_INTERMEDIATE:
    case VX_JBIG2_SEG_HALFTONE_IMMEDIATE:
    case VX_JBIG2_SEG_HALFTONE_LOSSLESS:
      if (!m_bInPage) return VX_JBIG2_ERR_FAILED;
      return ParseHalftoneRegion(seg, &data);
    case VX_JBIG2_SEG_PAGE_INFO:
      return ParsePageInfo(&data);
    case VX_JBIG2_SEG_END_OF_PAGE:
      m_bInPage = false;
      return VX_JBIG2_END_OF_PAGE;
    case VX_JBIG2_SEG_END_OF_FILE:
      return VX_JBIG2_END_OF_FILE;
    case VX_JBIG2_SEG_TABLES:
      return ParseTable(seg, &data);
    default:
      // End of stripe, profiles, extensions and unknown types carry nothing
      // the page needs.
      return VX_JBIG2_OK;
  }
}

int vx_jbig2_context::ParsePageInfo(vx_jbig2_bitstream* stream) {
  VX_JBIG2_PAGE_RECORD page;
  VX_WORD striping;
  if (!stream->ReadInteger(&page.m_dwWidth) || !stream->ReadInteger(&page.m_dwHeight) ||
      !stream->ReadInteger(&page.m_dwResolutionX) || !stream->ReadInteger(&page.m_dwResolutionY) ||
      !stream->ReadByte(&page.m_cFlags) || !stream->ReadShort(&striping)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  // An unknown height implies stripes even when the striping bit is clear.
  page.m_bIsStriped = (striping & 0x8000) || page.m_dwHeight == 0xFFFFFFFF;
  // Example: 0x8040 means striped, with stripes of at most 64 rows.
  page.m_wMaxStripeSize = striping & 0x7FFF;
  const bool fill = page.m_cFlags & 4;
  // Without a caller's buffer the image takes the page's size. If the height is unknown it starts
  // with one stripe's rows, and FinishRegion adds more as regions arrive.
  if (!m_bBufSpecified) {
    const VX_INT64 height =
        page.m_dwHeight == 0xFFFFFFFF ? page.m_wMaxStripeSize : (VX_INT64)page.m_dwHeight;
    // A page beyond the pixel budget is refused, not decoded into nothing.
    if (page.m_dwWidth && height && !VX_Jbig2SizeOk(page.m_dwWidth, height)) {
      return VX_JBIG2_ERR_LIMIT;
    }
    m_pPage.reset(new vx_jbig2_image((int)page.m_dwWidth, (int)height));
    // An image without pixels is an error only if both dimensions are nonzero; an empty page may
    // go without.
    if (page.m_dwWidth && height && !m_pPage->HasStore()) return VX_JBIG2_ERR_FAILED;
  }
  // Bit 2 of the page flags gives the default pixel. A caller's buffer is filled too, so its
  // earlier content is lost here.
  if (m_pPage) m_pPage->Fill(fill);
  m_PageRecords.push_back(page);
  m_bInPage = true;
  return VX_JBIG2_OK;
}

int vx_jbig2_context::ParseRegionInfo(vx_jbig2_bitstream* stream, VX_JBIG2_REGION_INFO* info) {
  VX_DWORD x, y;
  if (!stream->ReadInteger(&info->width) || !stream->ReadInteger(&info->height) ||
      !stream->ReadInteger(&x) || !stream->ReadInteger(&y) || !stream->ReadByte(&info->flags)) {
    return VX_JBIG2_ERR_TRUNCATED;
  }
  // The position is signed: 0xFFFFFFFF reads as -1, a region starting one pixel left of the page.
  info->x = (VX_INT32)x;
  info->y = (VX_INT32)y;
  return VX_JBIG2_OK;
}

// Last step for a decoded region, and it takes ownership of the image, which must not be null. An
// intermediate region keeps it in its segment for later segments to refer to; any other is drawn
// on the page and the image is freed on return.
int vx_jbig2_context::FinishRegion(vx_jbig2_segment* seg, const VX_JBIG2_REGION_INFO& info,
                                   std::unique_ptr<vx_jbig2_image> image) {
  if (seg->IsIntermediateRegion()) {
    seg->m_nResultKind = VX_JBIG2_RESULT_IMAGE;
    seg->m_pImage = std::move(image);
    return VX_JBIG2_OK;
  }
  if (!m_pPage) return VX_JBIG2_ERR_FAILED;
  // Only a page allocated here can grow; a caller's buffer has a fixed size.
  if (!m_bBufSpecified && !m_PageRecords.empty() && m_PageRecords.back().m_bIsStriped) {
    // In 64 bits, as a large y plus the height can exceed an int. A region of 64 rows at y 64
    // gives 128, so a page of 64 rows grows to 128, the new rows taking the default pixel.
    const VX_INT64 bottom = (VX_INT64)info.y + image->GetHeight();
    const bool fill = m_PageRecords.back().m_cFlags & 4;
    if (bottom > m_pPage->GetHeight() && m_pPage->HasStore()) {
      // Growing past the pixel budget fails like a page that large would.
      if (!m_pPage->Expand((int)(bottom > VX_JBIG2_MAX_PIXELS ? VX_JBIG2_MAX_PIXELS + 1 : bottom),
                           fill)) {
        return VX_JBIG2_ERR_LIMIT;
      }
    } else if (bottom > 0 && !m_pPage->HasStore() && m_pPage->GetWidth() > 0) {
      // A page of unknown height with stripes of 0 rows starts without any:
      // its first region gives it rows instead of vanishing.
      if (!VX_Jbig2SizeOk(m_pPage->GetWidth(), bottom)) return VX_JBIG2_ERR_LIMIT;
      m_pPage.reset(new vx_jbig2_image(m_pPage->GetWidth(), (int)bottom));
      if (!m_pPage->HasStore()) return VX_JBIG2_ERR_FAILED;
      m_pPage->Fill(fill);
    }
  }
  // The low three bits of the region flags say how its pixels are combined with those already on
  // the page.
  m_pPage->ComposeFrom(info.x, info.y, image.get(), info.flags & 7);
  return VX_JBIG2_OK;
}
