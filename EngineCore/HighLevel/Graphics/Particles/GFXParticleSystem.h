// The particle system resource: the shared description of a particle effect that every emitter
// playing it reads (emitter shape, counts and rates, how particles start and evolve, how they are
// drawn), with its "par" file of versions 1 to 17.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
class RecordReader;

class GFXParticleSystem : public Resource {
public:
    // The file version written; every older one is read.
    static constexpr u8 kVersion = 17;
    static constexpr u32 kEmitterParamCount = 3;
    static constexpr u32 kKeyCount = 4;

    enum EmitterType : u8 {
        kEmitterTypePoint = 0,
        kEmitterTypeCone = 1,
        kEmitterTypeDisc = 2,
        kEmitterTypeCircle = 3,
        kEmitterTypeSphere = 4,
        kEmitterTypeSegment = 5
    };

    enum Flags : u32 {
        kFlagAdditiveBlending = 0x1,
        kFlagUseObjectTransform = 0x2,
        kFlagAutoStart = 0x4,
        kFlagCollisionsWithTerrain = 0x8,
        kFlagCustomAxis = 0x10,
        kFlagCollisionsWithColliders = 0x20,
        kFlagDestroyParticleOnCollision = 0x40,
        kFlagSynchronousUpdate = 0x100,
        kFlagVelocityOrientedParticles = 0x200,
        kFlagModulateColorBySceneAmbient = 0x400,
        kFlagForceFullResolutionRendering = 0x800,
        kFlagVelocityScaledParticles = 0x1000,
        kFlagTextureSheetUseLifeTime = 0x2000,
        kFlagGenerationUseDuration = 0x4000,
        kFlagModulateBlending = 0x8000,
        kFlagRandomInitialOrientation = 0x10000,
        kFlagAutoIdle = 0x20000,
        kFlagDepthTest = 0x40000
    };

    // Every value the file carries, in the order of the class's fields. Normalised values are bytes:
    // unsigned ones read as byte / 255, gravity and friction as byte / 127.
    struct Settings {
        u32 iFlags = kFlagAutoStart | kFlagDepthTest;
        u8 iPriority = 127;
        u8 iEmitterType = kEmitterTypePoint;
        u8 iSheetColumnCount = 1;
        u8 iSheetRowCount = 1;
        float aEmitterParams[kEmitterParamCount] = {0.0f, 0.0f, 0.0f};
        u8 iCustomForceRandom = 128;
        s8 iFriction = 0;
        u8 iInitiallyAlive = 128;
        u8 iGenerationRate = 128;
        u16 iMaxCount = 128;
        u8 iInitialSpeed = 128;
        // Eighths of a second.
        u8 iLifeTime = 128;
        s8 iGravity = 0;
        u8 iRotationSpeed = 0;
        // Carried by the file, read by nothing.
        u8 iReserved = 0;
        u8 iInitialSpeedRandom = 128;
        u8 iLifeTimeRandom = 128;
        u8 iGravityRandom = 128;
        u8 iRotationSpeedRandom = 128;
        u8 iTime1 = 85;
        u8 iTime2 = 170;
        GFXColor aColors[kKeyCount] = {GFXColor(0xFFFF22FFu), GFXColor(0xFF2222FFu), GFXColor(0x222222FFu),
                                       GFXColor(0x00000000u)};
        float aSizes[kKeyCount] = {0.1f, 1.0f, 0.5f, 0.0f};
        Vector3 vCustomAxis = Vector3(0.0f, 1.0f, 0.0f);
        float fSoftness = 0.5f;
        float fSheetFrequency = 1.0f;
        // Seconds; a negative delay pre-runs the emitter.
        float fGenerationInitialDelay = 0.0f;
        float fGenerationDuration = 1.0f;
        float fInitialSpeedFactor = 1.0f;
        float fAspectRatio = 1.0f;
        float fScale = 1.0f;
        u8 iScaleRandom = 128;
        float fMaxVelocityScale = 8.0f;
    };

    // A new system with its defaults (memory category "Particles"); false with an error logged when
    // out of memory. The resource factory makes its particle systems with it.
    static bool Create(GFXParticleSystem** out);
    // clamp(x, 0, 1) x 255 and clamp(x, -1, 1) x 127, truncated; not-a-number stores 0.
    static u8 EncodeUnsigned(float x);
    static s8 EncodeSigned(float x);

