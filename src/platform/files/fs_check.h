// Whether a folder can keep the sidecar time stores: a writable file system that allows the
// hidden ".wendrake" folder (not vfat, exfat or iso9660).
#pragma once

#include <string>

namespace wd {

bool CanKeepSidecarStreams(const std::string &folder);

} // namespace wd
