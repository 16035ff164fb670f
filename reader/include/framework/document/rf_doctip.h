// The strip across the top of a document view that says what the document
// is and what is left to do; the window implements it, the document fills
// it (CRF_Document::UpdateDocumentTips).
#ifndef RF_DOCTIP_H
#define RF_DOCTIP_H

class IRF_DocumenTip {
 public:
  virtual void showSignatureButton(int show) = 0;
  virtual void showHighlightFieldsButton(int show) = 0;
  virtual void showHideAnnotButton(int show) = 0;
  virtual void showBackMainFileButton(int show) = 0;
  virtual void SetImage(const wchar_t* path) = 0;
  virtual void setText(const wchar_t* text) = 0;

 protected:
  ~IRF_DocumenTip() {}
};

#endif  // RF_DOCTIP_H
