// The text a date or time picker hands to its field: the parts the field's
// format names, always in the order year-month-day hour:minute:second with
// four-digit years and 24-hour hours, "UK" in place of a part marked
// unknown. Where the pop-up goes under its field.
#ifndef PFF_PICKTEXT_H
#define PFF_PICKTEXT_H

#include <QDateTime>
#include <QPoint>
#include <QSize>
#include <QString>

#include "vx/vx_coordinates.h"

struct PFF_UnknownParts {
  bool year = false, month = false, day = false;
  bool hour = false, minute = false, second = false;
};

// `withTime` adds the time parts. A format that names none of the parts
// of the mode counts as the mode's default ("yyyy-MM-dd", "yyyy-MM-dd
// HH:mm:ss"), so OK never empties a field by accident.
QString PFF_DateTimePickText(const QString& format, bool withTime, const QDateTime& value,
                             const PFF_UnknownParts& unknown);
// Hour, minute and second; a format without any counts as "HH:mm:ss".
QString PFF_TimePickText(const QString& format, const QTime& value,
                         const PFF_UnknownParts& unknown);

// The global top-left corner of a pop-up of `size` over the field `rect`
// (parent coordinates) of a parent whose corners are `parentTopLeft` and
// `parentBottomRight` on the screen: centred on the field, its top on the
// field's top, pulled inside the parent's right and bottom edges, and
// never left of or above the parent.
QPoint PFF_PlacePopup(const QPoint& parentTopLeft, const QPoint& parentBottomRight,
                      const vx_rect& rect, const QSize& size);

#endif  // PFF_PICKTEXT_H
