/*
 * Collects on the calling thread everything an analytics upload needs: copies of the program names
 * and the application lines, the selected users' score rows, and their application rows in upload
 * mode, one row per line item.
 */
#include "viewer/reports/analytics_upload_rows.h"

#include "viewer/main/core/viewer_context.h"
#include "viewer/reports/app_analytics.h"
#include "viewer/reports/varn_analytics.h"

namespace wd {

UploadInputs AnalyticsUploadInputs(const ViewerContext &ctx, const UserSelection &users) {
    UploadInputs in;
    // Names keep their table order and lines their file order.
    for (const TAppRecord &app : ctx.AppRecords)
        in.appNames.push_back(app.Name);
    for (int n = 0; n < ctx.AppAnalyticsLines.Count(); ++n)
        in.analyticsLines.push_back(ctx.AppAnalyticsLines[n]);
    in.varn = InitializeVarnAnalytics(ctx.VarnAnalyticsLines, ctx.UserTable, users, ctx.clock->Now(),
                                      ctx.reg.CalendarFirstDay);
    // The upload keeps the monitored programs whatever class the trend shows.
    in.app = InitializeTrendAnalytics(ctx.AppAnalyticsLines, ctx.UserTable, users, ctx.AppRecords,
                                      AppClass::All, true);
    return in;
}

} // namespace wd
