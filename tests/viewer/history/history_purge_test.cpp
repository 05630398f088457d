// The history display's purge of data older than the file, with a creation day given by the test
// (the file systems here keep none): the question, the write, the reload and a failed write.
#include "viewer/main/history/history_purge.h"

#include "components/shell_list_model.h"
#include "platform/time/datetime.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/drawing_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/main/window/wendrake_form.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

TEST(PurgeOffer, AsksOrPurgesOnlyWhenTheRulesAllow) {
    struct Case {
        PurgeOfferState s;
        PurgeOffer expected;
    } cases[] = {
        {{false, true, true, false, true, false, false, false}, PurgeOffer::Ask},
        {{true, true, true, false, true, false, false, false}, PurgeOffer::None},   // a box is open
        {{false, false, true, false, true, false, false, false}, PurgeOffer::None}, // nothing focused
        {{false, true, false, false, true, false, false, false}, PurgeOffer::None}, // nothing older
        {{false, true, true, true, true, false, false, false}, PurgeOffer::None},   // failed before
        // "Do not ask again." ticked: only in "All Files" and when a purge was asked for.
        {{false, true, true, false, false, true, true, true}, PurgeOffer::Purge},
        {{false, true, true, false, false, true, false, true}, PurgeOffer::Purge},
        {{false, true, true, false, false, true, true, false}, PurgeOffer::Purge},
        {{false, true, true, false, false, true, false, false}, PurgeOffer::None},
        {{false, true, true, false, false, false, true, true}, PurgeOffer::None}, // "Most Recent"
    };
    int i = 0;
    for (const Case &c : cases)
        EXPECT_EQ(DecidePurgeOffer(c.s), c.expected) << "case " << i++;
}

TEST(PurgeOffer, QuestionText) {
    EXPECT_EQ(
        PurgeQuestionText("Site Plan.dwg"),
        "Site Plan.dwg\rcontains data which is older than the file.\rDo you wish to purge the old data?");
}

// Reads through the sidecar store and refuses every write.
class RefusingStore final : public StreamStore {
public:
    std::optional<std::string> Read(const std::string &docPath) override { return inner_.Read(docPath); }
    bool Update(const std::string &, const Change &) override { return false; }
    uint64_t StoredBytes(const std::string &docPath) override { return inner_.StoredBytes(docPath); }

private:
    SidecarStreamStore inner_;
};

constexpr int kOldDay = 45000, kNewDay = 45420;

struct PurgeViewer {
    explicit PurgeViewer(bool refuseWrites) {
        ctx = inst.MakeContext(clock, prompter);
        EXPECT_TRUE(InitViewerGlobals(*ctx));
        if (refuseWrites)
            ctx->streamStore = std::make_shared<RefusingStore>();
        folder = inst.dir.File("Project Alder");
        std::filesystem::create_directories(folder);
        path = folder + "/Site Plan.dwg";
        EXPECT_TRUE(test::WriteDrawing(
            path, "AC1027",
            {{"ann",
              3600,
              7200,
              {std::to_string(kOldDay) + "=(.3750-.4167)|", std::to_string(kNewDay) + "=(.3750-.4167)|"}}},
            ctx->common.settings.PrivacyCode));
        // Created on the new day: the old day's line is older than the file.
        ctx->common.FileCreated = [this](const std::string &p) { return p == path ? kNewDay + 0.25 : 0.0; };
        form = std::make_unique<TWendrakeForm>(*ctx);
        form->FormCreate({});
        // The second start-up stage arms the prompt; the frame's fitting after it redisplays the
        // history, which on a busy machine came only once the test had focused the file.
        test::SpinUntil([&] { return form->DeferredStartupDone() && form->SizeMoveSettled(); });
        EXPECT_TRUE(ctx->PurgePromptEnabled);
    }
    void Focus() {
        ExplorerArea *area = form->Explorer();
        ASSERT_TRUE(area->BrowseTo(folder));
        ShellListModel *m = area->FilesModel();
        ASSERT_EQ(m->rowCount(), 1);
        area->FileList()->setCurrentIndex(m->index(0, 0));
        QApplication::processEvents();
    }
    std::vector<std::string> StoredDays() {
        DocCache cache;
        SidecarStreamStore store;
        std::vector<std::string> days;
        if (ReadProps(ctx->common, store, cache, path) && cache.CurrentDocIndex >= 0)
            for (const std::string &l :
                 cache.AllDocsArray[static_cast<size_t>(cache.CurrentDocIndex)].DayLines)
                if (!l.empty())
                    days.push_back(l.substr(l.find('=') - 5, 5));
        return days;
    }

