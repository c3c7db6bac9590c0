// The font file: after the engine file header, the kind word and flags, then the dynamic font's
// page size with its system font names or its font data, or the static font's texture name and
// glyph widths, and last the glyph scale. Version 4 is written; versions 1 to 3 lack the later
// fields.
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

bool GFXFont::Load() {
    File file;
    if (!OpenForLoad(file, true, nullptr, false)) return false;
    const bool loaded = LoadFromFile(file);
    if (file.IsOpened()) file.Close();
    return loaded;
}

bool GFXFont::LoadFromFile(File& file) {
    u8 version = 0;
    if (!CheckHeader(file, version, kVersion)) return false;
    RecordReader reader(file);
    u32 kind = 0;
    u32 flags = 0;
    if (!reader.Read(kind) || !reader.Read(flags)) return false;
    // The face reads the font data in place: it goes, with its pages, before the data can change.
    DynamicFontPageDestroyAll();
    DynamicFontFaceClose();
    iFontFlags = flags;
    iFontType = static_cast<u8>(kind);
    iCodePage = kCodePageNone;
    const u8 codePage = static_cast<u8>(kind >> 8);
    if (codePage != kCodePageNone) {
        iCodePage = codePage;
        StaticFontReloadCharMap();
    }

    if (iFontType == kFontTypeDynamic) {
        if (version >= 3 && !reader.Read(iPreferredPageSize)) return false;
        if (iFontFlags & kFlagUseSystemFont) {
            if (!reader.Read(sSystemFontNames)) return false;
            DynamicFontReloadSystemFontData();
        } else {
            u32 size = 0;
            if (!reader.Read(size)) return false;
            if (size) {
                // The data lies inside the file: a size past its end is a damaged file.
                if (!reader.CanRead(size) || !oFontData.Reserve(size) || !oFontData.SetDataSize(size)) return false;
                file.ReadBuffer(oFontData.GetData(), 1, size);
            } else {
                oFontData.SetDataSize(0);
            }
        }
        DynamicFontFaceOpen();
    } else if (iFontType == kFontTypeStatic || iFontType == kFontTypeStaticDigits) {
        String name;
        if (!reader.Read(name)) return false;
        GFXTexture* texture = nullptr;
        if (name.IsEmpty()) {
            Log::Warning(Log::kCategoryLoadSave, "Null Texture name, discarding it.");
        } else {
            Resource* resource = ResourceFactory::GetPackResource(kTypeTexture, name);
            texture = static_cast<GFXTexture*>(resource);
            if (!texture) Log::WarningF(Log::kCategoryLoadSave, "Invalid Texture '%s', discarding it.", name.GetText());
        }
        StaticFontSetTexture(texture);
        if (texture) texture->Release();
        if (version >= 2) {
            if (!reader.CanRead(sizeof(aGlyphWidths))) return false;
            file.ReadBuffer(aGlyphWidths, 1, sizeof(aGlyphWidths));
        }
    }

    if (version >= 4 && !reader.Read(fGlyphScale)) return false;
    file.Close();
    return true;
}

bool GFXFont::Reload() {
    ReleaseTextures();
    DynamicFontFaceClose();
    DynamicFontPageDestroyAll();
    if (!Load()) return false;
    return FinishReload();
}

bool GFXFont::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    file << (static_cast<u32>(iFontType) | (static_cast<u32>(iCodePage) << 8)) << iFontFlags;
    if (iFontType == kFontTypeDynamic) {
        file << iPreferredPageSize;
        if (iFontFlags & kFlagUseSystemFont) {
            file << sSystemFontNames;
        } else {
            file << oFontData.GetSize();
            if (oFontData.GetSize()) file.WriteBuffer(oFontData.GetData(), 1, oFontData.GetSize());
        }
    } else if (iFontType == kFontTypeStatic || iFontType == kFontTypeStaticDigits) {
        file << (pTexture ? pTexture->GetName() : String());
        file.WriteBuffer(aGlyphWidths, 1, sizeof(aGlyphWidths));
    }
    file << fGlyphScale;
    const bool written = file.Close();
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
