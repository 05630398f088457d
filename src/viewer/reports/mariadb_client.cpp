/*
 * Loads the MariaDB client library at run time with dlopen and drives its prepared-statement C API
 * through a table of function pointers; when loading fails, Load only returns an error saying the
 * service upload is unavailable. MariaDbLibrary::Load opens the library, resolves every symbol and
 * calls server init once. Each MariaDbClient holds a shared_ptr to the library, which keeps it
 * loaded while any client lives. A client connects with fixed timeouts, utf8mb4 and optionally
 * enforced TLS. Run takes one statement through prepare, bind, execute and fetch into an SqlResult
 * whose failedAt names the stage that failed.
 */
#include "viewer/reports/mariadb_client.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>

namespace wd {

namespace {

// The few layout facts of the C API that the binary protocol needs (libmariadb.so.3; other
// client libraries lay these out differently and are not loaded).
using MysqlHandle = void;
using StmtHandle = void;
using MyBool = char;

// Mirrors the library's MYSQL_BIND field by field; the static_assert stops the build when the size
// no longer matches the 64-bit layout that this code hands to the library.
struct MysqlBind {
    unsigned long *length;
    MyBool *is_null;
    void *buffer;
    MyBool *error;
    unsigned char *row_ptr;
    void *store_param_func;
    void *fetch_result;
    void *skip_result;
    unsigned long buffer_length;
    unsigned long offset;
    unsigned long length_value;
    unsigned int flags;
    unsigned int pack_length;
    int buffer_type;
    MyBool error_value;
    MyBool is_unsigned;
    MyBool long_data_used;
    MyBool is_null_value;
    void *extension;
};
static_assert(sizeof(MysqlBind) == 112, "MYSQL_BIND of libmariadb.so.3 on 64-bit Linux");

// Buffer type codes written into buffer_type; only these three are bound, one for each of Int,
// Double and Text.
constexpr int kTypeDouble = 5;
constexpr int kTypeLongLong = 8;
constexpr int kTypeString = 254;

// Option codes that Connect passes to mysql_options.
constexpr int kOptConnectTimeout = 0;
constexpr int kOptCharsetName = 7;
constexpr int kOptReadTimeout = 11;
constexpr int kOptWriteTimeout = 12;
constexpr int kOptReportTruncation = 19;
constexpr int kOptSslVerifyServerCert = 21;
constexpr int kOptSslCa = 27;
constexpr int kOptSslEnforce = 38;

// Fetch results other than 0: no rows are left, or the row's data did not fit a bound buffer.
constexpr int kFetchNoData = 100;
constexpr int kFetchTruncated = 101;

} // namespace

// One pointer for each C call used. Load returns a library only when every entry was resolved, so
// a client never meets a null entry.
struct MariaDbApi {
    int (*server_init)(int, char **, char **);
    void (*server_end)();
    MyBool (*thread_init)();
    void (*thread_end)();
    MysqlHandle *(*init)(MysqlHandle *);
    int (*options)(MysqlHandle *, int, const void *);
    MysqlHandle *(*real_connect)(MysqlHandle *, const char *, const char *, const char *, const char *,
                                 unsigned int, const char *, unsigned long);
    void (*close)(MysqlHandle *);
    const char *(*error)(MysqlHandle *);
    const char *(*get_ssl_cipher)(MysqlHandle *);
    StmtHandle *(*stmt_init)(MysqlHandle *);
    int (*stmt_prepare)(StmtHandle *, const char *, unsigned long);
    unsigned long (*stmt_param_count)(StmtHandle *);
    unsigned int (*stmt_field_count)(StmtHandle *);
    MyBool (*stmt_bind_param)(StmtHandle *, MysqlBind *);
    MyBool (*stmt_bind_result)(StmtHandle *, MysqlBind *);
    int (*stmt_execute)(StmtHandle *);
    int (*stmt_store_result)(StmtHandle *);
    int (*stmt_fetch)(StmtHandle *);
    MyBool (*stmt_close)(StmtHandle *);
    const char *(*stmt_error)(StmtHandle *);
    unsigned int (*stmt_errno)(StmtHandle *);
    unsigned long long (*stmt_affected_rows)(StmtHandle *);
};

namespace {

// A missing symbol is appended to a comma-separated list, so Load can name every missing symbol at
// once instead of only the first.
template <typename F> bool Resolve(void *handle, const char *name, F &out, std::string &missing) {
    out = reinterpret_cast<F>(::dlsym(handle, name));
    if (!out)
        missing += missing.empty() ? name : std::string(", ") + name;
    return out != nullptr;
}

// Turns a C string that may be null into a std::string, which is empty for null.
std::string Text(const char *s) {
    return s ? std::string(s) : std::string();
}

class MariaDbClient final : public SqlClient {
public:
    // The client holds the library so that it cannot be unloaded under it; thread_init here is
    // paired with thread_end in the destructor.
    explicit MariaDbClient(std::shared_ptr<MariaDbLibrary> library)
        : library_(std::move(library)), api_(library_->Api()) {
        api_.thread_init();
    }
    // Close and thread_end run in the destructor body, and library_ is released only after that
    // body, so the API is still loaded for both calls.
    ~MariaDbClient() override {
        Close();
        api_.thread_end();
    }

