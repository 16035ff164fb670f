// Whole-file states: a document declared not applicable (N/A) or void, or
// the declaration withdrawn, recorded in the file and signed with the
// user's seal without a dialog; the placement the page gives for such a
// signature; and the scanned-picture mask of seals.
#ifndef SG_FILESTATE_H
#define SG_FILESTATE_H

#include <QImage>

#include "vx/vx_string.h"

// Where the page wants a file-state signature, in points of the page as
// displayed (origin top-left). Without a size, x and y are its centre.
struct RF_ExtSignParams {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool visible = false;
  vx_wstring reason;
};

// Reads the placement JSON (UTF-8; null allowed). Missing members, or a
// text that is no JSON object, read as 0, false and ""; so does a member
// of another type than the record's.
void RF_ParseExtSignParams(const char* json, RF_ExtSignParams& params);

// Turns a scanned picture into a mask: rotated a quarter turn clockwise,
// then pixels darker than grey 129 opaque black and the others fully
// transparent, keeping its colour. A picture that is not plain ARGB32
// after the turn (no alpha channel, premultiplied, fewer bits) is
// converted to it first.
void RF_FilterBackground(QImage& image);

#endif  // SG_FILESTATE_H
