// The polygon trail resource: the shared description of a ribbon left behind by a moving object
// (colours along a segment's life, the time between two segments and their life, the ring size of
// each instance, the texture), with its "tra" file.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
class RecordReader;

class GFXPolygonTrail : public Resource {
public:
    static constexpr u8 kVersion = 1;

    enum Flags : u32 { kFlagAdditiveBlending = 0x1, kFlagTextureWrapping = 0x2, kFlagAutoStart = 0x4 };

    // Every value the file carries except the texture.
    struct Settings {
        u32 iFlags = 0;
        GFXColor oStartColor = GFXColor(0x80808080u);
        GFXColor oMiddleColor = GFXColor(0x80808040u);
        GFXColor oEndColor = GFXColor(0x80808000u);
        float fEndSpacing = 0.0f;
        // Seconds between two segments.
        float fGenerationStep = 0.1f;
        u16 iSegmentMaxCount = 32;
        // The middle colour's key, as a fraction of the life x 255.
        u8 iMiddleTime = 127;
        // Seconds after which a segment disappears.
        float fLifeTime = 1.0f;
    };

    // A new trail with its defaults (memory category "Trails"); false with an error logged when out
    // of memory. The resource factory makes its trails with it.
    static bool Create(GFXPolygonTrail** out);

    GFXPolygonTrail() : Resource(kTypeTrail), pTexture(nullptr) { iFlags |= kFlagSavable; }
    // Releases the texture.
    ~GFXPolygonTrail() override;
    void Release() override { ReleaseObject(this); }

    // Reads the version 1 file. A file that does not open, has a wrong header or ends before its
    // texture name leaves the trail as it was (false; a cut file with a warning).
    bool Load() override;
    // Releases the texture, then loads.
    bool Reload() override;
    bool Save(const String& path) override;
    // The texture, for the texture type or every type.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const override;

    const Settings& GetSettings() const { return oSettings; }
    bool HasFlag(u32 flag) const { return (oSettings.iFlags & flag) != 0; }
    GFXTexture* GetTexture() const { return pTexture; }

    // Every setter marks the trail modified.
    void SetSegmentMaxCount(u16 count);
    void SetSegmentStartColor(GFXColor color);
    void SetSegmentMiddleColor(GFXColor color);
    void SetSegmentEndColor(GFXColor color);
    void SetSegmentEndSpacing(float spacing);
    void SetSegmentGenerationStep(float seconds);
    void SetSegmentLifeTime(float seconds);
    // Keeps the low byte of trunc(x x 255); 0 to 1 is meant.
    void SetSegmentMiddleTime(float x);
    void SetUseAdditiveBlending(bool on) { SetFlag(kFlagAdditiveBlending, on); }
    void SetUseTextureWrapping(bool on) { SetFlag(kFlagTextureWrapping, on); }
    void SetUseAutoStart(bool on) { SetFlag(kFlagAutoStart, on); }
    // Holds one reference on the texture (null: none).
    void SetTexture(GFXTexture* texture);

private:
    void MarkModified() { iFlags |= kFlagModified; }
    void SetFlag(u32 flag, bool on);
    // The fields after the header, into settings and the texture's name; false when the file ends
    // first.
    static bool ReadSettings(RecordReader& reader, Settings& settings, String& textureName);
    // Takes the texture of the name below the current pack; an empty name keeps the current one.
    void LoadTexture(const String& name);
    void ReleaseTexture();

    Settings oSettings;
    // One reference held.
    GFXTexture* pTexture;
};

}  // namespace EngineCore
}  // namespace Velmora
