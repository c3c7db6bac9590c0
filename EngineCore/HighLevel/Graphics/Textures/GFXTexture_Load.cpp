// Textures by name: the search over the image-file endings under the override and work paths,
// the dispatch of one file to the loader of its ending, the JPEG decode on a worker thread and
// its take-over on the main thread, and the comparison that sorts texture files newest first.
#include <strings.h>
#include <unistd.h>

#include <atomic>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

// The JPEG worker, which also remembers whether its decode succeeded.
class GFXTexture_JPGDecoder : public ImageUtils::JPGDecompressor {
public:
    ~GFXTexture_JPGDecoder() override { WaitUntilStopped(); }
    int Run() override {
        const int result = JPGDecompressor::Run();
        bDecoded.store(result == 0, std::memory_order_release);
        return result;
    }
    bool Decoded() const { return bDecoded.load(std::memory_order_acquire); }

private:
    std::atomic<bool> bDecoded{false};
};

namespace {

const char kGFXTextureLoadSourcePath[] = "EngineCore/HighLevel/Graphics/Textures/GFXTexture_Load";
const u32 kPollMicroseconds = 1000;
// Larger JPEG streams are refused before anything is allocated for them.
const u32 kMaxJPGSize = 16384;

const char* const kSearchExtensions[] = {"gxt", "tpl", "pvr", "etc", "atc", "ddz", "dds", "jpg", "tga"};

// 0 becomes 2, a power of two stays, anything else rises to the next power of two.
u32 RaiseToPowerOfTwo(u32 n) {
    if (n == 0) return 2;
    u32 power = 1;
    while (power < n) power <<= 1;
    return power;
}

bool EndsWith(const String& path, const char* ending) {
    const u32 count = path.GetCharCount();
    return count >= 3 && strcasecmp(path.GetText() + count - 3, ending) == 0;
}

}  // namespace

bool GFXTexture::Load() {
    Destroy();
    const String& name = GetName();
    const u32 slash = name.FindLastOf("/");
    String folder;
    String file = name;
    if (slash != kInvalidIndex && slash + 1 < name.GetCharCount()) {
        folder = name.Left(slash + 1);
        file = name.Mid(slash + 1, name.GetCharCount() - slash - 1);
    }
    const Kernel* kernel = Kernel::GetInstance();
    const String* roots[] = {&kernel->GetAlternateRootPath(), &kernel->GetWorkPath()};
    bool loaded = false;
    for (const String* root : roots) {
        if (root == roots[0] && root->IsEmpty()) continue;
        // The pvr, etc and atc loaders pass at once over files the device cannot take.
        for (const char* extension : kSearchExtensions) {
            if (CreateFromFile(BuildFilePath(*root, folder, GetType(), file, extension))) {
                loaded = true;
                break;
            }
        }
        if (loaded) break;
    }
    return true;
}

bool GFXTexture::Reload() { return Load() && FinishReload(); }

bool GFXTexture::CreateFromFile(const String& path) {
    if (EndsWith(path, "DDZ")) return CreateFromFileDDZ(path);
    if (EndsWith(path, "DDS")) return CreateFromFileDDS(path);
    if (EndsWith(path, "ETC")) return CreateFromFileETC(path);
    if (EndsWith(path, "ATC")) return CreateFromFileATC(path);
    if (EndsWith(path, "PVR")) return CreateFromFilePVR(path);
    if (EndsWith(path, "TGA")) return CreateFromFileTGA(path);
    if (EndsWith(path, "BMP")) return CreateFromFileBMP(path);
    if (EndsWith(path, "JPG")) return CreateFromFileJPG(path);
    if (EndsWith(path, "TPL")) return CreateFromFileTPL(path);
    if (EndsWith(path, "GXT")) return CreateFromFileGXT(path);
    Log::Warning(Log::kCategoryLoadSave, "Unknown texture file format");
    return false;
}

