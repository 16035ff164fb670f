// File-attachment annotations: one object over each "FileAttachment"
// annotation of a loaded page. It makes them (with the file embedded), and
// regenerates the icon appearance from the dictionary: a normal and a down
// stream drawing one of four icons, turned by the annotation's Rotate.
#ifndef READER_MODULES_FILEATTACHMENT_FA_ANNOT_H
#define READER_MODULES_FILEATTACHMENT_FA_ANNOT_H

#include "FileAttachment/FA_Utils.h"
#include "framework/annot/rf_markupannot.h"
#include "vx/vx_array.h"

class CFA_Annot : public CRF_MarkupAnnot {
 public:
  CFA_Annot(pdf_annot* annot, CRF_Page* page) : CRF_MarkupAnnot(annot, page) {}
  ~CFA_Annot() override {}

  // Embeds the file and makes a PushPin annotation for it centred on the
  // page point, kept inside the page box; hidden when asked. Null (page
  // unchanged) when the page has no engine page or the file cannot be
  // embedded. No appearance is written.
  static CRF_MarkupAnnot* CreateFileAnnot(CRF_Page* page, vx_gpoint point, const wchar_t* path,
                                          int hidden);
  // The icon's nominal square side for a name (PushPin 24).
  static float IconSize(const vx_string& name);

  void SetIconName(const vx_string& name);
  vx_string GetIconName() const;
  vx_string GetType() const override { return "FileAttachment"; }
  // Rotate brought into 0..359 (-90 is 270).
  int GetIconRotation() const;
  // The icon box at the origin, width and height swapped for 90 and 270.
  pdf_rect GetRotatedRect() const;
  vx_matrix GetMatrix() const;
  // Writes the normal and down streams; streams of its own are rewritten
  // in place, shared ones replaced by new ones.
  int ResetAppearance() override;
};

struct _FA_APPARAM {
  float opacity = 1.0f;
  vx_string extGStateName = "GS0";
  vx_string iconName;
  vx_objectarray_tmpl<vx_string> procSets;
  pdf_rect bbox;
  vx_matrix matrix;
  int hasMatrix = 0;
  _FA_APPARAM() { procSets.Add(vx_string("PDF")); }
};

struct FA_TEXTAPPARAM {
  pdf_rect box;
  float lineWidth = 0;
  unsigned int strokeColor = 0;
  unsigned int fillColor = 0;
  float opacity = 1;
  vx_string extGStateName;
  vx_string iconName;
};

// The annotation's own appearance writer: one on the stack per
// regeneration. It starts from the streams the annotation already holds
// (those no other object shares), so that regenerating rewrites them
// instead of leaving orphans behind.
class CRF_FileAttachmentAppearance {
 public:
  enum AppearanceType : int { Normal = 0, Rollover = 1, Down = 2 };
  // `owner` tells which present streams are shared; without one every
  // present stream is taken as its own.
  CRF_FileAttachmentAppearance(pdf_dictionary* annotDict, pdf_document* doc,
                               CRF_Annot* owner = nullptr);

  pdf_stream* GetAP(AppearanceType type, const vx_string& state);
  int SetAP(pdf_stream* stream, AppearanceType type, const vx_string& state);
  int SetAP(unsigned int objnum, AppearanceType type, const vx_string& state);
  int WriteAP(const unsigned char* data, unsigned int size, _FA_APPARAM* param, AppearanceType type,
              const vx_string& state);

 private:
  pdf_object* m_AP[3];
  pdf_document* m_pDocument;
  pdf_dictionary* m_pAnnotDict;
};

// The icon content: colours, line width, the graphics state when not
// opaque, then the icon's path.
vx_string FA_CreateTextAppearance(const FA_TEXTAPPARAM* appParam);

#endif  // READER_MODULES_FILEATTACHMENT_FA_ANNOT_H