    test::ViewerInstall inst;
    FakeClock clock{EncodeDate(2024, 5, 8) + 0.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
    std::unique_ptr<TWendrakeForm> form;
    std::string folder, path;
};

TEST(HistoryPurge, TheQuestionsAnswerDecidesTheWriteAndTheFlags) {
    struct Case {
        MessageAnswer answer;
        bool ticked;
        bool purged, forcePurge, promptEnabled;
    } cases[] = {
        {MessageAnswer::Yes, false, true, true, true},
        {MessageAnswer::Yes, true, true, true, false},
        {MessageAnswer::No, false, false, false, true},
        {MessageAnswer::No, true, false, false, false},
    };
    for (const Case &c : cases) {
        PurgeViewer v(false);
        v.prompter.answers = {c.answer};
        v.prompter.checks = {c.ticked};
        v.Focus();
        ASSERT_EQ(v.prompter.customShown.size(), 1u);
        const CustomQuestion &q = v.prompter.customShown[0];
        EXPECT_EQ(q.caption, "Wendrake Message");
        EXPECT_EQ(q.text, PurgeQuestionText("Site Plan.dwg"));
        EXPECT_EQ(q.checkBoxText, "Do not ask again.");
        EXPECT_EQ(q.helpTopic, "::/Options01.htm");
        EXPECT_EQ(v.ctx->cache.ForcePurge, c.forcePurge); // the answer stands for the reads
        EXPECT_EQ(v.ctx->PurgePromptEnabled, c.promptEnabled);
        const std::vector<std::string> expected =
            c.purged ? std::vector<std::string>{std::to_string(kNewDay)}
                     : std::vector<std::string>{std::to_string(kOldDay), std::to_string(kNewDay)};
        EXPECT_EQ(v.StoredDays(), expected);
        // The history shown is the one reloaded; the purged day's line is gone from it.
        const bool oldShown =
            v.ctx->CurrentDocLines.Text().find(std::to_string(kOldDay) + "=") != std::string::npos;
        EXPECT_EQ(oldShown, !c.purged);
        EXPECT_TRUE(v.prompter.shown.size() == 1u); // the question only, no failure
    }
}

TEST(HistoryPurge, AFailedWriteIsReportedAndNotOfferedAgain) {
    PurgeViewer v(true);
    v.prompter.answers = {MessageAnswer::Yes};
    v.Focus();
    ASSERT_EQ(v.prompter.customShown.size(), 1u);
    ASSERT_EQ(v.prompter.shown.size(), 2u); // the question, then the failure
    EXPECT_EQ(v.prompter.shown[1].text, PurgeFailedText(v.path));
    EXPECT_EQ(v.prompter.shown[1].icon, MessageIcon::Error);
    EXPECT_EQ(v.StoredDays(), (std::vector<std::string>{std::to_string(kOldDay), std::to_string(kNewDay)}));
    // The old day is still there, but the document is not offered again.
    v.form->DisplayHistory(TWendrakeForm::DisplaySender::Calendar);
    v.form->Explorer()->RefreshFigures(FiguresCause::Refresh);
    EXPECT_EQ(v.prompter.customShown.size(), 1u);
    EXPECT_EQ(v.prompter.shown.size(), 2u);
}

TEST(HistoryPurge, WithoutThePromptAPurgeAskedForRunsWithoutAQuestion) {
    PurgeViewer v(false);
    v.ctx->PurgePromptEnabled = false;
    v.ctx->cache.ForcePurge = true;
    v.Focus();
    EXPECT_TRUE(v.prompter.customShown.empty());
    EXPECT_EQ(v.StoredDays(), std::vector<std::string>{std::to_string(kNewDay)});
}

TEST(HistoryPurge, APurgeAppliedWhileLoadingIsShownInTheStatusBar) {
    PurgeViewer v(false);
    v.ctx->PurgePromptEnabled = false; // no question: the read's own purge only
    v.ctx->cache.ForcePurge = false;
    v.ctx->reg.View_AlwaysPurge = false;
    v.Focus();
    EXPECT_TRUE(v.prompter.customShown.empty());
    EXPECT_EQ(v.form->StatusText(1).toStdString(), PurgedOnLoadText("Site Plan.dwg"));
}

} // namespace
} // namespace wd