    GFXParticleSystem() : Resource(kTypeParticleSystem), pTexture(nullptr), fAutoIdleVisibilityDelay(0.5f) {
        iFlags |= kFlagSavable;
    }
    // Releases the texture.
    ~GFXParticleSystem() override;
    void Release() override { ReleaseObject(this); }

    // Reads the file: versions up to 2 take their emitter parameters from the emitter type, version
    // 1 always auto-starts, versions up to 13 with a spin start at random angles, versions up to 16
    // are depth-tested. A file that does not open, has a wrong header or ends before its version's
    // last field leaves the system as it was (false; a cut file with a warning).
    bool Load() override;
    // Releases the texture, then loads.
    bool Reload() override;
    // Writes the version 17 file.
    bool Save(const String& path) override;
    // The texture, for the texture type or every type.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const override;

    const Settings& GetSettings() const { return oSettings; }
    u32 GetFlags() const { return oSettings.iFlags; }
    bool HasFlag(u32 flag) const { return (oSettings.iFlags & flag) != 0; }
    GFXTexture* GetParticleTexture() const { return pTexture; }
    float GetSystemAutoIdleVisibilityDelay() const { return fAutoIdleVisibilityDelay; }

    void SetParticleUseAdditiveBlending(bool on);
    void SetParticleUseModulateBlending(bool on);
    void SetSystemUseObjectTransform(bool on) { SetFlag(kFlagUseObjectTransform, on); }
    void SetSystemUseAutoStart(bool on) { SetFlag(kFlagAutoStart, on); }
    void SetSystemUseCollisionsWithTerrain(bool on) { SetFlag(kFlagCollisionsWithTerrain, on); }
    void SetSystemUseCustomAxis(bool on) { SetFlag(kFlagCustomAxis, on); }
    void SetSystemUseCollisionsWithColliders(bool on) { SetFlag(kFlagCollisionsWithColliders, on); }
    void SetSystemDestroyParticleOnCollision(bool on) { SetFlag(kFlagDestroyParticleOnCollision, on); }
    void SetSystemUseSynchronousUpdate(bool on) { SetFlag(kFlagSynchronousUpdate, on); }
    void SetSystemUseVelocityOrientedParticles(bool on) { SetFlag(kFlagVelocityOrientedParticles, on); }
    void SetSystemModulateColorBySceneAmbient(bool on) { SetFlag(kFlagModulateColorBySceneAmbient, on); }
    void SetSystemForceFullResolutionRendering(bool on) { SetFlag(kFlagForceFullResolutionRendering, on); }
    void SetSystemUseVelocityScaledParticles(bool on) { SetFlag(kFlagVelocityScaledParticles, on); }
    void SetParticleTextureSheetUseLifeTime(bool on) { SetFlag(kFlagTextureSheetUseLifeTime, on); }
    void SetParticleGenerationUseDuration(bool on) { SetFlag(kFlagGenerationUseDuration, on); }
    void SetSystemUseRandomInitialOrientation(bool on) { SetFlag(kFlagRandomInitialOrientation, on); }
    void SetSystemUseAutoIdle(bool on) { SetFlag(kFlagAutoIdle, on); }
    void SetSystemUseDepthTest(bool on) { SetFlag(kFlagDepthTest, on); }

    // Holds one reference on the texture (null: none).
    void SetParticleTexture(GFXTexture* texture);
    void SetPriority(u8 priority) { oSettings.iPriority = priority; }
    void SetEmitterType(EmitterType type) { oSettings.iEmitterType = type; }
    // Indices 3 and above are ignored.
    void SetEmitterParam(u8 index, float value);
    void SetParticleMaxCount(u16 count) { oSettings.iMaxCount = count; }
    void SetParticleTextureSheetRowCount(u8 count) { oSettings.iSheetRowCount = count; }
    void SetParticleTextureSheetColumnCount(u8 count) { oSettings.iSheetColumnCount = count; }
    void SetParticleTextureSheetFrequency(float frequency) { oSettings.fSheetFrequency = frequency; }
    void SetSystemAutoIdleVisibilityDelay(float seconds) { fAutoIdleVisibilityDelay = seconds; }

