/*
 * Reads the current user's password-database entry by real uid and derives names from it, falling
 * back from the full name to the login name to a fixed placeholder.
 */
#include "platform/session/user.h"

#include "platform/text/text.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace wd {

namespace {

template <typename F> std::string FromPasswd(F pick) {
    struct passwd pw {};
    struct passwd *result = nullptr;
    // A fixed 16 KiB buffer: an entry that does not fit makes getpwuid_r fail, and the name comes
    // back empty.
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) != 0 || !result)
        return {};
    return pick(*result);
}

} // namespace

std::string GetLogonUserName() {
    return FromPasswd([](const passwd &p) { return std::string(p.pw_name ? p.pw_name : ""); });
}

std::string GetCurrentUserName() {
    std::string name = GetLogonUserName();
    return name.empty() ? "(Unknown User)" : name;
}

std::string GetUserFullName() {
    return FromPasswd([](const passwd &p) {
        std::string gecos = p.pw_gecos ? p.pw_gecos : "";
        // GECOS fields are comma-separated: "A Person,Room 4,," gives "A Person".
        return Trim(gecos.substr(0, gecos.find(',')));
    });
}

std::string CurrentUserName() {
    std::string full = GetUserFullName();
    return full.empty() ? GetCurrentUserName() : full;
}

} // namespace wd
