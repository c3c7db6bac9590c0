// AIController record: one section holding the version, the instance count, and per instance the
// model's name and (from version 2 on) a section with the instance record.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// The layout written here is the one Load reads back: version byte, count byte, then a name and a
// nested section for each instance. False only when the outer section cannot be begun.
bool AIController::Save(File& file) const {
    if (!file.BeginWriteSection()) return false;
    u32 count = aInstances.GetCount();
    if (count > kMaxRecordedInstances) {
        Log::WarningF(Log::kCategoryLoadSave, "AI controller has %u instances: only the first %u are saved", count,
                      kMaxRecordedInstances);
        count = kMaxRecordedInstances;
    }
    // The count is stored in one byte, which is why it is cut to 255 first: 256 would be written
    // as 0.
    file << kRecordVersion << static_cast<u8>(count);
    for (u32 i = 0; i < count; ++i) {
        const AIInstance* instance = aInstances[i];
        const AIModel* model = instance->GetModel();
        file << (model ? model->GetName() : String());
        if (!file.BeginWriteSection()) continue;
        instance->Save(file);
        file.EndWriteSection();
    }
    file.EndWriteSection();
    return true;
}

bool AIController::Load(File& file) {
    RecordReader outer(file);
    if (!outer.BeginSection()) {
        Log::Warning(Log::kCategoryLoadSave, "AI controller record is too short");
        return false;
    }
    // Done only once the section has opened, so a record that is too short leaves the present
    // instances in place.
    RemoveAllAIInstances();
    RecordReader reader(file);
    u8 version = 0, count = 0;
    if (reader.Read(version) && reader.Read(count)) {
        if (count > 0) aInstances.Grow(count);
        // A break ends only the loop: the outer section is still closed, the instances made so far
        // stay and the result is true.
        for (u32 i = 0; i < count; ++i) {
            String name;
            if (!reader.Read(name)) break;
            // No model is named by an empty name, and no instance section follows it.
            if (name.IsEmpty()) continue;
            AIInstance* instance = nullptr;
            if (Resource* model = ResourceFactory::GetPackResource(Resource::kTypeAIModel, name)) {
                instance = AddAIInstance(static_cast<AIModel*>(model));
                // The instance took its own counted reference in SetModel, so the factory's one is
                // given back here whether or not an instance was made.
                model->Release();
            }
            if (version < 2) continue;
            // The section is opened and closed even when the model could not be had, so that the
            // next name is read from the right place.
            RecordReader entry(file);
            if (!entry.BeginSection()) break;
            if (instance) instance->Load(file, version);
            file.EndReadSection();
        }
    }
    file.EndReadSection();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
