// AIInstance record: the per-instance initial values, a count and named value records, read
// against the variables the model has now.
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

bool AIInstance::Save(File& file) const {
    u32 count = oInitialValues.GetCount();
    if (count > kMaxRecordedValues) {
        Log::WarningF(Log::kCategoryLoadSave, "AI instance of '%s' has %u initial values: only the first %u are saved",
                      pModel ? pModel->GetName().GetText() : "", count, kMaxRecordedValues);
        count = kMaxRecordedValues;
    }
    file << static_cast<u8>(count);
    for (u32 i = 0; i < count; ++i) {
        file << oInitialValues.GetKeyAt(i);
        oInitialValues.GetValueAt(i).Save(file);
    }
    return true;
}

bool AIInstance::Load(File& file, u8 version) {
    // Version 2 records carry two groups one after the other.
    const u32 groups = version == 2 ? 2 : 1;
    for (u32 i = 0; i < groups; ++i) {
        if (!LoadGroup(file)) return false;
    }
    return true;
}

bool AIInstance::LoadGroup(File& file) {
    RecordReader reader(file);
    u8 count = 0;
    if (!reader.Read(count)) return false;
    for (u32 i = 0; i < count; ++i) {
        String name;
        if (!reader.Read(name) || !reader.CanRead(1)) return false;
        u32 index = 0;
        const bool known = pModel && pModel->GetVariables().SearchIndex(name, index);
        if (!known || oInitialValues.SearchIndex(name, index)) {
            // A variable the model no longer has, or one named twice: its value record describes
            // its own size and is passed over.
            AIVariable skipped;
            skipped.Load(file);
            if (!reader.CanRead(0)) return false;
            continue;
        }
        if (!oInitialValues.AddEmpty(name) || !oInitialValues.SearchIndex(name, index)) return false;
        oInitialValues.GetValueAt(index).Load(file);
        if (!reader.CanRead(0)) {
            // The value was cut short: it is not kept.
            oInitialValues.Remove(name);
            return false;
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
