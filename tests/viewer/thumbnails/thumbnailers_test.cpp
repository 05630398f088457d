// The desktop's thumbnailers and the thumbnail cache they fill: which entry serves a type, a run
// that passes each file name intact, the cache entry it leaves and when that entry counts, the
// failure note that keeps a failing thumbnailer from running again (not a hanging one), the
// entries and programs that others could change, and the cache folders nothing is written into.
#include "viewer/main/thumbnails/thumbnailers.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "viewer/main/thumbnails/thumbnail_cache.h"
#include "viewer/thumbnails/fake_thumbnailer.h"

#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace wd {
namespace {

using namespace std::chrono_literals;

// Returns the permission bits (setuid, setgid and sticky included, masked with 07777) of the path
// itself, not of a link's target, since lstat is used; a missing path gives 0, so it can never
// match an expected mode such as 0600.
mode_t ModeOf(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets both the access and the modification time to mtime seconds after writing, because the cache
// keeps the file's modification time and the tests provoke staleness by changing only the time or
// only the bytes.
void Touch(const std::string &path, const std::string &bytes, long long mtime) {
    test::WriteTextFile(path, bytes);
    const struct timeval times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
    utimes(path.c_str(), times);
}

// Three data folders are read in list order, home before share, and the third is never created, so
// ReadThumbnailers must accept a folder that does not exist.
TEST(Thumbnailers, TheFirstEntryThatNamesATypeServesIt) {
    test::TempDir dir;
    const std::string bin = dir.File("bin"), home = dir.File("home"), share = dir.File("share");
    for (const std::string &f : {bin, home + "/thumbnailers", share + "/thumbnailers"})
        std::filesystem::create_directories(f);
    // Programs are looked up in bin, the second argument of ReadThumbnailers, and are made
    // executable there; an entry whose program is not found serves nothing.
    for (const char *p : {"thumb-a", "thumb-b"}) {
        test::WriteTextFile(bin + "/" + p, "#!/bin/sh\n");
        chmod((bin + "/" + p).c_str(), 0755);
    }
    auto entry = [](const std::string &path, const std::string &body) {
        test::WriteTextFile(path, "[Thumbnailer Entry]\n" + body);
    };
    // The home folder's "same" hides the system's of that name.
    entry(home + "/thumbnailers/same.thumbnailer", "Exec=thumb-a %i %o\nMimeType=image/x-a;\n");
    // This entry also names image/x-hidden, but home's same.thumbnailer hides it by name, so
    // image/x-hidden ends with no entry at all rather than falling back to this one.
    entry(share + "/thumbnailers/same.thumbnailer",
          "Exec=thumb-b %i %o\nMimeType=image/x-a;image/x-hidden;\n");
    // image/x-a is named here too, yet the case table keeps it with home's entry; image/x-b is
    // named by both b and c, and the table expects b.
    entry(share + "/thumbnailers/b.thumbnailer", "Exec=thumb-b -s %s %u %o\nMimeType=image/x-b;image/x-a;\n");
    entry(share + "/thumbnailers/c.thumbnailer", "Exec=thumb-a %i %o\nMimeType=image/x-b;\n");
    // TryExec names a program that is not in bin, so the entry is dropped even though its Exec
    // program exists.
    entry(share + "/thumbnailers/gone.thumbnailer",
          "TryExec=missing\nExec=thumb-a %i %o\nMimeType=image/x-c;\n");
    entry(share + "/thumbnailers/nothing.thumbnailer", "Exec=missing %i %o\nMimeType=image/x-d;\n");
    // Only files ending in .thumbnailer are read, so image/x-e from other.txt must not appear.
    entry(share + "/thumbnailers/other.txt", "Exec=thumb-a %i %o\nMimeType=image/x-e;\n");
    const Thumbnailers table = ReadThumbnailers({home, share, dir.File("none")}, bin);
    const struct {
        const char *type;
        std::string entry; // empty: none
        std::string program;
    } cases[] = {
        {"image/x-a", home + "/thumbnailers/same.thumbnailer", bin + "/thumb-a"},
        {"image/x-b", share + "/thumbnailers/b.thumbnailer", bin + "/thumb-b"},
        {"image/x-hidden", "", ""},
        {"image/x-c", "", ""},
        {"image/x-d", "", ""},
        {"image/x-e", "", ""},
    };
    // A type missing from the table compares as two empty strings, so the rows marked empty pass
    // only when find returns end.
    for (const auto &c : cases) {
        const auto found = table.find(c.type);
        EXPECT_EQ(found == table.end() ? std::string() : found->second.entry, c.entry) << c.type;
        EXPECT_EQ(found == table.end() ? std::string() : found->second.program, c.program) << c.type;
    }
}

// Hands the path to a fixed uid and gid other than this user's; chown succeeds only as root, which
// is why the cases that call this need root.
void GiveAway(const std::string &path) {
    EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
}

// Entries and programs that someone other than this user or root could have put or changed are
// not there: they hide nothing and never run.
TEST(Thumbnailers, EntriesAndProgramsOthersCouldChangeAreLeftOut) {
    const bool root = geteuid() == 0; // only root can give a file away
    // Each case alters the planted side; planted tells whether that entry still wins over the
    // genuine one of the same name.
    struct Case {
        const char *name;
        bool needsRoot;
        // Changes the planted share folder (first in the list), its entry and its program.
        std::function<void(const std::string &share, const std::string &entry, const std::string &program)>
            plant;
        bool planted; // the planted entry serves
    } cases[] = {
        {"ours, closed", false, [](auto &, auto &, auto &) {}, true},
        {"folder open to all", false, [](auto &share, auto &, auto &) { chmod(share.c_str(), 0777); }, false},
        {"thumbnailers folder open to all", false,
         [](auto &share, auto &, auto &) { chmod((share + "/thumbnailers").c_str(), 0777); }, false},
        {"folder open to all, sticky", false,
         [](auto &share, auto &, auto &) { chmod(share.c_str(), 01777); }, true},
        {"folder another's and open to all", true,
         [](auto &share, auto &, auto &) {
             GiveAway(share);
             chmod(share.c_str(), 0777);
         },
         false},
        {"folder another's", true, [](auto &share, auto &, auto &) { GiveAway(share); }, false},
        {"entry another's", true, [](auto &, auto &entry, auto &) { GiveAway(entry); }, false},
        {"entry open to all", false, [](auto &, auto &entry, auto &) { chmod(entry.c_str(), 0666); }, false},
        {"program another's", true, [](auto &, auto &, auto &program) { GiveAway(program); }, false},
        {"program open to all", false, [](auto &, auto &, auto &program) { chmod(program.c_str(), 0777); },
         false},
        {"program's folder open to all", false,
         [](auto &, auto &, auto &program) { chmod(ExtractFileDir(program).c_str(), 0777); }, false},
        {"entry a link into an open folder", false,
         [](auto &share, auto &entry, auto &) {
             // Moves the entry into a world-writable folder and leaves a symlink at its old path,
             // so its own folder stays private while the file it resolves to sits where anyone
             // could replace it; the case expects it left out.
             const std::string open = ExtractFileDir(share) + "/open";
             std::filesystem::create_directories(open);
             chmod(open.c_str(), 0777);
             std::filesystem::rename(entry, open + "/planted.thumbnailer");
             std::filesystem::create_symlink(open + "/planted.thumbnailer", entry);
         },
         false},
    };
    // A fresh TempDir per case keeps one case's chmod or chown from reaching the next; without
    // root the root-only cases are skipped, so such a run covers only the permission cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root)
            continue;
        test::TempDir dir;
        const std::string bin = dir.File("bin"), planted = dir.File("planted"), share = dir.File("share");
        for (const std::string &f :
             {bin, dir.File("sbin"), planted + "/thumbnailers", share + "/thumbnailers"})
            std::filesystem::create_directories(f);
        // The genuine program lies in sbin, outside the bin given to ReadThumbnailers, and its
        // Exec names it by full path; the cases where it serves show that a full path is accepted.
        const std::string program = bin + "/thumb-planted", genuine = dir.File("sbin/thumb-genuine");
        for (const std::string &p : {program, genuine}) {
            test::WriteTextFile(p, "#!/bin/sh\n");
            chmod(p.c_str(), 0755);
        }
        // The planted entry has the genuine one's name: first in the list, it would hide it.
        const std::string entry = planted + "/thumbnailers/same.thumbnailer";
        test::WriteTextFile(entry, "[Thumbnailer Entry]\nExec=" + program + " %i %o\nMimeType=image/x-a;\n");
        test::WriteTextFile(share + "/thumbnailers/same.thumbnailer",
                            "[Thumbnailer Entry]\nExec=" + genuine + " %i %o\nMimeType=image/x-a;\n");
        // The planted folder is passed as the share parameter, so "folder" cases change the folder
        // that holds the planted entry.
        c.plant(planted, entry, program);
        // planted comes first, so an accepted planted entry hides share's entry by name; a
        // rejected one must hide nothing either, leaving exactly one entry for image/x-a.
        const Thumbnailers table = ReadThumbnailers({planted, share}, bin);
        ASSERT_EQ(table.count("image/x-a"), 1u);
        EXPECT_EQ(table.at("image/x-a").program, c.planted ? program : genuine);
    }
}

TEST(Thumbnailers, AMadeThumbnailIsCachedAndCountsUntilTheFileChanges) {
    test::FakeThumbnailer fake;
    const Thumbnailers table = DesktopThumbnailers();
    // The space in the name checks that the path reaches the thumbnailer as one argument.
    const std::string drawing = fake.dir.File("work/old plan.dwg");
    std::filesystem::create_directories(fake.dir.File("work"));
    // Six bytes at a fixed time; both come back below as Thumb::Size "6" and Thumb::MTime
    // "1700000000".
    Touch(drawing, "AC1009", 1700000000);
    EXPECT_EQ(MimeTypeOf(drawing), test::kFakeDrawingType);
    EXPECT_TRUE(CachedThumbnail(drawing).isNull());

    const QImage made = MakeDesktopThumbnail(drawing, table);
    ASSERT_FALSE(made.isNull());
    // The longer side is 256, the same number handed to the thumbnailer after -s; the middle pixel
    // at (128, 64) shows the image is the thumbnailer's output.
    EXPECT_EQ(made.size(), QSize(256, 128)) << "shrunk to the large size";
    EXPECT_EQ(made.pixel(128, 64), test::kThumbnailerGreen);
    EXPECT_EQ(fake.RunsOf(drawing), 1);
    // Argument 3, the temporary output path, is compared with itself because its name is not known
    // in advance; only its pattern is checked on the next line.
    EXPECT_EQ(fake.LastArgs(),
              (std::vector<std::string>{"-s", "256", drawing, fake.LastArgs().at(3), ThumbnailUri(drawing)}));
    EXPECT_NE(fake.LastArgs().at(3).find("/wendrakeview-thumbnail-"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(fake.LastArgs().at(3))) << "the temporary output is gone";

    // The entry: private, in private folders, with the keys that tie it to the file.
    const std::string entry = fake.LargeEntry(drawing);
    // The entry is 0600 and both cache folders 0700, so no other user can read or replace a
    // thumbnail.
    EXPECT_EQ(ModeOf(entry), 0600u);
    for (const std::string &folder : {fake.cache + "/thumbnails", fake.cache + "/thumbnails/large"})
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    // Thumb::URI, Thumb::MTime and Thumb::Size are the keys that tie a stored thumbnail to its
    // file; CachedThumbnail then returns the stored image.
    QImage stored(QString::fromStdString(entry), "PNG");
    EXPECT_EQ(stored.text("Thumb::URI").toStdString(), ThumbnailUri(drawing));
    EXPECT_EQ(stored.text("Thumb::MTime"), "1700000000");
    EXPECT_EQ(stored.text("Thumb::Size"), "6");
    EXPECT_EQ(CachedThumbnail(drawing).pixel(10, 10), test::kThumbnailerGreen);

    // A new modification time, or a new size with the same time, makes the entry stale.
    Touch(drawing, "AC1009", 1700000100);
    EXPECT_TRUE(CachedThumbnail(drawing).isNull());
    // Same time as stored but 15 bytes instead of 6, so only the size key differs, and that alone
    // makes the entry stale.
    Touch(drawing, "AC1009 and more", 1700000000);
    EXPECT_TRUE(CachedThumbnail(drawing).isNull());
    // The stale entry leads to a second run that rewrites the entry, so the next lookup finds an
    // image again.
    EXPECT_FALSE(MakeDesktopThumbnail(drawing, table).isNull());
    EXPECT_EQ(fake.RunsOf(drawing), 2);
    EXPECT_FALSE(CachedThumbnail(drawing).isNull());

    // A file of a type without a thumbnailer gets nothing and no note.
    const std::string notes = fake.dir.File("work/notes.txt");
    test::WriteTextFile(notes, "text");
    EXPECT_TRUE(MakeDesktopThumbnail(notes, table).isNull());
    EXPECT_FALSE(std::filesystem::exists(fake.FailEntry(notes)));
}

// Each name holds characters a shell would treat specially; had the command line gone through a
// shell, the touch HIT parts would have made a file.
TEST(Thumbnailers, EveryFileNameReachesTheThumbnailerIntact) {
    test::FakeThumbnailer fake;
    const Thumbnailers table = DesktopThumbnailers();
    std::filesystem::create_directories(fake.dir.File("work"));
    for (const std::string name : {"-rf.dwg", "a b.dwg", "quote\"s'.dwg", "x;touch HIT;.dwg",
                                   "$(touch HIT)`touch HIT`.dwg", "|&>*?~#\\.dwg", "--size=1 .dwg"}) {
        const std::string drawing = fake.dir.File("work/" + name);
        test::WriteTextFile(drawing, "AC1009");
        EXPECT_FALSE(MakeDesktopThumbnail(drawing, table).isNull()) << name;
        // Exactly five arguments means no name was split into several or merged with a neighbour.
        ASSERT_EQ(fake.LastArgs().size(), 5u) << name;
        EXPECT_EQ(fake.LastArgs()[2], drawing);
        EXPECT_EQ(fake.LastArgs()[4], ThumbnailUri(drawing));
        EXPECT_EQ(fake.RunsOf(drawing), 1) << name;
    }
    // HIT is looked for in the work folder and in the current directory, where a shell would have
    // run touch.
    EXPECT_FALSE(std::filesystem::exists(fake.dir.File("work/HIT")));
    EXPECT_FALSE(std::filesystem::exists("HIT"));
}

TEST(Thumbnailers, AFailureIsNotedAndNotTriedAgainUntilTheFileChanges) {
    test::FakeThumbnailer fake;
    const Thumbnailers table = DesktopThumbnailers();
    std::filesystem::create_directories(fake.dir.File("work"));
    const std::string failing = fake.dir.File("work/failing.dwg"),
                      hanging = fake.dir.File("work/hanging.dwg");
    Touch(failing, "FAIL", 1700000000);
    Touch(hanging, "HANG", 1700000000);
    // Two calls but one run: the failure note written by the first stops the second from starting
    // the thumbnailer.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(MakeDesktopThumbnail(failing, table).isNull());
    EXPECT_EQ(fake.RunsOf(failing), 1);
    EXPECT_EQ(ModeOf(fake.FailEntry(failing)), 0600u);
    // The failure notes sit in a private folder named after the program and WENDRAKE_VERSION.
    EXPECT_EQ(ModeOf(fake.cache + "/thumbnails/fail/wendrakeview-" WENDRAKE_VERSION), 0700u);
    EXPECT_FALSE(std::filesystem::exists(fake.LargeEntry(failing)));

    // A hanging one is killed at its limit; running out of time is not the file's fault (a busy
    // machine, a slow mount): no note, and the next call tries again.
    const auto start = std::chrono::steady_clock::now();
    // The fourth argument sets a 300 ms limit; the third, left empty here, is the callback that
    // can stop a run.
    EXPECT_TRUE(MakeDesktopThumbnail(hanging, table, {}, 300ms).isNull());
    // The five-second bound proves the process was killed near its limit rather than waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(std::filesystem::exists(fake.FailEntry(hanging)));
    EXPECT_TRUE(MakeDesktopThumbnail(hanging, table, {}, 300ms).isNull());
    EXPECT_EQ(fake.RunsOf(hanging), 2);
    EXPECT_FALSE(std::filesystem::exists(fake.FailEntry(hanging)));

    // One stopped by its caller is not the file's fault: no note.
    const std::string left = fake.dir.File("work/left.dwg");
    Touch(left, "HANG", 1700000000);
    // The stop callback answers true at once, so the run is stopped by its caller and leaves no
    // note.
    EXPECT_TRUE(MakeDesktopThumbnail(left, table, [] { return true; }).isNull());
    EXPECT_FALSE(std::filesystem::exists(fake.FailEntry(left)));

    // Nor one whose thumbnailer went away after the table was read.
    ASSERT_EQ(chmod(fake.script.c_str(), 0644), 0);
    EXPECT_TRUE(MakeDesktopThumbnail(left, table).isNull());
    EXPECT_FALSE(std::filesystem::exists(fake.FailEntry(left)));
    ASSERT_EQ(chmod(fake.script.c_str(), 0755), 0);

    // Changed, it is tried again.
    Touch(failing, "AC1009", 1700000200);
    EXPECT_FALSE(MakeDesktopThumbnail(failing, table).isNull());
    EXPECT_EQ(fake.RunsOf(failing), 2);
}

TEST(Thumbnailers, NothingIsWrittenIntoACacheFolderThatIsALinkOrSomeoneElses) {
    test::FakeThumbnailer fake;
    const Thumbnailers table = DesktopThumbnailers();
    std::filesystem::create_directories(fake.dir.File("work"));
    std::filesystem::create_directories(fake.dir.File("elsewhere"));
    std::filesystem::create_directories(fake.cache + "/thumbnails");
    // large is a link to elsewhere; the thumbnail is still returned, but nothing may be written
    // through the link.
    std::filesystem::create_symlink(fake.dir.File("elsewhere"), fake.cache + "/thumbnails/large");
    const std::string drawing = fake.dir.File("work/a.dwg");
    test::WriteTextFile(drawing, "AC1009");
    EXPECT_FALSE(MakeDesktopThumbnail(drawing, table).isNull()) << "shown all the same";
    EXPECT_TRUE(std::filesystem::is_empty(fake.dir.File("elsewhere")));

    if (geteuid() == 0) { // only root can give a folder away
        std::filesystem::remove(fake.cache + "/thumbnails/large");
        std::filesystem::create_directories(fake.cache + "/thumbnails/large");
        // A large folder owned by someone else gets no entry, though the image is still returned.
        ASSERT_EQ(chown((fake.cache + "/thumbnails/large").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(MakeDesktopThumbnail(drawing, table).isNull());
        EXPECT_TRUE(std::filesystem::is_empty(fake.cache + "/thumbnails/large"));
        // With thumbnails itself given away, the "FAIL" content makes the run fail, and no fail
        // folder may be made under it.
        ASSERT_EQ(chown((fake.cache + "/thumbnails").c_str(), 65534, 65534), 0);
        Touch(drawing, "FAIL", 1700000000);
        EXPECT_TRUE(MakeDesktopThumbnail(drawing, table).isNull());
        EXPECT_FALSE(std::filesystem::exists(fake.cache + "/thumbnails/fail"));
    }
}

} // namespace
} // namespace wd
