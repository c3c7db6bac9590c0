// The engine's registry of script packages: the fixed positions of the 36 packages.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"

using namespace Velmora::EngineCore;

namespace {

// Compares the static name lookup with a literal list, then walks a constructed registry against
// the same list; a position is an index into that list, and the one just past the end has no name.
TEST(AIScriptAPITest, PackagePositions) {
    const char* const names[] = {
        "ai",         "animation", "application", "camera",   "collider",  "cache", "debug",  "dynamics",   "group",
        "hashtable",  "hud",       "input",       "light",    "log",       "math",  "mesh",   "microphone", "music",
        "navigation", "network",   "object",      "pixelmap", "projector", "scene", "sensor", "server",     "session",
        "sfx",        "shape",     "sound",       "string",   "system",    "table", "user",   "video",      "xml"};
    ASSERT_EQ(sizeof(names) / sizeof(names[0]), AIScriptAPI::kPackageCount);
    for (u32 i = 0; i < AIScriptAPI::kPackageCount; ++i) EXPECT_STREQ(AIScriptAPI::GetPackageNameAt(i), names[i]) << i;
    EXPECT_EQ(AIScriptAPI::GetPackageNameAt(AIScriptAPI::kPackageCount), nullptr);

    // What it registers sits in position order, each under its own name.
    AIScriptAPI api;
    u32 position = 0;
    for (u32 i = 0; i < api.GetPackageCount(); ++i) {
        // The search only moves forward and skips names the registry does not hold. A package out
        // of order, say ai after animation, finds no match from position 1 on, reaches
        // kPackageCount and fails below.
        const std::string name = api.GetPackageAt(i)->GetName();
        while (position < AIScriptAPI::kPackageCount && name != names[position]) ++position;
        EXPECT_LT(position, AIScriptAPI::kPackageCount) << name;
    }
}

}  // namespace
