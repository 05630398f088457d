// The statements of one analytics service upload, run on the worker thread over one connection:
// the member look-up, then the score rows and the application rows of this installation.
#pragma once

#include "viewer/reports/analytics_records.h"
#include "viewer/reports/service_rows.h"
#include "viewer/reports/sql_client.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace wd {

using ServiceLog = std::function<void(const std::string &line)>;

// The server lock of one installation's upload (at most 64 characters), and how long an upload
// waits for it: in steps well below the connection's 10 s read time-out.
std::string UploadLockName(const std::string &serviceId);
inline constexpr int kUploadLockWaitSeconds = 30;
inline constexpr int kUploadLockStepSeconds = 5;

// What the upload sends, copied on the main thread.
struct UploadInputs {
    ThisVarnRecordList varn;                 // element 0 is the placeholder
    ThisAppRecordList app;                   // computed in upload mode
    std::vector<std::string> appNames;       // the monitored programs, in table order
    std::vector<std::string> analyticsLines; // the application analytics lines
};

struct LookupOutcome {
    bool connected = false;
    bool lookedUp = false; // the look-up ran to its end
    ServiceMember member;
};

struct UploadOutcome {
    bool connected = false;
    int failures = 0;
};

class ServiceUpload {
public:
    ServiceUpload(SqlClient &client, ServiceLog log, const std::atomic<bool> *cancel = nullptr);

    // "Attempting to connect...", and the three lines when no connection comes.
    bool LoginButtonClick(const ServiceSettings &settings, bool announce = true);
    // The member row of that name and e-mail; the texts themselves when there is none.
    LookupOutcome GetYUXOUserName(const std::string &userName, const std::string &email);

    // The score rows, then the application rows, of installation serviceId.
    void AddOrUpdateVarnDataClick(ThisVarnRecordList records);
    bool TableQueryVarnRecord(std::vector<TVarnDBData> &rows);
    bool TableUpdateVarnRecord(int32_t rowId, const TThisVarnRecord &r);
    bool TableAddVarnRecord(const TThisVarnRecord &r);
    void AddOrUpdateAppDataClick(const UploadInputs &inputs);
    bool TableQueryAppRecord(std::vector<TAppDBData> &rows);
    void TableUpdateAppRecord(const std::vector<TAddToDB> &list);
    void TableAddAppRecord(const std::vector<TAddToDB> &list);

    // Both uploads under the installation's server lock.
    void UploadAll(const UploadInputs &inputs);

    void SetMember(ServiceMember member) { member_ = std::move(member); }
    void SetServiceId(std::string id) { serviceId_ = std::move(id); }
    int Failures() const { return failures_; }

private:
    bool Cancelled();
    void Fail(const std::string &line);
    struct StageTexts {
        const char *init, *prepare, *execute, *other;
    };
    void FailAt(const SqlResult &r, const StageTexts &texts);
    SqlResult RunLogged(const SqlStatement &s, const std::vector<SqlType> &columns = {});

    SqlClient &client_;
    ServiceLog log_;
    const std::atomic<bool> *cancel_;
    ServiceMember member_;
    std::string serviceId_;
    int failures_ = 0;
};

// The look-up phase: connect, look the member up, close.
LookupOutcome RunLookup(SqlClient &client, const ServiceSettings &settings, const std::string &userName,
                        const std::string &email, const ServiceLog &log);

// The upload phase: connect, lock, both uploads, unlock, close.
UploadOutcome RunUpload(SqlClient &client, const ServiceSettings &settings, const ServiceMember &member,
                        const std::string &serviceId, const UploadInputs &inputs, const ServiceLog &log,
                        const std::atomic<bool> *cancel);

} // namespace wd
