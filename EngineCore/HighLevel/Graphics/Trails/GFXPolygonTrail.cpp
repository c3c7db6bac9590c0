// Polygon trail: its setters, its file and the texture it refers to.
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps the trail's shared settings and one counted reference on its texture, and moves both to
// and from a versioned file. Loading parses into a local copy and commits it once the whole record
// has been read; the texture travels as a name that the resource factory turns back into an
// object. The setters change the values in memory and raise the resource's modified flag, which a
// successful load clears.
const char* const kGFXPolygonTrailSourcePath = "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail";
}  // namespace

bool GFXPolygonTrail::Create(GFXPolygonTrail** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXPolygonTrailSourcePath, __LINE__, Memory::kCategoryTrails)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate polygon trail");
        return false;
    }
    return true;
}

GFXPolygonTrail::~GFXPolygonTrail() { ReleaseTexture(); }

void GFXPolygonTrail::ReleaseTexture() {
    if (!pTexture) return;
    pTexture->Release();
    pTexture = nullptr;
}

// Works on the flag word inside oSettings, the one the file stores; the resource's own iFlags is a
// separate word, changed by MarkModified.
void GFXPolygonTrail::SetFlag(u32 flag, bool on) {
    if (on)
        oSettings.iFlags |= flag;
    else
        oSettings.iFlags &= ~flag;
    MarkModified();
}

void GFXPolygonTrail::SetSegmentMaxCount(u16 count) {
    oSettings.iSegmentMaxCount = count;
    MarkModified();
}

void GFXPolygonTrail::SetSegmentStartColor(GFXColor color) {
    oSettings.oStartColor = color;
    MarkModified();
}

void GFXPolygonTrail::SetSegmentMiddleColor(GFXColor color) {
    oSettings.oMiddleColor = color;
    MarkModified();
}

void GFXPolygonTrail::SetSegmentEndColor(GFXColor color) {
    oSettings.oEndColor = color;
    MarkModified();
}

void GFXPolygonTrail::SetSegmentEndSpacing(float spacing) {
    oSettings.fEndSpacing = spacing;
    MarkModified();
}

void GFXPolygonTrail::SetSegmentGenerationStep(float seconds) {
    oSettings.fGenerationStep = seconds;
    MarkModified();
}

void GFXPolygonTrail::SetSegmentLifeTime(float seconds) {
    oSettings.fLifeTime = seconds;
    MarkModified();
}

void GFXPolygonTrail::SetSegmentMiddleTime(float x) {
    // Truncation turns 0.5 into 127 and 1.0 into 255. Past that range the low byte wraps: 1.1
    // gives 280, stored as 24.
    const float scaled = x * 255.0f;
    // Out-of-range and not-a-number arguments keep a defined byte rather than an undefined cast.
    const s64 whole = (scaled > -9.2e18f && scaled < 9.2e18f) ? static_cast<s64>(scaled) : 0;
    oSettings.iMiddleTime = static_cast<u8>(whole & 0xFF);
    MarkModified();
}

void GFXPolygonTrail::SetTexture(GFXTexture* texture) {
    MarkModified();
    if (texture == pTexture) return;
    ReleaseTexture();
    pTexture = texture;
    if (pTexture) pTexture->AddRef();
}

// The order of the reads is the file format and must stay in step with the writes in Save; it
// differs from the order of the fields in Settings. One check after the last read decides for the
// whole record.
bool GFXPolygonTrail::ReadSettings(RecordReader& reader, Settings& s, String& textureName) {
    reader.Read(s.iFlags);
    reader.Read(s.iSegmentMaxCount);
    reader.Read(s.fLifeTime);
    reader.Read(s.iMiddleTime);
    reader.Read(s.fGenerationStep);
    reader.Read(s.oStartColor.iRGBA);
    reader.Read(s.oMiddleColor.iRGBA);
    reader.Read(s.oEndColor.iRGBA);
    reader.Read(s.fEndSpacing);
    reader.Read(textureName);
    return !reader.IsShort();
}

void GFXPolygonTrail::LoadTexture(const String& name) {
    if (name.IsEmpty()) return;
    Resource* texture = ResourceFactory::GetPackResource(kTypeTexture, name);
    if (!texture) {
        // Unlike an empty name, one that cannot be found leaves the trail without a texture.
        ReleaseTexture();
        Log::Warning(Log::kCategoryLoadSave, "Could not load texture");
        return;
    }
    if (texture != pTexture) {
        ReleaseTexture();
        pTexture = static_cast<GFXTexture*>(texture);
        pTexture->AddRef();
    }
    // Gives back the reference that came with the lookup; the trail's own was added above, or was
    // already held if the texture is the same.
    texture->Release();
}

bool GFXPolygonTrail::Load() {
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    RecordReader reader(file);
    Settings settings = oSettings;
    String textureName;
    const bool whole = ReadSettings(reader, settings, textureName);
    file.Close();
    if (!whole) {
        Log::WarningF(Log::kCategoryLoadSave, "Polygon trail '%s' is truncated", GetName().GetText());
        return false;
    }
    oSettings = settings;
    LoadTexture(textureName);
    iFlags &= ~kFlagModified;
    return true;
}

bool GFXPolygonTrail::Reload() {
    // LoadTexture keeps the current texture when the file names none, so it has to go first for
    // the reload to mirror the file. If Load then fails, the settings stay, the texture is gone
    // and the trail remains marked modified.
    ReleaseTexture();
    MarkModified();
    return Load() && FinishReload();
}

bool GFXPolygonTrail::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    const Settings& s = oSettings;
    file << s.iFlags << s.iSegmentMaxCount << s.fLifeTime << s.iMiddleTime << s.fGenerationStep << s.oStartColor
         << s.oMiddleColor << s.oEndColor << s.fEndSpacing << (pTexture ? pTexture->GetName() : String());
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed; the early exit
    // above also pairs it with StartSave.
    return FinishSave() && written;
}

bool GFXPolygonTrail::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool) const {
    if (type != kTypeTexture && type != kTypeAll) return false;
    return pTexture && pTexture->AddReferenceTo(list, modifiedOnly);
}

}  // namespace EngineCore
}  // namespace Velmora
