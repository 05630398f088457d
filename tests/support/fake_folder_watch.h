// A folder watch for tests: remembers the folders and lets the test report changes.
#pragma once

#include "platform/files/folder_watch.h"

#include <algorithm>
#include <string>
#include <vector>

namespace wd {

class FakeFolderWatch final : public FolderWatch {
public:
    bool Watch(const std::string &folder) override {
        if (!Watching(folder))
            folders.push_back(folder);
        return true;
    }
    bool Watching(const std::string &folder) const override {
        return std::find(folders.begin(), folders.end(), folder) != folders.end();
    }
    // A file in a watched folder was written or moved in.
    void Change(const std::string &folder, const std::string &name) {
        if (Watching(folder) && changed)
            changed(folder, name);
    }
    void End(const std::string &folder) {
        folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    }
    std::vector<std::string> folders;
};

} // namespace wd
