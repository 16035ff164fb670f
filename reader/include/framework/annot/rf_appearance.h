// Writes an annotation's appearance streams (normal, rollover, down, each
// one stream or a dictionary of state streams) and reads them back. Made on
// the stack for one regeneration; it owns nothing.
#ifndef READER_INCLUDE_FRAMEWORK_RF_APPEARANCE_H
#define READER_INCLUDE_FRAMEWORK_RF_APPEARANCE_H

#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_document;
class pdf_font;
class pdf_object;
class pdf_stream;

class CMKA_Appearance {
 public:
  enum MKA_APTYPE : int { MKA_AP_NORMAL = 0, MKA_AP_ROLLOVER = 1, MKA_AP_DOWN = 2 };

  struct MKA_APPARAM {
    pdf_rect bbox;
    int hasMatrix = 0;
    // Without a matrix of its own the form gets the translation that puts
    // the box's corner at the origin, so content is written in page space.
    vx_matrix matrix;
    vx_objectarray_tmpl<vx_string> procSets;
    vx_string extGStateName;
    float opacity = 1;
    unsigned int hasFonts = 0;
    // An empty name is filled with a fresh resource name.
    vx_string fontName;
    pdf_font* font = nullptr;
    vx_string fontName2;
    pdf_font* font2 = nullptr;
  };

  CMKA_Appearance(pdf_dictionary* annotDict, pdf_document* doc);

  // A stream entry is returned whatever the state; from a dictionary of
  // states, the state's stream. Null when missing.
  pdf_stream* GetAP(MKA_APTYPE type, const vx_string& state) const;
  pdf_dictionary* GetResourceDict(MKA_APTYPE type, const vx_string& state) const;
  // Adds the stream to the document when it has no number yet.
  int SetAP(pdf_stream* stream, MKA_APTYPE type, const vx_string& state);
  // 0 for a number that is not a stream, or an empty state where a
  // dictionary of states is stored.
  int SetAP(unsigned int objnum, MKA_APTYPE type, const vx_string& state);
  // Fills the form's dictionary and content: the present stream is
  // rewritten in place, unless another annotation of the page shows it too,
  // in which case this one gets a stream of its own. 1 on success.
  int WriteAP(const unsigned char* data, unsigned int size, MKA_APPARAM* param, MKA_APTYPE type,
              const vx_string& state);
  // Into every stream the object holds, state streams included.
  int SetBBox(const pdf_rect& bbox);
  int SetMatrix(const vx_matrix& matrix);

 private:
  pdf_object*& Slot(MKA_APTYPE type);
  // Whether an annotation other than ours on the page refers to the stream.
  bool IsShared(unsigned int objnum) const;

  pdf_object* m_pNormalAP = nullptr;
  pdf_object* m_pRolloverAP = nullptr;
  pdf_object* m_pDownAP = nullptr;
  pdf_document* m_pDocument;
  pdf_dictionary* m_pAnnotDict;
};

#endif  // READER_INCLUDE_FRAMEWORK_RF_APPEARANCE_H
