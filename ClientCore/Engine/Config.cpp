// The settings file: reading lines into pairs, lookups, setters and the write back.
#include "ClientCore/Engine/Config.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "Platform/Linux/LinuxSettingsFile.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Keeps settings as an ordered table of key and value texts that is filled from one file and
// written back to one. Load replaces the table's contents with what the platform's settings parser
// returns, and the getters and setters reach their pair through Find, which scans the used slots
// in order. Setters change memory only, so a change reaches the disk when Save is called. Save
// writes to the name fixed at construction, whatever name Load was given since.
const char kFileName[] = "KVEClient.cfg";

}  // namespace

Config::Config(bool load, const String& name) : iPairCount(0) {
    // The default name is itself empty when the kernel has no work path. Load and Save then do
    // nothing and return 0, while the table still works in memory.
    sFileName = name.IsEmpty() ? GetDefaultConfigFile() : name;
    if (load) Load(sFileName);
}

String Config::GetDefaultConfigFile() {
    const String& workPath = Kernel::GetInstance()->GetWorkPath();
    if (workPath.IsEmpty()) return String();
    // The file name is appended with no separator, so the work path must already end with one.
    String path(workPath);
    path += kFileName;
    return path;
}

int Config::Load(const String& name) {
    if (name.IsEmpty()) return 0;
    Buffer file;
    // The file is read before the table is touched, so a failed read keeps the old pairs. The
    // result is then their count, which means a non-zero result doesn't prove that the file was
    // read.
    if (!file.LoadFromFile(name.GetText(), 0, 0)) return static_cast<int>(iPairCount);

    // The slots must be empty here because the loop below adds bytes to their texts instead of
    // assigning them.
    for (Pair& pair : aPairs) {
        pair.sKey.Empty();
        pair.sValue.Empty();
    }
    iPairCount = 0;
    const std::vector<Platform::Linux::SettingsPair> pairs =
        Platform::Linux::ReadSettingsPairs(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    for (const Platform::Linux::SettingsPair& read : pairs) {
        // With 70 pairs in the file, the first 64 are kept and the other 6 are ignored.
        if (iPairCount >= kMaxPairs) break;
        Pair& pair = aPairs[iPairCount++];
        if (!read.first.empty()) pair.sKey.AddData(static_cast<u32>(read.first.size()), read.first.data());
        if (!read.second.empty()) pair.sValue.AddData(static_cast<u32>(read.second.size()), read.second.data());
    }
    return static_cast<int>(iPairCount);
}

int Config::Save() {
    if (sFileName.IsEmpty()) return 0;
    Buffer text;
    for (u32 i = 0; i < iPairCount; ++i) {
        text.AddData(aPairs[i].sKey.GetCharCount(), aPairs[i].sKey.GetText());
        text.AddData(1, "=");
        text.AddData(aPairs[i].sValue.GetCharCount(), aPairs[i].sValue.GetText());
        text.AddData(1, "\n");
    }
    // The folder is the part before the last separator: "cfg/a.cfg" gives index 3 and the folder
    // "cfg". A name without a separator, or with its only one at index 0 as in "/a.cfg", has no
    // folder to make.
    const u32 slash = sFileName.FindLastOf("/\\");
    if (slash != kInvalidIndex && slash > 0) FileUtils::CreateDirectory(sFileName.Left(slash));
    if (!FileUtils::WriteFileSafely(sFileName, text.GetData(), text.GetSize())) {
        Log::WarningF(Log::kCategoryDebug, "Could not write configuration file '%s'", sFileName.GetText());
        return 0;
    }
    return static_cast<int>(iPairCount);
}

u32 Config::Find(const String& key) const {
    for (u32 i = 0; i < iPairCount; ++i) {
        if (aPairs[i].sKey == key) return i;
    }
    // Used slots have indexes 0 to 63, so 64 can't be mistaken for a found pair.
    return kMaxPairs;
}

bool Config::GetStringValue(const String& key, String& value) const {
    const u32 index = Find(key);
    if (index == kMaxPairs) return false;
    value = aPairs[index].sValue;
    return true;
}

bool Config::GetIntValue(const String& key, int& value) const {
    const u32 index = Find(key);
    if (index == kMaxPairs) return false;
    // Reading stops at the first character that isn't part of a number: "12abc" gives 12 and "abc"
    // gives 0, both with a true result. Where long is wider than int, "3000000000" is held at
    // 2147483647 by the next line.
    const long number = std::strtol(aPairs[index].sValue.GetText(), nullptr, 10);
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    return true;
}

bool Config::SetStringValue(const String& key, const String& value) {
    u32 index = Find(key);
    if (index == kMaxPairs) {
        // The limit concerns new keys only; a key already in a full table can still get another
        // value.
        if (iPairCount >= kMaxPairs) return false;
        // The old count is the first free slot: with 3 pairs held, the new one goes to index 3 and
        // the count becomes 4.
        index = iPairCount++;
        aPairs[index].sKey = key;
    }
    aPairs[index].sValue = value;
    return true;
}

bool Config::SetIntValue(const String& key, int value) {
    String text;
    text.Format("%i", value);
    return SetStringValue(key, text);
}

}  // namespace ClientCore
}  // namespace Velmora
