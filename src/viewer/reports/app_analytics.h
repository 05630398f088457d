// Application analytics from the weekly application lines: per-application rows of a period for
// the engagement bubbles, per-week rows for the trend, per-item rows for the service upload, and
// the chart models drawn from them. Texts use "\r" where a chart breaks the line.
#pragma once

#include "platform/settings/string_list.h"
#include "platform/time/datetime.h"
#include "shared/analytics_lines.h"
#include "viewer/main/core/app_tables.h"
#include "viewer/reports/analytics_records.h"
#include "viewer/reports/analytics_selection.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace wd {

// Classes of programs: Production = table entries marked production; Non-Production = every other
// program, listed or not.
enum class AppClass { All, Production, NonProduction };
QString AppClassText(AppClass cls); // "All Applications", ...

// Checks of the page's application list.
struct AppChecks {
    bool All = false;                 // "All Applications"
    bool Production = false;          // "Production Applications"
    bool NonProduction = false;       // "Non-Production Applications"
    std::vector<std::string> Checked; // captions of the checked single programs
};

enum class DisplayPeriod { Calendar, YearToDate };

// The main window's calendar selection and the calendar's first day of the week.
struct CalendarRange {
    DateTime Date = 0;
    DateTime EndDate = 0;
    int FirstDay = 0; // 0 Sunday .. 6 Saturday
};

// The weeks of a selection: WeekOfYear of its first and last day, in the year of its first day;
// a calendar whose weeks start on Sunday moves a Sunday's first week on by one.
struct CalendarWeeks {
    int Year = 0;
    int First = 0;
    int Last = 0;
};
CalendarWeeks WeeksOfCalendar(CalendarRange range);

// Whether a week counts for the period: the calendar's weeks, or with YTD every week of its year.
// A selection that runs into a later year also takes that year's weeks up to its last day's.
bool WeekInPeriod(AnalyticsWeek week, DisplayPeriod period, CalendarRange range);

// 540 counts make a minute; the percent comes from the counts.
void FinishAppRows(ThisAppRecordList &rows);

// One row per program with elapsed time in the period, for the selected users and programs.
ThisAppRecordList InitializeBalloonAnalytics(const StringList &lines, const std::vector<TUsers> &users,
                                             const UserSelection &userChecks,
                                             const std::vector<TAppRecord> &apps, const AppChecks &appChecks,
                                             DisplayPeriod period, CalendarRange range);

// Trend: one row per week of the selected users' programs of the class, in (year, week) order.
// Upload: one row per item of a monitored program, user and week as written, every user that
// the selection takes.
ThisAppRecordList InitializeTrendAnalytics(const StringList &lines, const std::vector<TUsers> &users,
                                           const UserSelection &userChecks,
                                           const std::vector<TAppRecord> &apps, AppClass cls,
                                           bool uploadMode);

struct Bubble {
    double X = 0;      // elapsed hours
    double Y = 0;      // engaged percent x 20
    double Radius = 0; // 600 for the largest program
    QColor Color;
    QString Label;
};

struct BubbleChartModel {
    QStringList Title;
    QVector<Bubble> Bubbles;
    std::optional<Bubble> Mean;
    QString EmptyNote; // why there is no bubble (empty: the rows were not computed yet)
};

// Colour of a bubble between the two engagement colours; weight 100 is the first.
QColor BubbleColor(int weight);
// The weight of a program's percent against the overall percent and the colour base.
int BubbleWeight(double percent, double overallPercent, int colorBase);

BubbleChartModel BuildBubbleChart(const ThisAppRecordList &rows, int minimumMinutes,
                                  const AppChecks &appChecks, DisplayPeriod period, CalendarRange range);

struct TrendPoint {
    int X = 0;
    QString Label; // week, with "\r" and the year for weeks 2, 25 and 51
    double EngagedHours = 0;
    double ElapsedHours = 0;
    std::optional<double> EngagedPercent; // none without elapsed hours
    double RunningPercent = 0;
};

struct TrendChartModel {
    QString Title;
    QVector<TrendPoint> Points;
    QStringList Footer;
};

struct TrendView {
    int MinimumMinutes = 15;
    AppClass Class = AppClass::All;
    int Lo = 0, Hi = 0; // week window over the rows
    QString Note;
    UserSelection Users;
    DateTime Now = 0;
    int FirstDay = 0; // the calendar's first day, 0 Sunday .. 6 Saturday
};

// Only the current analytics week is extrapolated to seven days: by 7 / (DayOfWeek(now) - firstDay)
// with the calendar's first day (0 Sunday .. 6 Saturday), and not at all when that count is not
// above 0 (a Sunday of a week that starts on Monday).
double CurrentWeekFactor(AnalyticsWeek week, DateTime now, int firstDay);
// Week label of the charts' bottom axis.
QString WeekLabel(AnalyticsWeek week);

TrendChartModel BuildTrendChart(const ThisAppRecordList &rows, const TrendView &view);

// The week window after a computation: an upper handle below the last row stays, else it moves to
// the last row (and the bar's maximum with it).
int AdjustedUpperHandle(int upper, int rowCount);

} // namespace wd
