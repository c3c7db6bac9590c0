// The channel record of animation clip files: a section holding the track count, then each
// track's type and curve record. The reader never passes the section and loads at most one track
// per type that the masks can hold.
#include "EngineCore/HighLevel/Animation/AnimChannel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

bool AnimChannel::Load(File& file, u8 version) {
    RecordReader outer(file);
    if (!outer.BeginSection()) return true;
    RecordReader reader(file);
    u32 count = 0;
    reader.Read(count);
    for (u32 i = 0; i < count; ++i) {
        u32 type = 0;
        if (!reader.Read(type)) break;
        u32 index = 0;
        if (type >= kMaskedTypeCount || oTracks.SearchIndex(type, index)) {
            if (!reader.SkipSection()) break;
            continue;
        }
        if (!oTracks.AddEmpty(type)) break;
        oTracks.SearchIndex(type, index);
        oTracks.GetValueAt(index).Load(file, version);
    }
    file.EndReadSection();
    RefreshTrackReferences();
    return true;
}

bool AnimChannel::Save(File& file, bool compress) {
    file.BeginWriteSection();
    file << oTracks.GetCount();
    for (u32 i = 0; i < oTracks.GetCount(); ++i) {
        file << oTracks.GetKeyAt(i);
        oTracks.GetValueAt(i).Save(file, compress);
    }
    file.EndWriteSection();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
