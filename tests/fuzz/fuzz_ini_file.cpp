// Settings files (Wendrake.ini, SetUp.ini): parsed, read, changed and written; what is written
// parses to the same values.
#include "fuzz_input.h"

#include "platform/settings/ini_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    wd::IniFile ini;
    // Parse takes arbitrary bytes, and every section and key it yields is then read as text,
    // integer and bool, with the results discarded.
    ini.Parse(input.Part(0));
    for (const auto &section : ini.ReadSections()) {
        ini.ReadSectionValues(section);
        for (const auto &key : ini.ReadSection(section)) {
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
    }
    // Only these two fixed keys are checked after the round trip: what the first file reads for
    // them must match what a fresh parse of its Text() reads.
    ini.WriteString("Install", "CommonFileLocation", "/srv/common");
    ini.WriteInteger("Purge", "ComparePath", 1);
    wd::IniFile again;
    again.Parse(ini.Text());
    if (again.ReadString("Install", "CommonFileLocation", "") !=
            ini.ReadString("Install", "CommonFileLocation", "") ||
        again.ReadInteger("Purge", "ComparePath", 7) != ini.ReadInteger("Purge", "ComparePath", 7))
        std::abort();
    return 0;
}
