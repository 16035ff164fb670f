// The modules a full reader loads, in one place: the client and the
// README's reader window install the same set, so that a form behaves
// alike in both.
#ifndef RM_MODULES_H
#define RM_MODULES_H

// Puts every module of the client into the reader's module table: the form
// filler and designer, file-select fields, signatures, the annotation modules (markup,
// free text, lines, ink, attachments) and the form-script engine. Readers
// made afterwards load them all. Idempotent.
void RM_InstallReaderModules();

#endif  // RM_MODULES_H
