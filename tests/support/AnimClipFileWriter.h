// Animation clip (`ani`) and bank (`anb`) files written field by field from the files' tables, for
// fixtures of their loaders and the seeds of their fuzz targets. A clip file holds the header, the
// channel count, then per channel its key (version 2 on), its name (every version but 2) and its
// record: a section holding the track count, then each track's type and curve record.
#pragma once

#include <string>
#include <vector>

#include "tests/support/AnimCurveRecordWriter.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

struct AnimClipFile {
    struct Track {
        EngineCore::u32 iType;
        AnimCurveRecord oCurve;
    };
    struct Channel {
        // Written from version 2 on; the reader of older versions computes it from the name.
        EngineCore::u32 iKey = 0;
        std::string sName;
        std::vector<Track> aTracks;
        // The track count written in place of the true one, when set.
        bool bTrackCountGiven = false;
        EngineCore::u32 iTrackCount = 0;

        Channel& Add(EngineCore::u32 type, AnimCurveRecord curve) {
            aTracks.push_back({type, std::move(curve)});
            return *this;
        }
    };

    std::string sTag = "WbX";
    std::vector<Channel> aChannels;
    // The channel count written in place of the true one, when set.
    bool bChannelCountGiven = false;
    EngineCore::u32 iChannelCount = 0;

    Channel& Add(EngineCore::u32 key, const std::string& name) {
        aChannels.push_back(Channel());
        aChannels.back().iKey = key;
        aChannels.back().sName = name;
        return aChannels.back();
    }

    RecordBytes Write(EngineCore::u32 version) const {
        RecordBytes b;
        b.Str(sTag).U8(version);
        b.U32(bChannelCountGiven ? iChannelCount : static_cast<EngineCore::u32>(aChannels.size()));
        for (const Channel& channel : aChannels) {
            if (version >= 2) b.U32(channel.iKey);
            if (version != 2) b.Str(channel.sName);
            RecordBytes record;
            record.U32(channel.bTrackCountGiven ? channel.iTrackCount
                                                : static_cast<EngineCore::u32>(channel.aTracks.size()));
            for (const Track& track : channel.aTracks) record.U32(track.iType).Bytes(track.oCurve.Write(version).Get());
            b.Section(record);
        }
        return b;
    }
};

// A bank file: the header, the entry count, then each entry's index (version 2 on) and clip name.
struct AnimBankFile {
    struct Entry {
        EngineCore::u32 iIndex;
        std::string sName;
    };

    std::string sTag = "WbX";
    std::vector<Entry> aEntries;
    bool bCountGiven = false;
    EngineCore::u32 iCount = 0;

    RecordBytes Write(EngineCore::u32 version) const {
        RecordBytes b;
        b.Str(sTag).U8(version).U32(bCountGiven ? iCount : static_cast<EngineCore::u32>(aEntries.size()));
        for (const Entry& entry : aEntries) {
            if (version >= 2) b.U32(entry.iIndex);
            b.Str(entry.sName);
        }
        return b;
    }
};

}  // namespace Test
}  // namespace Velmora
