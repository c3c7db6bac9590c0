// The music resource: a long Ogg Vorbis piece that the sound device streams while it plays. The
// whole file stays in memory for as long as the stream is open when the device streams from
// memory; otherwise the device opens the music by name.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Sound/SNDSources.h"

namespace Velmora {
namespace EngineCore {

class SNDMusic : public Resource, public SNDPlayableMusic {
public:
    // A new music (memory category "Sounds"); false with an error logged when out of memory.
    static bool Create(SNDMusic** out);

    SNDMusic() : Resource(kTypeMusic), iStream(0), fLength(0.0f) {}
    // Closes the stream and frees the file.
    ~SNDMusic() override;

    void Release() override { ReleaseObject(this); }
    u32 ComputeSystemMemoryUsed() const override { return Resource::ComputeSystemMemoryUsed() + oFile.GetSize(); }

    // False without an initialised sound device, a readable file or a stream the device opens.
    bool Load() override;
    // Closes the stream and loads again.
    bool Reload() override;
    bool Save(const String&) override { return false; }

    u32 GetStream() const override { return iStream; }
    float GetLength() const { return fLength; }
    // Seconds decoded so far (ahead of what is heard); 0 without a stream.
    float GetCursor() const;

private:
    void CloseStream();

    Buffer oFile;
    u32 iStream;
    float fLength;
};

}  // namespace EngineCore
}  // namespace Velmora
