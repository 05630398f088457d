// A private database on the throw-away MariaDB server that tools/service_test_server.sh starts
// (WENDRAKE_SERVICE_TEST_CONFIG names its settings), with the service's three tables; dropped
// when it goes. For the tests and benchmarks that link the viewer library.
#pragma once

#include "platform/files/paths.h"
#include "viewer/reports/mariadb_client.h"
#include "viewer/reports/service_settings.h"
#include "viewer/reports/service_upload.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

namespace wd::test {

// The settings file of that name beside the test server's account, or nullopt without a server.
inline std::optional<ServiceSettings> ServiceTestSettings(const std::string &file = "AnalyticsService.ini") {
    const char *config = std::getenv("WENDRAKE_SERVICE_TEST_CONFIG");
    if (!config || !*config)
        return std::nullopt;
    ServiceSettingsRead read = LoadServiceSettings(JoinPath(JoinPath(config, "Ostra/Wendrake"), file));
    if (!read.settings)
        throw std::runtime_error(read.problem);
    return read.settings;
}

// Without a server the tests skip, except under CI=true, where the server is part of the run.
inline bool ServiceServerRequired() {
    // Only the exact value "true" counts; a value such as "1" leaves the server optional.
    const char *ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Owns a newly created database with a random name and drops it in the destructor. Copying is
// deleted, so the drop runs only once.
class ServiceTestDatabase {
public:
    explicit ServiceTestDatabase(ServiceSettings base) : settings_(std::move(base)) {
        std::string problem;
        library_ = MariaDbLibrary::Load(problem);
        if (!library_)
            throw std::runtime_error(problem);
        std::random_device device;
        // Two random_device draws are written out in decimal one after the other, for example
        // "wdt_" + "123" + "456"; backticks quote the name in the SQL.
        settings_.Database = "wdt_" + std::to_string(device()) + std::to_string(device());
        // The database is created over a connection to the fixed "wendrake_service" database,
        // since the new one cannot be connected to until it exists.
        Admin("CREATE DATABASE `" + settings_.Database + "` CHARACTER SET utf8mb4", true);
        // The tables are made over a connection to the new database, so the table names, which
        // have no database prefix, land there.
        std::unique_ptr<SqlClient> c = Client();
        for (const char *table :
             {"CREATE TABLE yuxo_users (id INT AUTO_INCREMENT PRIMARY KEY, username VARCHAR(150) NOT NULL, "
              "email VARCHAR(100) NOT NULL)",
              "CREATE TABLE yuxo_wendrake_varn_data (id INT AUTO_INCREMENT PRIMARY KEY, user_id INT NOT NULL "
              "DEFAULT 0, yuxo_ownername VARCHAR(50), yuxo_username VARCHAR(50), cad_username VARCHAR(50), "
              "privacy_code BIGINT, year INT, week INT, score DOUBLE, running_score DOUBLE, "
              "mq1_0_week_total_session DOUBLE, mq1_1_week_default_session DOUBLE, mq2_0_non_mon_app_engaged "
              "INT, "
              "mq2_1_non_mon_app_elapsed INT, mq3_0_mon_app_engaged INT, mq3_1_mon_app_elapsed INT, "
              "mq4_0_document_engaged INT, mq4_1_document_elapsed INT, mq5_0_mon_app_ratio_val INT, "
              "mq5_1_non_mon_app_ratio_val INT)",
              "CREATE TABLE yuxo_wendrake_app_data (id INT AUTO_INCREMENT PRIMARY KEY, user_id INT NOT NULL "
              "DEFAULT 0, yuxo_ownername VARCHAR(50), yuxo_username VARCHAR(50), cad_username VARCHAR(50), "
              "privacy_code BIGINT, year INT, week INT)"}) {
            SqlResult r = c->Run(table, {});
            if (!r.ok)
                throw std::runtime_error(r.error);
        }
    }
    ~ServiceTestDatabase() {
        try {
            // Errors from the drop are swallowed, so the destructor never throws.
            Admin("DROP DATABASE `" + settings_.Database + "`", true);
        } catch (...) {
        }
    }
    ServiceTestDatabase(const ServiceTestDatabase &) = delete;
    ServiceTestDatabase &operator=(const ServiceTestDatabase &) = delete;

    const ServiceSettings &Settings() const { return settings_; }
    // The lambda captures the shared library pointer, so the clients it makes keep the library
    // loaded even after this object is gone.
    SqlClientFactory Factory() const {
        auto library = library_;
        return [library] { return MariaDbLibrary::NewClient(library); };
    }
    // A connected client of this database.
    std::unique_ptr<SqlClient> Client() const {
        std::unique_ptr<SqlClient> c = MariaDbLibrary::NewClient(library_);
        std::string error;
        if (!c->Connect(settings_, error))
            throw std::runtime_error(error);
        return c;
    }
    SqlResult Query(const std::string &text, const std::vector<SqlValue> &params = {},
                    const std::vector<SqlType> &columns = {}) const {
        // Each query makes a new temporary client, which is destroyed after Run returns.
        return Client()->Run(text, params, columns);
    }
    int64_t Count(const std::string &text, const std::vector<SqlValue> &params = {}) const {
        // The single column is asked for as Int. The result must be exactly one row, and the count
        // is read from the i of its first cell.
        SqlResult r = Query(text, params, {SqlType::Int});
        if (!r.ok || r.rows.size() != 1)
            throw std::runtime_error("count failed: " + r.error);
        return r.rows[0][0].i;
    }

private:
    // withoutDatabase swaps in "wendrake_service" for statements that must run outside the test
    // database, namely creating and dropping it.
    void Admin(const std::string &text, bool withoutDatabase) const {
        ServiceSettings s = settings_;
        if (withoutDatabase)
            s.Database = "wendrake_service";
        std::unique_ptr<SqlClient> c = MariaDbLibrary::NewClient(library_);
        std::string error;
        if (!c->Connect(s, error))
            throw std::runtime_error(error);
        SqlResult r = c->Run(text, {});
        if (!r.ok)
            throw std::runtime_error(r.error);
    }

    ServiceSettings settings_;
    std::shared_ptr<MariaDbLibrary> library_;
};

// Weeks 1.. of 2024 for every user, each week with the same programs ("prog0.exe", ...); the
// scores and counts vary with user, week and program, seed shifts them.
inline UploadInputs WeeksOfUploads(const std::vector<std::string> &users, int weeks, int programs,
                                   int seed = 0) {
    // in.varn begins with a "Place_Holder" record that has only User set, ahead of all users'
    // weeks.
    UploadInputs in;
    TThisVarnRecord holder;
    holder.User = "Place_Holder";
    in.varn.push_back(holder);
    for (int p = 0; p < programs; ++p)
        in.appNames.push_back("prog" + std::to_string(p) + ".exe");
    for (size_t u = 0; u < users.size(); ++u) {
        for (int w = 1; w <= weeks; ++w) {
            TThisVarnRecord r;
            r.User = QString::fromStdString(users[u]);
            r.Year = 2024;
            r.Week = w;
            // For example, user 1, week 2 and seed 0 give Score (7 + 2) / 3 = 3.0 and RunningScore
            // 1.5.
            r.Score = (static_cast<double>(u) * 7 + w + seed) / 3.0;
            r.RunningScore = r.Score / 2;
            r.SessionHours = w + 0.25;
            r.Mq2A = w;
            r.Mq5B = static_cast<int32_t>(u);
            in.varn.push_back(r);
            std::string items;
            for (int p = 0; p < programs; ++p) {
                TThisAppRecord a;
                a.User = r.User;
                a.App = QString::fromStdString(in.appNames[static_cast<size_t>(p)]);
                a.Year = 2024;
                a.Week = w;
                // For program p in week w, Engaged is w + p + seed and Elapsed is 2(w + p) + seed
                // + 1; week 2, program 1 and seed 0 give 3 and 7.
                a.Engaged = w + p + seed;
                a.Elapsed = 2 * (w + p) + seed + 1;
                in.app.push_back(a);
                items += in.appNames[static_cast<size_t>(p)] + "(1,2)";
            }
            char key[32];
            // The week is zero-padded to two digits. Week 3 gives "2024-03=", so the line reads
            // "P03?" + user + "2024-03=" + "prog0.exe(1,2)prog1.exe(1,2)...".
            std::snprintf(key, sizeof key, "2024-%02d=", w);
            in.analyticsLines.push_back("P03?" + users[u] + key + items);
        }
    }
    return in;
}

} // namespace wd::test
