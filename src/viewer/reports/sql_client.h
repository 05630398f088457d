// A connection to the analytics service's database, one prepared statement at a time. The real
// one drives MariaDB Connector/C; tests use a scripted fake.
#pragma once

#include "viewer/reports/service_settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wd {

// Read-back buffers of text columns hold this many bytes, so every text sent is cut to it.
inline constexpr size_t kSqlTextBytes = 50;

// The server's "duplicate column name", which a column added before gives.
inline constexpr unsigned kErrorDuplicateColumn = 1060;

enum class SqlType { Int, Double, Text };

struct SqlValue {
    SqlType type = SqlType::Int;
    int64_t i = 0;
    double d = 0;
    std::string s;

    static SqlValue Int(int64_t v) { return {SqlType::Int, v, 0, {}}; }
    static SqlValue Double(double v) { return {SqlType::Double, 0, v, {}}; }
    static SqlValue Text(std::string v) { return {SqlType::Text, 0, 0, std::move(v)}; }
    bool operator==(const SqlValue &) const = default;
};

using SqlRow = std::vector<SqlValue>;

// Where a statement stopped.
enum class SqlStage { None, Init, Prepare, ParamCount, BindParams, Execute, BindResult, Store, Fetch };

struct SqlResult {
    bool ok = false;
    SqlStage failedAt = SqlStage::None;
    unsigned errorNumber = 0;
    std::string error; // the server's or the library's text
    uint64_t affectedRows = 0;
    std::vector<SqlRow> rows; // NULL columns read as 0 or empty
};

class SqlClient {
public:
    virtual ~SqlClient() = default;
    // Character set utf8mb4, 10 s connect, read and write time-outs, TLS as the settings say.
    // error: why not, without the password.
    virtual bool Connect(const ServiceSettings &settings, std::string &error) = 0;
    // Prepares text, binds params, executes; with resultTypes, binds the columns as those types
    // (texts into kSqlTextBytes-byte buffers) and fetches every row. The statement is closed on
    // every path.
    virtual SqlResult Run(const std::string &text, const std::vector<SqlValue> &params,
                          const std::vector<SqlType> &resultTypes = {}) = 0;
    virtual void Close() = 0;
    // The connection is encrypted.
    virtual bool TlsInUse() const = 0;
};

// Makes a client on the thread that will use it.
using SqlClientFactory = std::function<std::unique_ptr<SqlClient>()>;

} // namespace wd
