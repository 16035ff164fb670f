// Pages that show one picture: the engine-level insertion of a bitmap as a
// new page, and the window's add (last page) and insert (first page) with
// the reader's mask picture.
#ifndef VEXO_IMAGE_PAGES_H
#define VEXO_IMAGE_PAGES_H

class VexoReader;
class pdf_document;
class vx_dib;

// Inserts a page at `index` (0 to the page count) whose only content is
// the bitmap, one pixel per point: MediaBox [0 0 W H], the image drawn
// with [W 0 0 H 0 0]. 1-bit bitmaps are coded as JBIG2 (a 1-bit mask as
// a stencil without colour space), 32-bit ones are stored as they are
// (alpha as a soft mask), the others as JPEG of quality 75. The image is
// made first: on any failure (no bitmap, an index out of range, a format
// the writer cannot take, an encoder failure) false and the document is
// unchanged.
bool RF_AddImageToDocument(pdf_document* doc, int index, const vx_dib* bitmap);

// The reader's mask picture as a new page of the active frame's document:
// the last page (`first` false) or the first. Only for a document opened
// on its own (not a signed version or an attachment) with a mask picture.
// The new page is shown at once and the document is marked modified.
bool VexoAddImagePage(VexoReader* reader, bool first);

#endif  // VEXO_IMAGE_PAGES_H
