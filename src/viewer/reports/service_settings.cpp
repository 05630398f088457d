/*
 * Reads the analytics service account from an INI file that must be a regular file owned and
 * readable only by the current user, and derives connection choices from it: whether TLS is
 * required and which web page to show. LoadServiceSettings fills settings only after every check
 * passed; otherwise problem says why.
 */
#include "viewer/reports/service_settings.h"

#include "platform/files/paths.h"
#include "platform/settings/ini_file.h"
#include "platform/text/text.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {
constexpr const char *kSection = "AnalyticsService";
}

std::string ServiceSettingsPath(const std::string &keyStoreFolder) {
    return JoinPath(keyStoreFolder, kServiceSettingsFile);
}

ServiceSettingsRead LoadServiceSettings(const std::string &path) {
    ServiceSettingsRead r;
    struct stat st {};
    // lstat does not follow links, so a symbolic link is refused as not a regular file.
    if (::lstat(path.c_str(), &st) != 0) {
        r.problem = "The analytics service settings file " + path + " is missing.";
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.problem = "The analytics service settings file " + path + " is not a regular file.";
        return r;
    }
    // The file holds a password: one that others can read, or that someone else can change, is refused.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        r.problem = "The analytics service settings file " + path +
                    " must belong to you and be readable by you only (chmod 600).";
        return r;
    }
    IniFile ini(path);
    if (!ini.Load()) {
        r.problem = "The analytics service settings file " + path + " cannot be read.";
        return r;
    }
    ServiceSettings s;
    std::string missing;
    // Collects every empty required key before failing, so one message names them all, e.g. "User,
    // Password".
    auto required = [&](const char *key, std::string &out) {
        out = ini.ReadString(kSection, key, "");
        if (out.empty())
            missing += missing.empty() ? key : std::string(", ") + key;
    };
    required("Host", s.Host);
    required("User", s.User);
    required("Password", s.Password);
    required("Database", s.Database);
    if (!missing.empty()) {
        r.problem =
            "The analytics service settings file " + path + " lacks [" + kSection + "] " + missing + ".";
        return r;
    }
    // Missing Port means 3306; values outside 1..65535 are refused.
    long long port = ini.ReadInteger(kSection, "Port", 3306);
    if (port < 1 || port > 65535) {
        r.problem = "The analytics service settings file " + path + " has an invalid Port.";
        return r;
    }
    s.Port = static_cast<int>(port);
    s.WebHost = ini.ReadString(kSection, "WebHost", "");
    // Tls defaults to auto; anything other than auto or required stops the load.
    std::string tls = ini.ReadString(kSection, "Tls", "auto");
    if (SameText(tls, "auto"))
        s.Tls = TlsMode::Auto;
    else if (SameText(tls, "required"))
        s.Tls = TlsMode::Required;
    else {
        r.problem =
            "The analytics service settings file " + path + " has Tls=" + tls + " (use auto or required).";
        return r;
    }
    s.SslCa = ini.ReadString(kSection, "SslCa", "");
    r.settings = std::move(s);
    return r;
}

bool IsLoopbackHost(const std::string &host) {
    if (SameText(host, "localhost"))
        return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool TlsRequired(const ServiceSettings &s) {
    // A non-loopback host always needs TLS; auto only relaxes it on loopback.
    return s.Tls == TlsMode::Required || !IsLoopbackHost(s.Host);
}

std::string ServicePageUrl(const ServiceSettings &s, const std::string &path) {
    if (s.WebHost.empty())
        return {};
    return "https://" + s.WebHost + path;
}

} // namespace wd
