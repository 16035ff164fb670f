// The markup library's path builders: ellipses, arcs, rectangles, rounded
// rectangles, line endings and cloudy borders. They are the engine's
// (pdf/pdf_annot_paths.h), so that the engine draws annotations without an
// appearance with the same paths the markup library writes.
#ifndef READER_INCLUDE_FRAMEWORK_RF_APGENERATOR_H
#define READER_INCLUDE_FRAMEWORK_RF_APGENERATOR_H

#include "pdf/pdf_annot_paths.h"

class CMKA_APGenerator : public pdf_annot_paths {};

#endif  // READER_INCLUDE_FRAMEWORK_RF_APGENERATOR_H
