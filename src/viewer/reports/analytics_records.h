// Rows the weekly analytics computations produce. The charts draw them and the analytics
// service upload sends them, so both sides share these plain records.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

namespace wd {

// One accumulated row of application counts: per application for a period, per week for the
// trend, or per line item when computed for an upload.
struct TThisAppRecord {
    QString User; // as written in the line; empty for the per-application period computation
    QString App;  // exe name, lower case
    int32_t Week = 0;
    int32_t Year = 0;
    int64_t Engaged = 0; // counts while accumulating, whole minutes after the final pass
    int64_t Elapsed = 0;
    double EngagedPercent = 0.0;
};

// One user's week of usage figures with its score.
struct TThisVarnRecord {
    bool Merged = false; // taken into a chart point by the drawing
    double Score = 0.0;
    double RunningScore = 0.0;
    double SessionHours = 0.0;
    double DefaultHours = 0.0; // 0 when the user is not in the users table
    int32_t MemberId = 0;      // set by the upload
    int32_t Mq2A = 0, Mq2B = 0;
    int32_t Mq3A = 0, Mq3B = 0;
    int32_t Mq4A = 0, Mq4B = 0;
    int32_t Mq5A = 0, Mq5B = 0;
    QString ChangeText; // "from <old> to <new>", set by the upload
    QString User;
    int32_t Week = 0;
    int32_t Year = 0;
};

using ThisAppRecordList = QVector<TThisAppRecord>;
// Element 0 is a placeholder whose User is "Place_Holder"; user rows start at index 1.
using ThisVarnRecordList = QVector<TThisVarnRecord>;

} // namespace wd
