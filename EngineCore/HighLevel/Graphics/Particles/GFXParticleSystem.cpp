// Particle system: its setters with their byte encodings and ranges, its file and the texture it
// refers to.
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns setter values into the compact settings of a particle system, and moves those settings and
// the texture reference to and from a file. Load parses into a copy of the settings and commits it
// only when the file was long enough for its version; only then is the texture looked up by name.
// Save writes the newest layout, so its field order must stay in step with the one ReadSettings
// expects. The system holds at most one counted texture reference, and ReleaseTexture is the
// single place that gives it up.
const char* const kGFXParticleSystemSourcePath = "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem";

// Not-a-number gives low.
float Clamp(float x, float low, float high) { return !(x > low) ? low : (x > high ? high : x); }

bool ReadByte(RecordReader& reader, u8& value) { return reader.Read(value); }

// Reads through an unsigned byte and keeps the bit pattern, so 0xFF becomes -1. A failed read
// leaves value as it was.
bool ReadSignedByte(RecordReader& reader, s8& value) {
    u8 byte = static_cast<u8>(value);
    if (!reader.Read(byte)) return false;
    value = static_cast<s8>(byte);
    return true;
}

bool ReadColor(RecordReader& reader, GFXColor& color) { return reader.Read(color.iRGBA); }
}  // namespace

bool GFXParticleSystem::Create(GFXParticleSystem** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXParticleSystemSourcePath, __LINE__, Memory::kCategoryParticles)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate particle system");
        return false;
    }
    return true;
}

u8 GFXParticleSystem::EncodeUnsigned(float x) {
    if (x != x) return 0;
    return static_cast<u8>(Clamp(x, 0.0f, 1.0f) * 255.0f);
}

// The not-a-number test has to come before Clamp, which would turn it into -1 and so store -127.
// Truncation goes towards zero: -0.5 gives -63.5 and is stored as -63. The result stays within
// -127 to 127.
s8 GFXParticleSystem::EncodeSigned(float x) {
    if (x != x) return 0;
    return static_cast<s8>(Clamp(x, -1.0f, 1.0f) * 127.0f);
}

GFXParticleSystem::~GFXParticleSystem() { ReleaseTexture(); }

// Clearing the pointer makes a second call harmless, so the destructor, Reload and
// SetParticleTexture can all call it without checking first.
void GFXParticleSystem::ReleaseTexture() {
    if (!pTexture) return;
    pTexture->Release();
    pTexture = nullptr;
}

// Switching one blend mode on clears the other, so these two setters never leave both set.
// Switching one off does not bring the other back.
void GFXParticleSystem::SetParticleUseAdditiveBlending(bool on) {
    SetFlag(kFlagAdditiveBlending, on);
    if (on) SetFlag(kFlagModulateBlending, false);
}

void GFXParticleSystem::SetParticleUseModulateBlending(bool on) {
    SetFlag(kFlagModulateBlending, on);
    if (on) SetFlag(kFlagAdditiveBlending, false);
}

void GFXParticleSystem::SetParticleTexture(GFXTexture* texture) {
    // Without this test, setting the current texture again could release its last reference before
    // AddRef runs.
    if (texture == pTexture) return;
    ReleaseTexture();
    pTexture = texture;
    if (pTexture) pTexture->AddRef();
}

void GFXParticleSystem::SetEmitterParam(u8 index, float value) {
    if (index < kEmitterParamCount) oSettings.aEmitterParams[index] = value;
}

void GFXParticleSystem::SetParticleGenerationDuration(float seconds) {
    oSettings.fGenerationDuration = seconds < 0.0f ? 0.0f : seconds;
}

void GFXParticleSystem::SetParticleInitialSpeedFactor(float factor) {
    oSettings.fInitialSpeedFactor = factor < 0.0f ? 0.0f : factor;
}

// Not-a-number is stored as the lower bound, here 0.1, because Clamp tests for it that way.
void GFXParticleSystem::SetParticleScale(float scale) { oSettings.fScale = Clamp(scale, 0.1f, 32.0f); }

void GFXParticleSystem::SetParticleAspectRatio(float ratio) { oSettings.fAspectRatio = Clamp(ratio, 0.01f, 100.0f); }

void GFXParticleSystem::SetParticleSoftness(float softness) { oSettings.fSoftness = Clamp(softness, 0.0f, 32.0f); }

