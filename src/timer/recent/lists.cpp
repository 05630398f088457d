#include "timer/recent/lists.h"

#include "platform/settings/ini_file.h"
#include "platform/text/text.h"

#include <QDateTime>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>

namespace wd {

namespace {

bool Holds(std::string_view text, std::string_view part) {
    return FindText(text, part) != std::string_view::npos;
}

bool NamesRecentList(std::string_view name) {
    return Holds(name, "recent") || Holds(name, "mru");
}

std::string Unquote(std::string value) {
    value = Trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// An absolute path, or the path of a file URI; empty for anything else.
std::string ListedPath(const std::string &value) {
    std::string v = Unquote(value);
    if (StartsWithText(v, "file:"))
        return FileUriToPath(v);
    if (v.empty() || v.front() != '/' || v.find('\0') != std::string::npos)
        return {};
    return v;
}

int64_t XbelTime(const QStringView text) {
    QDateTime t = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text.toString(), Qt::ISODate);
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

} // namespace

std::string FileUriToPath(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size() || !StartsWithText(uri, scheme))
        return {};
    std::string_view rest = uri.substr(scheme.size());
    if (StartsWithText(rest, "localhost/"))
        rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/')
        return {}; // another host's file
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '?' || c == '#')
            break;
        if (c == '%') {
            int hi = i + 2 < rest.size() ? HexDigitValue(rest[i + 1]) : -1;
            int lo = hi >= 0 ? HexDigitValue(rest[i + 2]) : -1;
            if (lo < 0)
                return {};
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0')
            return {};
        path += c;
    }
    return path;
}

std::vector<RecentEntry> ParseRecentlyUsedXbel(std::string_view xml) {
    std::vector<RecentEntry> out;
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    RecentEntry *current = nullptr;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            if (reader.isEndElement() && reader.name() == u"bookmark")
                current = nullptr;
            continue;
        }
        const QXmlStreamAttributes attrs = reader.attributes();
        if (reader.name() == u"bookmark") {
            std::string path = FileUriToPath(attrs.value("href").toString().toStdString());
            current = nullptr;
            if (path.empty())
                continue;
            RecentEntry e;
            e.Path = path;
            e.When = std::max(XbelTime(attrs.value("modified")), XbelTime(attrs.value("visited")));
            out.push_back(std::move(e));
            current = &out.back();
        } else if (current && reader.name() == u"application") {
            current->Apps.push_back(attrs.value("name").toString().toStdString());
            current->When = std::max(current->When, XbelTime(attrs.value("modified")));
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RecentEntry &a, const RecentEntry &b) { return a.When > b.When; });
    return out;
}

std::optional<std::string> ParseRecentDesktopEntry(std::string_view text) {
    bool inEntry = false;
    for (const std::string &raw : SplitLines(text)) {
        std::string line = Trim(raw);
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || !StartsWithText(line, "URL"))
            continue;
        size_t eq = line.find('=');
        std::string key = Trim(line.substr(0, eq == std::string::npos ? 0 : eq));
        if (eq == std::string::npos || (key != "URL" && key.rfind("URL[", 0) != 0))
            continue;
        std::string path = ListedPath(line.substr(eq + 1));
        if (!path.empty())
            return path;
    }
    return std::nullopt;
}

std::vector<std::string> ParseIniRecentList(std::string_view text) {
    std::vector<std::string> out;
    std::string group;
    for (const std::string &raw : SplitLines(text)) {
        std::string line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            group = line;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, eq));
        if (!NamesRecentList(group) && !NamesRecentList(key))
            continue;
        std::string value = Trim(line.substr(eq + 1));
        // A QSettings string list is written as "a, b"; a lone path keeps its commas.
        std::vector<std::string> parts;
        for (const std::string &part : SplitFields(Unquote(value), ','))
            if (std::string path = ListedPath(part); !path.empty())
                parts.push_back(path);
        if (parts.size() > 1 && parts.size() == SplitFields(Unquote(value), ',').size())
            out.insert(out.end(), parts.begin(), parts.end());
        else if (std::string whole = ListedPath(value); !whole.empty())
            out.push_back(whole);
    }
    return out;
}

