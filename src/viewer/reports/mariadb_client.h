// MariaDB Connector/C (libmariadb.so.3), loaded at run time; the viewer works on without it.
#pragma once

#include "viewer/reports/sql_client.h"

#include <memory>
#include <string>

namespace wd {

struct MariaDbApi;

class MariaDbLibrary {
public:
    // The library with every function the upload needs; nullptr and error when it cannot be had.
    static std::shared_ptr<MariaDbLibrary> Load(std::string &error);
    // Only Load makes one.
    class Token {
        friend class MariaDbLibrary;
        Token() = default;
    };
    MariaDbLibrary(Token, void *handle, std::unique_ptr<MariaDbApi> api);
    ~MariaDbLibrary();
    MariaDbLibrary(const MariaDbLibrary &) = delete;
    MariaDbLibrary &operator=(const MariaDbLibrary &) = delete;

    // A client that keeps the library loaded while it lives.
    static std::unique_ptr<SqlClient> NewClient(std::shared_ptr<MariaDbLibrary> library);

    const MariaDbApi &Api() const { return *api_; }

private:
    void *handle_;
    std::unique_ptr<MariaDbApi> api_;
};

} // namespace wd
