// What an analytics service upload sends, computed on the main thread from the viewer's analytics
// lines and handed to the worker as a copy.
#pragma once

#include "viewer/main/core/user_selection.h"
#include "viewer/reports/service_upload.h"

namespace wd {

struct ViewerContext;

// The score rows and the per-item application rows (upload mode) of the users the selection
// takes, with the monitored programs and the application lines they are matched against.
UploadInputs AnalyticsUploadInputs(const ViewerContext &ctx, const UserSelection &users);

} // namespace wd
