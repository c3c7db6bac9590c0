// Animation bank: its entries, its file and the clips it refers to.
#include "EngineCore/HighLevel/Animation/AnimBank.h"

#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Containers/HeldReferences.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Maps clip indices to clips the bank holds references on, and moves that table to and from its
// file. Loading empties the table, pushes the bank's folder as pack name, then fetches the named
// clips and stores them through SetClip; saving writes index and name pairs, the folder cut off
// where it matches. The modified flag is raised when SetClip changes an entry and cleared once a
// load has gone through an opened file.
const char* const kAnimBankSourcePath = "EngineCore/HighLevel/Animation/AnimBank";
// The first version that stores each entry's index.
constexpr u8 kFirstVersionWithIndices = 2;
}  // namespace

bool AnimBank::Create(AnimBank** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kAnimBankSourcePath, __LINE__, Memory::kCategoryAnimations)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate anim Bank");
        return false;
    }
    return true;
}

AnimBank::~AnimBank() { RemoveAllClips(); }

bool AnimBank::SetClip(u32 index, AnimClip* clip) {
    const HeldReferences::Change change = HeldReferences::Set(oClips, index, clip);
    if (change == HeldReferences::kChanged) iFlags |= kFlagModified;
    return change != HeldReferences::kFailed;
}

AnimClip* AnimBank::GetClip(u32 index) const {
    u32 position = 0;
    return oClips.SearchIndex(index, position) ? oClips.GetValueAt(position) : nullptr;
}

void AnimBank::RemoveAllClips() { HeldReferences::ReleaseAll(oClips); }

bool AnimBank::Load() {
    RemoveAllClips();
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    // Names are relative to the bank's folder, as when the factory loads it, on a reload too.
    Kernel* kernel = Kernel::GetInstance();
    kernel->PushPackName(GetName().TrimAfterLastSlash(false, true));
    const bool loaded = LoadEntries(file, version);
    // The result is kept in a local so that this pop runs after a failed read too; every push
    // needs its pop.
    kernel->PopPackName();
    file.Close();
    // SetClip raised the flag while the entries were filled in, though the bank only mirrors its
    // file at this point.
    iFlags &= ~kFlagModified;
    return loaded;
}

bool AnimBank::LoadEntries(File& file, u8 version) {
    RecordReader reader(file);
    u32 count = 0;
    if (!reader.Read(count)) return false;
    for (u32 i = 0; i < count; ++i) {
        // Without stored indices the position counts, skipped entries included: names "a", "", "b"
        // give clips at 0 and 2.
        u32 index = i;
        String name;
        if (version >= kFirstVersionWithIndices && !reader.Read(index)) return false;
        if (!reader.Read(name)) return false;
        if (name.IsEmpty()) continue;
        Resource* clip = ResourceFactory::GetPackResource(kTypeAnimClip, name);
        if (!clip) continue;
        SetClip(index, static_cast<AnimClip*>(clip));
        // SetClip took the bank's own reference, so the one that came with the fetch is given back
        // here.
        clip->Release();
    }
    return true;
}

bool AnimBank::Reload() { return Load() && FinishReload(); }

bool AnimBank::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    const String folder = GetName().TrimAfterLastSlash(false, true);
    file << oClips.GetCount();
    for (u32 i = 0; i < oClips.GetCount(); ++i) {
        const String& name = oClips.GetValueAt(i)->GetName();
        const bool relative = !folder.IsEmpty() && name.BeginsBy(folder);
        // With a folder string of "chars/", the name "chars/walk" is stored as Mid(6, 4), "walk".
        file << oClips.GetKeyAt(i)
             << (relative ? name.Mid(folder.GetCharCount(), name.GetCharCount() - folder.GetCharCount()) : name);
    }
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed, pairing with
    // StartSave on every path.
    return FinishSave() && written;
}

bool AnimBank::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool) const {
    if (type != kTypeAnimClip && type != kTypeAll) return false;
    bool added = false;
    for (u32 i = 0; i < oClips.GetCount(); ++i) {
        if (oClips.GetValueAt(i)->AddReferenceTo(list, modifiedOnly)) added = true;
    }
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
