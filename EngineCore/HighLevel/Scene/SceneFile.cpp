// Scene file: where the file lives, its header, the order of its sections by file version, and the
// whole load (with the post-load steps and the statistics it logs) and save of a scene.
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/EngineFileHeader.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Finds, opens, reads and writes a scene's file. Load(bool) clears the scene, checks the header
// unless oFile is already open, passes the sections to Load(File&, u8), then does the work that
// needs the whole scene and marks it loaded. Save(const String&) writes the tag and version and
// leaves the sections to Save(File&). Both section routines must keep one order, since each
// section is read from where the one before it ended; version tests pass over those an older file
// does not have.
const char* const kSceneExtension = ".scn";
// Blocks of objects in files older than version 7.
const u32 kOldObjectBlockCount = 7;
// The reservation of the save buffer, kept by the factory's save file from one save to the next.
const u32 kSaveReserve = 0x4000000;

const String& SceneFolder() {
    // Static, because the function returns a reference that must outlive the call.
    static const String kDefault("Scenes/");
    const SceneFactory* factory = Scene::GetFactory();
    return factory ? factory->GetSceneFolder() : kDefault;
}

bool HasZeroExtent(const Box& box) {
    // One flat axis is enough: a box from (0, 0, 0) to (10, 0, 10) has no height and counts as
    // having no extent.
    return box.min.x == box.max.x || box.min.y == box.max.y || box.min.z == box.max.z;
}

}  // namespace

u8 Scene::GetDefaultHeaderVariant() { return static_cast<u8>(Kernel::GetInstance()->GetDefaultHeaderVariant()); }

String Scene::GetFilePathForLoad() const {
    String path = Kernel::GetInstance()->GetWorkPath();
    // The name is split at its last slash around the scene folder, its leading part being the one
    // Load pushes as the pack name. GetFilePathForSave puts the whole name behind the folder
    // instead.
    path += sName.TrimAfterLastSlash(false, true);
    path += SceneFolder();
    path += sName.TrimBeforeLastSlash(true, false);
    path += kSceneExtension;
    return path;
}

String Scene::GetFilePathForSave() const {
    String path = Kernel::GetInstance()->GetWorkPath();
    path += SceneFolder();
    path += sName;
    path += kSceneExtension;
    return path;
}

bool Scene::OpenForLoadAndCheckHeader(File& file, u8& version, u8 currentVersion) {
    // Scene names become paths: one that could leave the work folder is not opened.
    if (sName.IsEmpty() || !ResourceFactory::CheckFileName(sName)) return false;
    const String path = GetFilePathForLoad();
    if (!file.OpenBinaryForLoad(path)) return false;
    const u8 variant = EngineFileHeader::ReadTag(file);
    if (!variant) {
        Log::WarningF(Log::kCategoryLoadSave, "Trying to load scene file '%s' with a bad magic number", path.GetText());
        // Closing matters beyond tidiness: Load(bool) takes an open oFile for one whose header has
        // already been checked.
        file.Close();
        return false;
    }
    // Kept so that a later save writes the same kind of tag back.
    iHeaderVariant = variant;
    version = 0;
    RecordReader(file).Read(version);
    // A newer version only warns; the function still succeeds and the sections are read as this
    // code knows them.
    if (version > currentVersion)
        Log::WarningF(Log::kCategoryLoadSave,
                      "Trying to load file '%s' which has been saved in a more recent format...", path.GetText());
    return true;
}

