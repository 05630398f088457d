// The analytics service's account and addresses: AnalyticsService.ini in the key store's folder,
// readable only by its owner. The program itself holds no credentials.
#pragma once

#include <optional>
#include <string>

namespace wd {

inline constexpr const char *kServiceSettingsFile = "AnalyticsService.ini";

enum class TlsMode { Auto, Required };

struct ServiceSettings {
    std::string Host;
    int Port = 3306;
    std::string User;
    std::string Password; // never logged, shown or copied anywhere else
    std::string Database;
    std::string WebHost;
    TlsMode Tls = TlsMode::Auto;
    std::string SslCa; // CA file; empty: the system's
};

struct ServiceSettingsRead {
    std::optional<ServiceSettings> settings;
    std::string problem; // why there are none, naming the file or the missing keys
};

// keyStoreFolder/AnalyticsService.ini
std::string ServiceSettingsPath(const std::string &keyStoreFolder);

// Refuses a file that is missing, not a regular file, not the user's own or open to others
// (mode beyond 0600), lacks Host, User, Password or Database, or has an unknown Tls or Port.
ServiceSettingsRead LoadServiceSettings(const std::string &path);

// Localhost and 127.0.0.0/8 or ::1: the only hosts "auto" reaches without TLS.
bool IsLoopbackHost(const std::string &host);

// Whether a connection must be encrypted and its certificate verified.
bool TlsRequired(const ServiceSettings &s);

// The web page at path on WebHost; empty without WebHost.
std::string ServicePageUrl(const ServiceSettings &s, const std::string &path);

} // namespace wd
