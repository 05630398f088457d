/*
 * Tests DiagnosticLog. Nothing is written until SetLoggingEnabled(true), and each line is stamped
 * "MM/DD HH:MM:SS.mmm", two spaces, the text and CRLF. A set secret is replaced by <P> wherever it
 * appears, in any letter case. The file is kept at mode 0600, and any I/O failure switches logging
 * off until it is switched on again. The fixture's FakeClock gives exact timestamps, and the log
 * path lies in a temporary folder.
 */
#include "platform/log/diagnostic_log.h"

#include "platform/files/file_utils.h"
#include "platform/time/datetime.h"

#include "support/fake_clock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace wd {
namespace {

class DiagnosticLogTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Seven milliseconds appear as ".007" in every stamp.
    FakeClock clock{EncodeDate(2010, 3, 3) + EncodeTime(14, 5, 9, 7)};
    DiagnosticLog log{clock, dir.File("WendrakeError.log")};
};

TEST_F(DiagnosticLogTest, WritesNothingWhileOff) {
    log.AppendLogLine("start");
    EXPECT_FALSE(IsRegularFile(dir.File("WendrakeError.log")));
}

TEST_F(DiagnosticLogTest, LineFormatAndAppend) {
    log.SetLoggingEnabled(true);
    log.AppendLogLine("start");
    clock.AdvanceSeconds(1);
    log.AppendLogLine("");
    // AdvanceSeconds(1) moves 09 to 10 and leaves the milliseconds alone; an empty line is still
    // stamped.
    EXPECT_EQ(test::ReadTextFile(log.Path()), "03/03 14:05:09.007  start\r\n03/03 14:05:10.007  \r\n");
    EXPECT_TRUE(log.LoggingEnabled());
}

TEST_F(DiagnosticLogTest, SecretIsMasked) {
    log.SetLoggingEnabled(true);
    log.SetSecret("P");
    log.AppendLogLine("code P in P_suffix"); // masked in any case: no other p here
    // The match is on any substring, not whole words, so "P_suffix" becomes "<P>_suffix".
    EXPECT_EQ(test::ReadTextFile(log.Path()), "03/03 14:05:09.007  code <P> in <P>_suffix\r\n");
}

TEST_F(DiagnosticLogTest, SecretIsMaskedInAnyCase) {
    log.SetLoggingEnabled(true);
    log.SetSecret("Code7x");
    log.AppendLogLine("CODE7X code7x cOdE7X Code7");
    // "Code7" is only part of the secret, so it stays unmasked.
    EXPECT_EQ(test::ReadTextFile(log.Path()), "03/03 14:05:09.007  <P> <P> <P> Code7\r\n");
}

TEST_F(DiagnosticLogTest, LogIsOwnerOnly) {
    // Under umask 022 a plain create would give 0644; getting 0600 shows the log sets its own
    // mode. The old umask is restored at the end.
    mode_t old = umask(022);
    log.SetLoggingEnabled(true);
    log.AppendLogLine("new");
    struct stat st {};
    ASSERT_EQ(stat(log.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A log an older version made readable to all is made owner-only at the next line.
    chmod(log.Path().c_str(), 0644);
    log.AppendLogLine("old");
    ASSERT_EQ(stat(log.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    umask(old);
}

TEST_F(DiagnosticLogTest, IoErrorTurnsLoggingOff) {
    // The folder does not exist, so the first append fails and turns logging off.
    log.SetPath(dir.File("missing folder/ViewErrorLog.log"));
    log.SetLoggingEnabled(true);
    log.AppendLogLine("lost");
    EXPECT_FALSE(log.LoggingEnabled());
    // Even when the path becomes writable, the log stays off until switched on again.
    log.SetPath(dir.File("ViewErrorLog.log"));
    log.AppendLogLine("still off");
    EXPECT_FALSE(IsRegularFile(dir.File("ViewErrorLog.log")));
    log.SetLoggingEnabled(true);
    log.AppendLogLine("on");
    EXPECT_EQ(test::ReadTextFile(dir.File("ViewErrorLog.log")), "03/03 14:05:09.007  on\r\n");
}

TEST_F(DiagnosticLogTest, FifoAsLogIsAnErrorNotAHang) {
    // With no reader on the FIFO, the append must return with logging off rather than block.
    ASSERT_EQ(mkfifo(log.Path().c_str(), 0600), 0);
    log.SetLoggingEnabled(true);
    log.AppendLogLine("x");
    EXPECT_FALSE(log.LoggingEnabled());
}

} // namespace
} // namespace wd
