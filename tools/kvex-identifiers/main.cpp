// Writes the header of native identifiers for plug-in authors: one constant per function the native
// API table offers, named package_function, with the identifier under which the engine offers it
// (the identifiers reserved in a package's range are listed in a comment),
// and the plug-ins' own copies of the script packages' constants (KVEX::AIConstantValue::math::kPi).
// Usage: kvex-identifiers OUTPUT.h
#include <cstdio>
#include <cstring>

#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"

using namespace Velmora::EngineCore;

namespace {

// A float constant whose literal reads back as the same float ("1" is written "1.0f").
void WriteFloatConstant(std::FILE* file, const char* name, float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    std::fprintf(file, "constexpr float %s = %s%sf;\n", name, text, std::strpbrk(text, ".e") ? "" : ".0");
}

}  // namespace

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
    // Only the functions the engine offers: a plug-in waits for no other.
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (!row.bNative) continue;
        std::fprintf(file, "constexpr unsigned int %s_%s = 0x%08Xu;\n", row.szPackage, row.szFunction, row.iIdentifier);
    }
    std::fprintf(file, "\n// Known to the engine's table but never offered, as no function has them:\n");
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (!row.szFunction)
            std::fprintf(file, "//   0x%08Xu (reserved in the %s range)\n", row.iIdentifier, row.szPackage);
    }
    std::fprintf(file, "\n}  // namespace AIEngineAPIIdentifier\n\nnamespace AIConstantValue {\n");
#define KVEX_CONSTANTS_BEGIN(package) std::fprintf(file, "namespace %s {\n", #package);
#define KVEX_CONSTANT_MEMBER(name, value, hidden) WriteFloatConstant(file, #name, value);
#define KVEX_CONSTANTS_END(package) std::fprintf(file, "}  // namespace %s\n", #package);
#include "EngineCore/KVEX/KVEXAIConstants.def"
#undef KVEX_CONSTANTS_BEGIN
#undef KVEX_CONSTANT_MEMBER
#undef KVEX_CONSTANTS_END
    std::fprintf(file, "}  // namespace AIConstantValue\n}  // namespace KVEX\n");
    return std::fclose(file) == 0 ? 0 : 1;
}
