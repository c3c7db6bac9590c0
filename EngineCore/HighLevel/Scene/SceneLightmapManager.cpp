// A scene's lightmaps: the entries and their textures within the size limit, the clean-up and
// reduction passes, and the lightmap section of the scene file.
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"

#include <cstring>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/Compressor.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Handed to AllocArray together with __LINE__ as the source position of an allocation.
const char* const kSceneLightmapManagerSourcePath = "EngineCore/HighLevel/Scene/SceneLightmapManager.cpp";
// The largest side a stored lightmap may have: larger ones are kept and reduced for the device's
// textures, while a tiny compressed block cannot ask for more than this.
const u32 kMaxStoredLightmapSize = 16384;

// The result can be null, which is why the helpers below test it before they read its
// capabilities.
GFXDevice* Device() { return Kernel::GetInstance()->GetGFXDevice(); }
// The first two of the device's further pixel-format flags: 16-bit RGB 5-6-5 and 8-bit luminance
// textures (set by the GL back end, clear on the null one).
bool SupportsR5G6B5Textures(const GFXDevice* device) { return device && device->oCaps.bPixelFormat13; }
bool SupportsLuminanceTextures(const GFXDevice* device) { return device && device->oCaps.bPixelFormat14; }
// Without a device the maximum is 0. ComputeSizeLimit passes that on, and UploadTexture then takes
// the texture off the mesh instance instead of filling one.
u32 GetMaxTextureSize() {
    const GFXDevice* device = Device();
    return device ? device->oCaps.iMaxTextureSize : 0;
}

// The power of two nearest to value (1 or more), a tie going to the lower one.
u32 NearestPowerOfTwo(u32 value) {
    // 64 bits wide so that doubling cannot wrap: for 0xFFFFFFFF the loop stops at 2^31, because
    // 2^32 is greater than the value. In 32 bits the product would become 0 and the loop would not
    // end.
    u64 lower = 1;
    while (lower * 2 <= value) lower *= 2;
    if (lower == value) return value;
    const u64 upper = lower * 2;
    // For 1536 both distances are 512, and the tie gives 1024. For 1600 the upper power is 448
    // away and the lower one 576, which gives 2048.
    if (upper - value >= value - lower) return static_cast<u32>(lower);
    // Past 2^31 the upper power does not fit; any device maximum is far below it.
    return upper > 0x80000000u ? 0x80000000u : static_cast<u32>(upper);
}

// Allocates width x height x bytesPerPixel bytes; false (and no buffer) when that size passes 32 bits
// or the memory is not there.
bool AllocPixels(u8*& buffer, u32 width, u32 height, u32 bytesPerPixel) {
    // Cleared first, so the caller's pointer is defined even when the size is refused.
    buffer = nullptr;
    // Widened before multiplying: 65535 x 65535 at 3 bytes is about 12.9 billion, which would wrap
    // in 32 bits and pass as a small size. A side of zero is refused as well.
    const u64 size = u64(width) * height * bytesPerPixel;
    return size > 0 && size <= 0xFFFFFFFFu &&
           AllocArray(buffer, static_cast<u32>(size), false, kSceneLightmapManagerSourcePath, __LINE__,
                      Memory::kCategoryTextures);
}

// The caller owns the reference; for a lightmap entry FreeEntry gives it back.
GFXTexture* NewTexture() {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    return resources ? static_cast<GFXTexture*>(resources->CreateTemporaryResource(Resource::kTypeTexture)) : nullptr;
}

// Fills the texture with data of 3, 2 (packed 5-6-5) or 1 bytes per pixel.
bool FillTexture(GFXTexture* texture, u32 bytesPerPixel, u16 width, u16 height, const u8* data) {
    switch (bytesPerPixel) {
        case 3:
            return texture->CreateColor24(width, height, 1, GFXTexture::kUsageStatic, 0, GFXColor(0u), data,
                                          GFXTexture::kFormatR8G8B8, 1);
        case 2:
            return texture->CreateColor16(width, height, 1, GFXTexture::kUsageStatic, 0, GFXColor(0u), data,
                                          GFXTexture::kFormatR5G6B5, 1);
        default:
            return texture->CreateLuminance8(width, height, 1, GFXTexture::kUsageStatic, 0, GFXColor(0u), data,
                                             GFXTexture::kFormatL8, 1);
    }
}

