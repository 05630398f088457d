/*
 * Drives the build's own programs for desktop tests: InstallThisBuild runs cmake's install of the
 * Wendrake component from the build folder above BinFolder, and MakeFreeCadDocuments makes FreeCAD
 * documents with freecadcmd.
 */
#include "desktop/this_build.h"

#include "desktop/xvfb_fixture.h"
#include "platform/files/file_utils.h"
#include "support/test_support.h"

#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace wd::test {

std::string InstallThisBuild(const std::string &prefix, const std::map<std::string, std::string> &env,
                             const std::string &logFile) {
    const std::string build = std::filesystem::path(BinFolder()).parent_path().string();
    ChildProcess install;
    // The paths go to the shell as $0, $1 and $2, so spaces in them are not split.
    if (!install.Start({"/bin/sh", "-c",
                        "exec cmake --install \"$0\" --prefix \"$1\" --component Wendrake >\"$2\" 2>&1",
                        build, prefix, logFile},
                       env))
        return install.Error();
    // A timeout gives no status, so it is reported through the log as a failure.
    const std::optional<int> status = install.Wait(std::chrono::seconds(240));
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        return {};
    return std::filesystem::exists(logFile) ? ReadTextFile(logFile) : std::string("no output");
}

bool MakeFreeCadDocuments(const std::string &folder, const std::vector<std::string> &names,
                          const std::map<std::string, std::string> &env) {
    // The trailing comma keeps a single name a tuple: {"bracket"} becomes "for name in ('bracket',
    // ):" and saves folder/bracket.FCStd.
    std::string script = "import FreeCAD\nfor name in (";
    for (const std::string &name : names)
        script += "'" + name + "', ";
    script += "):\n"
              "    d = FreeCAD.newDocument(name)\n"
              "    d.addObject('Part::Box', 'Box')\n"
              "    d.recompute()\n"
              "    d.saveAs('" +
              folder + "/' + name + '.FCStd')\n";
    const std::string path = folder + "/make-documents.py";
    WriteTextFile(path, script);
    ChildProcess make;
    // freecadcmd's exit status is not checked; success is judged by the files that exist
    // afterwards.
    if (!make.Start({"/bin/sh", "-c", "exec /usr/bin/freecadcmd \"$0\" >/dev/null 2>&1", path}, env) ||
        !make.Wait(std::chrono::seconds(120)).has_value())
        return false;
    ::unlink(path.c_str());
    for (const std::string &name : names)
        if (!IsRegularFile(folder + "/" + name + ".FCStd"))
            return false;
    return true;
}

} // namespace wd::test
