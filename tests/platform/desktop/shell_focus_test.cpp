// What our GNOME Shell extension sends is read as untrusted input, and what the timer says when
// the extension does not answer.
#include "platform/desktop/gnome_shell_front.h"
#include "platform/desktop/shell_focus.h"

#include <QDBusArgument>
#include <QStringList>

#include <gtest/gtest.h>

namespace wd {
namespace {

// Builds a QVariantMap from Latin-1 keys so cases can be written as brace lists; QMap::insert
// keeps the last value for a repeated key.
QVariantMap Fields(std::initializer_list<std::pair<const char *, QVariant>> items) {
    QVariantMap m;
    for (const auto &[key, value] : items)
        m.insert(QString::fromLatin1(key), value);
    return m;
}

TEST(ShellFocus, EachFieldIsTakenOnlyWithItsOwnTypeAndLength) {
    const QString longTitle = QString(kShellTextLimit + 50, QChar('T'));
    // A title cut just after the first half of a surrogate pair loses that half too.
    const QString pairAtLimit =
        QString(kShellTextLimit - 1, QChar('a')) + QString::fromUtf8("\xF0\x9F\x93\x90");
    // Every field has the type the parser accepts: id as an unsigned 64-bit number, pid and x11-id
    // as unsigned 32-bit numbers, x11 as a bool, title and wm-class as strings.
    const QVariantMap good = Fields({{"id", QVariant::fromValue<qulonglong>(7)},
                                     {"title", QString("AutoCAD - [Plan.dwg]")},
                                     {"pid", QVariant::fromValue<uint>(4242)},
                                     {"wm-class", QString("acad")},
                                     {"x11", true},
                                     {"x11-id", QVariant::fromValue<uint>(0x400001)}});
    struct Case {
        const char *what;
        QVariantMap fields;
        bool valid;
        bool window;
        SourceWindow expected;
    };
    // Each variant starts from a copy of good and changes a single key, so any change in the
    // result comes from that key alone.
    auto with = [&](const char *key, const QVariant &value) {
        QVariantMap m = good;
        m.insert(QString::fromLatin1(key), value);
        return m;
    };
    auto without = [&](const char *key) {
        QVariantMap m = good;
        m.remove(QString::fromLatin1(key));
        return m;
    };
    // The fields go in the order Key, Title, AppId, Pid, X11, X11Id, with ParentKey as the
    // optional seventh, used by the dialog case.
    const SourceWindow full{7, "AutoCAD - [Plan.dwg]", "acad", 4242, true, 0x400001};
    // An empty map is valid but has no window. A missing id, id 0, or any known field with the
    // wrong type makes the whole message invalid. Unknown keys are ignored, an x11-id at or above
    // 0x20000000 reads as 0, text is cut to kShellTextLimit, and a parent equal to the window's
    // own id leaves ParentKey unset.
    const std::vector<Case> cases = {
        {"all fields", good, true, true, full},
        {"no window has the focus", {}, true, false, {}},
        {"a native window",
         Fields({{"id", QVariant::fromValue<qulonglong>(3)},
                 {"title", QString("Notes")},
                 {"x11", false},
                 {"x11-id", QVariant::fromValue<uint>(5)}}),
         true, true, SourceWindow{3, "Notes", "", 0, false, 0}},
        {"an unknown key is ignored", with("colour", QString("red")), true, true, full},
        {"only the id", Fields({{"id", QVariant::fromValue<qulonglong>(9)}}), true, true,
         SourceWindow{9, "", "", 0, false, 0}},
        {"no id", without("id"), false, false, {}},
        {"id 0", with("id", QVariant::fromValue<qulonglong>(0)), false, false, {}},
        {"id as a string", with("id", QString("7")), false, false, {}},
        {"id as a signed number", with("id", QVariant::fromValue<qlonglong>(7)), false, false, {}},
        {"title as a number", with("title", QVariant::fromValue<uint>(1)), false, false, {}},
        {"title as a list", with("title", QStringList{"a", "b"}), false, false, {}},
        {"pid as a string", with("pid", QString("4242")), false, false, {}},
        {"pid as a signed number", with("pid", QVariant::fromValue<int>(-1)), false, false, {}},
        {"wm-class as bytes", with("wm-class", QByteArray("acad")), false, false, {}},
        {"x11 as a number", with("x11", QVariant::fromValue<uint>(1)), false, false, {}},
        {"x11-id as a string", with("x11-id", QString("0x400001")), false, false, {}},
        {"an X id beyond 29 bits is not told", with("x11-id", QVariant::fromValue<uint>(0x20000000)), true,
         true, SourceWindow{7, "AutoCAD - [Plan.dwg]", "acad", 4242, true, 0}},
        {"a long title is cut", with("title", longTitle), true, true,
         SourceWindow{7, std::string(kShellTextLimit, 'T'), "acad", 4242, true, 0x400001}},
        {"a long class is cut", with("wm-class", longTitle), true, true,
         SourceWindow{7, "AutoCAD - [Plan.dwg]", std::string(kShellTextLimit, 'T'), 4242, true, 0x400001}},
        {"no half character", with("title", pairAtLimit), true, true,
         SourceWindow{7, std::string(kShellTextLimit - 1, 'a'), "acad", 4242, true, 0x400001}},
        {"a dialog names its main window", with("parent", QVariant::fromValue<qulonglong>(5)), true, true,
         SourceWindow{7, "AutoCAD - [Plan.dwg]", "acad", 4242, true, 0x400001, 5}},
        {"a window naming itself has no main window", with("parent", QVariant::fromValue<qulonglong>(7)),
         true, true, full},
        {"parent as a string", with("parent", QString("5")), false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Valid and Window are checked apart, since an empty message is valid yet names no window.
        const ShellFocus focus = ParseShellFocus(c.fields);
        EXPECT_EQ(focus.Valid, c.valid);
        ASSERT_EQ(focus.Window.has_value(), c.window);
        // Cases with no window stop here; their empty expected SourceWindow is never compared.
        if (!c.window)
            continue;
        EXPECT_EQ(focus.Window->Key, c.expected.Key);
        EXPECT_EQ(focus.Window->Title, c.expected.Title);
        EXPECT_EQ(focus.Window->AppId, c.expected.AppId);
        EXPECT_EQ(focus.Window->Pid, c.expected.Pid);
        EXPECT_EQ(focus.Window->X11, c.expected.X11);
        EXPECT_EQ(focus.Window->X11Id, c.expected.X11Id);
        EXPECT_EQ(focus.Window->ParentKey, c.expected.ParentKey);
    }
}

// With no state, the advice depends only on installed. State 1 expects no advice, 2 and 6 both
// advise enabling the extension, 3 says it failed to start, and 4 says the GNOME Shell version is
// not supported.
TEST(ShellFocus, TheAdviceFollowsWhatGnomeShellSaysOfTheExtension) {
    struct Case {
        std::optional<double> state;
        bool installed;
        const char *said; // empty: nothing
    } cases[] = {
        {std::nullopt, true, "loads it at the next log-in. Log out and in once."},
        {std::nullopt, false, "is not installed for this user"},
        {1, true, ""},
        {2, true, "gnome-extensions enable wendrake@ostra.org"},
        {6, true, "gnome-extensions enable wendrake@ostra.org"},
        {3, true, "failed to start"},
        {4, true, "does not support this version of GNOME Shell: install Wendrake again"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        const std::string advice = ShellExtensionAdvice(c.state, c.installed);
        // An empty expectation demands empty advice; otherwise only the quoted part must appear,
        // so the rest of the wording is free.
        if (*c.said == 0)
            EXPECT_EQ(advice, "");
        else
            EXPECT_NE(advice.find(c.said), std::string::npos) << advice;
    }
}

} // namespace
} // namespace wd