// A reduced copy of the data; 5-6-5 pixels are averaged as 24-bit colours and packed again.
u8* Reduce(const u8* data, u32 bytesPerPixel, u32 width, u32 height, u32 newWidth, u32 newHeight) {
    // The buffer goes to the caller, who frees it with FreeArray.
    u8* reduced = nullptr;
    if (!AllocPixels(reduced, newWidth, newHeight, bytesPerPixel)) return nullptr;
    // With 3 or 1 bytes per pixel each byte is a whole channel and can be averaged as it stands.
    // In 5-6-5 the green bits span both bytes, so averaging bytes would mix channels.
    if (bytesPerPixel != 2) {
        ImageUtils::Resample(width, height, bytesPerPixel, data, newWidth, newHeight, reduced, 0);
        return reduced;
    }
    u8* wide = nullptr;
    u8* narrow = nullptr;
    // The chain stops at the first step that fails. Both pointers start as null, so the frees
    // below can run whichever step that was.
    const bool ready = AllocPixels(wide, width, height, 3) && AllocPixels(narrow, newWidth, newHeight, 3) &&
                       ImageUtils::DecompressR5G6B5(width, height, 3, reinterpret_cast<const u16*>(data), wide);
    if (ready) {
        ImageUtils::Resample(width, height, 3, wide, newWidth, newHeight, narrow, 0);
        ImageUtils::CompressR5G6B5(newWidth, newHeight, 3, narrow, reinterpret_cast<u16*>(reduced));
    }
    FreeArray(wide, false);
    FreeArray(narrow, false);
    if (!ready) FreeArray(reduced, false);
    return reduced;
}
}  // namespace

// Until a scene is set, GetLightmapReceiver finds nothing and AddLightmap therefore refuses each
// object.
SceneLightmapManager::SceneLightmapManager() : pScene(nullptr) {}

SceneLightmapManager::~SceneLightmapManager() { Clear(); }

// Any format other than the first two counts as 1 byte, even an unknown one from a file. LoadEntry
// checks sizes on that basis, and AddLightmap keeps unknown formats from being uploaded.
u32 SceneLightmapManager::GetBytesPerPixel(u32 format) {
    return format == kFormatRGB24 ? 3 : format == kFormatRGB565 ? 2 : 1;
}

// Frees what the entry points to but leaves its slot in the table; the callers remove the slot
// afterwards.
void SceneLightmapManager::FreeEntry(Lightmap& entry) {
    FreeArray(entry.pPixels, false);
    if (entry.pTexture) entry.pTexture->Release();
    entry.pTexture = nullptr;
}

void SceneLightmapManager::Clear() {
    // The entries hold raw pointers, so they have to be freed before the table drops them.
    for (u32 i = 0; i < oLightmaps.GetCount(); ++i) FreeEntry(oLightmaps.GetValueAt(i));
    oLightmaps.RemoveAll(true);
}

// The pointer leads into the table itself, so it should not be kept across adding or removing a
// lightmap.
const SceneLightmapManager::Lightmap* SceneLightmapManager::GetLightmap(u32 objectID) const {
    u32 index;
    return oLightmaps.SearchIndex(objectID, index) ? &oLightmaps.GetValueAt(index) : nullptr;
}

// Null if any link is missing: the scene, the object, its shape type or attributes, the mesh
// instance or its mesh. A result that is not null therefore has a mesh, and RemoveUnusedLightmaps
// relies on that.
GFXMeshInstance* SceneLightmapManager::GetLightmapReceiver(u32 objectID) const {
    const Object* object = pScene ? pScene->GetObject(objectID) : nullptr;
    if (!object || !(object->GetType() & Object::kTypeShape)) return nullptr;
    const ObjectShapeAttributes* shape =
        static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    return instance && instance->GetMesh() ? instance : nullptr;
}

bool SceneLightmapManager::RemoveLightmap(u32 objectID) {
    u32 index;
    if (!oLightmaps.SearchIndex(objectID, index)) return false;
    FreeEntry(oLightmaps.GetValueAt(index));
    oLightmaps.RemoveAt(index);
    return true;
}

