/*
 * Runs one session against the analytics service's SQL server through an SqlClient: connect, then
 * either look up the member or, under a server-side named lock, write the score records and the
 * application records. RunLookup and RunUpload each build a ServiceUpload, connect with
 * LoginButtonClick and close the client after their work. SetMember and SetServiceId must come
 * before UploadAll, which writes score rows before application rows and runs the ALTERs before the
 * inserts that name the new columns. Fail both logs and counts, and RunUpload reports that count
 * as failures.
 */
#include "viewer/reports/service_upload.h"

#include <cstdio>

namespace wd {

std::string UploadLockName(const std::string &serviceId) {
    // GET_LOCK names are server-wide; the service id lets different installations upload at once
    // while two uploads of one installation wait for each other.
    return "wendrake-upload-" + serviceId;
}

ServiceUpload::ServiceUpload(SqlClient &client, ServiceLog log, const std::atomic<bool> *cancel)
    : client_(client), log_(std::move(log)), cancel_(cancel) {}

// Each call that sees the flag set logs and counts a failure, so a cancel noticed at several
// checks adds several.
bool ServiceUpload::Cancelled() {
    if (cancel_ && cancel_->load()) {
        Fail("The upload was cancelled.");
        return true;
    }
    return false;
}

// failures_ only grows; Failures() reports its final value.
void ServiceUpload::Fail(const std::string &line) {
    ++failures_;
    log_(line);
}

void ServiceUpload::FailAt(const SqlResult &r, const StageTexts &texts) {
    // The stage picks the first log line: init, prepare and execute use the caller's texts,
    // binding and storing stages fixed texts, fetch and none the caller's general text.
    switch (r.failedAt) {
    case SqlStage::Init:
        Fail(texts.init);
        break;
    case SqlStage::Prepare:
        Fail(texts.prepare);
        break;
    case SqlStage::Execute:
        Fail(texts.execute);
        break;
    case SqlStage::ParamCount:
    case SqlStage::BindParams:
        Fail("mysql_stmt_bind_param() failed");
        break;
    case SqlStage::BindResult:
        Fail("mysql_stmt_bind_result() failed");
        break;
    case SqlStage::Store:
        Fail("mysql_stmt_store_result() failed");
        break;
    case SqlStage::Fetch:
    case SqlStage::None:
        Fail(texts.other);
        break;
    }
    // The server's own words, after the line the log has always shown.
    if (!r.error.empty())
        log_(r.error);
}

SqlResult ServiceUpload::RunLogged(const SqlStatement &s, const std::vector<SqlType> &columns) {
    return client_.Run(s.text, s.params, columns);
}

// announce only adds the first log line; RunUpload connects silently.
bool ServiceUpload::LoginButtonClick(const ServiceSettings &settings, bool announce) {
    if (announce)
        log_("Attempting to connect...");
    std::string error;
    if (client_.Connect(settings, error))
        return true;
    // The reason goes to the journal only; the log says what the user can do about it.
    std::fprintf(stderr, "WendrakeView: no connection to the analytics service at %s: %s\n",
                 settings.Host.c_str(), error.c_str());
    log_("Unable to connect to the server.");
    log_("It may be that a restrictive firewall is in place.");
    log_("Please contact your IT specialist to request access.");
    return false;
}

LookupOutcome ServiceUpload::GetYUXOUserName(const std::string &userName, const std::string &email) {
    LookupOutcome out;
    // connected is true because a connection exists; lookedUp stays false unless the query
    // succeeds.
    out.connected = true;
    // The inputs are cut as the server stores names; with no matching row they remain, with
    // MemberId 0.
    out.member.MemberUserName = CutUtf8(userName);
    out.member.MemberEmail = CutUtf8(email);
    SqlResult r =
        client_.Run("SELECT id, username, email FROM yuxo_users WHERE username = ? AND email = ?",
                    {SqlValue::Text(out.member.MemberUserName), SqlValue::Text(out.member.MemberEmail)},
                    {SqlType::Int, SqlType::Text, SqlType::Text});
    if (!r.ok) {
        FailAt(r, {"Unable to Prepare", "SELECT failed - A", "EXCECUTE failed - B",
                   "The member look-up failed."});
        log_("Preparation completed");
        return out;
    }
    for (const SqlRow &row : r.rows) { // the last row wins
        if (row.size() < 3)
            continue;
        out.member.MemberId = static_cast<int32_t>(row[0].i);
        out.member.MemberUserName = row[1].s;
        out.member.MemberEmail = row[2].s;
    }
    log_("Preparation completed");
    out.lookedUp = true;
    return out;
}

bool ServiceUpload::TableQueryVarnRecord(std::vector<TVarnDBData> &rows) {
    // Cleared first, so a failed read leaves the caller no rows.
    rows.clear();
    SqlResult r = RunLogged(VarnQueryStatement(serviceId_), VarnQueryColumns());
    if (r.ok) {
        rows = VarnRowsFrom(r.rows);
        return true;
    }
    FailAt(r, {"Out of memory", "SELECT failed - E", "EXCECUTE failed - F",
               "The score rows could not be read."});
    return false;
}

bool ServiceUpload::TableQueryAppRecord(std::vector<TAppDBData> &rows) {
    rows.clear();
    SqlResult r = RunLogged(AppQueryStatement(serviceId_), AppQueryColumns());
    if (r.ok) {
        rows = AppRowsFrom(r.rows);
        return true;
    }
    FailAt(r, {"Out of memory", "SELECT failed - C", "EXCECUTE failed - D",
               "The application rows could not be read."});
    return false;
}

bool ServiceUpload::TableUpdateVarnRecord(int32_t rowId, const TThisVarnRecord &rec) {
    SqlResult r = RunLogged(VarnUpdateStatement(rowId, rec, serviceId_));
    if (r.ok)
        return true;
    FailAt(r, {"mysql_stmt_init(), out of memory", "UPDATE failed - I", "UPDATE failed - J",
               "UPDATE failed - J"});
    return false;
}

bool ServiceUpload::TableAddVarnRecord(const TThisVarnRecord &rec) {
    SqlResult r = RunLogged(VarnInsertStatement(rec, member_, serviceId_));
    // An insert must report exactly one affected row, else it counts as failed even though it ran.
    if (r.ok && r.affectedRows == 1)
        return true;
    if (r.ok) {
        Fail("invalid affected rows by MySQL");
        return false;
    }
    FailAt(r, {"mysql_stmt_init(), out of memory", "INSERT failed - L", "EXCECUTE failed - M",
               "EXCECUTE failed - M"});
    return false;
}

// Taken by value because MatchVarnRecords writes MemberId and ChangeText into the records.
void ServiceUpload::AddOrUpdateVarnDataClick(ThisVarnRecordList records) {
    int updated = 0, added = 0;
    std::vector<TVarnDBData> rows;
    // Without the stored rows every record would look new and be inserted again.
    if (TableQueryVarnRecord(rows)) {
        for (const VarnPair &pair : MatchVarnRecords(records, rows, member_)) {
            // Checked before each statement, so a cancel stops between rows.
            if (Cancelled())
                break;
            const TThisVarnRecord &r = records[pair.record];
            if (pair.rowId != 0) {
                log_("Updating " + r.User.toStdString() + " week " + std::to_string(r.Week) + " score " +
                     r.ChangeText.toStdString());
                updated += TableUpdateVarnRecord(pair.rowId, r) ? 1 : 0;
            } else {
                log_("Adding record " + r.User.toStdString() + " Week " + std::to_string(r.Week));
                added += TableAddVarnRecord(r) ? 1 : 0;
            }
        }
    }
    // The totals are logged even when the stored rows could not be read; both are then 0.
    log_("");
    log_(std::to_string(updated) + " Varn records updated in database.");
    log_("");
    log_(std::to_string(added) + " Varn records added to database.");
}

void ServiceUpload::AddOrUpdateAppDataClick(const UploadInputs &inputs) {
    // Only stems of programs some analytics line holds get columns and, through BuildAppLists,
    // values.
    const std::vector<std::string> stems = AppColumnStems(inputs.appNames, inputs.analyticsLines);
    for (const std::string &stem : stems) {
        for (const std::string &alter : AddColumnStatements(stem)) {
            if (Cancelled())
                return;
            // Every stem's ALTERs run on each upload; new programs add two columns each.
            SqlResult r = client_.Run(alter, {});
            // A column added by an earlier upload is what we want.
            if (!r.ok && r.errorNumber != kErrorDuplicateColumn)
                Fail(r.error.empty() ? "ALTER TABLE failed" : r.error);
        }
    }
    std::vector<TAppDBData> stored;
    // Without stored rows every week would look new and be inserted again, so nothing is sent.
    if (!TableQueryAppRecord(stored)) {
        log_("");
        log_("No App records sent: the stored rows could not be read.");
        return;
    }
    AppLists lists = BuildAppLists(inputs.app, stems, stored);
    TableUpdateAppRecord(lists.AppUpdateList);
    TableAddAppRecord(lists.AppAddList);
}

void ServiceUpload::TableUpdateAppRecord(const std::vector<TAddToDB> &list) {
    int count = 0;
    for (const TAddToDB &entry : list) {
        if (Cancelled())
            break;
        std::optional<SqlStatement> s = AppUpdateStatement(entry, serviceId_);
        if (!s) // a stored week with nothing new to set
            continue;
        SqlResult r = RunLogged(*s);
        if (r.ok)
            ++count;
        else
            Fail("App update of " + entry.User + " week " + std::to_string(entry.Week) +
                 " failed: " + r.error);
    }
    log_("");
    log_(std::to_string(count) + " App records updated in database.");
}

void ServiceUpload::TableAddAppRecord(const std::vector<TAddToDB> &list) {
    int count = 0;
    for (const TAddToDB &entry : list) {
        if (Cancelled())
            break;
        SqlResult r = RunLogged(AppInsertStatement(entry, member_, serviceId_));
        // Same one-row rule as score inserts; the text tells a failed statement from a wrong row
        // count.
        if (r.ok && r.affectedRows == 1)
            ++count;
        else
            Fail("App insert of " + entry.User + " week " + std::to_string(entry.Week) +
                 " failed: " + (r.ok ? std::string("invalid affected rows by MySQL") : r.error));
    }
    log_("");
    log_(std::to_string(count) + " App records added to database.");
}

void ServiceUpload::UploadAll(const UploadInputs &inputs) {
    const std::string lockName = UploadLockName(serviceId_);
    // The wait is asked in steps shorter than the connection's read time-out, so a lock held
    // elsewhere ends in its own message and never in a lost connection.
    bool locked = false;
    // Asks in steps of kUploadLockStepSeconds until the lock is granted, kUploadLockWaitSeconds is
    // used up or a cancel is seen.
    for (int waited = 0; waited < kUploadLockWaitSeconds && !locked; waited += kUploadLockStepSeconds) {
        SqlResult lock = client_.Run("SELECT GET_LOCK(?, " + std::to_string(kUploadLockStepSeconds) + ")",
                                     {SqlValue::Text(lockName)}, {SqlType::Int});
        if (!lock.ok) {
            Fail("The upload lock could not be taken: " + lock.error);
            return;
        }
        // GET_LOCK returns 1 when granted; any other value leaves locked false and the loop asks
        // again.
        locked = lock.rows.size() == 1 && lock.rows[0][0].i == 1;
        if (!locked && Cancelled())
            return;
    }
    if (!locked) {
        Fail("Another upload of this installation is still running; please try again later.");
        return;
    }
    AddOrUpdateVarnDataClick(inputs.varn);
    // A cancel during the score records skips the application records; the lock is still released
    // below.
    if (!Cancelled())
        AddOrUpdateAppDataClick(inputs);
    // The result is not checked; the server also drops a named lock when its session ends.
    client_.Run("SELECT RELEASE_LOCK(?)", {SqlValue::Text(lockName)}, {SqlType::Int});
}

LookupOutcome RunLookup(SqlClient &client, const ServiceSettings &settings, const std::string &userName,
                        const std::string &email, const ServiceLog &log) {
    ServiceUpload upload(client, log);
    // On a failed connection the default outcome returns at once.
    if (!upload.LoginButtonClick(settings))
        return {};
    LookupOutcome out = upload.GetYUXOUserName(userName, email);
    // Each run uses its own connection, closed when the look-up is done.
    client.Close();
    return out;
}

UploadOutcome RunUpload(SqlClient &client, const ServiceSettings &settings, const ServiceMember &member,
                        const std::string &serviceId, const UploadInputs &inputs, const ServiceLog &log,
                        const std::atomic<bool> *cancel) {
    UploadOutcome out;
    ServiceUpload upload(client, log, cancel);
    if (!upload.LoginButtonClick(settings, false))
        return out;
    // connected only says the server was reached; failures tells whether the writes went through.
    out.connected = true;
    upload.SetMember(member);
    upload.SetServiceId(serviceId);
    upload.UploadAll(inputs);
    client.Close();
    out.failures = upload.Failures();
    return out;
}

} // namespace wd
