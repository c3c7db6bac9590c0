// The material file: every version read with its gates and repairs, the slots' sources found by
// name through the resource factory, reloading, and saving at the current version.
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterialSlotKinds.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace Kinds = GFXMaterialSlotKinds;

// Everything a file can set, starting from the material's current values.
struct GFXMaterial::FileRecord {
    u8 iEffectType;
    float aEffectParameters[kEffectParameterCount];
    u32 iMainFlags;
    u32 iExtraFlags;
    // Emissive, ambient, diffuse, specular.
    GFXColor aColors[4];
    u8 iShininess;
    u8 iOpacity;
    u8 iDrawOrderPriority;
    u8 iDepthBias;
    u8 iAlphaReference;
    u8 iExtraByte2;
    u8 iAddressingMode;
    u8 iFilteringMode;
    // The one name each slot's flags call for, of the kind they give.
    const Kinds::Kind* aNameKinds[4];
    // Filled just for slots whose entry in aNameKinds is not null; the other names stay empty and
    // are not looked at.
    String aNames[4];
    bool aHasModifier[2];
    TextureMappingModifier aModifiers[2];
    GFXColor cFresnel;
};

namespace {

// Indexed by the TextureMapType value in LoadMapSource, so the order here must follow that enum.
const char* const kKindNames[] = {"", "texture", "texture clip", "render map", "movie", "pixel map"};
const u32 kModifierPresence[2] = {GFXMaterial::kFlagEffectMap0Modifier, GFXMaterial::kFlagEffectMap1Modifier};

// Four single bytes, red first.
bool ReadColor(RecordReader& reader, GFXColor& color) {
    u8 bytes[4] = {};
    for (u8& byte : bytes) {
        if (!reader.Read(byte)) return false;
    }
    // The shifts put the first byte read at the top whatever the machine's byte order: bytes 11 22
    // 33 44 (hex) give 0x11223344. WriteColor takes the word apart in the same order.
    color.iRGBA = (u32(bytes[0]) << 24) | (u32(bytes[1]) << 16) | (u32(bytes[2]) << 8) | bytes[3];
    return true;
}

void WriteColor(File& file, GFXColor color) {
    file << u8(color.iRGBA >> 24) << u8(color.iRGBA >> 16) << u8(color.iRGBA >> 8) << u8(color.iRGBA);
}

// Older files keep shininess and opacity as a fraction: clamped to [0, 1], scaled to 255 and
// truncated. A value that is not a number reads as 0.
bool ReadFraction(RecordReader& reader, u8& value) {
    float fraction = 0.0f;
    if (!reader.Read(fraction)) return false;
    // The test is negated because every comparison with a NaN is false: NaN lands here with zero
    // and the negatives. Past both bounds the product fits a byte, and 0.5 gives 127.5, stored as
    // 127.
    if (!(fraction > 0.0f))
        value = 0;
    else if (fraction >= 1.0f)
        value = 255;
    else
        value = u8(fraction * 255.0f);
    return true;
}

// The modifier's waves are kept in the file in another order: U offset, V offset, U scale,
// V scale, fifth.
bool ReadModifier(RecordReader& reader, u8 version, GFXMaterialTypes::TextureMappingModifier& modifier) {
    // Files older than version 9 have no mapping type, and those older than 10 no wave flags; the
    // modifier then keeps the value GetFileRecord put there.
    if (version >= 9 && !reader.Read(modifier.iMappingType)) return false;
    if (version >= 10 && !reader.Read(modifier.iWaveFlags)) return false;
    Wave* const waves[] = {&modifier.oOffsetUWave, &modifier.oOffsetVWave, &modifier.oScaleUWave, &modifier.oScaleVWave,
                           &modifier.oFifthWave};
    for (Wave* wave : waves) {
        if (!reader.Read(*wave)) return false;
    }
    return true;
}

void WriteModifier(File& file, const GFXMaterialTypes::TextureMappingModifier& modifier) {
    file << modifier.iMappingType << modifier.iWaveFlags;
    file << modifier.oOffsetUWave << modifier.oOffsetVWave << modifier.oScaleUWave << modifier.oScaleVWave
         << modifier.oFifthWave;
}

}  // namespace

