// The JBIG2 decoder driver: splits a stream into segments, keeps them and
// their results for later reference, dispatches each to its parser and
// builds the page bitmap.
#ifndef VX_JBIG2_CONTEXT_H
#define VX_JBIG2_CONTEXT_H

#include <memory>
#include <unordered_map>
#include <vector>

#include "vx/vx_jbig2.h"
#include "vx_jbig2_bitstream.h"
#include "vx_jbig2_limits.h"
#include "vx_jbig2_segment.h"

class vx_jbig2_context : public vx_object {
 public:
  // Both data blocks must outlive the context. Global data, when given, is
  // read in the embedded organisation before the first page.
  vx_jbig2_context(const VX_BYTE* global, VX_DWORD global_size, const VX_BYTE* data, VX_DWORD size,
                   int organisation);
  ~vx_jbig2_context();

  // First page into a caller's buffer (not owned; whatever falls outside is
  // clipped) or into a bitmap handed to the caller. Results: VX_JBIG2_RESULT.
  int GetFirstPage(VX_BYTE* buffer, int width, int height, int stride);
  int GetFirstPage(std::unique_ptr<vx_jbig2_image>* out);
  // A following page, continuing where the previous one stopped.
  int GetNextPage(VX_BYTE* buffer, int width, int height, int stride);
  int GetNextPage(std::unique_ptr<vx_jbig2_image>* out);

  int DecodeFile();
  int DecodeSequential();
  int DecodeRandomFirstPage();
  int DecodeRandom();

  int ParseSegmentHeader(vx_jbig2_segment* segment);
  int ParseSegmentData(vx_jbig2_segment* segment);

  // Global segments first; the first segment of a number wins.
  vx_jbig2_segment* FindSegmentByNumber(VX_DWORD number) const;
  vx_jbig2_segment* FindReferredSegmentByTypeAndIndex(const vx_jbig2_segment* segment, int type,
                                                      int index) const;

  static int ParseRegionInfo(vx_jbig2_bitstream* stream, VX_JBIG2_REGION_INFO* info);
  int ParsePageInfo(vx_jbig2_bitstream* stream);
  int ParseGenericRegion(vx_jbig2_segment* segment, vx_jbig2_bitstream* stream);
  int ParseGenericRefinementRegion(vx_jbig2_segment* segment, vx_jbig2_bitstream* stream);
  int ParseTable(vx_jbig2_segment* segment, vx_jbig2_bitstream* stream);
  int ParseSymbolDict(vx_jbig2_segment* segment, vx_jbig2_bitstream* stream);
  int ParseTextRegion(vx_jbig2_segment* segment, vx_jbig2_bitstream* stream);
  int ParsePatternDict(vx_jbig2_segment* segment, vx_jbig2_bitstream* stream);
  int ParseHalftoneRegion(vx_jbig2_segment* segment, vx_jbig2_bitstream* stream);

  // The page being built (null before a page information segment).
  vx_jbig2_image* GetPage() const { return m_pPage.get(); }
  size_t GetSegmentCount() const { return m_Segments.size(); }

 private:
  int Dispatch();
  void AddSegment(std::unique_ptr<vx_jbig2_segment> segment);
  // Finds the end of a generic region of unknown length; -2 when there is
  // none.
  int FindGenericRegionEnd(vx_jbig2_segment* segment);
  // Counts a region's pixels, `weight` units each, against the page's work
  // budget; false when the budget is spent.
  bool ChargePixels(VX_DWORD width, VX_DWORD height, VX_INT64 weight = kJbig2MmrWork);
  // Keeps an intermediate region or composes an immediate one onto the page.
  int FinishRegion(vx_jbig2_segment* segment, const VX_JBIG2_REGION_INFO& info,
                   std::unique_ptr<vx_jbig2_image> image);

  std::unique_ptr<vx_jbig2_context> m_pGlobalContext;
  int m_nOrganisation;
  vx_jbig2_bitstream m_Stream;
  bool m_bInPage = false;
  std::vector<std::unique_ptr<vx_jbig2_segment>> m_Segments;
  std::unordered_map<VX_DWORD, vx_jbig2_segment*> m_SegmentsByNumber;
  std::vector<VX_JBIG2_PAGE_RECORD> m_PageRecords;
  std::unique_ptr<vx_jbig2_image> m_pPage;
  bool m_bBufSpecified = false;
  size_t m_nSegmentIndex = 0;
  bool m_bGlobalDone = false;
  // The work of this decode, or of the whole page (VX_Jbig2SetPageWork).
  VX_INT64 m_nOwnWork = 0;
  VX_INT64* m_pWork = nullptr;
};

#endif  // VX_JBIG2_CONTEXT_H
