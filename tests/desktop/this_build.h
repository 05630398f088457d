// What the desktop tests do with this build and the programs it serves: our own install as a user
// runs it, and FreeCAD's own documents.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wd::test {

// Runs the install of this build (the Wendrake component) into prefix with that environment, its
// output in logFile; what it printed when it failed, else empty.
std::string InstallThisBuild(const std::string &prefix, const std::map<std::string, std::string> &env,
                             const std::string &logFile);
// Makes name.FCStd in folder for each name, a box in each, with FreeCAD's own command line; false
// when one is missing after.
bool MakeFreeCadDocuments(const std::string &folder, const std::vector<std::string> &names,
                          const std::map<std::string, std::string> &env);

} // namespace wd::test
