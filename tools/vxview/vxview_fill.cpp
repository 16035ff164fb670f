#include "vxview_fill.h"

#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

namespace {

const int kKeyY = 0x59, kKeyZ = 0x5a;
const int kKeyEscape = 0x01000000, kKeyBackspace = 0x01000003, kKeyReturn = 0x01000004,
          kKeyEnter = 0x01000005;

}  // namespace

bool VXV_FormKey(CRF_Document* doc, int key, unsigned flags) {
  if (!doc) return false;
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo, as in text editors.
  const bool ctrl = (flags & 0x2) && !(flags & 0x4);
  if (ctrl && (key == kKeyZ || (key == kKeyY && !(flags & 0x1)))) {
    CPFF_FormFiller* filler = reader ? CPFF_Module::GetFormFiller(reader) : nullptr;
    const int redo = key == kKeyY || (flags & 0x1) ? 1 : 0;
    // The drawing tool's strokes not yet an annotation come first.
    IRF_ToolHandler* tool = doc->GetFocusAnnot() ? nullptr : doc->GetCurrentToolHandler();
    if (tool && tool->UndoPending(redo)) return true;
    if (filler) return filler->UndoKey(doc, redo) != 0;
    return (redo ? doc->Redo() : doc->Undo()) != 0;
  }
  if (!doc->GetFocusAnnot()) return false;
  // Select all, copy, cut and paste belong to the field being edited.
  if ((flags & 0x2) && !(flags & 0x4) && (key == 'A' || key == 'C' || key == 'V' || key == 'X')) {
    return doc->OnChar((unsigned)key, 1, flags) != 0;
  }
  // Return on a signature field is the page view's: it signs there.
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(doc->GetFocusAnnot());
  if ((key == kKeyReturn || key == kKeyEnter) && widget &&
      widget->GetFieldType() == PDF_FIELDTYPE_SIGNATURE)
    return false;
  if (key == kKeyEscape || key == kKeyBackspace || key == kKeyReturn || key == kKeyEnter) {
    const bool down = doc->OnKeyDown((unsigned)key, 1, flags) != 0;
    // The key may have left the field (a Return that committed).
    if (!doc->GetFocusAnnot()) return true;
    return doc->OnChar((unsigned)key, 1, flags) != 0 || down;
  }
  return false;
}

int VXV_FieldCaret(CRF_Document* doc) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  CPFF_FormFiller* filler = reader ? CPFF_Module::GetFormFiller(reader) : nullptr;
  return filler ? filler->FocusedCaret(doc) : -1;
}

void VXV_PutFieldCaret(CRF_Document* doc, int caret) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  CPFF_FormFiller* filler = reader ? CPFF_Module::GetFormFiller(reader) : nullptr;
  if (filler && caret >= 0) filler->PutCaret(doc, caret);
}
