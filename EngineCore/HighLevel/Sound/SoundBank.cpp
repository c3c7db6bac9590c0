// Sound bank: its entries, its file and the sounds it refers to.
#include "EngineCore/HighLevel/Sound/SoundBank.h"

#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Containers/HeldReferences.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps a sorted table from sound ID to sound, holding a reference on each sound, and reads and
// writes it as a file of names. Load empties the table, then LoadEntries resolves each name
// through the resource factory and stores it with SetSound. iSoundIDLimit follows the table and is
// one past the highest ID in use.
const char* const kSoundBankSourcePath = "EngineCore/HighLevel/Sound/SoundBank";
// An entry takes at least its name's byte count (and its ID from version 2).
constexpr u32 kEntryMinSize = 4;
}  // namespace

bool SoundBank::Create(SoundBank** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kSoundBankSourcePath, __LINE__, Memory::kCategorySounds)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate sound bank");
        return false;
    }
    return true;
}

SoundBank::~SoundBank() { HeldReferences::ReleaseAll(oSounds); }

// Only a real change marks the bank modified and recomputes the limit; setting what is already
// there still reports success.
bool SoundBank::SetSound(u32 id, SNDSound* sound) {
    if (id >= kSoundIDCount) return false;
    const HeldReferences::Change change = HeldReferences::Set(oSounds, id, sound);
    if (change == HeldReferences::kChanged) {
        iFlags |= kFlagModified;
        ComputeSoundIDLimit();
    }
    return change != HeldReferences::kFailed;
}

SNDSound* SoundBank::GetSound(u32 id) const {
    u32 index = 0;
    return oSounds.SearchIndex(id, index) ? oSounds.GetValueAt(index) : nullptr;
}

void SoundBank::ComputeSoundIDLimit() {
    // The keys are sorted: the last one is the highest.
    const u32 count = oSounds.GetCount();
    // IDs 2, 5 and 9 give a limit of 10; an empty bank gives 0.
    iSoundIDLimit = count ? oSounds.GetKeyAt(count - 1) + 1 : 0;
}

void SoundBank::RemoveAllSounds() {
    HeldReferences::ReleaseAll(oSounds);
    iFlags |= kFlagModified;
    iSoundIDLimit = 0;
}

bool SoundBank::Load() {
    // Emptied before the file is opened, so a failed open leaves no old entries behind.
    RemoveAllSounds();
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    const bool loaded = LoadEntries(file, version);
    file.Close();
    if (!loaded) {
        Log::WarningF(Log::kCategoryLoadSave, "Sound bank '%s' is truncated", GetName().GetText());
        // Entries read before the cut are dropped too: a bank loads whole or stays empty.
        RemoveAllSounds();
    }
    ComputeSoundIDLimit();
    // Emptying and filling the table set the modified flag, so it is cleared after both.
    iFlags &= ~kFlagModified;
    return loaded;
}

bool SoundBank::LoadEntries(File& file, u8 version) {
    RecordReader reader(file);
    u32 count = 0;
    if (!reader.Read(count)) return false;
    // The check is repeated for the entries still to come: with 40 bytes left at most 10 fit, so a
    // count of 12 fails on the first pass. Dividing the bytes, instead of multiplying the count,
    // cannot overflow.
    for (u32 i = 0; i < count; ++i) {
        // A count beyond what the data can hold is a cut file; it is not walked entry by entry.
        if (reader.GetBytesLeft() / kEntryMinSize < count - i) return false;
        // Before version 2 an entry has no ID of its own and takes its position. Skipped entries
        // still use up theirs, so the third entry is ID 2 even when the second has no name.
        u32 id = i;
        String name;
        if (version >= 2 && !reader.Read(id)) return false;
        if (!reader.Read(name)) return false;
        if (name.IsEmpty()) continue;
        if (id >= kSoundIDCount) {
            Log::WarningF(Log::kCategoryLoadSave, "Sound bank '%s': sound ID %u is too large, entry ignored",
                          GetName().GetText(), id);
            continue;
        }
        Resource* resource = ResourceFactory::GetPackResource(kTypeSound, name);
        // A sound that cannot be obtained leaves its ID unset without failing the bank.
        if (!resource) continue;
        SetSound(id, static_cast<SNDSound*>(resource));
        // Drops the reference obtained from the factory, after SetSound has taken the bank's own.
        resource->Release();
    }
    return true;
}

bool SoundBank::Reload() { return Load() && FinishReload(); }

bool SoundBank::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    file << oSounds.GetCount();
    // ID, then name: the order LoadEntries reads from version 2 on.
    for (u32 i = 0; i < oSounds.GetCount(); ++i) file << oSounds.GetKeyAt(i) << oSounds.GetValueAt(i)->GetName();
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed.
    return FinishSave() && written;
}

// Goes through all the sounds without stopping at the first one added; the result tells whether
// the list gained at least one.
bool SoundBank::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool) const {
    if (type != kTypeSound && type != kTypeAll) return false;
    bool added = false;
    for (u32 i = 0; i < oSounds.GetCount(); ++i) {
        if (oSounds.GetValueAt(i)->AddReferenceTo(list, modifiedOnly)) added = true;
    }
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
