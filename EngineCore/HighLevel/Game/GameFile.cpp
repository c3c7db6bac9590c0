// The game file: finding, opening, checking and writing it, and the order of its items.
#include <cstring>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/EngineFileHeader.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The room a new game file's buffer starts with.
constexpr u32 kSaveReservation = 1048576;
// Items 1 to 3 moved to the front of the body in this version.
constexpr u8 kGeneralOptionsAtFrontVersion = 16;
// Files of versions 11 to 15 hold the general options after the edition data. For versions below
// 11 Load does not read them at all.
constexpr u8 kGeneralOptionsAfterEditionVersion = 11;

// Game names come from scripts and packs: a name that could leave the games folder, or that a
// file name cannot carry, names no game file.
bool IsSafeGameFileName(const String& name) {
    const char* text = name.GetText();
    const u32 count = name.GetCharCount();
    // A slash inside the name is accepted, so maps/town reaches a subfolder. The search for a null
    // character covers the whole counted length, since a C string path would end at that character
    // and name a different file.
    if (count == 0 || text[0] == '/' || std::memchr(text, '\0', count) != nullptr) return false;
    // Two dots in a row are refused wherever they stand, even in a name such as a..b.
    return name.FindFirst("..") == kInvalidIndex;
}
}  // namespace

String Game::GetFilePath() const {
    String path;
    // The empty path is the sign of a refused name, and both Load and Save test for it.
    if (!IsSafeGameFileName(sName)) return path;
    path = Kernel::GetInstance()->GetWorkPath();
    const GameFactory* factory = GetFactory();
    // Save builds the same folder, with the same fallback when there is no factory. The two must
    // agree, or Save would refuse the game's own path.
    path += factory ? factory->GetGameFolder() : String("Games/");
    path += sName;
    path += ".gam";
    return path;
}

bool Game::Load() {
    Timer timer;
    timer.Reset();
    Log::MessageF(Log::kCategoryLoadSave, "Loading game '%s'", sName.GetText());
    if (sName.IsEmpty()) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to load a game file an empty file name");
        return false;
    }
    const String path = GetFilePath();
    if (path.IsEmpty()) {
        Log::WarningF(Log::kCategoryLoadSave, "Trying to load a game file with an invalid name '%s'", sName.GetText());
        return false;
    }
    File file;
    if (!file.OpenBinaryForLoad(path)) {
        Log::WarningF(Log::kCategoryLoadSave, "Cannot open %s", path.GetText());
        return false;
    }
    const u8 variant = EngineFileHeader::ReadTag(file);
    if (variant == 0) {
        Log::WarningF(Log::kCategoryLoadSave, "Trying to load game file '%s' with a bad magic number", path.GetText());
        file.Close();
        return false;
    }
    // Kept so that Save writes the tag back in the variant the file was loaded with.
    iFileHeaderVariant = variant;
    u8 version = 0;
    file >> version;
    if (version > kFileVersion) {
        Log::WarningF(Log::kCategoryLoadSave, "Trying to load file '%s' which has been saved in a more recent format...",
                      path.GetText());
        // A newer file is not refused; it is read with the item order of kFileVersion.
        version = kFileVersion;
    }
    Load(file, version);
    file.Close();
    timer.Update();
    Log::MessageF(Log::kCategoryLoadSave, "Loaded game '%s' in %.1fs (memory used: %d)", sName.GetText(),
                  static_cast<double>(timer.GetElapsed()), static_cast<int>(Memory::GetAllocSize()));
    return true;
}

bool Game::Load(File& file, u8 version) {
    // The items are read one after another from the same file, so this order must match the one
    // Save writes. The general options are the item that moved: version 16 reads them here,
    // version 12 after the edition data, and version 9 nowhere.
    if (version >= kGeneralOptionsAtFrontVersion) LoadGeneralOptions(file, version);
    LoadDefaultPlayerAIModels(file, version);
    LoadDefaultPlayerMainModels(file, version);
    LoadReferencedScenes(file, version);
    LoadAdditionalResourcesReferences(file, version);
    LoadAdditionalModelsReferences(file, version);
    LoadPlayerInitialEnvironment(file, version);
    LoadOptionsData(file, version);
    LoadEditionData(file, version);
    if (version >= kGeneralOptionsAfterEditionVersion && version < kGeneralOptionsAtFrontVersion)
        LoadGeneralOptions(file, version);
    LoadReferencedNativePlugins(file, version);
    LoadReferencedShaders(file, version);
    return true;
}

bool Game::Save(const String& path) {
    if (sName.IsEmpty()) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to save a Game file an empty file name");
        return false;
    }
    const String ownPath = GetFilePath();
    // An empty argument means the game's own file; either way the target goes through the checks
    // below.
    const String& target = path.IsEmpty() ? ownPath : path;
    // Only the games folder of the work path is written, whatever the name or path asks for.
    String folder = Kernel::GetInstance()->GetWorkPath();
    const GameFactory* factory = GetFactory();
    folder += factory ? factory->GetGameFolder() : String("Games/");
    const u32 folderLength = folder.GetCharCount();
    // The part after the folder: with folder W/Games/ of 8 characters, W/Games/a.gam leaves a.gam.
    const String rest = target.Mid(folderLength, kInvalidIndex);
    // The prefix alone is not enough, because W/Games/../a.gam also starts with the folder;
    // testing the rest as a name catches the two dots. The length test demands at least one
    // character after the folder.
    if (target.IsEmpty() || target.GetCharCount() <= folderLength ||
        std::strncmp(target.GetText(), folder.GetText(), folderLength) != 0 || !IsSafeGameFileName(rest)) {
        Log::WarningF(Log::kCategoryLoadSave, "Trying to save game file '%s' outside the games folder, refused",
                      target.GetText());
        return false;
    }
    // Sent only once the path is accepted and before the file is opened. The local pointer is to a
    // const factory, so the call goes through GetFactory again.
    if (factory) GetFactory()->OnGameWillSave(this);
    File file;
    if (!file.OpenForSave(target.GetText(), true, kSaveReservation)) return false;
    EngineFileHeader::WriteTag(file, iFileHeaderVariant);
    // Load reads the version back into a u8 straight after the tag, so it must be written there as
    // a single byte.
    file << kFileVersion;
    Save(file);
    // The result of Close decides the outcome: when it reports failure, Save returns false and the
    // saved notification is not sent.
    const bool written = file.Close();
    if (written && factory) GetFactory()->OnGameSaved(this);
    return written;
}

bool Game::Save(File& file) {
    // General options come first, as Load expects from version 16 on. Moving or adding an item
    // here needs a new file version and a matching test in Load, or existing files would be read
    // out of step.
    SaveGeneralOptions(file);
    SaveDefaultPlayerAIModels(file);
    SaveDefaultPlayerMainModels(file);
    SaveReferencedScenes(file);
    SaveAdditionalResourcesReferences(file);
    SaveAdditionalModelsReferences(file);
    SavePlayerInitialEnvironment(file);
    SaveOptionsData(file);
    SaveEditionData(file);
    SaveReferencedNativePlugins(file);
    SaveReferencedShaders(file);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