    // Any earlier connection is closed first, so a failed Connect leaves the client unconnected.
    bool Connect(const ServiceSettings &s, std::string &error) override {
        Close();
        mysql_ = api_.init(nullptr);
        if (!mysql_) {
            error = "Connection initialization failed.";
            return false;
        }
        // The same 10-second value serves as the connect, read and write timeout.
        const unsigned timeout = 10;
        const MyBool yes = 1;
        api_.options(mysql_, kOptConnectTimeout, &timeout);
        api_.options(mysql_, kOptReadTimeout, &timeout);
        api_.options(mysql_, kOptWriteTimeout, &timeout);
        api_.options(mysql_, kOptCharsetName, "utf8mb4");
        // With truncation reporting on, a text longer than its buffer makes fetch return
        // kFetchTruncated, which Run accepts as a row.
        api_.options(mysql_, kOptReportTruncation, &yes);
        // When TLS is required, encryption and the server certificate check are enforced; a CA
        // file is set only when one is configured.
        if (TlsRequired(s)) {
            api_.options(mysql_, kOptSslEnforce, &yes);
            api_.options(mysql_, kOptSslVerifyServerCert, &yes);
            if (!s.SslCa.empty())
                api_.options(mysql_, kOptSslCa, s.SslCa.c_str());
        }
        // No socket path and no client flags are passed; the port is cast to unsigned.
        if (!api_.real_connect(mysql_, s.Host.c_str(), s.User.c_str(), s.Password.c_str(), s.Database.c_str(),
                               static_cast<unsigned>(s.Port), nullptr, 0)) {
            // The failed handle is closed and cleared, so a later Run reports "not connected".
            error = Text(api_.error(mysql_));
            api_.close(mysql_);
            mysql_ = nullptr;
            return false;
        }
        return true;
    }

