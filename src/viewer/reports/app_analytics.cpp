/*
 * Turns the timer's application analytics lines into rows, and the rows into chart models.
 * ForEachSelectedItem is the one walk over the lines: it keeps the selected users' lines in the
 * weeks asked for and hands each item with elapsed counts to a visitor. InitializeBalloonAnalytics
 * sums those items per program; InitializeTrendAnalytics sums them per week, or keeps one row per
 * item in upload mode. FinishAppRows then turns raw counts into whole minutes and a percentage.
 * BuildBubbleChart and BuildTrendChart read the finished rows, with the calendar helpers, to
 * place, size, colour and label the points.
 */
#include "viewer/reports/app_analytics.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/analytics_lines.h"

#include <algorithm>
#include <map>
#include <set>

namespace wd {

namespace {

// FinishAppRows divides raw counts by this to get whole minutes: 1300 counts give 2 minutes, with
// the rest dropped.
constexpr int64_t kCountsPerMinute = 540;
constexpr char kOneWeekTitle[] = "Requires more than one week of data to display graph.";

QString Q(const std::string &s) {
    return QString::fromStdString(s);
}

// Every program of the table counts as a production program here; the table's Production flag
// is for the timer's analytics lines, not for this split.
std::set<std::string> LowerNames(const std::vector<TAppRecord> &apps) {
    std::set<std::string> names;
    for (const TAppRecord &app : apps)
        names.insert(LowerCase(app.Name));
    return names;
}

// The program table decides the split: Production takes names in it, NonProduction takes names not
// in it.
bool IncludedByClass(AppClass cls, const std::set<std::string> &production, const std::string &name) {
    switch (cls) {
    case AppClass::All:
        return true;
    case AppClass::Production:
        return production.count(name) != 0;
    case AppClass::NonProduction:
        return production.count(name) == 0;
    }
    return false;
}

// The selected single programs: checked captions that name a program of the table.
std::set<std::string> CheckedTableNames(const std::vector<TAppRecord> &apps, const AppChecks &checks) {
    std::set<std::string> names;
    for (const TAppRecord &app : apps)
        for (const std::string &caption : checks.Checked)
            if (SameText(caption, app.Name))
                names.insert(LowerCase(app.Name));
    return names;
}

// The checks are tried in order: All takes every program, and Production takes table programs.
// NonProduction then settles the rest, taking only names outside the table; Production alone
// refuses the rest. With no class checked, only the single programs picked by name count.
bool IncludedByChecks(const AppChecks &checks, const std::set<std::string> &production,
                      const std::set<std::string> &single, const std::string &name) {
    if (checks.All)
        return true;
    if (checks.Production && production.count(name))
        return true;
    if (checks.NonProduction)
        return production.count(name) == 0;
    if (checks.Production)
        return false;
    return single.count(name) != 0;
}

// A key that does not parse gives a default-constructed week.
AnalyticsWeek WeekOfKey(const std::string &key) {
    return ParseAnalyticsWeekKey(key).value_or(AnalyticsWeek{});
}

// Walks the selected users' lines of the weeks taken: visit(parts, lower-case name, counts) per
// item with elapsed time.
template <typename Weeks, typename F>
void ForEachSelectedItem(const StringList &lines, const std::vector<TUsers> &users,
                         const UserSelection &userChecks, Weeks &&takesWeek, F &&visit) {
    // A line is skipped when its key does not parse, its week is not taken or its user is not
    // selected; items with no active ticks are skipped too, so no row starts from an item without
    // elapsed time.
    for (const std::string &line : lines.Lines()) {
        std::optional<AppLineParts> parts = ParseAppLine(line);
        if (!parts || !takesWeek(parts->Week) || !UserSelected(users, userChecks, parts->User))
            continue;
        for (const AppItemCounts &item : ParseAppCounts(parts->Items))
            if (item.Counts.ActiveTicks > 0)
                visit(*parts, LowerCase(item.Name), item.Counts);
    }
}

void AddCounts(TThisAppRecord &row, CountPair counts) {
    row.Engaged += counts.InputWeight;
    row.Elapsed += counts.ActiveTicks;
}

QString PeriodText(DisplayPeriod period, CalendarRange range) {
    if (period == DisplayPeriod::YearToDate)
        return " YTD";
    const CalendarWeeks weeks = WeeksOfCalendar(range);
    if (weeks.First == weeks.Last)
        return QString(" Week %1").arg(weeks.First);
    return QString(" Week %1 to Week %2").arg(weeks.First).arg(weeks.Last);
}

QString Fmt(const char *pattern, double v) {
    return Q(FormatFloat(pattern, v));
}

} // namespace

QString AppClassText(AppClass cls) {
    switch (cls) {
    case AppClass::All:
        return "All Applications";
    case AppClass::Production:
        return "Production Applications";
    case AppClass::NonProduction:
        return "Non-Production Applications";
    }
    return {};
}

CalendarWeeks WeeksOfCalendar(CalendarRange range) {
    CalendarWeeks weeks;
    int month, day;
    DecodeDate(range.Date, weeks.Year, month, day);
    weeks.First = WeekOfYear(range.Date);
    weeks.Last = WeekOfYear(range.EndDate);
    // With FirstDay 0, a range starting on day 1 of the week counts from the next week number, and
    // the last week is raised to at least the first so the range never runs backwards.
    if (range.FirstDay == 0 && DayOfWeek(range.Date) == 1) {
        ++weeks.First;
        weeks.Last = std::max(weeks.Last, weeks.First);
    }
    return weeks;
}

bool WeekInPeriod(AnalyticsWeek week, DisplayPeriod period, CalendarRange range) {
    const CalendarWeeks weeks = WeeksOfCalendar(range);
    if (period == DisplayPeriod::YearToDate)
        return week.Year == weeks.Year;
    int endYear, month, day;
    // For a range from week 50 of one year to week 2 of the next, weeks 50 and up of the first
    // year, any whole years between, and weeks up to 2 of the end year are all taken.
    DecodeDate(range.EndDate, endYear, month, day);
    // Across the new year the last week belongs to the later year, not below the first week of
    // the earlier one: both years' parts count, else the selection would find nothing.
    if (endYear > weeks.Year)
        return (week.Year == weeks.Year && week.Week >= weeks.First) ||
               (week.Year > weeks.Year && week.Year < endYear) ||
               (week.Year == endYear && week.Week <= weeks.Last);
    return week.Year == weeks.Year && weeks.First <= week.Week && week.Week <= weeks.Last;
}

void FinishAppRows(ThisAppRecordList &rows) {
    for (TThisAppRecord &row : rows) {
        // The percentage comes from the raw counts before the division: Engaged 1000 over Elapsed
        // 2000 gives 50%, after which the two become 1 and 3 minutes by whole division.
        row.EngagedPercent = row.Elapsed > 0 ? 100.0 * double(row.Engaged) / double(row.Elapsed) : 0.0;
        row.Engaged /= kCountsPerMinute;
        row.Elapsed /= kCountsPerMinute;
    }
}

ThisAppRecordList InitializeBalloonAnalytics(const StringList &lines, const std::vector<TUsers> &users,
                                             const UserSelection &userChecks,
                                             const std::vector<TAppRecord> &apps, const AppChecks &appChecks,
                                             DisplayPeriod period, CalendarRange range) {
    const std::set<std::string> production = LowerNames(apps);
    const std::set<std::string> single = CheckedTableNames(apps, appChecks);
    ThisAppRecordList rows;
    std::map<std::string, int> rowOf;
    ForEachSelectedItem(
        lines, users, userChecks, [&](AnalyticsWeek week) { return WeekInPeriod(week, period, range); },
        [&](const AppLineParts &, const std::string &name, CountPair counts) {
            if (!IncludedByChecks(appChecks, production, single, name))
                return;
            // Rows are keyed by the lower-case name, so each program gets one row summing every
            // selected user and week; the row keeps the place of the program's first item.
            auto [at, added] = rowOf.emplace(name, rows.size());
            if (added) {
                TThisAppRecord row;
                row.App = Q(name);
                rows.push_back(row);
            }
            AddCounts(rows[at->second], counts);
        });
    FinishAppRows(rows);
    return rows;
}

ThisAppRecordList InitializeTrendAnalytics(const StringList &lines, const std::vector<TUsers> &users,
                                           const UserSelection &userChecks,
                                           const std::vector<TAppRecord> &apps, AppClass cls,
                                           bool uploadMode) {
    const std::set<std::string> monitored = LowerNames(apps);
    ThisAppRecordList rows;
    std::map<AnalyticsWeek, int> rowOf;
    // Texts shared between rows: one per program and the current line's user.
    std::map<std::string, QString> appText;
    std::string lastUser;
    QString userText;
    ForEachSelectedItem(
        lines, users, userChecks, [](AnalyticsWeek) { return true; },
        [&](const AppLineParts &parts, const std::string &name, CountPair counts) {
            // Upload mode keeps every table program whatever cls says, and skips the rest.
            bool included = uploadMode ? monitored.count(name) != 0 : IncludedByClass(cls, monitored, name);
            if (!included)
                return;
            int at = rows.size();
            if (!uploadMode) {
                // Outside upload mode there is one row per week: the first included item of a week
                // creates it and fixes its User and App, and later items only add counts. Upload
                // mode pushes a row for every item.
                auto [found, added] = rowOf.emplace(parts.Week, at);
                at = found->second;
                if (!added) {
                    AddCounts(rows[at], counts);
                    return;
                }
            }
            TThisAppRecord row;
            // The user text is rebuilt only when the line's user changes, so consecutive rows of
            // one user share one QString, as rows of one program share appText's.
            if (userText.isEmpty() || lastUser != parts.User) {
                lastUser = parts.User;
                userText = Q(parts.User);
            }
            row.User = userText;
            auto app = appText.try_emplace(name, Q(name)).first;
            row.App = app->second;
            row.Week = parts.Week.Week;
            row.Year = parts.Week.Year;
            AddCounts(row, counts);
            rows.push_back(row);
        });
    // Weeks sort by year, then week; the stable sort keeps ties in the order they were first met.
    // Upload rows stay in line order.
    if (!uploadMode)
        std::stable_sort(rows.begin(), rows.end(), [](const TThisAppRecord &a, const TThisAppRecord &b) {
            return AnalyticsWeek{a.Year, a.Week} < AnalyticsWeek{b.Year, b.Week};
        });
    FinishAppRows(rows);
    return rows;
}

QColor BubbleColor(int weight) {
    weight = std::clamp(weight, 0, 100);
    auto mix = [weight](int first, int second) {
        // Weight 100 gives the first colour's channel and 0 the second's: at weight 50, red is
        // round((223 * 50 + 65 * 50) / 100) = 144.
        return int(Round(double(first * weight + second * (100 - weight)) / 100.0));
    };
    return QColor(mix(223, 65), mix(121, 182), mix(140, 208));
}

int BubbleWeight(double percent, double overallPercent, int colorBase) {
    if (colorBase == 0)
        return 100;
    // For example, percent 30 with colorBase 120 gives trunc(25) = 25; if 30 is at or below the
    // overall percentage the weight flips to 75.
    int weight = int(Trunc(100.0 * percent / colorBase));
    if (percent <= overallPercent)
        weight = 100 - weight;
    return std::clamp(weight, 0, 100);
}

BubbleChartModel BuildBubbleChart(const ThisAppRecordList &rows, int minimumMinutes,
                                  const AppChecks &appChecks, DisplayPeriod period, CalendarRange range) {
    BubbleChartModel model;
    // Each checked class adds a title line; with none checked, the single-program title stands
    // alone.
    if (appChecks.All)
        model.Title << "All Applications Engagement";
    if (appChecks.Production)
        model.Title << "Production Applications Engagement";
    if (appChecks.NonProduction)
        model.Title << "Non-Production Applications Engagement";
    if (model.Title.isEmpty())
        model.Title << "Selected Production Applications Engagement";
    model.Title[0] += PeriodText(period, range);

    QVector<const TThisAppRecord *> selected;
    // Elapsed is already in whole minutes here, so the minimum compares minute to minute.
    for (const TThisAppRecord &row : rows)
        if (row.Elapsed >= minimumMinutes)
            selected.push_back(&row);
    if (selected.isEmpty()) {
        model.EmptyNote = rows.isEmpty()
                              ? "No program of the selected users was used in this period."
                              : "No program of the selected users reaches the minimum time in this "
                                "period.";
        return model;
    }

    double largest = 0, sumElapsed = 0, sumPercent = 0, totalEngaged = 0;
    for (const TThisAppRecord *row : selected) {
        largest = std::max(largest, row->Elapsed / 60.0);
        sumElapsed += row->Elapsed / 60.0;
        sumPercent += row->EngagedPercent;
        totalEngaged += row->Engaged / 60.0;
    }
    const double count = selected.size();
    const double mean = sumElapsed / count;
    const double meanPercent = sumPercent / count;
    const double totalElapsed = sumElapsed;
    // Rows below a minute leave nothing to scale or compare by.
    if (largest <= 0 || totalElapsed <= 0) {
        model.Title << "Engaged: 0 Hrs. Elapsed: 0 Hrs. (n/a)";
        model.EmptyNote = "Each program of the selected users ran less than a minute in this period.";
        return model;
    }
    // overall is weighted by time, total engaged hours over total elapsed hours, unlike
    // meanPercent, the plain mean of the rows' percentages.
    const double overall = totalEngaged / totalElapsed * 100.0;
    // For overall 40% and meanPercent 50%, colorBase is trunc(80) = 80; it is 0 when every
    // percentage is 0, which makes every weight 100.
    const int colorBase = meanPercent > 0 ? int(Trunc(overall / meanPercent * 100.0)) : 0;

    for (const TThisAppRecord *row : selected) {
        Bubble bubble;
        bubble.X = row->Elapsed / 60.0;
        // X is hours and Y is the percentage times 20; the largest program's radius is 10, and the
        // others' radii are in proportion to their time.
        bubble.Y = row->EngagedPercent * 20.0;
        bubble.Radius = row->Elapsed / largest * 10.0;
        bubble.Color = BubbleColor(BubbleWeight(row->EngagedPercent, overall, colorBase));
        // Under an hour the time shows in minutes, otherwise in hours with one decimal; "\r" puts
        // the figures under the name.
        QString time = row->Elapsed < 60 ? QString::number(row->Elapsed) + " Mins"
                                         : Fmt("0.0", row->Elapsed / 60.0) + " Hours";
        bubble.Label = row->App + "\r" + Fmt("00", row->EngagedPercent) + "% " + time;
        model.Bubbles.push_back(bubble);
    }
    Bubble meanBubble;
    meanBubble.X = mean;
    meanBubble.Y = overall * 20.0;
    // The mean bubble's radius uses a scale of 600 instead of the programs' 10.
    meanBubble.Radius = mean / largest * 600.0;
    meanBubble.Color = Qt::white;
    meanBubble.Label = "Mean \r" + Fmt("00", overall) + "% " +
                       (mean >= 1 ? Fmt("0.0", mean) + " Hours" : Fmt("0", mean * 60.0) + " Mins");
    model.Mean = meanBubble;
    model.Title << "Engaged: " + Fmt("0", totalEngaged) + " Hrs. Elapsed: " + Fmt("0", totalElapsed) +
                       " Hrs. (" + Fmt("0", overall) + "%)";
    return model;
}

double CurrentWeekFactor(AnalyticsWeek week, DateTime now, int firstDay) {
    // The year counts too: the same week number of another year is not the current week.
    if (week != WeekOfKey(AnalyticsWeekKey(now)))
        return 1.0;
    // The current week's hours are scaled up to a whole week by the days gone: day 4 with firstDay
    // 1 gives 7 / 3, about 2.33; a count of 0 or less leaves the factor at 1.
    const int dayCount = DayOfWeek(now) - firstDay;
    return dayCount > 0 ? 7.0 / dayCount : 1.0;
}

QString WeekLabel(AnalyticsWeek week) {
    QString label = QString::number(week.Week);
    // Only weeks 2, 25 and 51 add their year on a second line.
    if (week.Week == 2 || week.Week == 25 || week.Week == 51)
        label += "\r" + QString::number(week.Year);
    return label;
}

TrendChartModel BuildTrendChart(const ThisAppRecordList &rows, const TrendView &view) {
    TrendChartModel model;
    model.Title = "Weekly Engagement Trend (" + AppClassText(view.Class) + ")";
    double runningSum = 0;
    int selectedIndex = 0;
    int run = 0;
    // The run compares each selected week from the third on with the week before it, also where
    // that one lies before the window: a rise from the first week to the second never counts.
    std::optional<double> previousPercent;
    for (int i = 0; i < rows.size(); ++i) {
        const TThisAppRecord &row = rows[i];
        // Rows under the minimum are left out entirely: they take no x, add nothing to the running
        // sum and are not a previous week for the run.
        if (row.Elapsed < view.MinimumMinutes)
            continue;
        // Lo and Hi are indices over all rows, not x positions; the loop stops at the first
        // selected row past Hi.
        if (i > view.Hi)
            break;
        runningSum += row.EngagedPercent;
        const int x = selectedIndex++;
        const AnalyticsWeek week{row.Year, row.Week};
        const double factor = CurrentWeekFactor(week, view.Now, view.FirstDay);
        std::optional<double> percent;
        if (row.Elapsed > 0)
            percent = double(row.Engaged) / double(row.Elapsed) * 100.0;
        const std::optional<double> before = previousPercent;
        previousPercent = percent;
        // Rows before Lo still take x positions, count toward the running sum and give the
        // previous percentage for the first drawn week, but draw nothing.
        if (i < view.Lo)
            continue;
        // The run counts rises in a row and restarts at 0 at any week without a rise or without a
        // percentage, so the footer reports only the run that reaches the last drawn week.
        if (x >= 2 && percent && before && *percent > *before)
            ++run;
        else
            run = 0;
        TrendPoint point;
        point.X = x;
        point.Label = WeekLabel(week);
        // Both hours take the same factor, so the point's percentage stays that of the raw counts.
        point.EngagedHours = row.Engaged / 60.0 * factor;
        point.ElapsedHours = row.Elapsed / 60.0 * factor;
        if (point.ElapsedHours > 0)
            point.EngagedPercent = point.EngagedHours / point.ElapsedHours * 100.0;
        // The running percentage is the mean of the rows' percentages over all x + 1 selected
        // weeks so far, including those before Lo.
        point.RunningPercent = runningSum / (x + 1);
        model.Points.push_back(point);
    }
    if (!view.Note.isEmpty())
        model.Footer << view.Note;
    model.Footer << Q(UsersInGraphText(view.Users));
    if (run >= 2)
        model.Footer << QString("%1 consecutive weeks of increased engagement (Avg %).").arg(run);
    // A chart with a single point swaps its title for the note that more weeks are needed.
    if (model.Points.size() == 1)
        model.Title = kOneWeekTitle;
    return model;
}

int AdjustedUpperHandle(int upper, int rowCount) {
    // The handle is capped at the last row index, and at 0 when there are no rows.
    int last = std::max(0, rowCount - 1);
    return upper < last ? upper : last;
}

} // namespace wd
