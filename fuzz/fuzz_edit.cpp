// Fuzz entry point of the edit engine: the bytes are a sequence of typing,
// pasting, deleting, selecting, replacing, undo and redo steps, run on the
// engine and on a plain code-point string beside it. Any disagreement in
// text, caret, selection or undo answers aborts.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "vx/vx_memory.h"
#include "vxe_edit_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static bool context = (vx_context::Get() || (vx_context::Create(), true));
  (void)context;
  // One map for every input: loading a fallback face (a CJK font file of
  // many megabytes) for each input made the smoke run take minutes. The
  // map only grows by the faces the inputs call for.
  static CVXE_FontMap* map = [] {
    CVXE_FontMap* m = new CVXE_FontMap;
    m->Initial(nullptr);
    return m;
  }();
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  edit->SetFontMap(map);
  edit->SetFontSize(12, 0);
  // The first byte picks the plate width (wrapping) and rich text.
  edit->SetPlateRect(pdf_rect(0, 10.0f + (data[0] & 0x7F), 0, 40), 0);
  edit->SetMultiLine(1, 0);
  edit->SetAutoReturn(1, 0);
  edit->SetAutoScroll(1, 0);
  edit->GetVariableText()->m_bRichText = data[0] >> 7;
  edit->Initialize();
  // Long inputs are cut: each step lays out a paragraph again.
  std::string diff = vxe_steps::Run(edit, data + 1, size - 1, 100);
  IVXE_Edit::DelEdit(edit);
  if (!diff.empty()) abort();
  return 0;
}
