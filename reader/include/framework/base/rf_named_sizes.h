// The traditional Chinese named font sizes and the named line widths that
// the annotation and signature dialogs offer.
#ifndef RF_NAMED_SIZES_H
#define RF_NAMED_SIZES_H

#include <QString>
#include <QStringList>

#include "vx/vx_array.h"

// The sixteen translated names ("Chuhao" 42 pt down to "Bahao" 5 pt) and
// their sizes, appended in table order.
void RF_GetFontSizeList(QStringList& names, vx_array_tmpl<float>& sizes);
// The size of a translated name or of its Chinese name as settings files
// hold it ("五号"), exact match; false leaves `size` alone.
bool RF_GetFontSizeFromName(const QString& name, float& size);
// The size two entries further down the table, stopping at the last.
bool RF_GetFontSizeFromName_Smaller(const QString& name, float& size);

// "1 dot" to "12 dot" (translated) and the widths 1 to 12.
void RF_GetLineWidthList(QStringList& names, vx_array_tmpl<int>& widths);
bool RF_GetLineWidthFromName(const QString& name, int& width);

#endif  // RF_NAMED_SIZES_H
