/*
 * Turns usage lines into one scored row per selected user and week, then folds a window of those
 * rows into one chart point per week. InitializeVarnAnalytics parses, filters and sorts the lines,
 * scales the current week by CurrentWeekFactor, scores each row with VarnScore and keeps a running
 * mean per user. DisplayVarnChange clears every row's Merged flag, lets MergeWeeks take and fold
 * the rows of the window, and turns the points into percents, a title and footer lines.
 */
#include "viewer/reports/varn_analytics.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/analytics_lines.h"
#include "viewer/reports/app_analytics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace wd {

namespace {

// Truncated toward zero and held in 32 bits: a damaged value cannot overflow the row.
int32_t Scaled(double value, double factor) {
    // For example, 7.9 x 1.4 = 11.06 gives 11 and -2.7 gives -2; a NaN or infinite product gives
    // 0, and a value beyond int32 is pinned to that limit.
    double v = std::trunc(value * factor);
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

double Finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// A denominator below 1, 0 included, gives no percent: Percent(3, 0) is nullopt, while Percent(3,
// 4) is 75.
std::optional<double> Percent(double a, double b) {
    if (b < 1)
        return std::nullopt;
    return a / b * 100.0;
}

struct ParsedRow {
    AnalyticsWeek Week;
    std::string User;
    TAnalyticsRec Rec;
};

} // namespace

double VarnScore(const TThisVarnRecord &row) {
    double t1 = 0;
    // The term needs default hours and a Mq5 denominator, and it reduces to SessionHours / 40
    // times the Mq5 ratio: 30 h on a 40 h default with 50 of 100 gives 0.75 x 0.5 x 1 = 0.375.
    if (row.DefaultHours > 0 && row.Mq5B >= 1)
        t1 =
            (row.SessionHours / row.DefaultHours) * (double(row.Mq5A) / row.Mq5B) * (row.DefaultHours / 40.0);
    double t3 = Percent(row.Mq3A, row.Mq3B).value_or(0);
    double t4 = Percent(row.Mq4A, row.Mq4B).value_or(0);
    double t5 = Percent(row.Mq5A, row.Mq5B).value_or(0);
    // A missing percent still counts in the divisor of 4: with 0.375 and percents of 50, 80 and 50
    // the score is 180.375 / 4 = 45.09.
    return Finite((t1 + t3 + t4 + t5) / 4.0);
}

ThisVarnRecordList InitializeVarnAnalytics(const StringList &lines, const std::vector<TUsers> &users,
                                           const UserSelection &userChecks, DateTime now, int firstDay) {
    std::vector<ParsedRow> parsed;
    for (const std::string &line : lines.Lines()) {
        std::optional<UsageLineParts> parts = ParseUsageLine(line);
        if (!parts || !UserSelected(users, userChecks, parts->User))
            continue;
        ParsedRow row{parts->Week, parts->User, {}};
        // A measure that does not read counts as 0 rather than as a run's starting value.
        row.Rec.Mq1a = row.Rec.Mq1b = row.Rec.Mq2a = row.Rec.Mq2b = row.Rec.Mq3a = row.Rec.Mq3b = 0;
        row.Rec.Mq4a = row.Rec.Mq4b = row.Rec.Mq5a = row.Rec.Mq5b = 0;
        ParseUsageLineValue(parts->Value, row.Rec);
        parsed.push_back(std::move(row));
    }
    // Sorting by week and then by user keeps each week's rows next to each other, and lo and hi in
    // DisplayVarnChange index this order; the stable sort leaves equal lines in file order.
    std::stable_sort(parsed.begin(), parsed.end(), [](const ParsedRow &a, const ParsedRow &b) {
        if (a.Week != b.Week)
            return a.Week < b.Week;
        return CompareText(a.User, b.User) < 0;
    });

    ThisVarnRecordList rows;
    // Row 0 never holds data; MergeWeeks starts at lo + 1, so lo = 0 still takes the first real
    // row.
    TThisVarnRecord placeholder;
    placeholder.User = "Place_Holder";
    rows.push_back(placeholder);
    struct Running {
        double Sum = 0;
        int Count = 0;
    };
    std::map<std::string, Running> running;
    for (const ParsedRow &p : parsed) {
        // Session hours are scaled but not truncated, while the count measures are truncated into
        // int32 by Scaled.
        const double factor = CurrentWeekFactor(p.Week, now, firstDay);
        TThisVarnRecord row;
        row.User = QString::fromStdString(p.User);
        row.Year = p.Week.Year;
        row.Week = p.Week.Week;
        row.SessionHours = Finite(p.Rec.Mq1a * factor);
        auto user =
            std::find_if(users.begin(), users.end(), [&](const TUsers &u) { return u.Name == p.User; });
        // The line was taken for an Active user whose name differs only in case: that user's hours.
        if (user == users.end())
            user = std::find_if(users.begin(), users.end(), [&](const TUsers &u) {
                return u.Status == "Active" && SameText(u.Name, p.User);
            });
        // When no user matches, DefaultHours is not set here; VarnScore's session term and the
        // chart's session percent are both used only when it is above 0.
        if (user != users.end())
            row.DefaultHours = user->WeekHours;
        row.Mq2A = Scaled(p.Rec.Mq2a, factor);
        row.Mq2B = Scaled(p.Rec.Mq2b, factor);
        row.Mq3A = Scaled(p.Rec.Mq3a, factor);
        row.Mq3B = Scaled(p.Rec.Mq3b, factor);
        row.Mq4A = Scaled(p.Rec.Mq4a, factor);
        row.Mq4B = Scaled(p.Rec.Mq4b, factor);
        row.Mq5A = Scaled(p.Rec.Mq5a, factor);
        row.Mq5B = Scaled(p.Rec.Mq5b, factor);
        row.Score = VarnScore(row);
        // The running score is keyed by the exact user text and follows week order, so scores of
        // 40 and then 60 give running scores of 40 and 50.
        Running &r = running[p.User];
        r.Sum += row.Score;
        ++r.Count;
        row.RunningScore = r.Sum / r.Count;
        rows.push_back(row);
    }
    return rows;
}

namespace {

bool SameWeek(const TThisVarnRecord &a, const TThisVarnRecord &b) {
    return a.Year == b.Year && a.Week == b.Week;
}

// Folds one more user's row into a week's point: scores as (point + row) / (folds + 1), hours and
// counts summed.
void FoldInto(TThisVarnRecord &point, const TThisVarnRecord &row, int folds) {
    point.Score = (point.Score + row.Score) / (folds + 1);
    point.RunningScore = (point.RunningScore + row.RunningScore) / (folds + 1);
    point.SessionHours += row.SessionHours;
    point.DefaultHours += row.DefaultHours;
    point.Mq3A += row.Mq3A;
    point.Mq3B += row.Mq3B;
    point.Mq4A += row.Mq4A;
    point.Mq4B += row.Mq4B;
    point.Mq5A += row.Mq5A;
    point.Mq5B += row.Mq5B;
}

// The window's rows as points: each row not yet taken starts a point, and every pass folds the
// next untaken row of each point's week (up to hi) into it, so a week of three users scores
// ((s1 + s2) / 2 + s3) / 2.
QVector<TThisVarnRecord> MergeWeeks(ThisVarnRecordList &rows, int lo, int hi) {
    // last is hi, or the final row when hi is 0. When hi is above 0 and a later row has hi's week,
    // last moves to the final such row.
    const int lastIndex = int(rows.size()) - 1;
    int last = hi == 0 ? lastIndex : hi;
    for (int j = lastIndex; j > hi && hi > 0; --j)
        if (SameWeek(rows[j], rows[hi])) {
            last = j;
            break;
        }
    QVector<TThisVarnRecord> points;
    for (int p = lo + 1; p <= last; ++p) {
        // When last differs from hi, the walk stops on reaching hi, so only rows below hi can
        // start a point.
        if (p >= hi && hi != last)
            break;
        if (!rows[p].Merged) {
            rows[p].Merged = true;
            points.push_back(rows[p]);
        }
        int folds = 0;
        // Each pass folds at most one more untaken row of the point's week, taken from lo + 1 to
        // hi, into each point; a row taken here is not made a point when p reaches it.
        for (TThisVarnRecord &point : points) {
            for (int j = lo + 1; j <= hi; ++j) {
                TThisVarnRecord &row = rows[j];
                if (row.Merged || !SameWeek(row, point))
                    continue;
                row.Merged = true;
                ++folds;
                FoldInto(point, row, folds);
                break;
            }
        }
    }
    return points;
}

} // namespace

VarnChartModel DisplayVarnChange(ThisVarnRecordList &rows, int lo, int hi, const QString &note,
                                 const UserSelection &userChecks) {
    VarnChartModel model;
    // Without this, flags left by an earlier window would keep rows out of this one.
    for (TThisVarnRecord &row : rows)
        row.Merged = false;
    const int lastIndex = int(rows.size()) - 1;
    // Both indexes are pinned to the rows; with no rows they become 0 and no point is made.
    lo = std::clamp(lo, 0, std::max(0, lastIndex));
    hi = std::clamp(hi, 0, std::max(0, lastIndex));
    const QVector<TThisVarnRecord> points = MergeWeeks(rows, lo, hi);

    // Rises are counted from the third point on: the first to second rise never starts a run.
    int run = 0;
    for (int i = 0; i < points.size(); ++i) {
        const TThisVarnRecord &p = points[i];
        VarnPoint point;
        point.X = i;
        point.Label = WeekLabel(AnalyticsWeek{p.Year, p.Week});
        point.Score = p.Score;
        point.RunningScore = p.RunningScore;
        if (p.DefaultHours > 0)
            point.SessionPercent = p.SessionHours / p.DefaultHours * 100.0;
        point.ProductionEngaged = Percent(p.Mq3A, p.Mq3B);
        point.DocumentEngaged = Percent(p.Mq4A, p.Mq4B);
        point.ProductionShare = Percent(p.Mq5A, p.Mq5B);
        // For scores 5, 6, 7 and 8, run is 0, 0, 1 and 2; a fall or an equal score sets it back to
        // 0.
        if (i >= 2 && point.Score > model.Points.back().Score)
            ++run;
        else
            run = 0;
        // The left axis stays at least 100 and rises to 10 above the highest session percent, so
        // 120% gives 130.
        if (point.SessionPercent)
            model.LeftMaximum = std::max(model.LeftMaximum, *point.SessionPercent + 10.0);
        model.Points.push_back(point);
    }

    if (lo == hi)
        model.Title = "Requires more than one week of data to display graph.";
    if (!note.isEmpty())
        model.Footer << note;
    model.Footer << QString::fromStdString(UsersInGraphText(userChecks));
    // Only the rises still running at the last point are reported, and only when there are at
    // least 2.
    if (lo != hi && run >= 2)
        model.Footer << QString("%1 weeks of consecutive score increases.").arg(run);
    // This line is written even when lo == hi, because the points are cleared only after the
    // footer is built.
    if (!model.Points.isEmpty()) {
        const VarnPoint &lastPoint = model.Points.back();
        model.Footer << "Week " + QString::number(points.back().Week) +
                            " Score =  " + QString::fromStdString(FormatFloat("0.00", lastPoint.Score)) +
                            " Running Score =" +
                            QString::fromStdString(FormatFloat("0.00", lastPoint.RunningScore));
    }
    if (lo == hi)
        model.Points.clear();
    return model;
}

} // namespace wd
