// The library records of one Ogg movie: the sync layer, the Theora and Vorbis streams with their
// decoders. Only the movie's own sources include it, so the codec headers stay out of the engine.
#pragma once

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

namespace Velmora {
namespace EngineCore {

struct MOVOggState {
    ogg_sync_state oSync;
    ogg_page oPage;
    ogg_packet oPacket;
    ogg_stream_state oVorbisStream;
    ogg_stream_state oTheoraStream;
    theora_info oTheoraInfo;
    theora_comment oTheoraComment;
    theora_state oTheoraState;
    vorbis_info oVorbisInfo;
    vorbis_dsp_state oVorbisDSP;
    vorbis_block oVorbisBlock;
    vorbis_comment oVorbisComment;
    // What is initialised, so that closing clears each record once.
    bool bSync;
    bool bInfos;
    bool bTheoraDecoder;
    bool bVorbisDecoder;
};

}  // namespace EngineCore
}  // namespace Velmora