// With a device maximum of 4096, an option of 1500 gives 1024 (476 away, against 548 to 2048),
// while 10000 rounds to 8192 and is cut to 4096. Without a game the device maximum applies alone.
u32 SceneLightmapManager::ComputeSizeLimit() {
    const u32 maximum = GetMaxTextureSize();
    const Game* game = Kernel::GetInstance()->GetCurrentGame();
    if (!game) return maximum;
    const u32 option = game->GetOption(Game::kOptionMaxLightmapSize);
    // Zero switches lightmaps off, and it must be caught here because NearestPowerOfTwo needs 1 or
    // more.
    if (option == 0) return 0;
    const u32 nearest = NearestPowerOfTwo(option);
    return nearest <= maximum ? nearest : maximum;
}

bool SceneLightmapManager::AddLightmap(u32 objectID, LightmapFormat format, u16 width, u16 height, const void* pixels) {
    // The old entry goes first, so an object that cannot receive a lightmap ends up with none. It
    // also means that pixels must not point into the entry being replaced, whose buffer is freed
    // here before the copy below.
    RemoveLightmap(objectID);
    GFXMeshInstance* instance = GetLightmapReceiver(objectID);
    if (!instance) return false;
    // Both pointers start as null, so FreeEntry can handle the entry at whatever step the rest
    // stops.
    const Lightmap blank = {static_cast<u32>(format), width, height, nullptr, nullptr};
    if (!oLightmaps.Add(objectID, blank)) return false;
    u32 index = 0;
    oLightmaps.SearchIndex(objectID, index);
    Lightmap& entry = oLightmaps.GetValueAt(index);
    // The entry keeps its own copy, so that saving, export, reduction and copies carry it on.
    if (pixels && AllocPixels(entry.pPixels, width, height, GetBytesPerPixel(format)))
        std::memcpy(entry.pPixels, pixels, size_t(width) * height * GetBytesPerPixel(format));
    entry.pTexture = NewTexture();
    // True means that the entry exists, not that it is shown: without a texture, without pixels or
    // with an unknown format it stays in the table but is not uploaded.
    if (!entry.pTexture || !entry.pPixels || format > kFormatLuminance8) return true;
    UploadTexture(entry, entry.pPixels, instance);
    return true;
}

// Conversion and reduction work on temporary buffers. The entry keeps its stored format, size and
// pixels, so a low size limit on this device does not reduce what Save writes.
void SceneLightmapManager::UploadTexture(Lightmap& entry, const u8* pixels, GFXMeshInstance* instance) const {
    const GFXDevice* device = Device();
    const u32 width = entry.iWidth;
    const u32 height = entry.iHeight;
    const u8* data = pixels;
    u32 bytesPerPixel = GetBytesPerPixel(entry.iFormat);
    u8* converted = nullptr;
    bool ready = true;
    if (entry.iFormat == kFormatRGB565 && !SupportsR5G6B5Textures(device)) {
        bytesPerPixel = 3;
        ready = AllocPixels(converted, width, height, 3) &&
                ImageUtils::DecompressR5G6B5(width, height, 3, reinterpret_cast<const u16*>(pixels), converted);
    } else if (entry.iFormat == kFormatLuminance8 && !SupportsLuminanceTextures(device)) {
        // Luminance falls back to 5-6-5 where the device has it, at 2 bytes per pixel, and
        // otherwise to 24-bit.
        const bool packed = SupportsR5G6B5Textures(device);
        bytesPerPixel = packed ? 2 : 3;
        ready = AllocPixels(converted, width, height, bytesPerPixel) &&
                ImageUtils::Convert(width, height, pixels, ImageUtils::kPixelFormatL8, converted,
                                    packed ? ImageUtils::kPixelFormatR5G6B5 : ImageUtils::kPixelFormatR8G8B8);
    }
    if (converted) data = converted;
    const u32 limit = ComputeSizeLimit();
    if (!ready) {
        // Nothing to upload.
    } else if (limit == 0) {
        // A limit of 0 means that lightmaps are off or that there is no device.
        instance->SetLightMapTexture(nullptr);
    } else if (width <= limit && height <= limit) {
        // The texture is attached once it has been filled; if filling fails, the instance keeps
        // what it had.
        if (FillTexture(entry.pTexture, bytesPerPixel, entry.iWidth, entry.iHeight, data))
            instance->SetLightMapTexture(entry.pTexture);
    } else {
        // Each side is cut on its own, so the proportions may change: 4096x512 under a limit of
        // 1024 becomes 1024x512. Neither side grows, which is why the casts to u16 below lose
        // nothing.
        const u32 newWidth = width < limit ? width : limit;
        const u32 newHeight = height < limit ? height : limit;
        u8* reduced = Reduce(data, bytesPerPixel, width, height, newWidth, newHeight);
        if (reduced && FillTexture(entry.pTexture, bytesPerPixel, static_cast<u16>(newWidth),
                                   static_cast<u16>(newHeight), reduced))
            instance->SetLightMapTexture(entry.pTexture);
        FreeArray(reduced, false);
    }
    FreeArray(converted, false);
}