// Reads into the record alone, so a failure part way leaves the material untouched. The order of
// the reads is the file layout, and a value that a version lacks keeps what the record already
// held.
bool GFXMaterial::ReadFileRecord(RecordReader& reader, u8 version, FileRecord& r) {
    if (version <= 5) {
        // The value is not used, but it has to be read so that the fields after it are found at
        // the right place.
        u32 legacy = 0;
        if (!reader.Read(legacy)) return false;
        r.iEffectType = kEffectNone;
    } else {
        if (!reader.Read(r.iEffectType)) return false;
        // Versions 6 and 7 number the effects one lower than later files: a stored 1 becomes 2.
        if (version <= 7) ++r.iEffectType;
    }
    if (version >= 14) {
        // Four of the parameters are stored here; the last one, index 4, comes further down and
        // only from version 16.
        for (u32 i = 0; i < 4; ++i) {
            if (!reader.Read(r.aEffectParameters[i])) return false;
        }
    }
    // This follows the read on purpose: in versions 14 to 18 it replaces the first parameter just
    // read, unless the effect is distortion.
    if (version <= 18 && r.iEffectType != kEffectDistortion) r.aEffectParameters[0] = 1.0f;
    // Both flag words must be known before the names and modifiers, because their bits decide
    // which of those the file contains.
    if (!reader.Read(r.iMainFlags)) return false;
    if (version >= 20 && !reader.Read(r.iExtraFlags)) return false;
    for (GFXColor& color : r.aColors) {
        if (!ReadColor(reader, color)) return false;
    }
    if (version >= 12) {
        if (!reader.Read(r.iShininess) || !reader.Read(r.iOpacity)) return false;
    } else if (!ReadFraction(reader, r.iShininess) || !ReadFraction(reader, r.iOpacity)) {
        return false;
    }
    if (version >= 11 && !reader.Read(r.iDrawOrderPriority)) return false;
    if (version >= 12 && !reader.Read(r.iDepthBias)) return false;
    if (version >= 15 && !reader.Read(r.iAlphaReference)) return false;
    // The gates follow the position in the file, not the version number: this byte came with
    // version 17 yet stands before the parameter added in version 16.
    if (version >= 17 && !reader.Read(r.iExtraByte2)) return false;
    if (version >= 16 && !reader.Read(r.aEffectParameters[4])) return false;
    if (version >= 4 && (!reader.Read(r.iAddressingMode) || !reader.Read(r.iFilteringMode))) return false;
    for (u32 slot = 0; slot < 4; ++slot) {
        // A null kind means the file has no name for this slot, and reading one anyway would shift
        // everything behind it. For effect map 0, a texture bit together with the frame-buffer bit
        // gives null too.
        r.aNameKinds[slot] = Kinds::FindKind(slot, r.iMainFlags, r.iExtraFlags);
        if (r.aNameKinds[slot] && !reader.Read(r.aNames[slot])) return false;
    }
    for (u32 i = 0; i < 2; ++i) {
        // Before version 7 the presence bit is ignored, since those files carry no modifier data.
        r.aHasModifier[i] = version >= 7 && (r.iMainFlags & kModifierPresence[i]);
        if (r.aHasModifier[i] && !ReadModifier(reader, version, r.aModifiers[i])) return false;
    }
    if (version >= 18 && !ReadColor(reader, r.cFresnel)) return false;
    return true;
}

