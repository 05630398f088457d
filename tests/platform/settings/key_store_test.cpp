/*
 * Checks the file-backed key store. A KeyStore maps each key name to a file under its folder.
 * OpenKey gives a writable RegistryKey, empty when no file exists, while OpenKeyReadOnly gives
 * nothing for a missing key. Values reach disk only through Save or SaveChanges, and a later
 * OpenKey reads them back. The tests cover the round trip of each value kind, the kind checks in
 * the readers, merging with another writer's values, key-name escaping, a folder that cannot be
 * made, and a damaged file.
 */
#include "platform/settings/key_store.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace wd {
namespace {

TEST(KeyStore, MissingKeyOpensAsAbsent) {
    test::TempDir dir;
    KeyStore store(dir.Path());
    // A key with no file reads as absent when opened read-only, yet OpenKey still hands back an
    // empty key to write into.
    EXPECT_FALSE(store.OpenKeyReadOnly("Main Form").has_value());
    RegistryKey key = store.OpenKey("Main Form");
    EXPECT_TRUE(key.ValueNames().empty());
}

TEST(KeyStore, EveryKindSurvivesTheFile) {
    test::TempDir dir;
    KeyStore store(dir.Path());
    RegistryKey key = store.OpenKey("Main Form");
    // The largest 32-bit value shows that a Dword keeps the full unsigned range through the file.
    key.WriteInteger("Form Width", 4294967295u);
    key.WriteBool("Hot Track", true);
    // The text holds '=', a backslash and CR LF, all of which a line-based file must keep intact
    // to read the text back unchanged.
    key.WriteString("Filter", "a=b\\c\r\nd");
    // One third has no exact binary form, so the bit-for-bit check below shows that nothing is
    // lost; GetDataType reports a float as Binary.
    key.WriteFloat("DayStart", 1.0 / 3.0);
    // Three bytes: a NUL, 0xFF and a newline. The explicit length keeps the NUL, where a plain
    // literal would end.
    key.WriteBinary("Raw", std::string("\0\xff\n", 3));
    ASSERT_TRUE(key.Save());

    std::optional<RegistryKey> back = store.OpenKeyReadOnly("Main Form");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->GetDataType("Form Width"), ValueKind::Dword);
    EXPECT_EQ(back->GetDataType("Hot Track"), ValueKind::Bool);
    EXPECT_EQ(back->GetDataType("DayStart"), ValueKind::Binary);
    EXPECT_EQ(back->ReadInteger("Form Width"), 4294967295u);
    EXPECT_EQ(back->ReadBool("Hot Track"), true);
    EXPECT_EQ(back->ReadString("Filter"), "a=b\\c\r\nd");
    EXPECT_EQ(back->ReadFloat("DayStart"), 1.0 / 3.0); // bit for bit
    EXPECT_EQ(back->ReadBinary("Raw"), std::string("\0\xff\n", 3));
    // Names compare ignoring case, as the registry's do; order is the order of writing.
    EXPECT_EQ(back->ReadInteger("FORM WIDTH"), 4294967295u);
    EXPECT_EQ(back->ValueNames().front(), "Form Width");
}

TEST(KeyStore, ReadersRefuseOtherKinds) {
    RegistryKey key;
    key.WriteString("Width", "100");
    key.WriteInteger("Hours", 7);
    key.WriteBinary("Short", "abc");
    // Readers check the stored kind: the string "100" does not read as an integer, and an integer
    // reads as neither a float nor a string.
    EXPECT_FALSE(key.ReadInteger("Width"));
    EXPECT_FALSE(key.ReadFloat("Hours"));
    EXPECT_FALSE(key.ReadString("Hours"));
    // ReadFloat takes a Binary value only when it holds exactly the eight bytes of a double.
    EXPECT_FALSE(key.ReadFloat("Short")); // not 8 bytes
    // ReadBool does accept a Dword, so 7 reads as true.
    EXPECT_EQ(key.ReadBool("Hours"), true);
}

