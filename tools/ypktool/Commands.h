// The pack tool's commands (create, list, cat, verify, extract): each prints its result, or names
// the file, the entry and the reason of a fault, and returns the tool's exit status.
#pragma once

#include "tools/ypktool/PackWriter.h"

namespace Velmora {
namespace Tools {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // a file is missing or a pack is at fault
constexpr int kExitUsage = 2;    // the command line is wrong

struct Arguments {
    PackWriter::Options oOptions;
    bool bDeep = false;
    // PACK, then FOLDER (create, extract) or NAME (cat).
    const char* aPositional[2] = {nullptr, nullptr};
    int iPositionalCount = 0;
};

int RunCreate(const Arguments& arguments);
int RunList(const Arguments& arguments);
int RunCat(const Arguments& arguments);
int RunVerify(const Arguments& arguments);
int RunExtract(const Arguments& arguments);

}  // namespace Tools
}  // namespace Velmora
