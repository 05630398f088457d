/*
 * Checks that each PrivateTempFolder gets its own folder with mode 0700, and that the folder is
 * removed, nested contents included, when it goes out of scope.
 */
#include "platform/temp_folder.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace wd {
namespace {

TEST(PrivateTempFolder, PrivateUniqueAndRemoved) {
    std::string kept;
    {
        PrivateTempFolder a("wdtest-"), b("wdtest-");
        ASSERT_FALSE(a.Path().empty());
        EXPECT_NE(a.Path(), b.Path());
        struct stat st {};
        ASSERT_EQ(stat(a.Path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A file inside a subfolder shows that removal reaches nested contents.
        test::WriteTextFile(a.Path() + "/sub/WDChrt.bmp", "x");
        kept = a.Path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

} // namespace
} // namespace wd
