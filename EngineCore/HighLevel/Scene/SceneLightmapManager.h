// A scene's precomputed lighting: one lightmap per shape object, keyed by the object's scene ID and
// handed to its mesh instance as a texture, the lightmap section of the scene file, TGA export and
// import, and vertex colours baked from the scene's static lights.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class GFXMeshInstance;
class GFXTexture;
class Object;
class Scene;

class SceneLightmapManager {
public:
    enum LightmapFormat : u32 { kFormatRGB24 = 0, kFormatRGB565 = 1, kFormatLuminance8 = 2 };

    struct Lightmap {
        u32 iFormat;
        u16 iWidth;
        u16 iHeight;
        // width x height x (3, 2 or 1) bytes, or none.
        u8* pPixels;
        // One reference owned by the entry, or none.
        GFXTexture* pTexture;
    };

    static constexpr u8 kSectionVersion = 2;

    SceneLightmapManager();
    ~SceneLightmapManager();
    SceneLightmapManager(const SceneLightmapManager&) = delete;
    SceneLightmapManager& operator=(const SceneLightmapManager&) = delete;

    void SetScene(Scene* scene) { pScene = scene; }
    Scene* GetScene() const { return pScene; }

    // Frees every entry's pixels and texture.
    void Clear();
    // Replaces the object's lightmap with a copy of the pixels (which may be null) and gives its
    // mesh instance a texture of them within the size limit. False only when the object cannot
    // carry a lightmap or the entry cannot be added.
    bool AddLightmap(u32 objectID, LightmapFormat format, u16 width, u16 height, const void* pixels);
    bool RemoveLightmap(u32 objectID);
    // Drops the entries of objects that no longer show a lightmap (gone, no mesh, no lightmap
    // coordinates).
    void RemoveUnusedLightmaps();
    // Reduces the 24-bit lightmaps wider or higher than maxSize, with a new texture each. True.
    bool ResizeLightmaps(u32 maxSize);
    // Writes the entry's pixels as a TGA file (24-bit, or grey for luminance).
    bool ExportLightmapToFile(u32 objectID, const String& path) const;
    // Makes the object's lightmap from a 24- or 32-bit TGA file, as a 24-bit lightmap.
    bool ImportLightmapFromFile(u32 objectID, const String& path);
    // Lights the subset's vertices with the scene's static lights into its colour buffer.
    bool ComputeVertexColors(u32 objectID, u32 subsetIndex);

    // The lightmap section of the scene file (opened and closed by the scene).
    bool Load(File& file);
    bool Save(File& file);

    u32 GetLightmapCount() const { return oLightmaps.GetCount(); }
    // Null when the object has none.
    const Lightmap* GetLightmap(u32 objectID) const;
    // The mesh instance of an object of the scene that can carry a lightmap (a shape whose
    // instance has a mesh), else null.
    GFXMeshInstance* GetLightmapReceiver(u32 objectID) const;
    // Bytes per pixel of a format: 3, 2, or 1 for any other.
    static u32 GetBytesPerPixel(u32 format);

private:
    static void FreeEntry(Lightmap& entry);
    // The largest texture size a lightmap may have now; 0 means none.
    static u32 ComputeSizeLimit();
    // Fills the entry's texture from format-0/1/2 pixels and gives it to the instance.
    void UploadTexture(Lightmap& entry, const u8* pixels, GFXMeshInstance* instance) const;
    // Reads one entry's data into a new buffer, or skips it; false when the section is spent.
    bool LoadEntry(File& file, u8 version, u32 objectID, u32 format, u16 width, u16 height, u32 size);

    IntegerHashTable<Lightmap, 0> oLightmaps;
    Scene* pScene;
};

}  // namespace EngineCore
}  // namespace Velmora
