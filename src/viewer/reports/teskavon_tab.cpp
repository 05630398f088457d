/*
 * Builds the tab's widgets and runs "Upload Data" as two worker-thread phases joined on the main
 * thread. Button3Click starts the look-up, and LookupDone takes its outcome back through a queued
 * call. GoOn then asks the member questions and starts the upload, and UploadDone reports it; each
 * path ends in Finish. Only one worker exists at a time, held in worker_, which Busy() reads. Log
 * is called from the worker and reaches Memo through a queued signal. cancel_ is shared with the
 * running upload and is set on destruction.
 */
#include "viewer/reports/teskavon_tab.h"

#include "platform/session/user.h"
#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/reports/analytics_upload_rows.h"
#include "viewer/reports/mariadb_client.h"
#include "viewer/reports/service_id.h"
#include "viewer/reports/teskavon_flow.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

namespace wd {

// The lambda holds the library by shared pointer, so the library object lives as long as any copy
// of the factory. An empty factory means Load failed and has filled problem.
SqlClientFactory LoadServiceClientFactory(std::string &problem) {
    std::shared_ptr<MariaDbLibrary> library = MariaDbLibrary::Load(problem);
    if (!library)
        return {};
    return [library]() { return MariaDbLibrary::NewClient(library); };
}

TTeskavonTab::TTeskavonTab(ViewerContext &ctx, SqlClientFactory factory, QWidget *parent)
    : QWidget(parent), ctx_(ctx), factory_(std::move(factory)),
      settingsPath_(ServiceSettingsPath(ctx.keyStore.Folder())) {
    setObjectName("TeskavonPage");
    auto *layout = new QHBoxLayout(this);
    auto *left = new QWidget(this);
    left->setObjectName("Panel7");
    auto *form = new QVBoxLayout(left);
    form->addWidget(new QLabel(tr("Your Corvale Username"), left));
    Edit3 = new QLineEdit(left);
    Edit3->setObjectName("Edit3");
    form->addWidget(Edit3);
    form->addWidget(new QLabel(tr("Your Email:"), left));
    Edit4 = new QLineEdit(left);
    Edit4->setObjectName("Edit4");
    form->addWidget(Edit4);
    form->addWidget(new QLabel(tr("Note: We Do Not Spam."), left));
    Button3 = new QPushButton(tr("Upload Data"), left);
    Button3->setObjectName("Button3");
    form->addWidget(Button3);
    Button2 = new QPushButton(tr("Visit Web Site"), left);
    Button2->setObjectName("Button2");
    form->addWidget(Button2);
    form->addStretch(1);
    layout->addWidget(left);

    auto *right = new QVBoxLayout;
    WebAddress = new QLabel(this);
    WebAddress->setObjectName("WebAddress");
    WebAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right->addWidget(WebAddress);
    Progress = new QProgressBar(this);
    Progress->setRange(0, 0); // busy: the upload's length is not known ahead
    Progress->setVisible(false);
    right->addWidget(Progress);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    right->addWidget(Memo, 1);
    layout->addLayout(right, 1);

    // Lines from the worker arrive in order through the event loop; the newest is the one to read,
    // also when a long line's scroll bar takes the last row, or the tab is not on show.
    connect(
        this, &TTeskavonTab::LogLine, Memo,
        [this](const QString &line) {
            Memo->appendPlainText(line);
            ShowNewestLine();
        },
        Qt::QueuedConnection);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(false); });
    // Typing in either box sets ownerEdited_, so RefreshOwner stops overwriting the boxes, and the
    // text is written straight back into the context.
    connect(Edit3, &QLineEdit::textEdited, this, [this](const QString &t) {
        ownerEdited_ = true;
        ctx_.OwnerName = t.toStdString();
    });
    connect(Edit4, &QLineEdit::textEdited, this, [this](const QString &t) {
        ownerEdited_ = true;
        ctx_.OwnerEmail = t.toStdString();
    });
    RefreshOwner();
    // Without a factory no client can be made, so the button starts disabled.
    Button3->setEnabled(static_cast<bool>(factory_));
}

// Only RunUpload is given cancel_, so a running look-up is waited for to its end, and an upload
// stops only between statements.
TTeskavonTab::~TTeskavonTab() {
    cancel_ = true;
    if (worker_)
        worker_->wait();
}

void TTeskavonTab::RefreshOwner() {
    if (ownerEdited_)
        return;
    // An empty owner name in the context falls back to the session's user name; the e-mail has no
    // fallback.
    Edit3->setText(QString::fromStdString(ctx_.OwnerName.empty() ? GetCurrentUserName() : ctx_.OwnerName));
    Edit4->setText(QString::fromStdString(ctx_.OwnerEmail));
}

