#include "platform/desktop/shell_focus.h"

#include <QMetaType>

#include <algorithm>

namespace wd {

namespace {

// The field's value when it is there with the given type; false when it is there with another.
template <typename T> bool Field(const QVariantMap &fields, const char *key, std::optional<T> &out) {
    const auto it = fields.find(QString::fromLatin1(key));
    if (it == fields.end())
        return true;
    if (it->metaType() != QMetaType::fromType<T>())
        return false;
    out = it->value<T>();
    return true;
}

std::string Bounded(const QString &text) {
    qsizetype n = std::min<qsizetype>(text.size(), kShellTextLimit);
    if (n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate())
        --n; // not half a character
    return text.left(n).toStdString();
}

} // namespace

ShellFocus ParseShellFocus(const QVariantMap &fields) {
    ShellFocus out;
    if (fields.isEmpty()) {
        out.Valid = true;
        return out;
    }
    std::optional<qulonglong> id, parent;
    std::optional<QString> title, wmClass;
    std::optional<uint> pid, x11Id;
    std::optional<bool> x11;
    if (!Field(fields, "id", id) || !Field(fields, "title", title) || !Field(fields, "wm-class", wmClass) ||
        !Field(fields, "pid", pid) || !Field(fields, "x11", x11) || !Field(fields, "x11-id", x11Id) ||
        !Field(fields, "parent", parent))
        return out;
    if (!id || *id == 0)
        return out;
    SourceWindow w;
    w.Key = *id;
    w.Title = title ? Bounded(*title) : std::string();
    w.AppId = wmClass ? Bounded(*wmClass) : std::string();
    w.Pid = pid.value_or(0);
    w.X11 = x11.value_or(false);
    if (w.X11 && x11Id && *x11Id < (1u << 29))
        w.X11Id = *x11Id;
    if (parent && *parent != *id)
        w.ParentKey = *parent; // 0 stays none
    out.Valid = true;
    out.Window = std::move(w);
    return out;
}

} // namespace wd
