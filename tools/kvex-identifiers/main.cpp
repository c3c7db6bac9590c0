// Writes the header of native identifiers for plug-in authors: one constant per function of the
// native API table, named package_function, with the identifier under which the engine offers it.
// Usage: kvex-identifiers OUTPUT.h
#include <cstdio>

#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"

using namespace Velmora::EngineCore;

int main(int argumentCount, char** arguments) {
    if (argumentCount != 2) {
        std::fprintf(stderr, "usage: kvex-identifiers OUTPUT.h\n");
        return 2;
    }
    std::FILE* file = std::fopen(arguments[1], "w");
    if (!file) {
        std::perror(arguments[1]);
        return 1;
    }
    std::fprintf(file,
                 "// The native identifiers of the engine's functions, written by the build from the script packages'\n"
                 "// rows: a plug-in's engine API table receives each function under its identifier.\n"
                 "#pragma once\n\n"
                 "namespace KVEX {\n"
                 "namespace AIEngineAPIIdentifier {\n\n");
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (!row.szFunction) continue;
        std::fprintf(file, "constexpr unsigned int %s_%s = 0x%08Xu;\n", row.szPackage, row.szFunction, row.iIdentifier);
    }
    std::fprintf(file, "\n}  // namespace AIEngineAPIIdentifier\n}  // namespace KVEX\n");
    return std::fclose(file) == 0 ? 0 : 1;
}
