// The two delay switches and the replay of delayed field changes.
//
// A replay can run scripts (the appearance refresh runs the field's format
// script), and such a script may record, replay or drop records of the
// same list. So a replay first takes the records it will apply out of the
// list and works on that detached copy: each record is applied at most
// once and deleted exactly once, and whatever the scripts do to the list
// meanwhile is theirs.
#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/Field.h"
#include "framework/document/rf_docmodel.h"

void Field::DoDelay(CRF_Document* document, const CJS_DelayData* data) {
  VX_ASSERT(document != nullptr && data != nullptr);
  switch (data->propId) {
    case FP_BORDERSTYLE:
      SetBorderStyle(document, data->targetName, data->targetIndex, data->byteText);
      break;
    case FP_CURRENTVALUEINDICES:
      SetCurrentValueIndices(document, data->targetName, -1, data->indexList);
      break;
    case FP_DISPLAY:
      SetDisplay(document, data->targetName, data->targetIndex, data->intValue);
      break;
    case FP_HIDDEN:
      SetHidden(document, data->targetName, data->targetIndex, data->boolValue);
      break;
    case FP_LINEWIDTH:
      SetLineWidth(document, data->targetName, data->targetIndex, data->intValue);
      break;
    case FP_RECT:
      SetRect(document, data->targetName, data->targetIndex, data->rectValue);
      break;
    case FP_VALUE:
      SetValue(document, data->targetName, -1, data->textList);
      break;
    default:
      // Recorded, but nothing to apply (options, colours, highlight).
      break;
  }
}

void Field::SetDelay(bool on) {
  m_bDelayOn = on ? 1 : 0;
  if (!on && m_pJSDoc) m_pJSDoc->DoFieldDelay(m_wsName, m_nControlIndex);
}

bool Field::delay(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsGetting()) {
    value << m_bDelayOn;
    return true;
  }
  // A locked field's object cannot hold changes back either.
  if (!Writable()) return false;
  bool on = false;
  value >> on;
  SetDelay(on);
  return true;
}

void Document::DoFieldDelay(const vx_wstring& name, int index) {
  // Called through a Field, whose own member checked only its document.
  if (!Refresh()) return;
  vx_array_tmpl<CJS_DelayData*> matching;
  vx_array_tmpl<CJS_DelayData*> others;
  for (int i = 0; i < m_PendingChanges.GetSize(); i++) {
    CJS_DelayData* data = m_PendingChanges[i];
    if (data->targetName == name && data->targetIndex == index)
      matching.Add(data);
    else
      others.Add(data);
  }
  if (matching.GetSize() == 0) return;
  m_PendingChanges.RemoveAll();
  for (int i = 0; i < others.GetSize(); i++) m_PendingChanges.Add(others[i]);
  ReplayDetached(matching);
}

void Document::ReplayDetached(vx_array_tmpl<CJS_DelayData*>& records) {
  VX_ASSERT(m_pDocument != nullptr);
  for (int i = 0; i < records.GetSize(); i++) {
    CJS_DelayData* data = records[i];
    records[i] = nullptr;
    Field::DoDelay(m_pDocument, data);
    delete data;
  }
  records.RemoveAll();
}

bool Document::delay(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsGetting()) {
    value << m_bDelayOn;
    return true;
  }
  VX_ASSERT(m_pDocument != nullptr);
  if (!(m_pDocument->GetPermissions() & 0x08)) return false;
  bool on = false;
  value >> on;
  m_bDelayOn = on ? 1 : 0;
  vx_array_tmpl<CJS_DelayData*> records;
  for (int i = 0; i < m_PendingChanges.GetSize(); i++) records.Add(m_PendingChanges[i]);
  m_PendingChanges.RemoveAll();
  if (on) {
    for (int i = 0; i < records.GetSize(); i++) delete records[i];
    return true;
  }
  ReplayDetached(records);
  return true;
}
