// A scripted stand-in for the analytics service's database: records every statement with its
// values and answers from a handler (default: success, one affected row, no rows). Clients made
// by one factory share their record, so a test reads what the worker thread sent.
#pragma once

#include "viewer/reports/sql_client.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wd {

// Shared by every FakeSqlClient made from one pointer. Calls, connects, closes and settingsSeen
// are written under mutex, so a test that reads them while a worker thread runs should go through
// Calls.
struct FakeSqlServer {
    struct Call {
        std::string text;
        std::vector<SqlValue> params;
    };
    using Handler = std::function<SqlResult(const std::string &text, const std::vector<SqlValue> &params)>;

    bool reachable = true;
    Handler handler;

    std::mutex mutex;
    std::vector<Call> calls;
    int connects = 0, closes = 0;
    std::vector<ServiceSettings> settingsSeen;

    // Returns a copy taken under the lock, so a caller can iterate over it while clients keep
    // appending.
    std::vector<Call> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    // The statements whose text starts with prefix.
    std::vector<Call> CallsStarting(const std::string &prefix) {
        std::vector<Call> out;
        // rfind(prefix, 0) matches only at position 0; for example, "SELECT GET_LOCK(...)" matches
        // the prefix "SELECT" but not "GET_LOCK".
        for (const Call &c : Calls())
            if (c.text.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
};

class FakeSqlClient final : public SqlClient {
public:
    explicit FakeSqlClient(std::shared_ptr<FakeSqlServer> server) : server_(std::move(server)) {}
    ~FakeSqlClient() override { Close(); }

    // Every attempt is added to settingsSeen, even one refused because reachable is false; only
    // successful connects are counted in connects.
    bool Connect(const ServiceSettings &settings, std::string &error) override {
        std::lock_guard lock(server_->mutex);
        server_->settingsSeen.push_back(settings);
        if (!server_->reachable) {
            error = "Can't connect to server";
            return false;
        }
        ++server_->connects;
        connected_ = true;
        return true;
    }
    SqlResult Run(const std::string &text, const std::vector<SqlValue> &params,
                  const std::vector<SqlType> &resultTypes) override {
        (void)resultTypes;
        // The handler is copied under the lock and called after the lock is released, so a handler
        // may itself call Calls without deadlocking.
        Server::Handler handler;
        {
            std::lock_guard lock(server_->mutex);
            server_->calls.push_back({text, params});
            handler = server_->handler;
        }
        // The statement has already been recorded above, so a call made while not connected still
        // shows up in calls.
        if (!connected_)
            return SqlResult{false, SqlStage::Init, 0, "not connected", 0, {}};
        if (handler)
            return handler(text, params);
        SqlResult r;
        r.ok = true;
        r.affectedRows = 1;
        // Without a handler, a GET_LOCK query answers with one row holding 1, so a lock request
        // succeeds by default.
        if (text.rfind("SELECT GET_LOCK", 0) == 0)
            r.rows = {{SqlValue::Int(1)}};
        return r;
    }
    // Does nothing unless connected, so the destructor's Close after an explicit Close adds no
    // second close.
    void Close() override {
        if (!connected_)
            return;
        std::lock_guard lock(server_->mutex);
        ++server_->closes;
        connected_ = false;
    }
    bool TlsInUse() const override { return false; }

private:
    using Server = FakeSqlServer;
    std::shared_ptr<FakeSqlServer> server_;
    bool connected_ = false;
};

inline SqlClientFactory FakeSqlFactory(std::shared_ptr<FakeSqlServer> server) {
    return [server] { return std::make_unique<FakeSqlClient>(server); };
}

} // namespace wd