    // Runs one statement: prepare, check the parameter count, bind the parameters and execute;
    // when result types are given and the statement has columns, it also binds the results, stores
    // them and fetches every row. Only the success paths set r.ok true, and affectedRows is filled
    // once execute has succeeded.
    SqlResult Run(const std::string &text, const std::vector<SqlValue> &params,
                  const std::vector<SqlType> &resultTypes) override {
        SqlResult r;
        if (!mysql_) {
            r.error = "not connected";
            r.failedAt = SqlStage::Init;
            return r;
        }
        StmtHandle *stmt = api_.stmt_init(mysql_);
        if (!stmt) {
            r.error = "Out of memory";
            r.failedAt = SqlStage::Init;
            return r;
        }
        // The guard closes the statement on every return path, success or failure.
        std::unique_ptr<StmtHandle, std::function<void(StmtHandle *)>> guard(
            stmt, [this](StmtHandle *h) { api_.stmt_close(h); });
        // A failed stage copies the statement's error number and text into r and returns r, so
        // each caller can return it directly.
        auto fail = [&](SqlStage stage) {
            r.ok = false;
            r.failedAt = stage;
            r.errorNumber = api_.stmt_errno(stmt);
            r.error = Text(api_.stmt_error(stmt));
            return r;
        };
        if (api_.stmt_prepare(stmt, text.data(), text.size()) != 0)
            return fail(SqlStage::Prepare);
        // A statement whose placeholder count differs from params is refused before binding, so
        // binds has exactly one entry per placeholder.
        if (api_.stmt_param_count(stmt) != params.size()) {
            r.error = "invalid parameter count returned by MySQL";
            r.failedAt = SqlStage::ParamCount;
            return r;
        }
        std::vector<MysqlBind> binds(params.size());
        std::vector<unsigned long> lengths(params.size());
        std::vector<SqlValue> values = params; // stable buffers while the statement runs
        for (size_t n = 0; n < values.size(); ++n) {
            MysqlBind &b = binds[n];
            // Zeroed first so that is_null, error and every other pointer not set below stay null,
            // and the flags start clear.
            std::memset(&b, 0, sizeof b);
            switch (values[n].type) {
            case SqlType::Int:
                b.buffer_type = kTypeLongLong;
                b.buffer = &values[n].i;
                break;
            case SqlType::Double:
                b.buffer_type = kTypeDouble;
                b.buffer = &values[n].d;
                break;
            // Text is sent with its byte length, so it needs no terminator.
            case SqlType::Text:
                b.buffer_type = kTypeString;
                b.buffer = values[n].s.data();
                lengths[n] = values[n].s.size();
                b.buffer_length = lengths[n];
                b.length = &lengths[n];
                break;
            }
        }
        // A statement without parameters binds nothing.
        if (!binds.empty() && api_.stmt_bind_param(stmt, binds.data()))
            return fail(SqlStage::BindParams);
        if (api_.stmt_execute(stmt) != 0)
            return fail(SqlStage::Execute);
        r.affectedRows = api_.stmt_affected_rows(stmt);
        // Without result types the statement's rows are not read, even when it has columns; a
        // statement with no columns ends here as well.
        if (resultTypes.empty() || api_.stmt_field_count(stmt) == 0) {
            r.ok = true;
            return r;
        }
        // The column count must match resultTypes exactly: SELECT a, b with three result types
        // fails at BindResult without fetching any row.
        if (api_.stmt_field_count(stmt) != resultTypes.size()) {
            r.error = "unexpected column count";
            r.failedAt = SqlStage::BindResult;
            return r;
        }
        const size_t columns = resultTypes.size();
        std::vector<MysqlBind> out(columns);
        std::vector<unsigned long> outLengths(columns);
        std::vector<MyBool> nulls(columns), errors(columns);
        std::vector<int64_t> ints(columns);
        std::vector<double> doubles(columns);
        // Each text column gets a fixed buffer of kSqlTextBytes; outLengths receives the full
        // length, which may be larger.
        std::vector<std::array<char, kSqlTextBytes>> texts(columns);
        for (size_t n = 0; n < columns; ++n) {
            MysqlBind &b = out[n];
            std::memset(&b, 0, sizeof b);
            b.is_null = &nulls[n];
            b.error = &errors[n];
            b.length = &outLengths[n];
            switch (resultTypes[n]) {
            case SqlType::Int:
                b.buffer_type = kTypeLongLong;
                b.buffer = &ints[n];
                break;
            case SqlType::Double:
                b.buffer_type = kTypeDouble;
                b.buffer = &doubles[n];
                break;
            case SqlType::Text:
                b.buffer_type = kTypeString;
                b.buffer = texts[n].data();
                b.buffer_length = kSqlTextBytes;
                break;
            }
        }
        // Results are bound once, and every fetch overwrites these buffers, so each row's values
        // are copied into a new SqlRow.
        if (api_.stmt_bind_result(stmt, out.data()))
            return fail(SqlStage::BindResult);
        if (api_.stmt_store_result(stmt) != 0)
            return fail(SqlStage::Store);
        for (;;) {
            int f = api_.stmt_fetch(stmt);
            if (f == kFetchNoData)
                break;
            // A text longer than its buffer is still a row; it reads cut to the buffer.
            if (f != 0 && f != kFetchTruncated)
                return fail(SqlStage::Fetch);
            SqlRow row(columns);
            for (size_t n = 0; n < columns; ++n) {
                row[n].type = resultTypes[n];
                // A NULL column is left as constructed, with only its type set.
                if (nulls[n])
                    continue;
                switch (resultTypes[n]) {
                case SqlType::Int:
                    row[n].i = ints[n];
                    break;
                case SqlType::Double:
                    row[n].d = doubles[n];
                    break;
                case SqlType::Text: {
                    // After truncation the reported length can exceed the buffer, so it is capped
                    // at kSqlTextBytes. The text is then cut at its first zero byte.
                    size_t len = std::min<size_t>(outLengths[n], kSqlTextBytes);
                    std::string s(texts[n].data(), len);
                    row[n].s = s.substr(0, s.find('\0'));
                    break;
                }
                }
            }
            r.rows.push_back(std::move(row));
        }
        r.ok = true;
        return r;
    }