// Seeds the record with the material's present state, so that fields an older file lacks come back
// unchanged when ApplyFileRecord copies everything.
void GFXMaterial::GetFileRecord(FileRecord& r) const {
    r.iEffectType = iEffectType;
    for (u32 i = 0; i < kEffectParameterCount; ++i) r.aEffectParameters[i] = aEffectParameters[i];
    r.iMainFlags = iMainFlags;
    r.iExtraFlags = iExtraFlags;
    r.aColors[0] = cEmissive;
    r.aColors[1] = cAmbient;
    r.aColors[2] = cDiffuse;
    r.aColors[3] = cSpecular;
    r.iShininess = iShininess;
    r.iOpacity = iOpacity;
    r.iDrawOrderPriority = iDrawOrderPriority;
    r.iDepthBias = iDepthBias;
    r.iAlphaReference = iAlphaReference;
    r.iExtraByte2 = iExtraByte2;
    r.iAddressingMode = iAddressingMode;
    r.iFilteringMode = iFilteringMode;
    for (u32 slot = 0; slot < 4; ++slot) r.aNameKinds[slot] = nullptr;
    for (u32 i = 0; i < 2; ++i) {
        r.aHasModifier[i] = false;
        // A record read over an existing modifier keeps what older files do not hold.
        if (aModifiers[i]) {
            r.aModifiers[i] = *aModifiers[i];
        } else {
            r.aModifiers[i] = TextureMappingModifier();
            // A scale wave starts from base 1, so a modifier read from a file is laid over a
            // neutral scale.
            r.aModifiers[i].oScaleUWave.base = 1.0f;
            r.aModifiers[i].oScaleVWave.base = 1.0f;
        }
    }
    r.cFresnel = cFresnel;
}

// Finds one slot's source by name. A missing device capability or a failed lookup still sets the
// slot, with a null source of the given type, and loading goes on.
void GFXMaterial::LoadMapSource(Slot slot, TextureMapType type, const String& name) {
    const Kinds::Kind* kind = Kinds::FindKind(slot, type);
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (slot == kSlotEffectMap1 && !(device && device->oCaps.bMultitexturing)) {
        SetSourceOfType(slot, type, nullptr);
        Log::WarningF(Log::kCategoryLoadSave, "Did not load %s '%s' (multitexture not supported)", kKindNames[type],
                      name.GetText());
        return;
    }
    // Covers the normal map and the slots after it; unlike the multitexture case above, they are
    // dropped without a warning.
    if (slot >= kSlotNormalMap && !(device && device->oCaps.bFragmentPrograms)) {
        SetSourceOfType(slot, type, nullptr);
        return;
    }
    Resource* source = ResourceFactory::GetPackResource(kind->eResourceType, name);
    SetSourceOfType(slot, type, source);
    if (source) {
        // Gives back the reference obtained from the lookup, and only after the slot has been
        // handed the source.
        source->Release();
        return;
    }
    Log::WarningF(Log::kCategoryLoadSave, "Could not load %s : '%s'", kKindNames[type], name.GetText());
}

