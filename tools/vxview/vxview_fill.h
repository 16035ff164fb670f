// What the viewer window hands to the form being filled: the keys beyond
// typing.
#ifndef VXVIEW_FILL_H
#define VXVIEW_FILL_H

class CRF_Document;

// A key press for the document (Qt key code, flags 0x1 Shift, 0x2 Ctrl,
// 0x4 Alt): Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (the drawing
// tool's strokes or the open field's own typing first, then the document's
// steps); Ctrl+A, C, V and X go to the
// focused field; Return, Enter, Escape and
// Backspace reach the focused field as key down and then as character.
// True when taken.
bool VXV_FormKey(CRF_Document* doc, int key, unsigned flags);

// The caret of the focused field's open editor, -1 without one; and the
// caret put back there with nothing selected once the field is focused
// again (a save leaves and refocuses it).
int VXV_FieldCaret(CRF_Document* doc);
void VXV_PutFieldCaret(CRF_Document* doc, int caret);

#endif  // VXVIEW_FILL_H
