// Whether a filled field's new appearance shows its new value: the glyphs
// the face paints, in fonts whose glyphs are known, spell the value inside
// the widget (another tool's layout, size, colour and font), or else the
// face the file draws is the face the reader itself makes for that value,
// both drawn by our rasteriser at a fixed resolution.
#ifndef SG_APPEARANCECHECK_H
#define SG_APPEARANCECHECK_H

#include <stdint.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "vx/vx_string.h"

class CRF_Document;
class pdf_dictionary;

// Two drawings of the same rectangle, 0xAARRGGBB pixels row by row.
struct SG_FaceImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// 1 when `a` and `b` show the same picture: equal after the best shift of
// at most `maxShift` pixels (another layout puts the text a little
// elsewhere), allowing a pixel's neighbours to stand in for it (edges
// anti-aliased at another sub-pixel position). Any mark the size of a
// full stop that only one of them draws makes them differ. `differing`
// gets the count of pixels that no neighbour explains.
int SG_SameFace(const SG_FaceImage& a, const SG_FaceImage& b, int maxShift, int* differing);

class CSG_AppearanceCheck {
 public:
  // `open` is the document being verified (its form runs the format
  // scripts); the state to judge is its file's first `length` bytes, or
  // the document with its unsaved changes when `length` is 0.
  CSG_AppearanceCheck(CRF_Document* open, int length);
  ~CSG_AppearanceCheck();
  CSG_AppearanceCheck(const CSG_AppearanceCheck&) = delete;
  CSG_AppearanceCheck& operator=(const CSG_AppearanceCheck&) = delete;

  // Whether widget `objnum` draws what the reader makes for its field's
  // value. 1 yes; 0 no, with the reason in `why`. `apChanged`: its
  // appearance streams are not the ones it was signed with (a check box or
  // radio button that keeps them only has to show the state of its value).
  // `signedFonts`: the font dictionaries, by number, whose glyphs the
  // signed revision vouches for (its form's default fonts, those of the
  // face the widget was signed with); a face in other fonts, but for a
  // standard one, is judged by its likeness to the reader's own.
  int ShowsValue(uint32_t objnum, int apChanged, const std::unordered_set<uint32_t>& signedFonts,
                 std::string* why);

 private:
  int Open();
  CRF_Document* m_pOpen;
  int m_nLength;
  CRF_Document* m_pCopy = nullptr;
  int m_bTried = 0;
};

#endif  // SG_APPEARANCECHECK_H