bool Scene::Load(File& file, u8 version) {
    Kernel* kernel = Kernel::GetInstance();
    // The pack name stays pushed while the sections are read. A return added before the
    // PopPackName below would leave it on the kernel.
    kernel->PushPackName(sName.TrimAfterLastSlash(false, true));
    SkipReferencedResources(file, version);
    if (version >= 10) LoadVisibilitySettings(file, version);
    LoadFogSettings(file, version);
    // The tests follow the order in the file, not the order of the version numbers. A version 12
    // file goes from fog straight to ambient, because levels (17), bloom (13) and the others
    // between them are newer than it.
    if (version >= 17) {
        LoadLevelsSettings(file, version);
        LoadSaturationSettings(file, version);
    }
    if (version >= 32) LoadContrastSettings(file, version);
    if (version >= 42) LoadGammaSettings(file, version);
    if (version >= 13) LoadBloomSettings(file, version);
    if (version >= 20) LoadMonochromeSettings(file, version);
    if (version >= 29) {
        LoadSSAOSettings(file, version);
        LoadDepthOutlineSettings(file, version);
    }
    if (version >= 2) LoadAmbientSettings(file, version);
    if (version >= 3) LoadBackgroundSettings(file, version);
    if (version >= 19) LoadSkyBoxSettings(file, version);
    if (version >= 31) LoadOceanSettings(file, version);
    if (version >= 4) LoadShadowSettings(file, version);
    // From version 7 the objects form one list, which lets clashing IDs wait until all are read;
    // the older blocks settle clashes as they go.
    if (version >= 7) {
        LoadObjects(file, version);
    } else {
        for (u32 block = 0; block < kOldObjectBlockCount; ++block) LoadObjects(block, file, version);
    }
    // The active camera and the tags refer to objects by ID, so the objects must be in the scene
    // before either is read.
    if (version >= 6) LoadActiveCamera(file);
    if (version >= 12) LoadObjectTags(file, version);
    if (version >= 8) LoadNavigationData(file, version);
    if (version >= 9) LoadSoundData(file, version);
    if (version >= 16) LoadLightmapData(file, version);
    if (version >= 18) LoadTerrainData(file, version);
    if (version >= 22) LoadSectoringData(file, version);
    LoadEditionData(file, version);
    kernel->PopPackName();
    return true;
}

bool Scene::Load(bool reload) {
    if (iFlags & kFlagLoaded) {
        Log::Warning(Log::kCategoryLoadSave, "Scene already loaded...");
        return true;
    }
    Kernel* kernel = Kernel::GetInstance();
    if (kernel->GetWillShutdown()) {
        Log::Warning(Log::kCategoryLoadSave, "Cancelled scene loading because engine will shutdown");
        return false;
    }
    Timer timer;
    timer.Reset();
    Clear();
    // When oFile is already open, its header has been read and iLoadedFileVersion set, so only the
    // sections remain.
    if (!oFile.IsOpened() && !OpenForLoadAndCheckHeader(oFile, iLoadedFileVersion, kFileVersion)) {
        StopPreloading(true);
        return false;
    }
    const u8 version = iLoadedFileVersion;
    Load(oFile, version);
    // Closed before the upgrade save further down, which may write to the same path, and so that a
    // later load starts again at the header.
    oFile.Close();
    UpdateAllObjects();

    // Sectors are computed when the file gave none or when the first one is flat. The count is
    // tested first, so sector 0 is not asked for in an empty manager.
    if (pSectorManager && (pSectorManager->GetSectorCount() == 0 || HasZeroExtent(pSectorManager->GetSector(0).oBox))) {
        Log::MessageF(Log::kCategoryLoadSave, "Sectorizing scene '%s'", sName.GetText());
        if (!pSectorManager->Sectorize())
            Log::WarningF(Log::kCategoryLoadSave, "Scene '%s' sectorization failed", sName.GetText());
    } else if (pTerrain) {
        // Sectorize files the terrain's nodes itself; the tree as loaded takes them here.
        pTerrain->GetChunkTree().UpdateNodesSectors();
    }
    HoldPreloadedModels();

    timer.Update();
    // Temporary objects are left out of the count, as SaveObjects leaves them out of the file.
    const int objects = static_cast<int>(GetObjectCount() - SearchTemporaryObjectCount(Object::kTypeAll));
    Log::MessageF(Log::kCategoryLoadSave,
                  "Scene '%s' loaded in %.1fs (%d objects, memory used: %dKo, allocs count: %d)", sName.GetText(),
                  static_cast<double>(timer.GetElapsed()), objects, static_cast<int>(Memory::GetAllocSize(true) >> 10),
                  static_cast<int>(Memory::GetAllocCount()));
    const ResourceFactory* resources = kernel->GetResourceFactory();
    const ObjectModelFactory* models = kernel->GetObjectModelFactory();
    Log::MessageF(Log::kCategoryLoadSave, "Total persistent resources loaded: %d",
                  resources ? static_cast<int>(resources->GetLoadedPersistantResourceCount()) : 0);
    Log::MessageF(Log::kCategoryLoadSave, "Total temporary  resources loaded: %d",
                  resources ? static_cast<int>(resources->GetLoadedTemporaryResourceCount()) : 0);
    Log::MessageF(Log::kCategoryLoadSave, "Total models loaded: %d",
                  models ? static_cast<int>(models->GetObjectModelCount()) : 0);
    if (iPreloadSorted) LogPreloadingStatistics();

    Reinit();
    // Set before the upgrade save and the factory notifications, so that code reached from them
    // sees a loaded scene.
    iFlags |= kFlagLoaded;
    bPreloadFailed = false;
    // Old files are brought to the current format where they live, except in the player, which
    // never writes over the files it was given.
    if (version <= 6 && kernel->GetMode() == Kernel::kModeEditor) Save(String());
    StopPreloading(false);
    SceneFactory* factory = GetFactory();
    if (factory) {
        if (reload)
            factory->OnSceneReloaded(this);
        else
            factory->OnSceneLoaded(this);
    }
    return true;
}

