// The `ani` file of animation clips: the engine file header, the channel count, then per channel
// its key (version 2 on; the CRC-32 of the name before), its name (all versions but 2) and its
// record. Older files are thinned after loading; loaded clips bake while baking is enabled.
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The last version that stores no key, the one that stores no name, and the last one thinned at
// load.
constexpr u8 kLastVersionWithoutKey = 1;
constexpr u8 kVersionWithoutName = 2;
constexpr u8 kLastThinnedVersion = 4;
}  // namespace

bool AnimClip::Load() {
    RemoveAllChannels();
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        ComputeKeyFrameRange();
        return false;
    }
    if (version > kVersion) version = kVersion;
    const bool loaded = LoadChannels(file, version);
    file.Close();
    ComputeKeyFrameRange();
    iFlags &= ~kFlagModified;
    if (!loaded) return false;
    if (version <= kLastThinnedVersion) Optimize();
    if (bBakeAnimations) ComputeBakedVersion();
    return true;
}

bool AnimClip::LoadChannels(File& file, u8 version) {
    RecordReader reader(file);
    u32 count = 0;
    if (!reader.Read(count)) return false;
    for (u32 i = 0; i < count; ++i) {
        u32 key = 0;
        String name;
        if (version > kLastVersionWithoutKey && !reader.Read(key)) return false;
        if (version != kVersionWithoutName && !reader.Read(name)) return false;
        if (version <= kLastVersionWithoutKey) key = ComputeChannelKey(name);
        // The record's size must be there: a file ending before it is cut, not a skipped record.
        if (!reader.CanRead(4) || !oChannels.AddEmpty(key)) return false;
        u32 index = 0;
        oChannels.SearchIndex(key, index);
        AnimChannel& channel = oChannels.GetValueAt(index);
        channel.SetName(name);
        channel.Load(file, version);
        // A record that ran past the end of the file leaves the cursor there.
        if (!reader.CanRead(0)) return false;
    }
    return true;
}

bool AnimClip::Reload() { return Load() && FinishReload(); }

bool AnimClip::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    file << oChannels.GetCount();
    for (u32 i = 0; i < oChannels.GetCount(); ++i) {
        AnimChannel& channel = oChannels.GetValueAt(i);
        file << oChannels.GetKeyAt(i) << channel.GetName();
        channel.Save(file, true);
    }
    const bool written = file.Close();
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