void SceneLightmapManager::RemoveUnusedLightmaps() {
    // The index advances for kept entries alone, because RemoveAt brings the next entry into the
    // freed slot.
    for (u32 i = 0; i < oLightmaps.GetCount();) {
        const GFXMeshInstance* instance = GetLightmapReceiver(oLightmaps.GetKeyAt(i));
        bool used = false;
        // A lightmap counts as used when at least one subset of the receiver has a lightmap vertex
        // buffer. Without a receiver it is dropped.
        if (instance && (instance->GetFlags() & GFXMeshInstance::kFlagHasLightMapVBs)) {
            const u32 subsets = instance->GetMesh()->GetSubsetCount();
            for (u32 j = 0; j < subsets && !used; ++j) used = instance->GetLightMapVB(j) != nullptr;
        }
        if (used) {
            ++i;
            continue;
        }
        FreeEntry(oLightmaps.GetValueAt(i));
        oLightmaps.RemoveAt(i);
    }
}

// Unlike UploadTexture, this replaces the stored pixels, so the lost detail is also gone from
// later saves. It touches 24-bit entries that have both pixels and a texture.
bool SceneLightmapManager::ResizeLightmaps(u32 maxSize) {
    for (u32 i = 0; i < oLightmaps.GetCount(); ++i) {
        Lightmap& entry = oLightmaps.GetValueAt(i);
        if (!entry.pPixels || !entry.pTexture || entry.iFormat != kFormatRGB24) continue;
        if (entry.iWidth <= maxSize && entry.iHeight <= maxSize) continue;
        const u16 width = entry.iWidth;
        const u16 height = entry.iHeight;
        const u16 newWidth = static_cast<u16>(width < maxSize ? width : maxSize);
        const u16 newHeight = static_cast<u16>(height < maxSize ? height : maxSize);
        u8* reduced = nullptr;
        // If the buffer is refused, as with a maxSize of 0, the entry stays untouched and the loop
        // goes on.
        if (!AllocPixels(reduced, newWidth, newHeight, 3)) continue;
        ImageUtils::Resample(width, height, 3, entry.pPixels, newWidth, newHeight, reduced, 0);
        // The old pixels are the source of the resampling, so they can be freed only now.
        FreeArray(entry.pPixels, false);
        entry.pPixels = reduced;
        entry.iWidth = newWidth;
        entry.iHeight = newHeight;
        entry.pTexture->Release();
        entry.pTexture = NewTexture();
        // If no new texture could be made, the instance below is given null and so does not hold
        // on to the old one.
        if (entry.pTexture)
            entry.pTexture->CreateColor24(newWidth, newHeight, 1, GFXTexture::kUsageStatic, 0, GFXColor(0u), reduced,
                                          GFXTexture::kFormatR8G8B8, 1);
        if (GFXMeshInstance* instance = GetLightmapReceiver(oLightmaps.GetKeyAt(i)))
            instance->SetLightMapTexture(entry.pTexture);
        Log::MessageF(Log::kCategoryNone, "Resized light map from %dx%d to %dx%d for object %s", width, height,
                      newWidth, newHeight, "Unknown");
    }
    return true;
}