bool Scene::Reload() {
    // Load returns at once while this flag is set, so it has to go first. If the load then fails,
    // the scene stays unloaded.
    iFlags &= ~kFlagLoaded;
    return Load(true);
}

bool Scene::Save(const String& path) {
    if (sName.IsEmpty()) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to save a scene file an empty file name");
        return false;
    }
    // The name is checked only when it will become the path; a path given by the caller is used as
    // it stands.
    if (path.IsEmpty() && !ResourceFactory::CheckFileName(sName)) return false;
    CheckIntegrity(true);
    SceneFactory* factory = GetFactory();
    if (factory) factory->OnSceneWillSave(this);
    const String target = path.IsEmpty() ? GetFilePathForSave() : path;
    // The factory's save file keeps its reserve between saves; a save made while that file is
    // busy, or without a factory, has a file of its own.
    File ownFile;
    File& file = factory && !factory->GetSaveFile().IsOpened() ? factory->GetSaveFile() : ownFile;
    if (!file.OpenForSave(target.GetText(), true, kSaveReserve)) return false;
    // Tag, version byte, sections: OpenForLoadAndCheckHeader reads the first two in this order.
    // The version written is the current one, whatever version was loaded.
    EngineFileHeader::WriteTag(file, iHeaderVariant);
    file << kFileVersion;
    Save(file);
    // A failure at the close fails the save, so neither the log line nor OnSceneSaved reports it
    // as done.
    if (!file.Close(true)) return false;
    Log::MessageF(Log::kCategoryLoadSave, "Saved scene '%s' ( %d objects )", sName.GetText(),
                  static_cast<int>(GetObjectCount() - SearchTemporaryObjectCount(Object::kTypeAll)));
    if (factory) factory->OnSceneSaved(this);
    return true;
}

bool Scene::Save(File& file) {
    // No version tests are needed here, because the file carries kFileVersion. A new section needs
    // the same place in Load(File&, u8), behind a test for a raised version.
    SaveReferencedResources(file);
    SaveVisibilitySettings(file);
    SaveFogSettings(file);
    SaveLevelsSettings(file);
    SaveSaturationSettings(file);
    SaveContrastSettings(file);
    SaveGammaSettings(file);
    SaveBloomSettings(file);
    SaveMonochromeSettings(file);
    SaveSSAOSettings(file);
    SaveDepthOutlineSettings(file);
    SaveAmbientSettings(file);
    SaveBackgroundSettings(file);
    SaveSkyBoxSettings(file);
    SaveOceanSettings(file);
    SaveShadowSettings(file);
    SaveObjects(file);
    // Without an active camera kInvalidIndex is written, which LoadActiveCamera reads as none.
    file << (pActiveCamera ? pActiveCamera->GetID() : kInvalidIndex);
    SaveObjectTags(file);
    SaveNavigationData(file);
    SaveSoundData(file);
    SaveLightmapData(file);
    SaveTerrainData(file);
    SaveSectoringData(file);
    SaveEditionData(file);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