std::vector<std::string> ParseXmlRecentList(std::string_view xml) {
    std::vector<std::string> out;
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    std::vector<bool> recentGroups; // per open element: inside a recent-list group
    while (!reader.atEnd() && !reader.hasError()) {
        QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!recentGroups.empty())
                recentGroups.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        bool inside = !recentGroups.empty() && recentGroups.back();
        std::string name = reader.attributes().value("Name").toString().toStdString();
        bool group = Holds(reader.name().toString().toStdString(), "group");
        if (group) {
            recentGroups.push_back(inside || NamesRecentList(name));
            continue;
        }
        recentGroups.push_back(inside);
        if (!inside)
            continue;
        QString value = reader.attributes().hasAttribute("Value")
                            ? reader.attributes().value("Value").toString()
                            : QString();
        if (value.isEmpty()) {
            value = reader.readElementText(QXmlStreamReader::SkipChildElements);
            recentGroups.pop_back(); // readElementText consumed the end element
        }
        if (std::string path = ListedPath(value.toStdString()); !path.empty())
            out.push_back(path);
    }
    return out;
}

namespace {

IniFile ParsedIni(std::string_view text) {
    IniFile ini;
    ini.Parse(text);
    return ini;
}

// The first entry of a list value ("a, b" or "a,b").
std::string FirstListed(const std::string &value) {
    for (const std::string &part : SplitFields(Unquote(value), ','))
        if (std::string path = ListedPath(part); !path.empty())
            return path;
    return {};
}

} // namespace

std::string ParseQtDialogFolder(std::string_view text) {
    return FirstListed(ParsedIni(text).ReadString("FileDialog", "lastVisited", ""));
}

std::string ParseKdeDialogFolder(std::string_view text) {
    // The key carries KDE's flags: "Recent URLs[$e]".
    for (const std::string &line : ParsedIni(text).ReadSectionValues("KFileDialog Settings"))
        if (StartsWithText(line, "Recent URLs") && line.find('=') != std::string::npos)
            return FirstListed(line.substr(line.find('=') + 1));
    return {};
}

std::vector<std::string> ParseIniPathFolders(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string &line : ParsedIni(text).ReadSectionValues("Paths"))
        if (size_t eq = line.find('='); eq != std::string::npos)
            if (std::string path = ListedPath(line.substr(eq + 1)); !path.empty())
                out.push_back(path);
    return out;
}

namespace {

// A quoted registry string starting at text[pos] (the opening quote); pos ends after the closing one.
std::optional<std::string> RegString(std::string_view text, size_t &pos) {
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\' && pos + 1 < text.size()) {
            char n = text[++pos];
            out += n == 'n' ? '\n' : n == 't' ? '\t' : n == '0' ? '\0' : n;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

bool MruKey(std::string_view key) {
    return Holds(key, "OpenSaveMRU") || Holds(key, "Recent File List") || Holds(key, "MRUList");
}

bool PathLike(std::string_view v) {
    return v.find('\0') == std::string_view::npos &&
           ((v.size() > 3 && v[1] == ':' && v[2] == '\\') || StartsWithText(v, "\\\\"));
}

} // namespace

std::vector<std::string> ParseUserRegMru(std::string_view text) {
    std::vector<std::string> out;
    std::string key;
    std::vector<std::pair<std::string, std::string>> values; // of the current key
    auto flush = [&] {
        if (!MruKey(key)) {
            values.clear();
            return;
        }
        std::map<std::string, std::string> byName;
        std::string order;
        for (auto &[name, value] : values) {
            if (SameText(name, "MRUList"))
                order = value;
            else
                byName[LowerCase(name)] = value;
        }
        std::vector<std::string> taken;
        for (char letter : order) // most recent first
            if (auto it = byName.find(LowerCase(std::string(1, letter))); it != byName.end()) {
                taken.push_back(it->second);
                byName.erase(it);
            }
        for (auto &[name, value] : values)
            if (byName.count(LowerCase(name)) &&
                (Holds(name, "MRU") || Holds(name, "File") || name.size() == 1))
                taken.push_back(value);
        for (std::string &v : taken)
            if (PathLike(v))
                out.push_back(std::move(v));
        values.clear();
    };
    for (const std::string &raw : SplitLines(text)) {
        std::string_view line = raw;
        if (!line.empty() && line.front() == '[') {
            flush();
            size_t close = line.rfind(']');
            std::string k(
                line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            key.clear();
            for (size_t i = 0; i < k.size(); ++i) // "\\" stands for one backslash
                key += (k[i] == '\\' && i + 1 < k.size() && k[i + 1] == '\\') ? k[i++] : k[i];
            continue;
        }
        size_t pos = 0;
        auto name = RegString(line, pos);
        if (!name || pos >= line.size() || line[pos] != '=')
            continue;
        ++pos;
        if (line.substr(pos).rfind("str(2):", 0) == 0)
            pos += 7;
        if (auto value = RegString(line, pos))
            values.emplace_back(*name, *value);
    }
    flush();
    return out;
}

} // namespace wd
