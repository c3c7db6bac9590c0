// The items of the game file body, each read with the gates of the versions that carry it.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashMap.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The first version that carries each item, or the item's newer layout.
constexpr u8 kGameStringVersion = 13;
constexpr u8 kMainModelsVersion = 3;
// Unlike the constants around it, this one is an upper bound: LoadDefaultPlayerAIModels reads one
// extra name while the version is at most 3, and none from version 4 on.
constexpr u8 kTrailingModelNameVersion = 3;
constexpr u8 kResourcesVersion = 5;
constexpr u8 kEditionVersion = 6;
constexpr u8 kModelsVersion = 7;
// Below this version there is no count word and the item is exactly one model name.
constexpr u8 kAIModelCountVersion = 8;
constexpr u8 kEnvironmentVersion = 9;
constexpr u8 kSceneFlagsVersion = 10;
constexpr u8 kOptionsVersion = 12;
constexpr u8 kTextureOptionsVersion = 14;
constexpr u8 kPluginsVersion = 15;
constexpr u8 kShadersVersion = 17;
constexpr u8 kShaderLinksVersion = 18;

// The options the game file carries, in file order; the last two from kTextureOptionsVersion.
const u32 kFileOptions[] = {1, 4, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 23, 24};
// Fifteen entries, so a file older than kTextureOptionsVersion holds the first thirteen and lacks
// options 23 and 24.
constexpr u32 kFileOptionCount = sizeof(kFileOptions) / sizeof(kFileOptions[0]);

// The least bytes an entry of each list takes: a name's length word, and what follows it.
constexpr u32 kNameSize = 4;
// Eight bytes, for files that carry the flags word; LoadReferencedScenes falls back to kNameSize
// for older ones, or it would cut valid counts.
constexpr u32 kSceneSize = kNameSize + 4;
constexpr u32 kResourceSize = 1 + kNameSize;
// A lower bound only: the name's length word and at least one byte for the variable that follows
// it.
constexpr u32 kVariableSize = kNameSize + 1;
constexpr u32 kShaderSize = 1 + 1 + 4 + 4;
constexpr u32 kShaderLinkSize = 1 + 16;

const char* const kInvalidFileReference = "Invalid file reference, discarding it";

// A position at or past the limit gives 0; the bare unsigned subtraction would wrap to a huge size
// and defeat the cap in ReadCount.
u32 BytesLeft(const File& file) {
    const u32 limit = file.GetReadLimit();
    return file.GetPosition() < limit ? limit - file.GetPosition() : 0;
}

// A list's entry count, cut to the entries of entrySize bytes that the data can still hold, so
// that a damaged count cannot run a loop far past the data.
u32 ReadCount(File& file, u32 entrySize) {
    u32 count = 0;
    file >> count;
    // Measured after the count word has been read, so that word is not counted as room for
    // entries. With 40 bytes left and entries of 8 bytes, a count of 1000 becomes 5, while a count
    // of 3 stays 3. entrySize must not be zero.
    const u32 most = BytesLeft(file) / entrySize;
    return count < most ? count : most;
}

void WriteCount(File& file, u32 count) { file << count; }
}  // namespace

// Files older than version 13 leave the string and its flags as they were. Like the other loaders
// here, this one returns true on every path: bad entries are skipped and do not fail the load.
bool Game::LoadGeneralOptions(File& file, u8 version) {
    file >> iID;
    if (version >= kGameStringVersion) file >> sGameFileString >> iGameFileFlags;
    return true;
}

// The savers take no version: they write the newest layout without gates, so a change of layout
// here needs a matching gate in the loader.
bool Game::SaveGeneralOptions(File& file) {
    file << iID << sGameFileString << iGameFileFlags;
    return true;
}

