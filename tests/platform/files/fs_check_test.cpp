/*
 * Checks that a writable temporary folder can keep sidecar streams, while a missing folder or an
 * empty path cannot.
 */
#include "platform/files/fs_check.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(CanKeepSidecarStreams, WritableFolderYesMissingFolderNo) {
    test::TempDir dir;
    EXPECT_TRUE(CanKeepSidecarStreams(dir.Path()));
    EXPECT_FALSE(CanKeepSidecarStreams(dir.File("missing")));
    EXPECT_FALSE(CanKeepSidecarStreams(""));
}

} // namespace
} // namespace wd
