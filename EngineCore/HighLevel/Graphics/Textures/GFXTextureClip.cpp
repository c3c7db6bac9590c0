// Texture clip: its frames with their references, the frame of a time, its file and the textures
// it refers to.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"

#include <cmath>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps an ordered list of texture pointers in which an entry owns one reference, and maps a time
// to one of them. Additions go through AddTexture and removals through RemoveTextureAt, so the
// list and the reference counts change together. Load checks the header, lets LoadFrames append
// what it reads, and takes the new frames off again if the file ends early; Reload empties the
// list first. Save writes the fields in the order LoadFrames reads them, so the two must change
// together.
const char* const kGFXTextureClipSourcePath = "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip";
// A frame name takes at least its byte count.
constexpr u32 kFrameMinSize = 4;
// Durations this close to 0 show the first frame at every time.
constexpr float kMinDuration = 1e-6f;
}  // namespace

bool GFXTextureClip::Create(GFXTextureClip** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXTextureClipSourcePath, __LINE__, Memory::kCategoryTextures)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate texture clip.");
        return false;
    }
    return true;
}

GFXTextureClip::~GFXTextureClip() { RemoveAllTextures(); }

bool GFXTextureClip::AddTexture(GFXTexture* texture) {
    u32 index = 0;
    return AddTexture(texture, index);
}

// The list grows before the reference is taken, so a failed Add leaves nothing to undo. The same
// texture may be added twice; both entries then hold a reference of their own.
bool GFXTextureClip::AddTexture(GFXTexture* texture, u32& index) {
    if (!texture) return false;
    index = aTextures.Add(texture);
    if (index == kInvalidIndex) return false;
    texture->AddRef();
    return true;
}

bool GFXTextureClip::SetTextureAt(u32 index, GFXTexture* texture) {
    if (!texture || index >= aTextures.GetCount()) return false;
    GFXTexture*& held = aTextures[index];
    // More than a shortcut: if the clip held the last reference, releasing first would destroy the
    // very texture about to be stored again.
    if (held == texture) return true;
    held->Release();
    held = texture;
    texture->AddRef();
    return true;
}

bool GFXTextureClip::RemoveTextureAt(u32 index) {
    if (index >= aTextures.GetCount()) return false;
    // The pointer is copied out because RemoveAt drops the slot, and it is released last, once the
    // list no longer shows a texture that may be destroyed.
    GFXTexture* texture = aTextures[index];
    aTextures.RemoveAt(index);
    texture->Release();
    return true;
}

void GFXTextureClip::RemoveTexture(GFXTexture* texture) {
    if (!texture) return;
    // Runs from the end because a removal moves the later entries down; those have been checked
    // already. The test before the decrement stops the unsigned index at 0 without wrapping.
    for (u32 i = aTextures.GetCount(); i-- > 0;) {
        if (aTextures[i] == texture) RemoveTextureAt(i);
    }
}

void GFXTextureClip::RemoveAllTextures() {
    while (aTextures.GetCount() != 0) RemoveTextureAt(0);
    aTextures.RemoveAll(true);
}

GFXTexture* GFXTextureClip::GetTextureAtTime(float time) const {
    const u32 count = aTextures.GetCount();
    if (count == 0) return nullptr;
    // With 4 frames and duration 2, time 2.5 gives position 1.25, fraction 0.25 and frame 1; time
    // -0.5 gives -0.25, fraction 0.75 and frame 3. A negative duration plays the frames backwards.
    const float scale = std::fabs(fDuration) < kMinDuration ? 0.0f : 1.0f / fDuration;
    const float position = time * scale;
    if (!std::isfinite(position)) return aTextures[0];
    // A position of -1e-9 has floor -1, and the difference rounds to 1.0, which gives the full
    // count.
    const float frame = (position - std::floor(position)) * static_cast<float>(count);
    // Rounding can land on the count itself: that is the first frame of the next pass.
    const u32 index = frame < static_cast<float>(count) ? static_cast<u32>(frame) : 0;
    // Above 2^24 frames the count itself can round up as a float, so the index is checked once
    // more as an integer.
    return aTextures[index < count ? index : 0];
}

bool GFXTextureClip::Load() {
    File file;
    u8 version = 0;
    // The header check can fail with the file already open, hence the close on this path.
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    // Taken before reading, since the clip may already have frames; a failed load removes only
    // those past this count.
    const u32 kept = aTextures.GetCount();
    RecordReader reader(file);
    const bool loaded = LoadFrames(reader, version);
    file.Close();
    if (!loaded) {
        Log::WarningF(Log::kCategoryLoadSave, "Texture clip '%s' is truncated", GetName().GetText());
        while (aTextures.GetCount() > kept) RemoveTextureAt(aTextures.GetCount() - 1);
        return false;
    }
    iFlags &= ~kFlagModified;
    return true;
}

bool GFXTextureClip::LoadFrames(RecordReader& reader, u8 version) {
    u32 count = 0;
    if (!reader.Read(count)) return false;
    // The check divides the bytes left instead of multiplying the count, which could wrap in 32
    // bits: 10 bytes left hold at most 2 names, so 3 frames still to come fail at once.
    for (u32 i = 0; i < count; ++i) {
        // A count beyond what the bytes left can hold is a cut file; it is not walked frame by frame.
        if (reader.GetBytesLeft() / kFrameMinSize < count - i) return false;
        String name;
        if (!reader.Read(name)) return false;
        Resource* texture = ResourceFactory::GetPackResource(kTypeTexture, name);
        if (!texture) {
            Log::Warning(Log::kCategoryLoadSave, "Could not load texture");
            // The frames after a missing one move up. With duration 2, a clip of 4 that loses one
            // shows the other 3 for 2/3 each instead of 1/2.
            continue;
        }
        AddTexture(static_cast<GFXTexture*>(texture));
        // Gives back the reference that came with the fetch; the list keeps the one AddTexture
        // took.
        texture->Release();
    }
    // Starts from the present value, so a version 1 file leaves the duration as it was, and a
    // failed read leaves the member untouched.
    float duration = fDuration;
    if (version > 1 && !reader.Read(duration)) return false;
    fDuration = duration;
    return true;
}

// Load appends, so without the removal a reload would double the frames. A failed load leaves the
// clip empty.
bool GFXTextureClip::Reload() {
    RemoveAllTextures();
    return Load() && FinishReload();
}

bool GFXTextureClip::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    file << aTextures.GetCount();
    for (const GFXTexture* texture : aTextures) file << texture->GetName();
    file << fDuration;
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed.
    return FinishSave() && written;
}

bool GFXTextureClip::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool) const {
    if (type != kTypeTexture && type != kTypeAll) return false;
    bool added = false;
    for (const GFXTexture* texture : aTextures) {
        // The call is made for every frame, also after one has been added; the result only tells
        // whether at least one was.
        if (texture->AddReferenceTo(list, modifiedOnly)) added = true;
    }
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