bool Game::LoadDefaultPlayerAIModels(File& file, u8 version) {
    const u32 count = version >= kAIModelCountVersion ? ReadCount(file, kNameSize) : 1;
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    for (u32 i = 0; i < count; ++i) {
        String name;
        file >> name;
        // The name has already been read, so skipping the entry leaves the file at the start of
        // the next one.
        if (name.IsEmpty() || !factory) continue;
        // The factory may answer with a temporary resource of another type that has the name.
        Resource* model = factory->GetResource(Resource::kTypeAIModel, name, String(), false);
        if (!model) continue;
        if (model->GetType() == Resource::kTypeAIModel) AddDefaultPlayerAIModel(static_cast<AIModel*>(model));
        // Runs for a model of the wrong type too, since the reference from GetResource is given
        // back whether or not the model was added.
        model->Release();
    }
    // The extra name is read only to move past it; without this the next item would start in the
    // middle of old data.
    if (version <= kTrailingModelNameVersion) {
        String ignored;
        file >> ignored;
    }
    return true;
}

bool Game::SaveDefaultPlayerAIModels(File& file) {
    WriteCount(file, aDefaultPlayerAIModels.GetCount());
    for (const AIModel* model : aDefaultPlayerAIModels) file << model->GetName();
    return true;
}

bool Game::LoadDefaultPlayerMainModels(File& file, u8 version) {
    if (version < kMainModelsVersion) return true;
    Kernel* kernel = Kernel::GetInstance();
    ObjectModelFactory* factory = kernel->GetObjectModelFactory();
    // Two names in fixed order, the main object model and then the main camera. Both are read even
    // when the first is empty or cannot be found, so the second never shifts.
    for (int camera = 0; camera < 2; ++camera) {
        String name;
        file >> name;
        if (name.IsEmpty() || !factory) continue;
        // The lookup uses the pack name with the file's name appended to it, not the file's name
        // alone.
        String fullName = kernel->GetPackName();
        fullName += name;
        ObjectModel* model = factory->GetObjectModel(fullName, String());
        if (!model) continue;
        if (camera) {
            SetDefaultPlayerMainCameraModel(model);
        } else {
            SetDefaultPlayerMainObjectModel(model);
            Log::Warning(Log::kCategoryLoadSave,
                         "Detected use of a user main object model : this is a deprecated feature, please recreate "
                         "your game");
        }
        model->Release();
    }
    return true;
}

bool Game::SaveDefaultPlayerMainModels(File& file) {
    // A missing model is written as an empty name, which keeps both places filled and which the
    // loader skips.
    file << (pDefaultPlayerMainObjectModel ? pDefaultPlayerMainObjectModel->GetName() : String());
    file << (pDefaultPlayerMainCameraModel ? pDefaultPlayerMainCameraModel->GetName() : String());
    return true;
}

bool Game::LoadReferencedScenes(File& file, u8 version) {
    RemoveAllReferencedScenes();
    // Scenes are read from every version; before version 10 an entry is just a name, and its flags
    // become 0.
    const bool flags = version >= kSceneFlagsVersion;
    const u32 count = ReadCount(file, flags ? kSceneSize : kNameSize);
    for (u32 i = 0; i < count; ++i) {
        String name;
        u32 sceneFlags = 0;
        file >> name;
        if (flags) file >> sceneFlags;
        // Tested only after the flags are read, or a nameless entry would leave its flags word to
        // be taken for the next name's length.
        if (name.IsEmpty()) {
            Log::Warning(Log::kCategoryLoadSave, "Invalid Scene reference, discarding it");
            continue;
        }
        AddReferencedScene(name, sceneFlags);
    }
    return true;
}

bool Game::SaveReferencedScenes(File& file) {
    // The count comes before the entries, so the table is walked twice. Both loops must use the
    // same test: of five references, one without a scene and one added at runtime, the count is 3
    // and three entries must follow.
    u32 count = 0;
    for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
        const SceneRef& reference = hReferencedScenes.GetValueAt(i);
        if (reference.pScene && !(reference.iFlags & SceneRef::kFlagAddedAtRuntime)) ++count;
    }
    WriteCount(file, count);
    for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
        const SceneRef& reference = hReferencedScenes.GetValueAt(i);
        if (reference.pScene && !(reference.iFlags & SceneRef::kFlagAddedAtRuntime))
            file << reference.pScene->GetName() << reference.iFlags;
    }
    return true;
}

