// The sound bank resource: a numbered list of sounds that an object's sound controller plays by
// ID. Its file is the engine file header, a count, then each entry's ID and sound name.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"

namespace Velmora {
namespace EngineCore {

class SNDSound;

class SoundBank : public Resource {
public:
    // The file version written; older files number their entries 0, 1, 2...
    static constexpr u8 kVersion = 2;
    // IDs are kept below this: the controllers size their per-sound state by the highest ID.
    static constexpr u32 kSoundIDCount = 65536;

    // A new, empty bank (memory category "Sounds"); false with an error logged when out of memory.
    static bool Create(SoundBank** out);

    SoundBank() : Resource(kTypeSoundBank), iSoundIDLimit(0) { iFlags |= kFlagSavable; }
    // Releases every sound.
    ~SoundBank() override;

    void Release() override { ReleaseObject(this); }

    // The sound of an ID (the bank keeps one reference on each), a null sound removing the ID.
    // False when the table cannot grow or the ID is not below kSoundIDCount.
    bool SetSound(u32 id, SNDSound* sound);
    // The sound of an ID, null when the bank has none (no reference added).
    SNDSound* GetSound(u32 id) const;
    u32 GetSoundCount() const { return oSounds.GetCount(); }
    u32 GetSoundIDAt(u32 index) const { return oSounds.GetKeyAt(index); }
    // One more than the highest ID present, 0 for an empty bank.
    u32 GetSoundIDLimit() const { return iSoundIDLimit; }
    void ComputeSoundIDLimit();
    void RemoveAllSounds();

    // Empties the bank, then reads its file; each named sound is fetched below the current pack.
    // A file that does not open, has a wrong header or ends inside an entry leaves the bank empty
    // (false); a sound that cannot be had leaves its ID absent.
    bool Load() override;
    bool Reload() override;
    // Writes the entries in ID order.
    bool Save(const String& path) override;
    // The bank's sounds, for the sound type or every type.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const override;

private:
    bool LoadEntries(File& file, u8 version);

    IntegerHashTable<SNDSound*, Memory::kCategorySounds> oSounds;
    u32 iSoundIDLimit;
};

}  // namespace EngineCore
}  // namespace Velmora