bool SceneLightmapManager::Save(File& file) {
    // Has to come before the count is written, since the loop below must write exactly that many
    // entries.
    RemoveUnusedLightmaps();
    file << kSectionVersion << oLightmaps.GetCount();
    for (u32 i = 0; i < oLightmaps.GetCount(); ++i) {
        const Lightmap& entry = oLightmaps.GetValueAt(i);
        // The uncompressed size. An entry without pixels writes 0 and no data, and Load goes
        // straight on to the next header.
        const u32 size = entry.pPixels ? u32(entry.iWidth) * entry.iHeight * GetBytesPerPixel(entry.iFormat) : 0;
        // The header takes 4 + 1 + 2 + 2 + 4 = 13 bytes, in the order in which Load reads it.
        file << oLightmaps.GetKeyAt(i) << static_cast<u8>(entry.iFormat) << entry.iWidth << entry.iHeight << size;
        if (size) file.WriteCompressedBuffer(entry.pPixels, size, 1);
    }
    return true;
}

// Returns true on each path: a damaged or unknown section ends the reading, and the lightmaps
// added up to then stay.
bool SceneLightmapManager::Load(File& file) {
    RecordReader reader(file);
    u8 version = 0;
    u32 count = 0;
    if (!reader.Read(version) || !reader.Read(count) || count == 0) return true;
    if (version != 1 && version != 2) return true;
    // Every entry takes at least 13 bytes, so a count the section cannot hold ends at its end.
    for (u32 i = 0; i < count; ++i) {
        u32 objectID = 0, size = 0;
        u8 format = 0;
        u16 width = 0, height = 0;
        if (!reader.Read(objectID) || !reader.Read(format) || !reader.Read(width) || !reader.Read(height) ||
            !reader.Read(size))
            break;
        if (size == 0) continue;
        // False means that the entry's data does not fit in what is left, so the start of the next
        // header cannot be found and the loop ends.
        if (!LoadEntry(file, version, objectID, format, width, height, size)) break;
    }
    return true;
}

// True means that the cursor stands at the next entry, whether or not this lightmap was accepted.
bool SceneLightmapManager::LoadEntry(File& file, u8 version, u32 objectID, u32 format, u16 width, u16 height,
                                     u32 size) {
    RecordReader reader(file);
    // Version 1 stores raw pixels, so the stored length is the image size. Version 2 puts the
    // compressed length before the data.
    u32 stored = size;
    if (version >= 2 && !reader.Read(stored)) return false;
    if (!reader.CanRead(stored)) return false;
    const u32 start = file.GetPosition();
    // Moved past the data before any check, so that each return below leaves the cursor at the
    // next header.
    file.SetPosition(start + stored);
    // A size that is not the image's, an image larger than any stored lightmap or an object that
    // cannot carry a lightmap: the bytes are passed over before anything is allocated.
    const u32 maximum = kMaxStoredLightmapSize;
    // AddLightmap copies width x height x bytes per pixel out of the buffer, so size must equal
    // exactly that: 256x256 in 24-bit needs 196608. The product is taken in 64 bits so that large
    // sides cannot wrap into a match.
    if (u64(width) * height * GetBytesPerPixel(format) != size || width > maximum || height > maximum ||
        !GetLightmapReceiver(objectID))
        return true;
    u8* pixels = nullptr;
    if (!AllocArray(pixels, size, false, kSceneLightmapManagerSourcePath, __LINE__, Memory::kCategoryTextures) ||
        !pixels)
        return true;
    const u8* bytes = file.GetStream().GetData() + start;
    bool read = true;
    if (version >= 2) {
        // The decompressed length must equal size; a shorter result would leave the end of the
        // buffer unset.
        u32 produced = size;
        read = Compressor::DecompressZLIB(bytes, stored, pixels, &produced) && produced == size;
    } else {
        std::memcpy(pixels, bytes, size);
    }
    // AddLightmap makes its own copy, so the buffer is freed right after. If an object ID occurs
    // twice in the file, the later accepted entry replaces the earlier one.
    if (read) AddLightmap(objectID, static_cast<LightmapFormat>(format), width, height, pixels);
    FreeArray(pixels, false);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
