// The "Teskavon" tab of the reports page: the member's name and e-mail, "Upload Data" with its
// log, and the service's web pages. The upload talks to the server on a worker thread.
#pragma once

#include "viewer/reports/service_settings.h"
#include "viewer/reports/service_upload.h"
#include "viewer/reports/sql_client.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QThread;

namespace wd {

struct ViewerContext;

// Clients of the installed MariaDB library; empty, with problem set, when it cannot be loaded.
SqlClientFactory LoadServiceClientFactory(std::string &problem);

class TTeskavonTab : public QWidget {
    Q_OBJECT
public:
    // Copies of the weekly rows, computed on the main thread when an upload starts.
    using RowsSource = std::function<UploadInputs()>;

    // An empty factory leaves "Upload Data" disabled.
    TTeskavonTab(ViewerContext &ctx, SqlClientFactory factory, QWidget *parent = nullptr);
    // Cancels a running upload between statements and waits for its thread.
    ~TTeskavonTab() override;

    void SetRowsSource(RowsSource source) { rows_ = std::move(source); }
    void SetSettingsPath(std::string path) { settingsPath_ = std::move(path); }
    // Another client library (a test's server); an empty one disables "Upload Data".
    void SetClientFactory(SqlClientFactory factory);
    const std::string &SettingsPath() const { return settingsPath_; }

    void Button3Click();                // "Upload Data"
    void Button2Click(bool fromUpload); // "Visit Web Site"; the registration page for "Upload Data"
    bool Busy() const { return worker_ != nullptr; }
    // The member of the last look-up.
    const ServiceMember &Member() const { return member_; }
    // The log as shown (queued lines included once the event loop ran).
    std::vector<std::string> LogLines() const;
    // Puts the users file's owner and e-mail into the boxes unless the user typed there.
    void RefreshOwner();

    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button2 = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QLabel *WebAddress = nullptr;     // the web panel: the page last opened
    QProgressBar *Progress = nullptr; // shown while the worker talks to the server

signals:
    void LogLine(const QString &line);
    void UploadFinished(bool uploaded);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Log(const std::string &line); // any thread
    void Finish(bool uploaded);
    void RunOnWorker(std::function<void()> job);
    void LookupDone(const LookupOutcome &outcome, const ServiceSettings &settings);
    // The member questions with the last look-up's member, then the upload (its settings read
    // now when none are given).
    void GoOn(std::optional<ServiceSettings> settings);
    // The service's settings; a problem is logged and shown.
    std::optional<ServiceSettings> Settings();
    void ShowNewestLine();
    void UploadDone(const UploadOutcome &outcome);
    bool OpenPage(const std::string &path);

    ViewerContext &ctx_;
    SqlClientFactory factory_;
    RowsSource rows_;
    std::string settingsPath_;
    ServiceMember member_;
    std::unique_ptr<QThread> worker_;
    std::atomic<bool> cancel_{false};
    bool ownerEdited_ = false;
};

// Loads the client library (one message when it cannot be had) and puts the tab's controls into
// the reports page's tab, beside its user list.
TTeskavonTab *AddTeskavonTab(ViewerContext &ctx, QWidget *tab);

} // namespace wd
