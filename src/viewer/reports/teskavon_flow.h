// The questions of "Upload Data" after the member look-up: whether to upload, or to offer the
// service's registration page.
#pragma once

#include "viewer/reports/service_rows.h"
#include "viewer/reports/service_upload.h"

#include <string>

namespace wd {

struct ViewerContext;

enum class UploadDecision { Upload, NoUpload, Register };

inline constexpr const char *kHomePagePath = "/yuxo";
inline constexpr const char *kRegisterPagePath = "/yuxo/index.php/component/comprofiler/registers";
inline constexpr const char *kUploadPagePath = "/yuxo/index.php/file-upload";

// A member whose stored name and e-mail equal the boxes' (exactly) uploads; a mismatch is shown
// and nothing goes. Someone the service does not know is asked to join, or to confirm the names
// for an upload without membership.
UploadDecision DecideUpload(ViewerContext &ctx, const ServiceMember &member, const std::string &userName,
                            const std::string &email, const ServiceLog &log);

// The lines that follow the registration page.
void LogRegisterHint(const ServiceLog &log);

} // namespace wd
