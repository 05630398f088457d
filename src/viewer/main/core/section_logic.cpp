#include "viewer/main/core/section_logic.h"

#include "shared/records.h"

#include <algorithm>

namespace wd {

bool ScriptMakerShown(const ViewerContext &ctx) {
    const bool acad = std::any_of(ctx.AppRecords.begin(), ctx.AppRecords.end(), [](const TAppRecord &app) {
        return app.Name == "acad.exe" || app.Name == "aclt.exe";
    });
    return acad && ctx.reg.ShowScriptMaker;
}

void LoadSessionLines(ViewerContext &ctx) {
    if (!ctx.SessionLines.Empty())
        return;
    const std::string path = RecordFilePath(ctx.SetupCommonFileLocation, RecordKind::Session);
    ctx.SessionLines = LoadRecordLines(path, ctx.common.settings.PrivacyCode, RecordKind::Session);
    // Records that cannot be read are not "no sessions": the reports say which file failed.
    ctx.SessionLinesUnreadable = UnreadableFileNote(path);
}

} // namespace wd