bool Game::LoadAdditionalResourcesReferences(File& file, u8 version) {
    if (version < kResourcesVersion) return true;
    // Emptied only past the version gate, so an older file leaves the current list alone.
    aAdditionalResourceReferences.RemoveAll();
    const u32 count = ReadCount(file, kResourceSize);
    // Repeats are dropped through an index, not by a search of the list.
    ResourceRefList listed;
    for (u32 i = 0; i < count; ++i) {
        u8 type = 0;
        String name;
        file >> type >> name;
        if (name.IsEmpty()) {
            Log::Warning(Log::kCategoryLoadSave, kInvalidFileReference);
            continue;
        }
        const ResourceRef reference(type, name);
        // The list keeps the first of each type and name pair, in file order; the same name under
        // another type is a different reference.
        if (listed.Add(reference)) aAdditionalResourceReferences.Add(reference);
    }
    return true;
}

bool Game::SaveAdditionalResourcesReferences(File& file) {
    WriteCount(file, aAdditionalResourceReferences.GetCount());
    for (const ResourceRef& reference : aAdditionalResourceReferences) file << reference.iType << reference.sName;
    return true;
}

bool Game::LoadAdditionalModelsReferences(File& file, u8 version) {
    if (version < kModelsVersion) return true;
    aAdditionalObjectModelReferences.RemoveAll();
    const u32 count = ReadCount(file, kNameSize);
    StringHashMap<bool, Memory::kCategoryMisc> listed;
    for (u32 i = 0; i < count; ++i) {
        String name;
        file >> name;
        if (name.IsEmpty()) {
            Log::Warning(Log::kCategoryLoadSave, kInvalidFileReference);
            continue;
        }
        // Only the result of Add matters, the stored value is never read: a repeated name is
        // refused and the first one keeps its place.
        if (listed.Add(name, true)) aAdditionalObjectModelReferences.Add(name);
    }
    return true;
}

bool Game::SaveAdditionalModelsReferences(File& file) {
    WriteCount(file, aAdditionalObjectModelReferences.GetCount());
    for (const String& name : aAdditionalObjectModelReferences) file << name;
    return true;
}

bool Game::LoadPlayerInitialEnvironment(File& file, u8 version) {
    if (version < kEnvironmentVersion) return true;
    file.BeginReadSection();
    const u32 count = ReadCount(file, kVariableSize);
    for (u32 i = 0; i < count; ++i) {
        String name;
        file >> name;
        // The name is passed on without a test for empty, unlike in the reference lists; a null
        // result sends the value to a throwaway variable so that the next entry still lines up.
        AIVariable* variable = AddPlayerInitialEnvironmentVariable(name);
        // A variable that cannot be kept is still read past.
        AIVariable discarded;
        (variable ? *variable : discarded).Load(file);
    }
    file.EndReadSection();
    return true;
}

bool Game::SavePlayerInitialEnvironment(File& file) {
    file.BeginWriteSection();
    WriteCount(file, hPlayerInitialEnvironment.GetCount());
    for (u32 i = 0; i < hPlayerInitialEnvironment.GetCount(); ++i) {
        // The key goes first because the loader needs the name to find the variable that will read
        // the value.
        file << hPlayerInitialEnvironment.GetKeyAt(i);
        hPlayerInitialEnvironment.GetValueAt(i).Save(file);
    }
    file.EndWriteSection();
    return true;
}

bool Game::LoadOptionsData(File& file, u8 version) {
    if (version < kOptionsVersion) return true;
    const u32 count = version >= kTextureOptionsVersion ? kFileOptionCount : kFileOptionCount - 2;
    file.BeginReadSection();
    for (u32 i = 0; i < count; ++i) {
        u32 value = 0;
        file >> value;
        // Values carry no index and are matched by position alone: the third value goes to option
        // 9. Reordering kFileOptions or inserting into it would send values from existing files to
        // the wrong options.
        SetOption(kFileOptions[i], value, true);
    }
    file.EndReadSection();
    return true;
}

