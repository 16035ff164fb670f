/*
 * Builds a picker's result text and places its pop-up. The format only decides which parts appear;
 * their order, separators and widths are fixed here. Date and time pickers share TimePart, so both
 * write times alike. The functions keep no state and work from their arguments alone.
 */
#include "FormFiller/pickers/PFF_PickText.h"

namespace {

// Qt-notation tokens of each part. A two-digit year and the 12-hour hours
// still name their part: the stored text keeps its one fixed form.
bool HasYear(const QString& f) { return f.contains(QLatin1String("yy")); }
// The search is case-sensitive, which is what keeps months ("MM") apart from minutes ("mm").
bool HasMonth(const QString& f) { return f.contains(QLatin1String("MM")); }
bool HasDay(const QString& f) { return f.contains(QLatin1String("dd")); }
bool HasHour(const QString& f) {
  return f.contains(QLatin1Char('H')) || f.contains(QLatin1Char('h'));
}
bool HasMinute(const QString& f) { return f.contains(QLatin1String("mm")); }
bool HasSecond(const QString& f) { return f.contains(QLatin1String("ss")); }

QString Two(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }
QString Four(int n) { return QString::number(n).rightJustified(4, QLatin1Char('0')); }
const QString kUK = QStringLiteral("UK");

// The separator is written only between parts, so a format without a year gives "03-05" and not
// "-03-05".
void Append(QString& out, const char* separator, bool unknown, const QString& part) {
  if (!out.isEmpty()) out += QLatin1String(separator);
  out += unknown ? kUK : part;
}

QString TimePart(QString out, const QString& format, const QTime& t, const PFF_UnknownParts& u) {
  if (HasHour(format)) Append(out, "", u.hour, Two(t.hour()));
  if (HasMinute(format)) Append(out, ":", u.minute, Two(t.minute()));
  if (HasSecond(format)) Append(out, ":", u.second, Two(t.second()));
  return out;
}

}  // namespace

QString PFF_DateTimePickText(const QString& format, bool withTime, const QDateTime& value,
                             const PFF_UnknownParts& u) {
  const bool dateParts = HasYear(format) || HasMonth(format) || HasDay(format);
  const bool timeParts = HasHour(format) || HasMinute(format) || HasSecond(format);
  QString f = format;
  // Time tokens count only in date-time mode: "HH:mm" stays a time-only format there, but in date
  // mode it falls back to the default date.
  if (!dateParts && !(withTime && timeParts))
    f = withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd");
  const QDate d = value.date();
  QString out;
  if (HasYear(f)) Append(out, "", u.year, Four(d.year()));
  if (HasMonth(f)) Append(out, "-", u.month, Two(d.month()));
  if (HasDay(f)) Append(out, "-", u.day, Two(d.day()));
  if (!withTime) return out;
  // The time is built in a string of its own, so its first part gets no ":" after the date. With
  // the minute unknown, 9:07 on 5 March 2024 gives "2024-03-05 09:UK" for "yyyy-MM-dd HH:mm".
  QString time = TimePart(QString(), f, value.time(), u);
  if (time.isEmpty()) return out;
  return out.isEmpty() ? time : out + QLatin1Char(' ') + time;
}

QString PFF_TimePickText(const QString& format, const QTime& value, const PFF_UnknownParts& u) {
  const bool parts = HasHour(format) || HasMinute(format) || HasSecond(format);
  return TimePart(QString(), parts ? format : QStringLiteral("HH:mm:ss"), value, u);
}

QPoint PFF_PlacePopup(const QPoint& p0, const QPoint& p1, const vx_rect& rect, const QSize& size) {
  const int w = size.width(), h = size.height();
  int x = p0.x() + rect.left + ((rect.right - rect.left) - w) / 2;
  // The left edge is checked last and so wins for a pop-up wider than the parent. With a parent
  // from 100 to 500, a field from 340 to 400 and width 240, x goes from 350 to 260.
  if (x + w > p1.x()) x = p1.x() - w;
  if (x < p0.x()) x = p0.x();
  int y = p0.y() + rect.top;
  if (y + h > p1.y()) y = p1.y() - h;
  if (y < p0.y()) y = p0.y();
  return QPoint(x, y);
}
