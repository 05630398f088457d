// Files whose content decides what the programs run (a thumbnailer's entry and its program): only
// those that no one but this user and root can change are taken.
#pragma once

#include <string>

namespace wd {

// True when the file at path (an absolute path; links followed) is owned by this user or root and
// others cannot write it, and the same holds for every folder above it up to "/", both along the
// path as named and along the path it resolves to. A folder that others can write is allowed above
// only with the sticky bit (as /tmp): nobody else can then replace what lies in it. Group write
// is allowed: a user's own group often has it.
bool OnlyOwnerCanChange(const std::string &path);

} // namespace wd