void TTeskavonTab::showEvent(QShowEvent *event) {
    RefreshOwner();
    QWidget::showEvent(event);
    // Scrolling after the base show event keeps the newest line in view when the tab comes back on
    // screen.
    ShowNewestLine();
}

void TTeskavonTab::ShowNewestLine() {
    QScrollBar *bar = Memo->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Scrolling back to column 0 keeps a long line from leaving the view shifted to the right.
    Memo->horizontalScrollBar()->setValue(0);
}

void TTeskavonTab::SetClientFactory(SqlClientFactory factory) {
    factory_ = std::move(factory);
    Button3->setEnabled(static_cast<bool>(factory_));
}

std::vector<std::string> TTeskavonTab::LogLines() const {
    std::vector<std::string> lines = SplitFields(Memo->toPlainText().toStdString(), '\n');
    // Clearing for an empty document makes an empty log read as no lines, whatever SplitFields
    // gives for an empty string.
    if (Memo->document()->isEmpty())
        lines.clear();
    return lines;
}

void TTeskavonTab::Log(const std::string &line) {
    emit LogLine(QString::fromStdString(line));
}

void TTeskavonTab::RunOnWorker(std::function<void()> job) {
    // Any earlier thread object is replaced. Callers reach this only when worker_ is empty or has
    // already been joined and reset.
    worker_.reset(QThread::create(std::move(job)));
    Progress->setVisible(true);
    worker_->start();
}

// The queued call that leads here can arrive while the thread is still leaving its job, so it is
// joined before reset. A successful upload leaves the button disabled, so the same rows are not
// sent twice from this tab.
void TTeskavonTab::Finish(bool uploaded) {
    if (worker_) {
        worker_->wait();
        worker_.reset();
    }
    Progress->setVisible(false);
    Button3->setEnabled(!uploaded && static_cast<bool>(factory_));
    emit UploadFinished(uploaded);
}

// The settings are read again on each call, so edits to the file count. The result is true only
// when a URL was built and the context's openUrl accepted it.
bool TTeskavonTab::OpenPage(const std::string &path) {
    ServiceSettingsRead read = LoadServiceSettings(settingsPath_);
    if (!read.settings) {
        WebAddress->setText(QString::fromStdString(read.problem));
        Log(read.problem);
        return false;
    }
    const std::string url = ServicePageUrl(*read.settings, path);
    if (url.empty()) {
        const std::string text = "No web site is set: add WebHost to " + settingsPath_ + ".";
        WebAddress->setText(QString::fromStdString(text));
        Log(text);
        return false;
    }
    WebAddress->setText(QString::fromStdString(url));
    return ctx_.openUrl && ctx_.openUrl(url);
}

void TTeskavonTab::Button2Click(bool fromUpload) {
    OpenPage(fromUpload ? kRegisterPagePath : kHomePagePath);
}

void TTeskavonTab::Button3Click() {
    if (Busy() || !factory_)
        return;
    // The name is taken as typed and the e-mail is trimmed; an empty e-mail skips the look-up.
    const std::string userName = Edit3->text().toStdString();
    const std::string email = Trim(Edit4->text().toStdString());
    if (email.empty()) {
        ctx_.prompter->ShowMessage("WendrakeView Notification", "Please enter your email",
                                   MessageIcon::Warning);
        // No look-up without an address: "Upload Data" goes on with the last look-up's member
        // (none at first, so the question whether to join follows).
        Button3->setEnabled(false);
        cancel_ = false;
        // With no settings given, GoOn reads them itself, and only when the decision is Upload.
        GoOn(std::nullopt);
        return;
    }
    const std::optional<ServiceSettings> read = Settings();
    // Settings has already logged and shown the problem. Nothing started, so the button stays
    // enabled.
    if (!read) {
        emit UploadFinished(false);
        return;
    }
    Button3->setEnabled(false);
    cancel_ = false;
    const ServiceSettings settings = *read;
    // The job copies the settings and both names, so the worker reads no widget. The client is
    // made on the worker, as the factory requires, and dropped before the outcome is posted back.
    RunOnWorker([this, settings, userName, email] {
        std::unique_ptr<SqlClient> client = factory_();
        LookupOutcome outcome =
            RunLookup(*client, settings, userName, email, [this](const std::string &l) { Log(l); });
        client.reset();
        QMetaObject::invokeMethod(
            this, [this, outcome, settings] { LookupDone(outcome, settings); }, Qt::QueuedConnection);
    });
}

