/*
 * Decides whether the history display asks about, forces or skips a purge of history older than
 * the file, and builds the purge messages. The purge writes the document's cache entry with
 * ForcePurge set, then drops the entry and loads the file again.
 */
#include "viewer/main/history/history_purge.h"

#include "platform/files/paths.h"
#include "shared/time_store.h"
#include "viewer/main/documents/doc_loading.h"

namespace wd {

PurgeOffer DecidePurgeOffer(const PurgeOfferState &s) {
    // Any blocking condition wins over the prompt: failedBefore with promptEnabled still gives
    // None.
    if (s.boxOpen || !s.fileFocused || !s.olderThanFile || s.failedBefore)
        return PurgeOffer::None;
    if (s.promptEnabled)
        return PurgeOffer::Ask;
    // With the prompt off, both the "All Files" view and one purge flag are needed; forcePurge in
    // another view gives None.
    return s.allFilesView && (s.forcePurge || s.purgeOutdated) ? PurgeOffer::Purge : PurgeOffer::None;
}

std::string PurgeQuestionText(const std::string &fileName) {
    return fileName + "\rcontains data which is older than the file.\rDo you wish to purge the old data?";
}

std::string PurgedOnLoadText(const std::string &fileName) {
    return "Outdated history of " + fileName + " was purged while loading.";
}

std::string PurgeFailedText(const std::string &path) {
    return "Unable to purge the old data of " + path + ": its time store could not be written.";
}

bool PurgeDocument(ViewerContext &ctx, const std::string &path) {
    DocCache &c = ctx.cache;
    const int index = FindDocNameInArray(c, path);
    if (index < 0)
        return false;
    // The flag is raised only around this write and then restored, so other entries keep the
    // cache's setting.
    const bool keptForce = c.ForcePurge;
    c.ForcePurge = true;
    const bool written = WriteProps(ctx.common, *ctx.streamStore, ctx.common.Salts, c, index);
    c.ForcePurge = keptForce;
    if (!written) {
        ctx.PurgeFailed.Add(path);
        ctx.prompter->ShowMessage(kPurgeCaption, PurgeFailedText(path), MessageIcon::Error);
        return false;
    }
    // The entry is dropped only after a successful write, then read back fresh.
    RemoveDocEntry(c, index);
    LoadThisFile(ctx, path);
    return true;
}

} // namespace wd