    // Stored as unsigned bytes.
    void SetParticleInitialyAlive(float x) { oSettings.iInitiallyAlive = EncodeUnsigned(x); }
    void SetParticleGenerationRate(float x) { oSettings.iGenerationRate = EncodeUnsigned(x); }
    void SetParticleInitialSpeed(float x) { oSettings.iInitialSpeed = EncodeUnsigned(x); }
    void SetParticleInitialSpeedRandom(float x) { oSettings.iInitialSpeedRandom = EncodeUnsigned(x); }
    void SetParticleLifeTime(float x) { oSettings.iLifeTime = EncodeUnsigned(x); }
    void SetParticleLifeTimeRandom(float x) { oSettings.iLifeTimeRandom = EncodeUnsigned(x); }
    void SetParticleRotationSpeed(float x) { oSettings.iRotationSpeed = EncodeUnsigned(x); }
    void SetParticleRotationSpeedRandom(float x) { oSettings.iRotationSpeedRandom = EncodeUnsigned(x); }
    void SetParticleGravityRandom(float x) { oSettings.iGravityRandom = EncodeUnsigned(x); }
    void SetParticleCustomForceRandom(float x) { oSettings.iCustomForceRandom = EncodeUnsigned(x); }
    void SetParticleScaleRandom(float x) { oSettings.iScaleRandom = EncodeUnsigned(x); }
    void SetParticleTime1(float x) { oSettings.iTime1 = EncodeUnsigned(x); }
    void SetParticleTime2(float x) { oSettings.iTime2 = EncodeUnsigned(x); }
    // Stored as signed bytes.
    void SetParticleGravity(float x) { oSettings.iGravity = EncodeSigned(x); }
    void SetParticleFriction(float x) { oSettings.iFriction = EncodeSigned(x); }

    void SetParticleGenerationInitialDelay(float seconds) { oSettings.fGenerationInitialDelay = seconds; }
    // At least 0.
    void SetParticleGenerationDuration(float seconds);
    void SetParticleInitialSpeedFactor(float factor);
    void SetParticleSize0(float size) { oSettings.aSizes[0] = size; }
    void SetParticleSize1(float size) { oSettings.aSizes[1] = size; }
    void SetParticleSize2(float size) { oSettings.aSizes[2] = size; }
    void SetParticleSize3(float size) { oSettings.aSizes[3] = size; }
    // 0.1 to 32.
    void SetParticleScale(float scale);
    // 0.01 to 100.
    void SetParticleAspectRatio(float ratio);
    // 0 to 32.
    void SetParticleSoftness(float softness);
    void SetParticleColor0(GFXColor color) { oSettings.aColors[0] = color; }
    void SetParticleColor1(GFXColor color) { oSettings.aColors[1] = color; }
    void SetParticleColor2(GFXColor color) { oSettings.aColors[2] = color; }
    void SetParticleColor3(GFXColor color) { oSettings.aColors[3] = color; }
    // Normalised; a nearly null axis is stored as (0, 0, 0).
    void SetSystemCustomAxis(const Vector3& axis) { oSettings.vCustomAxis = axis.GetNormalized(); }
    void SetSystemMaxVelocityScale(float scale) { oSettings.fMaxVelocityScale = scale; }

private:
    void SetFlag(u32 flag, bool on) {
        if (on)
            oSettings.iFlags |= flag;
        else
            oSettings.iFlags &= ~flag;
    }
    // The fields of a file of version after its header, into settings and the texture's name;
    // false when the file ends first.
    static bool ReadSettings(RecordReader& reader, u8 version, Settings& settings, String& textureName);
    // Takes the texture of the name below the current pack; an empty name keeps the current one.
    void LoadTexture(const String& name);
    void ReleaseTexture();

    Settings oSettings;
    // One reference held.
    GFXTexture* pTexture;
    // Seconds unseen after which an auto-idle emitter idles; not part of the file.
    float fAutoIdleVisibilityDelay;
};

}  // namespace EngineCore
}  // namespace Velmora
