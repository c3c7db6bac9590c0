// Fuzz target of the font file loader, with the font data that dynamic fonts embed. Input: a whole
// font file. On the null graphics device (pages of at most 64 texels), a dynamic font that opens
// its face generates the glyphs of a short text, and every font that loads is saved and loaded
// again. Fonts asking for a system font are skipped: they read the machine's fonts, not the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    // The header is a counted tag and a version byte; the kind word and the flags follow.
    if (size >= 4) {
        const u64 body = 4 + static_cast<u64>(ByteOrder::ReadLE32(data)) + 1;
        if (body + 8 <= size && (data[body] & 0xFF) == GFXFont::kFontTypeDynamic &&
            (ByteOrder::ReadLE32(data + body + 4) & GFXFont::kFlagUseSystemFont))
            return 0;
    }
    Velmora::Fuzz::KernelScope scope;
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!device->IsInitialized() &&
        !device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
        return 0;
    device->oCaps.iMaxTextureSize = 64;
    if (Velmora::Fuzz::WriteScratchFile("Resources/Fonts/Fuzz.fnt", data, size).empty()) return 0;

    GFXFont* font = nullptr;
    if (!GFXFont::Create(&font)) return 0;
    font->SetName(String("Fuzz"));
    if (font->Load()) {
        const GFXFont::FontType type = font->GetFontType();
        if (type == GFXFont::kFontTypeDynamic && font->HasFace()) {
            font->DynamicFontGenerateGlyphs("Ag \xC3\xA9", 5, true);
            for (u32 page = 0; page < font->DynamicFontGetPageCount(); ++page)
                font->DynamicFontGetPageTexture(static_cast<u8>(page));
        }
        const u32 dataSize = font->DynamicFontGetData().GetSize();
        if (font->Save(String()) &&
            (!font->Load() || font->GetFontType() != type ||
             (type == GFXFont::kFontTypeDynamic && font->DynamicFontGetData().GetSize() != dataSize)))
            std::abort();
    }
    font->Release();
    return 0;
}