// The reads follow the file's order, which differs from the order of Settings. Fields newer than
// version are not touched and keep what the caller put in s. A version 5 file, for instance,
// supplies fScale and the rotation bytes, but leaves iPriority and fSoftness alone.
bool GFXParticleSystem::ReadSettings(RecordReader& reader, u8 version, Settings& s, String& textureName) {
    reader.Read(s.iFlags);
    ReadByte(reader, s.iEmitterType);
    if (version > 2) {
        for (float& param : s.aEmitterParams) reader.Read(param);
    } else {
        // Older files have fixed shapes per emitter type.
        switch (s.iEmitterType) {
            case kEmitterTypeCone:
                s.aEmitterParams[0] = 0.3926991f;
                break;
            case kEmitterTypeDisc:
                s.aEmitterParams[0] = -kHalfPi;
                s.aEmitterParams[1] = 50.0f;
                break;
            case kEmitterTypeCircle:
                s.aEmitterParams[0] = -kHalfPi;
                s.aEmitterParams[1] = 7.0f;
                break;
            case kEmitterTypeSphere:
                s.aEmitterParams[0] = -1.0f;
                s.aEmitterParams[1] = 10.0f;
                break;
            // Point and segment emitters keep the parameters passed in.
            default:
                break;
        }
    }
    reader.Read(s.iMaxCount);
    ReadByte(reader, s.iInitiallyAlive);
    ReadByte(reader, s.iGenerationRate);
    ReadByte(reader, s.iInitialSpeed);
    ReadByte(reader, s.iInitialSpeedRandom);
    ReadByte(reader, s.iLifeTime);
    ReadByte(reader, s.iLifeTimeRandom);
    ReadSignedByte(reader, s.iGravity);
    ReadByte(reader, s.iGravityRandom);
    ReadSignedByte(reader, s.iFriction);
    ReadByte(reader, s.iTime1);
    ReadByte(reader, s.iTime2);
    for (GFXColor& color : s.aColors) ReadColor(reader, color);
    for (float& size : s.aSizes) reader.Read(size);
    reader.Read(textureName);
    if (version >= 4) reader.Read(s.fScale);
    if (version >= 5) {
        ReadByte(reader, s.iReserved);
        ReadByte(reader, s.iRotationSpeed);
        ReadByte(reader, s.iRotationSpeedRandom);
    }
    if (version >= 6) ReadByte(reader, s.iPriority);
    if (version >= 7) ReadByte(reader, s.iScaleRandom);
    if (version >= 8) reader.Read(s.fSoftness);
    if (version >= 9) reader.Read(s.fInitialSpeedFactor);
    if (version >= 10) {
        ReadByte(reader, s.iSheetRowCount);
        ReadByte(reader, s.iSheetColumnCount);
    }
    if (version >= 11) ReadByte(reader, s.iCustomForceRandom);
    if (version >= 12) {
        reader.Read(s.fSheetFrequency);
        reader.Read(s.fGenerationInitialDelay);
        reader.Read(s.fGenerationDuration);
    }
    if (version >= 13) reader.Read(s.fAspectRatio);
    if (version >= 15) reader.Read(s.vCustomAxis);
    if (version >= 16) reader.Read(s.fMaxVelocityScale);
    // The results of the single reads are ignored, so this one check covers them all. It comes
    // before the flag changes below, which depend on values that were read.
    if (reader.IsShort()) return false;

    if (version <= 1) s.iFlags |= kFlagAutoStart;
    // Versions 14 and 17 add no field; they only end the flag rules here and on the next line.
    if (version <= 13 && s.iRotationSpeed != 0) s.iFlags |= kFlagRandomInitialOrientation;
    if (version <= 16) s.iFlags |= kFlagDepthTest;
    return true;
}

void GFXParticleSystem::LoadTexture(const String& name) {
    if (name.IsEmpty()) return;
    Resource* texture = ResourceFactory::GetPackResource(kTypeTexture, name);
    if (!texture) {
        // A name that cannot be found drops the previous texture, so the system does not go on
        // drawing with one its file does not name.
        ReleaseTexture();
        return;
    }
    SetParticleTexture(static_cast<GFXTexture*>(texture));
    // Gives back the reference that came with the lookup; SetParticleTexture has taken its own, or
    // already held one if the texture is unchanged.
    texture->Release();
}

bool GFXParticleSystem::Load() {
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    RecordReader reader(file);
    // Starting from the current settings lets fields missing from an older file keep their present
    // values, and a truncated file leaves oSettings untouched.
    Settings settings = oSettings;
    String textureName;
    const bool whole = ReadSettings(reader, version, settings, textureName);
    file.Close();
    if (!whole) {
        Log::WarningF(Log::kCategoryLoadSave, "Particle system '%s' is truncated", GetName().GetText());
        return false;
    }
    oSettings = settings;
    LoadTexture(textureName);
    iFlags &= ~kFlagModified;
    return true;
}

bool GFXParticleSystem::Reload() {
    // LoadTexture keeps the current texture when the name is empty, so it must be released first
    // for a file without a texture to end up with none.
    ReleaseTexture();
    return Load() && FinishReload();
}

bool GFXParticleSystem::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        // StartSave is paired with FinishSave on the failure path too.
        FinishSave();
        return false;
    }
    const Settings& s = oSettings;
    file << s.iFlags << s.iEmitterType;
    for (const float param : s.aEmitterParams) file << param;
    file << s.iMaxCount << s.iInitiallyAlive << s.iGenerationRate << s.iInitialSpeed << s.iInitialSpeedRandom
         << s.iLifeTime << s.iLifeTimeRandom << s.iGravity << s.iGravityRandom << s.iFriction << s.iTime1 << s.iTime2;
    for (const GFXColor& color : s.aColors) file << color;
    for (const float size : s.aSizes) file << size;
    // No texture is written as an empty name, which keeps the field in place for the reader.
    file << (pTexture ? pTexture->GetName() : String());
    file << s.fScale << s.iReserved << s.iRotationSpeed << s.iRotationSpeedRandom << s.iPriority << s.iScaleRandom
         << s.fSoftness << s.fInitialSpeedFactor << s.iSheetRowCount << s.iSheetColumnCount << s.iCustomForceRandom
         << s.fSheetFrequency << s.fGenerationInitialDelay << s.fGenerationDuration << s.fAspectRatio << s.vCustomAxis
         << s.fMaxVelocityScale;
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed.
    return FinishSave() && written;
}

bool GFXParticleSystem::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool) const {
    if (type != kTypeTexture && type != kTypeAll) return false;
    return pTexture && pTexture->AddReferenceTo(list, modifiedOnly);
}

}  // namespace EngineCore
}  // namespace Velmora