// Joining the finished look-up thread first frees worker_ for the upload thread that GoOn may
// start.
void TTeskavonTab::LookupDone(const LookupOutcome &outcome, const ServiceSettings &settings) {
    if (worker_) {
        worker_->wait();
        worker_.reset();
    }
    auto log = [this](const std::string &l) { Log(l); };
    if (!outcome.connected) {
        Finish(false);
        return;
    }
    // A connection that did not finish the look-up also ends here, and no stranger upload is
    // offered.
    if (!outcome.lookedUp) {
        // Not knowing whether this is a member is no reason to upload as a stranger.
        log("No Data Uploaded.");
        Finish(false);
        return;
    }
    // The member is kept for later presses, including those with an empty e-mail, which reuse it.
    member_ = outcome.member;
    GoOn(settings);
}

std::optional<ServiceSettings> TTeskavonTab::Settings() {
    ServiceSettingsRead read = LoadServiceSettings(settingsPath_);
    if (!read.settings) {
        Log(read.problem);
        ctx_.prompter->ShowMessage("Teskavon", read.problem, MessageIcon::Warning);
    }
    return read.settings;
}

void TTeskavonTab::GoOn(std::optional<ServiceSettings> settings) {
    auto log = [this](const std::string &l) { Log(l); };
    // The boxes are read again, so an edit made during the look-up is what DecideUpload compares.
    const std::string userName = Edit3->text().toStdString();
    const std::string email = Trim(Edit4->text().toStdString());
    switch (DecideUpload(ctx_, member_, userName, email, log)) {
    case UploadDecision::NoUpload:
        Finish(false);
        return;
    case UploadDecision::Register:
        Button2Click(true);
        LogRegisterHint(log);
        Finish(false);
        return;
    case UploadDecision::Upload:
        break;
    }
    if (!settings)
        settings = Settings();
    if (!settings) {
        Finish(false);
        return;
    }
    // Without an installation id the rows have no installation to belong to, so nothing is sent.
    ServiceIdResult id = EnsureServiceId(ctx_.SetupCommonFileLocation);
    if (id.id.empty()) {
        log(id.problem);
        log("No Data Uploaded.");
        Finish(false);
        return;
    }
    // The rows are computed here on the main thread and moved into the job; with no source, an
    // empty UploadInputs goes.
    UploadInputs inputs = rows_ ? rows_() : UploadInputs{};
    const ServiceMember member = member_;
    RunOnWorker([this, settings = *settings, member, serviceId = id.id, inputs = std::move(inputs)] {
        std::unique_ptr<SqlClient> client = factory_();
        UploadOutcome outcome = RunUpload(
            *client, settings, member, serviceId, inputs, [this](const std::string &l) { Log(l); }, &cancel_);
        client.reset();
        QMetaObject::invokeMethod(
            this, [this, outcome] { UploadDone(outcome); }, Qt::QueuedConnection);
    });
}

void TTeskavonTab::UploadDone(const UploadOutcome &outcome) {
    // Success needs a connection and zero failed statements. For example, 2 failures logs "2
    // statements failed" and leaves the button enabled for another try.
    const bool uploaded = outcome.connected && outcome.failures == 0;
    if (uploaded) {
        Log("");
        Log("Data Successfully Uploaded.");
        OpenPage(kUploadPagePath);
    } else if (outcome.connected) {
        Log("");
        Log(std::to_string(outcome.failures) + (outcome.failures == 1 ? " statement" : " statements") +
            " failed; the upload is not complete. Please try Upload Data again.");
    }
    Finish(uploaded);
}

TTeskavonTab *AddTeskavonTab(ViewerContext &ctx, QWidget *tab) {
    std::string problem;
    // If the library is missing, the tab is still added, and its empty factory disables the upload
    // button.
    SqlClientFactory factory = LoadServiceClientFactory(problem);
    if (!factory)
        ctx.prompter->ShowMessage("WendrakeView", problem, MessageIcon::Warning);
    auto *page = new TTeskavonTab(ctx, std::move(factory), tab);
    // The rows are computed when an upload starts; the reports page narrows them to its users.
    page->SetRowsSource([&ctx] { return AnalyticsUploadInputs(ctx, UserSelection{true, {}}); });
    // tab must already have a layout; the page is appended to it.
    tab->layout()->addWidget(page);
    return page;
}

} // namespace wd
