// A started viewer on a test installation: the main form created, its options, reports and
// dialog pages attached.
#pragma once

#include "platform/files/file_utils.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/ok_right_dlg.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/window/wendrake_form.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/reports_form.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QSize>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace wd::test {

struct StartedViewer {
    // usersFile: the users file's text, written before the form starts (empty: none); size: the
    // form's size before it is created (empty: its own); prepare: runs on the installation before
    // the form is created (drawings, RecentDocs.txt), after the settings were read.
    explicit StartedViewer(const std::string &usersFile = {}, QSize size = {},
                           const std::function<void(ViewerInstall &, ViewerContext &)> &prepare = {}) {
        ctx = inst.MakeContext(clock, prompter);
        EXPECT_TRUE(InitViewerGlobals(*ctx));
        if (prepare)
            prepare(inst, *ctx);
        if (!usersFile.empty())
            WriteTextFile(ctx->UsersFilePath(), usersFile);
        form = std::make_unique<TWendrakeForm>(*ctx);
        if (size.isValid())
            form->resize(size);
        form->FormCreate({});
        options = std::make_unique<TOptionsForm>(*ctx);
        reports = std::make_unique<TReportsForm>(*ctx);
        dialog = std::make_unique<TOKRightDlg>(*ctx, form.get());
        form->AttachPages(options.get(), reports.get(), dialog.get());
        QApplication::processEvents();
    }
    ~StartedViewer() {
        dialog.reset();
        reports.reset();
        options.reset();
        form.reset();
    }
    std::string KeyFile() const { return inst.config + "/Ostra/Wendrake/Main Form.key"; }

    ViewerInstall inst;
    FakeClock clock{EncodeDate(2024, 5, 8) + 0.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
    std::unique_ptr<TWendrakeForm> form;
    std::unique_ptr<TOptionsForm> options;
    std::unique_ptr<TReportsForm> reports;
    std::unique_ptr<TOKRightDlg> dialog;
};

} // namespace wd::test
