// Labels of the shell's fixed-size forms keep their designed boxes; where
// this machine's font is wider than the designed one, the text is set a
// little smaller instead of being cut off.
#ifndef LUMIVO_FIT_LABELS_H
#define LUMIVO_FIT_LABELS_H

class QWidget;

// Shrinks, in half points down to 6 pt, the font of every label under root
// whose text is wider than its box.
void LV_FitLabelTexts(QWidget* root);

#endif  // LUMIVO_FIT_LABELS_H