bool Game::SaveOptionsData(File& file) {
    file.BeginWriteSection();
    for (const u32 index : kFileOptions) file << aOptions[index];
    file.EndWriteSection();
    return true;
}

bool Game::LoadEditionData(File& file, u8 version) {
    if (version < kEditionVersion) return true;
    // Nothing is taken from the section, but it is still opened and closed because files from
    // version 6 on have it at this place.
    file.BeginReadSection();
    file.EndReadSection();
    return true;
}

bool Game::SaveEditionData(File& file) {
    // An empty section holds the item's place, as LoadEditionData expects one.
    file.BeginWriteSection();
    file.EndWriteSection();
    return true;
}

bool Game::LoadReferencedNativePlugins(File& file, u8 version) {
    // Returns before the section is opened, so BeginReadSection and EndReadSection stay paired on
    // every path.
    if (version < kPluginsVersion) return true;
    aNativePluginReferences.RemoveAll();
    file.BeginReadSection();
    const u32 count = ReadCount(file, kNameSize);
    StringHashMap<bool, Memory::kCategoryMisc> listed;
    for (u32 i = 0; i < count; ++i) {
        String name;
        file >> name;
        if (name.IsEmpty()) {
            Log::Warning(Log::kCategoryLoadSave, "Invalid native plugin reference, discarding it");
            continue;
        }
        if (listed.Add(name, true)) aNativePluginReferences.Add(name);
    }
    file.EndReadSection();
    return true;
}

bool Game::SaveReferencedNativePlugins(File& file) {
    file.BeginWriteSection();
    WriteCount(file, aNativePluginReferences.GetCount());
    for (const String& name : aNativePluginReferences) file << name;
    file.EndWriteSection();
    return true;
}

bool Game::LoadReferencedShaders(File& file, u8 version) {
    if (version < kShadersVersion) return true;
    file.BeginReadSection();
    aReferencedShaders.RemoveAll();
    u32 count = ReadCount(file, kShaderSize);
    for (u32 i = 0; i < count; ++i) {
        u8 firstTag = 0, secondTag = 0;
        u32 high = 0, low = 0;
        file >> firstTag >> secondTag >> high >> low;
        // The high word comes first in the file. It is widened before the shift, as shifting a
        // 32-bit value by 32 is undefined; high 1 and low 2 give 4294967298.
        AddReferencedShader(firstTag, secondTag, (static_cast<u64>(high) << 32) | low);
    }
    // Version 17 files end the section after the shaders, and the links already held are then left
    // untouched.
    if (version >= kShaderLinksVersion) {
        aReferencedShaderLinks.RemoveAll();
        count = ReadCount(file, kShaderLinkSize);
        for (u32 i = 0; i < count; ++i) {
            u8 tag = 0;
            uint128 key = {};
            // The words are stored in the order 1, 0, 3, 2. SaveReferencedShaders writes the same
            // order, and changing one side alone would scramble the keys.
            file >> tag >> key.aWords[1] >> key.aWords[0] >> key.aWords[3] >> key.aWords[2];
            AddReferencedShaderLink(tag, key);
        }
    }
    file.EndReadSection();
    return true;
}

bool Game::SaveReferencedShaders(File& file) {
    file.BeginWriteSection();
    WriteCount(file, aReferencedShaders.GetCount());
    for (const ShaderInfo& shader : aReferencedShaders) {
        file << shader.iFirstTag << shader.iSecondTag << static_cast<u32>(shader.iIdentifier >> 32)
             << static_cast<u32>(shader.iIdentifier);
    }
    // Written even when there are no links, because a loader of version 18 or later reads this
    // count unconditionally.
    WriteCount(file, aReferencedShaderLinks.GetCount());
    for (const ShaderLink& link : aReferencedShaderLinks) {
        file << link.iTag << link.iKey.aWords[1] << link.iKey.aWords[0] << link.iKey.aWords[3] << link.iKey.aWords[2];
    }
    file.EndWriteSection();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