    // A cleared handle is skipped, so Close can run again, as Connect and the destructor both call
    // it.
    void Close() override {
        if (mysql_)
            api_.close(mysql_);
        mysql_ = nullptr;
    }

    // TLS counts as in use only when the open connection reports a cipher; an unconnected client
    // says false.
    bool TlsInUse() const override { return mysql_ && api_.get_ssl_cipher(mysql_) != nullptr; }

private:
    std::shared_ptr<MariaDbLibrary> library_;
    const MariaDbApi &api_;
    MysqlHandle *mysql_ = nullptr;
};

} // namespace

// Takes ownership of the dlopen handle and of the resolved function table.
MariaDbLibrary::MariaDbLibrary(Token, void *handle, std::unique_ptr<MariaDbApi> api)
    : handle_(handle), api_(std::move(api)) {}

// server_end runs before dlclose; this happens once the last client has released its shared_ptr.
MariaDbLibrary::~MariaDbLibrary() {
    api_->server_end();
    ::dlclose(handle_);
}

// Every failure closes the handle and returns null with a message; only a library that is fully
// resolved and initialised is returned.
std::shared_ptr<MariaDbLibrary> MariaDbLibrary::Load(std::string &error) {
    // RTLD_NOW resolves all of the library's own symbols at once, so a broken library fails here
    // and not at a later call; RTLD_LOCAL keeps its symbols out of the global scope.
    void *handle = ::dlopen("libmariadb.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = "The MariaDB client library libmariadb.so.3 cannot be loaded (" + Text(::dlerror()) +
                "); the analytics service upload is unavailable.";
        return nullptr;
    }
    // Every symbol is looked up even after one is missing, so the error names all of the missing
    // ones.
    auto api = std::make_unique<MariaDbApi>();
    std::string missing;
    Resolve(handle, "mysql_server_init", api->server_init, missing);
    Resolve(handle, "mysql_server_end", api->server_end, missing);
    Resolve(handle, "mysql_thread_init", api->thread_init, missing);
    Resolve(handle, "mysql_thread_end", api->thread_end, missing);
    Resolve(handle, "mysql_init", api->init, missing);
    Resolve(handle, "mysql_options", api->options, missing);
    Resolve(handle, "mysql_real_connect", api->real_connect, missing);
    Resolve(handle, "mysql_close", api->close, missing);
    Resolve(handle, "mysql_error", api->error, missing);
    Resolve(handle, "mysql_get_ssl_cipher", api->get_ssl_cipher, missing);
    Resolve(handle, "mysql_stmt_init", api->stmt_init, missing);
    Resolve(handle, "mysql_stmt_prepare", api->stmt_prepare, missing);
    Resolve(handle, "mysql_stmt_param_count", api->stmt_param_count, missing);
    Resolve(handle, "mysql_stmt_field_count", api->stmt_field_count, missing);
    Resolve(handle, "mysql_stmt_bind_param", api->stmt_bind_param, missing);
    Resolve(handle, "mysql_stmt_bind_result", api->stmt_bind_result, missing);
    Resolve(handle, "mysql_stmt_execute", api->stmt_execute, missing);
    Resolve(handle, "mysql_stmt_store_result", api->stmt_store_result, missing);
    Resolve(handle, "mysql_stmt_fetch", api->stmt_fetch, missing);
    Resolve(handle, "mysql_stmt_close", api->stmt_close, missing);
    Resolve(handle, "mysql_stmt_error", api->stmt_error, missing);
    Resolve(handle, "mysql_stmt_errno", api->stmt_errno, missing);
    Resolve(handle, "mysql_stmt_affected_rows", api->stmt_affected_rows, missing);
    if (!missing.empty()) {
        ::dlclose(handle);
        error = "The MariaDB client library libmariadb.so.3 lacks " + missing +
                "; the analytics service upload is unavailable.";
        return nullptr;
    }
    // Once, before any thread makes a connection.
    if (api->server_init(0, nullptr, nullptr) != 0) {
        ::dlclose(handle);
        error = "The MariaDB client library could not be initialised; the analytics service upload is "
                "unavailable.";
        return nullptr;
    }
    return std::make_shared<MariaDbLibrary>(Token(), handle, std::move(api));
}

// The new client shares ownership of the library it is given, which keeps that library loaded for
// the client's whole life.
std::unique_ptr<SqlClient> MariaDbLibrary::NewClient(std::shared_ptr<MariaDbLibrary> library) {
    return std::make_unique<MariaDbClient>(std::move(library));
}

} // namespace wd
