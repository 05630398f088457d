// Day serials (days since 1899-12-30, as the stores and records count them) as Qt's dates, for
// the calendar and the day rows.
#pragma once

#include <QDate>

namespace wd {

inline QDate DateOfSerial(int serial) {
    return QDate(1899, 12, 30).addDays(serial);
}

inline int SerialOfDate(const QDate &date) {
    return static_cast<int>(QDate(1899, 12, 30).daysTo(date));
}

} // namespace wd
