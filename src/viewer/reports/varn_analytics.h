// The weekly score from the usage lines: one row per user and week with its score and running
// score, and the chart model that folds each week's users into one point.
#pragma once

#include "platform/settings/string_list.h"
#include "platform/time/datetime.h"
#include "viewer/reports/analytics_records.h"
#include "viewer/reports/analytics_selection.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace wd {

// Score of one user's week: the mean of the session term (a plain ratio) and the three percents.
double VarnScore(const TThisVarnRecord &row);

// Row 0 is the placeholder "Place_Holder"; the selected users' rows follow in (year, week, user)
// order. The current analytics week is extrapolated to seven days (CurrentWeekFactor, with the
// calendar's first day).
ThisVarnRecordList InitializeVarnAnalytics(const StringList &lines, const std::vector<TUsers> &users,
                                           const UserSelection &userChecks, DateTime now, int firstDay);

struct VarnPoint {
    int X = 0;
    QString Label;
    std::optional<double> SessionPercent; // none without default hours
    double RunningScore = 0;
    std::optional<double> ProductionEngaged; // Mq3, none without a denominator
    std::optional<double> DocumentEngaged;   // Mq4
    std::optional<double> ProductionShare;   // Mq5
    double Score = 0;
};

struct VarnChartModel {
    QString Title = "Weekly Progress Tracker";
    QVector<VarnPoint> Points;
    double LeftMaximum = 100;
    QStringList Footer;
};

// The rows lo + 1 up to hi (all of hi's week when hi is its last row), one point per week: hours
// and counts summed, each further user's score and running score folded in as (combined + new) / 2.
// Marks the rows taken as Merged (the flags of all rows are cleared first).
VarnChartModel DisplayVarnChange(ThisVarnRecordList &rows, int lo, int hi, const QString &note,
                                 const UserSelection &userChecks);

} // namespace wd
