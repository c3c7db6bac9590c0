// The editing record of a game file.
#include "EngineCore/HighLevel/Game/GameEditionData.h"

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Keeps a bounded list of test commands and a table of the resources named by the game's extra
// object models. The commands travel with the game file through Load and Save, while the table is
// not written and comes from RebuildImplicitResourcesReferences. Lookups see only what the last
// rebuild found, so a rebuild has to come before HasImplicitResourceReference can answer true.
bool GameEditionData::AddTestScriptCommand(const String& command) {
    if (aTestScriptCommands.GetCount() >= kMaxTestScriptCommands) return false;
    return aTestScriptCommands.Add(command) != kInvalidIndex;
}

bool GameEditionData::InsertTestScriptCommandAt(u32 index, const String& command) {
    const u32 count = aTestScriptCommands.GetCount();
    if (index > count || count >= kMaxTestScriptCommands) return false;
    if (index == count) return aTestScriptCommands.Add(command) != kInvalidIndex;
    return aTestScriptCommands.InsertAt(index, command);
}

void GameEditionData::RemoveTestScriptCommandAt(u32 index) {
    if (index < aTestScriptCommands.GetCount()) aTestScriptCommands.RemoveAt(index);
}

bool GameEditionData::Load(File& file) {
    u8 version = 0;
    u8 count = 0;
    file >> version >> count;
    for (u32 i = 0; i < count; ++i) {
        String command;
        file >> command;
        // A full list drops the command, but the loop still reads it, so the file stands at the
        // next item afterwards. With 250 commands held and 10 in the file, the first five are
        // kept.
        AddTestScriptCommand(command);
    }
    return true;
}

bool GameEditionData::Save(File& file) {
    // The count fits its byte because both adding methods stop at 255 commands.
    file << static_cast<u8>(1) << static_cast<u8>(aTestScriptCommands.GetCount());
    for (const String& command : aTestScriptCommands) file << command;
    return true;
}

String GameEditionData::ImplicitKey(u32 type, const String& name) {
    String key;
    // The type goes into the key so that resources of different types can share a name: type 5
    // with name abc gives 0x00000005##abc.
    key.Format("%#.8x##%s", type, name.GetText());
    return key;
}

bool GameEditionData::HasImplicitResourceReference(Resource::Type type, const String& name) const {
    u32 index;
    return hImplicitResourceReferences.SearchIndex(ImplicitKey(type, name), index);
}

void GameEditionData::RebuildImplicitResourcesReferences() {
    // Clearing comes before the early returns, so without a game or a model factory the table ends
    // up empty rather than stale.
    hImplicitResourceReferences.RemoveAll(true);
    if (!pGame) return;
    Kernel* kernel = Kernel::GetInstance();
    ObjectModelFactory* factory = kernel->GetObjectModelFactory();
    if (!factory) return;
    for (const String& name : pGame->GetAdditionalObjectModelReferences()) {
        String path = kernel->GetWorkPath();
        path += factory->GetModelFolder();
        path += name;
        path += ".mdo";
        File file;
        // A model file that cannot be opened adds nothing, and the remaining models are still
        // read.
        if (!file.OpenBinaryForLoad(path)) continue;
        ResourceRefList resources;
        ObjectModel::ReadReferencedResources(file, resources);
        for (const ResourceRef& resource : resources)
            hImplicitResourceReferences.Add(ImplicitKey(resource.iType, resource.sName), resource);
        file.Close();
    }
    Log::MessageF(Log::kCategoryGame, "Rebuilt implicit resources references (%d)",
                  static_cast<int>(hImplicitResourceReferences.GetCount()));
}

}  // namespace EngineCore
}  // namespace Velmora
