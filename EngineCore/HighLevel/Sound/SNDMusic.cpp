// Music resource: the file held for the device's stream, and the stream's life.
#include "EngineCore/HighLevel/Sound/SNDMusic.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Opens a music file as a stream of the sound device and looks after that stream until it is
// closed. Load takes one of two ways, by the device's capabilities: it hands over the file's
// bytes, copied into oFile, or only the music's name. The destructor, Load and Reload all go
// through CloseStream, so handle and buffer are dropped together.
const char* const kSNDMusicSourcePath = "EngineCore/HighLevel/Sound/SNDMusic";

SNDDevice* GetDevice() { return Kernel::GetInstance()->GetSNDDevice(); }
}  // namespace

bool SNDMusic::Create(SNDMusic** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kSNDMusicSourcePath, __LINE__, Memory::kCategorySounds)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate music");
        return false;
    }
    return true;
}

SNDMusic::~SNDMusic() { CloseStream(); }

// The stream is closed before its buffer is freed, as the device may still read from it. Handle 0
// means no stream, so a repeated call does not reach the device.
void SNDMusic::CloseStream() {
    SNDDevice* device = GetDevice();
    if (iStream != 0 && device) device->StreamClose(iStream);
    iStream = 0;
    oFile.Realloc(0);
}

float SNDMusic::GetCursor() const {
    SNDDevice* device = GetDevice();
    return iStream != 0 && device ? device->StreamGetCursor(iStream) : 0.0f;
}

bool SNDMusic::Load() {
    SNDDevice* device = GetDevice();
    if (!device || !device->IsInitialized()) return false;
    // The stream reads the file buffer: the old stream goes before the buffer changes.
    CloseStream();
    bool opened = false;
    if (device->GetCaps().bMusicFromMemory) {
        File file;
        if (!OpenForLoad(file, true, nullptr, false)) return false;
        const Buffer& stream = file.GetStream();
        // The copy must outlast the file, which is closed next while the stream goes on reading.
        const bool copied = oFile.SetDataSize(0) && oFile.AddData(stream.GetSize(), stream.GetData());
        file.Close();
        opened = copied && device->StreamOpen(iStream, GetName(), oFile.GetData(), oFile.GetSize());
        if (!opened) oFile.Realloc(0);
    } else {
        opened = device->StreamOpen(iStream, GetName(), GetName().GetText(), GetName().GetCharCount());
    }
    if (opened) fLength = device->StreamGetLength(iStream);
    iFlags &= ~kFlagModified;
    return opened;
}

// Closes by itself first, because Load returns before its own close when the device is not ready.
bool SNDMusic::Reload() {
    CloseStream();
    return Load() && FinishReload();
}

}  // namespace EngineCore
}  // namespace Velmora