void GFXMaterial::ApplyFileRecord(const FileRecord& r, u8 version) {
    iEffectType = r.iEffectType;
    for (u32 i = 0; i < kEffectParameterCount; ++i) aEffectParameters[i] = r.aEffectParameters[i];
    // The source kinds and the modifier presence bits follow what the slots and modifiers hold:
    // the setters below give them their values.
    u32 keptMain = kFlagEffectMap0Modifier | kFlagEffectMap1Modifier;
    u32 keptExtra = 0;
    for (const Kinds::SlotKinds& kinds : Kinds::kSlots) {
        keptMain |= kinds.iAllMain;
        keptExtra |= kinds.iAllExtra;
    }
    // Bits outside the mask come from the file, bits inside it from the material. With a mask of
    // 0x0F, file flags 0xA3 and current flags 0x05 the result is 0xA5.
    iMainFlags = (r.iMainFlags & ~keptMain) | (iMainFlags & keptMain);
    iExtraFlags = (r.iExtraFlags & ~keptExtra) | (iExtraFlags & keptExtra);
    cEmissive = r.aColors[0];
    cAmbient = r.aColors[1];
    cDiffuse = r.aColors[2];
    cSpecular = r.aColors[3];
    iShininess = r.iShininess;
    iOpacity = r.iOpacity;
    iDrawOrderPriority = r.iDrawOrderPriority;
    iDepthBias = r.iDepthBias;
    iAlphaReference = r.iAlphaReference;
    iExtraByte2 = r.iExtraByte2;
    iAddressingMode = r.iAddressingMode;
    iFilteringMode = r.iFilteringMode;

    for (u32 slot = 0; slot < 4; ++slot) {
        if (r.aNameKinds[slot]) {
            LoadMapSource(Slot(slot), r.aNameKinds[slot]->eMapType, r.aNames[slot]);
            continue;
        }
        // No name: the slot is empty, or effect map 0 shows the frame buffer.
        SetSource(Slot(slot), nullptr, 0, 0);
        // The slot is emptied first and the frame buffer chosen second; the other way round,
        // clearing the source would come after the choice.
        if (slot == kSlotEffectMap0 && (r.iExtraFlags & kExtraEffectMap0Framebuffer)) SetEffectMap0UseFramebuffer(true);
    }
    for (u32 i = 0; i < 2; ++i) {
        // The presence bit is passed along so that it changes together with the modifier. When
        // creation fails, the values read for it are dropped.
        if (!r.aHasModifier[i]) {
            DestroyModifier(i, kModifierPresence[i]);
        } else if (CreateModifier(i, kModifierPresence[i])) {
            *aModifiers[i] = r.aModifiers[i];
        }
    }
    cFresnel = r.cFresnel;

    // These defaults must come after the flag words are merged, or the merge would overwrite them.
    // The limits add up: a version 11 file gets all three bits, a version 21 file only the depth
    // test.
    if (version <= 11) iMainFlags |= kFlagDepthWrite;
    if (version <= 20) iExtraFlags |= kExtraAlphaTest;
    if (version <= 21) iExtraFlags |= kExtraDepthTest;
}

bool GFXMaterial::Load() {
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    FileRecord record;
    // Must run before the read, which leaves fields unset when the version does not have them.
    GetFileRecord(record);
    RecordReader reader(file);
    const bool read = ReadFileRecord(reader, version, record);
    // Closed before the result is tested, so both outcomes release the file, and before
    // ApplyFileRecord starts looking up other resources.
    file.Close();
    if (!read) {
        Log::WarningF(Log::kCategoryLoadSave, "Material '%s' is truncated", GetName().GetText());
        return false;
    }
    ApplyFileRecord(record, version);
    // Cleared last, so that nothing the setters did while applying the record leaves the material
    // marked as modified.
    iFlags &= ~kFlagModified;
    return true;
}

bool GFXMaterial::Reload() {
    // Sources and modifiers go before the file is opened, so the new record starts from default
    // modifiers. If Load then fails, they stay empty while the plain values remain, and
    // FinishReload is not called.
    for (u32 slot = 0; slot < 4; ++slot) SetSource(Slot(slot), nullptr, 0, 0);
    DestroyEffectMap0Modifier();
    DestroyEffectMap1Modifier();
    return Load() && FinishReload();
}

bool GFXMaterial::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    // From here on the order must match what ReadFileRecord expects at kVersion; a new field needs
    // a higher version and a gate there.
    file << iEffectType;
    for (u32 i = 0; i < 4; ++i) file << aEffectParameters[i];
    file << iMainFlags << iExtraFlags;
    for (GFXColor color : {cEmissive, cAmbient, cDiffuse, cSpecular}) WriteColor(file, color);
    file << iShininess << iOpacity << iDrawOrderPriority << iDepthBias << iAlphaReference << iExtraByte2;
    file << aEffectParameters[4];
    file << iAddressingMode << iFilteringMode;
    for (u32 slot = 0; slot < 4; ++slot) {
        // The same lookup as in ReadFileRecord, on the flags just written, so writer and reader
        // agree on how many names there are.
        if (Kinds::FindKind(slot, iMainFlags, iExtraFlags)) file << aMapSources[slot]->GetName();
    }
    for (u32 i = 0; i < 2; ++i) {
        if (iMainFlags & kModifierPresence[i]) WriteModifier(file, *aModifiers[i]);
    }
    WriteColor(file, cFresnel);
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed, pairing with
    // StartSave on every path.
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