bool GFXTexture::CreateFromFileJPG(const String& path) {
    if (path.IsEmpty()) return false;
    File file;
    if (!file.OpenBinaryForLoad(path)) return false;
    const Buffer& stream = file.GetStream();
    const u32 size = stream.GetSize();
    GFXTexture_JPGDecoder* decoder = nullptr;
    bool ready = size > 0 && Alloc(decoder, true, kGFXTextureLoadSourcePath, __LINE__, Memory::kCategoryTextures);
    if (ready) {
        decoder->iInputSize = size;
        ready =
            AllocArray(decoder->pInput, size, false, kGFXTextureLoadSourcePath, __LINE__, Memory::kCategoryTextures);
    }
    if (ready) memcpy(decoder->pInput, stream.GetData(), size);
    file.Close();

    u32 width = 0, height = 0;
    ready = ready && (decoder->pInput[0] == 0xFF || decoder->pInput[0] == 0xD8) &&
            ImageUtils::ReadHeaderInfosJPG(decoder->pInput, size, width, height) && width <= kMaxJPGSize &&
            height <= kMaxJPGSize;
    if (ready) {
        width = RaiseToPowerOfTwo(width);
        height = RaiseToPowerOfTwo(height);
        // Halved until the device takes it, so that the upload cannot be refused for its size.
        const GFXDevice* device = Device();
        const u32 limit = device && device->oCaps.iMaxTextureSize ? device->oCaps.iMaxTextureSize : 0xFFFF;
        while (width > limit && width > 1) width /= 2;
        while (height > limit && height > 1) height /= 2;
        decoder->iWidth = width;
        decoder->iHeight = height;
        ready = AllocArray(decoder->pOutput, width * height * 3, false, kGFXTextureLoadSourcePath, __LINE__,
                           Memory::kCategoryTextures);
    }
    if (!ready) {
        if (decoder) Free(decoder);
        return false;
    }
    pPendingDecoder = decoder;
    sPendingPath = path;
    if (decoder->Start()) {
        if (ResourceFactory* factory = GetFactory()) factory->AddLoadPendingResource(this);
        return true;
    }
    decoder->Run();
    return FinishLoading();
}

bool GFXTexture::FinishLoading() {
    if (!pPendingDecoder) return true;
    if (pPendingDecoder->IsRunning()) return false;
    // Detached first: the creation below destroys the previous content, which waits for this.
    GFXTexture_JPGDecoder* decoder = pPendingDecoder;
    pPendingDecoder = nullptr;
    if (decoder->Decoded())
        CreateFromMemory(kFormatR8G8B8, kUsageStatic, kFlagCompressOnDevice, static_cast<u16>(decoder->iWidth),
                         static_cast<u16>(decoder->iHeight), 1, decoder->pOutput, 0, 0);
    else
        Log::WarningF(Log::kCategoryLoadSave, "The file \"%s\" could not be decoded as a JPEG image",
                      sPendingPath.GetText());
    Free(decoder);
    sPendingPath.Empty();
    return true;
}

void GFXTexture::WaitForPendingDecoder() {
    while (!FinishLoading()) usleep(kPollMicroseconds);
}

int GFXTexture_SortFunc_FirstByDate(const void* a, const void* b) {
    const String& first = *static_cast<const String*>(a);
    const String& second = *static_cast<const String*>(b);
    // The position of '@' in the file-name part, or -1.
    auto atSign = [](const String& path) -> int {
        const u32 slash = path.FindLastOf("/");
        const u32 start = slash == kInvalidIndex ? 0 : slash + 1;
        const u32 at = path.FindFirstOf("@", start);
        return at == kInvalidIndex ? -1 : static_cast<int>(at);
    };
    const int firstAt = atSign(first);
    const int secondAt = atSign(second);
    if ((firstAt < 0) != (secondAt < 0)) return firstAt < secondAt ? 1 : -1;
    FileUtils::FileTime firstTime, secondTime;
    if (!FileUtils::GetFileLastWriteTime(first, firstTime)) return 1;
    if (!FileUtils::GetFileLastWriteTime(second, secondTime)) return -1;
    return -FileUtils::CompareFileTime(firstTime, secondTime);
}

}  // namespace EngineCore
}  // namespace Velmora