TEST(KeyStore, RewriteKeepsOtherValues) {
    test::TempDir dir;
    KeyStore store(dir.Path());
    RegistryKey first = store.OpenKey("Main Form");
    first.WriteString("SaveTextLocation", "/home/u/exports");
    first.WriteInteger("Form Width", 900);
    ASSERT_TRUE(first.Save());
    // A fresh OpenKey starts from the saved file, so saving only Form Width still keeps
    // SaveTextLocation from the first save.
    RegistryKey second = store.OpenKey("Main Form");
    second.WriteInteger("Form Width", 1000);
    ASSERT_TRUE(second.Save());
    std::optional<RegistryKey> back = store.OpenKeyReadOnly("Main Form");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ReadString("SaveTextLocation"), "/home/u/exports");
    EXPECT_EQ(back->ReadInteger("Form Width"), 1000u);
}

// Two viewers of one user read the key at start; the other writes first. This one's save keeps
// what the other wrote except the values this one changed itself; with no change of its own
// it writes nothing.
TEST(KeyStore, SaveChangesKeepsAnotherWritersValues) {
    test::TempDir dir;
    KeyStore store(dir.Path());
    RegistryKey start = store.OpenKey("Main Form");
    start.WriteInteger("Form Width", 900);
    start.WriteInteger("Form Height", 700);
    start.WriteString("Filter", "*.dwg");
    ASSERT_TRUE(start.Save());
    // This snapshot is taken before the other writer saves; SaveChanges compares against it to
    // tell this viewer's own edits from values it only read.
    const RegistryKey mineRead = store.OpenKey("Main Form");
    RegistryKey other = store.OpenKey("Main Form");
    other.WriteInteger("Form Width", 1000);
    other.WriteInteger("Form Height", 800);
    other.WriteString("SaveTextLocation", "/home/u/exports");
    ASSERT_TRUE(other.Save());
    const std::string path = store.KeyPath("Main Form");
    // The exact file text is kept so the test can show that a save with no own change leaves the
    // file untouched.
    const std::string written = test::ReadTextFile(path);

    RegistryKey mine = mineRead;
    // Writing back the value as it was read counts as no change, so SaveChanges must leave the
    // other writer's 1000 in place.
    mine.WriteInteger("Form Width", 900); // as it was read: no change
    ASSERT_TRUE(mine.SaveChanges(mineRead));
    EXPECT_EQ(test::ReadTextFile(path), written);

    // A changed value and a deleted value both count as own changes. Form Width, unchanged since
    // the read, keeps the other writer's 1000.
    mine.WriteInteger("Form Height", 650);
    mine.DeleteValue("Filter");
    ASSERT_TRUE(mine.SaveChanges(mineRead));
    std::optional<RegistryKey> back = store.OpenKeyReadOnly("Main Form");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ReadInteger("Form Width"), 1000u);
    EXPECT_EQ(back->ReadInteger("Form Height"), 650u);
    EXPECT_EQ(back->ReadString("SaveTextLocation"), "/home/u/exports");
    EXPECT_FALSE(back->ValueExists("Filter"));
}

TEST(KeyStore, KeyNameStaysInTheStoreFolder) {
    test::TempDir dir;
    KeyStore store(dir.Path());
    // The '/' in "../x" becomes '_', giving ".._x.key" inside the store folder, so a key name
    // cannot reach a parent folder.
    EXPECT_EQ(store.KeyPath("../x"), dir.Path() + "/.._x.key");
}

TEST(KeyStore, SaveFailsWhereTheFolderCannotBeMade) {
    test::TempDir dir;
    // A plain file named blocker makes blocker/sub impossible to create, so Save must report
    // failure.
    test::WriteTextFile(dir.File("blocker"), "a file, not a folder");
    KeyStore store(dir.File("blocker") + "/sub");
    RegistryKey key = store.OpenKey("Main Form");
    key.WriteInteger("Form Width", 1);
    EXPECT_FALSE(key.Save());
}

TEST(KeyStore, DamagedLineEndsTheParseKeepingWhatCameBefore) {
    RegistryKey key;
    // The ';' first line does not stop the parse. Parse returns false at the unknown kind
    // "nokind", keeps A, which came before it, and never reads C.
    EXPECT_FALSE(key.Parse("; Wendrake key store\nA=dword:1\nB=nokind:2\nC=dword:3\n"));
    EXPECT_EQ(key.ReadInteger("A"), 1u);
    EXPECT_FALSE(key.ValueExists("C"));
}

} // namespace
} // namespace wd
