// Scene preloading: the scene file, the model files and the files of the resources the scene file
// lists are fetched through the kernel's file manager over several frames, the resources created a
// few per frame (the types loaded last fetched first) and held until the scene is loaded.
#include <cstdlib>

#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFileSection.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The smallest entry of the referenced-resource list: a type byte and an empty name.
const u32 kMinResourceEntrySize = 5;
// Width of the type column of the statistics lines.
const u32 kStatisticsColumn = 16;

// Types whose creation is heavy enough to end a step.
bool EndsCreationStep(u8 type) {
    return type == Resource::kTypeTexture || type == Resource::kTypeMusic || type == Resource::kTypeSound;
}

}  // namespace

// Refusals come first and change nothing, so a scene that is loaded, whose file is still being
// fetched, or that has no usable name keeps its present state. After them the scene file is either
// queued with the file manager, to be picked up by StepPreloading, or, when it cannot be queued,
// opened and read at once.
bool Scene::StartPreloading(const Array<String, 0>& models, u8 stepSize) {
    if (iFlags & kFlagLoaded) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to preload a scene that is already loaded");
        return false;
    }
    if (!sPreloadPath.IsEmpty()) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to preload a scene that is already preloading");
        return false;
    }
    if (sName.IsEmpty()) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to preload a scene with an empty file name");
        return false;
    }
    // Scene names become paths: one that could leave the work folder is not fetched.
    if (!ResourceFactory::CheckFileName(sName)) return false;
    FileManager* files = Kernel::GetInstance()->GetFileManager();
    bPreloadFailed = false;
    // A non-empty path doubles as the sign that the scene file is still on its way: StepPreloading
    // and GetPreloadingStatus choose their stage by it. It must therefore be emptied as soon as
    // the file has been dealt with, as the direct read below does before opening.
    sPreloadPath = GetFilePathForLoad();
    bool started = files && files->PreloadFile(sPreloadPath);
    if (!started) {
        sPreloadPath.Empty();
        started = OpenForLoadAndCheckHeader(oFile, iLoadedFileVersion, kFileVersion) &&
                  LoadReferencedResources(oFile, iLoadedFileVersion);
    }
    // Two copies are needed: StepPreloadingModel removes entries from the first as it works, while
    // the second keeps the full list of names for HoldPreloadedModels.
    aPreloadModels.Copy(models);
    aPreloadModelNames.Copy(models);
    iPreloadSorted = 0;
    // A step size of zero would let no resource be fetched or created, and preloading would never
    // end, so one is the least.
    iPreloadStepSize = stepSize ? stepSize : 1;
    for (u32 type = 0; type < kPreloadStatisticsCount; ++type) {
        aPreloadFileCounts[type] = 0;
        aPreloadSeconds[type] = 0.0f;
    }
    return started;
}

// Replaces the preloading lists with the resources named in the file's section and puts the file
// position back, so a later read of the same file starts where it would have without this call.
// False means that the section could not be opened; a file older than version 24 is accepted
// without a list.
bool Scene::LoadReferencedResources(File& file, u8 version) {
    if (version < 24) return true;
    const u32 position = file.GetPosition();
    bool read = false;
    {
        SceneFileSection section(file);
        if (section.IsOpen()) {
            u32 count = 0;
            section.Read(count);
            // Resources held from an earlier list carry a reference each, which has to be given
            // back before the array forgets them.
            for (Resource* resource : aPreloadHeldResources) resource->Release();
            aPreloadHeldResources.RemoveAll(false);
            aPreloadResources.RemoveAll(false);
            oPreloadListed.RemoveAll();
            aPreloadInFlight.RemoveAll(false);
            // A damaged count reserves no more than the section can hold.
            const u32 room = file.GetCurrentSectionSize() / kMinResourceEntrySize;
            // With five bytes as the smallest entry, a count of 1000 in a section of 50 bytes
            // reserves room for 10 entries, not 1000.
            const u32 wanted = count < room ? count : room;
            if (wanted > aPreloadResources.GetCapacity())
                aPreloadResources.Grow(wanted - aPreloadResources.GetCapacity());
            // The loop runs to the stored count but ends at the first failed read, keeping the
            // entries read so far. Each entry also goes into oPreloadListed, which lets
            // StepPreloadingModel skip resources the scene already names.
            for (u32 i = 0; i < count; ++i) {
                u8 type = 0;
                String name;
                if (!section.Read(type) || !section.Read(name)) break;
                const ResourceRef reference(type, name);
                aPreloadResources.Add(reference);
                oPreloadListed.Add(reference);
            }
            read = true;
        }
    }
    file.SetPosition(position);
    return read;
}

// Gives -1 after a failure, 0 while the scene file or a model is still outstanding, and 1 when
// nothing is left to do. In between it is the held share of all resources: 10 held and 30 pending
// give 10 / 40 = 0.25. The clamp to 0.01 and 0.99 keeps a running resource stage apart from the
// two end values.
float Scene::GetPreloadingStatus() const {
    if (iFlags & kFlagLoaded) return 1.0f;
    if (bPreloadFailed) return -1.0f;
    if (!sPreloadPath.IsEmpty() || aPreloadModels.GetCount()) return 0.0f;
    const u32 pending = aPreloadResources.GetCount() + aPreloadInFlight.GetCount();
    if (pending == 0) return 1.0f;
    const u32 held = aPreloadHeldResources.GetCount();
    const float progress = static_cast<float>(held) / static_cast<float>(pending + held);
    return progress < 0.01f ? 0.01f : progress > 0.99f ? 0.99f : progress;
}

// Does one piece of work per call, in a fixed order: scene file, then models, then resources. The
// resource stage must come last because the models add to the resource list, which is sorted only
// once.
float Scene::StepPreloading() {
    FileManager* files = Kernel::GetInstance()->GetFileManager();
    if ((iFlags & kFlagLoaded) || !files) return GetPreloadingStatus();
    if (!sPreloadPath.IsEmpty()) {
        if (!StepPreloadingSceneFile(*files)) {
            // Set after the call, since StopPreloading, which the failing step has already run,
            // clears this flag.
            bPreloadFailed = true;
            return -1.0f;
        }
    } else if (aPreloadModels.GetCount()) {
        StepPreloadingModel(*files);
    } else if (aPreloadResources.GetCount() || aPreloadInFlight.GetCount()) {
        StepPreloadingResources(*files);
    }
    return GetPreloadingStatus();
}

// Returns true while the file is being fetched and once it has been handled, false when preloading
// has to be given up. A file that is neither on its way nor fetched counts as failed, just like a
// rejected one, so the caller does not wait for it forever.
bool Scene::StepPreloadingSceneFile(FileManager& files) {
    const bool rejected = files.IsFileRejected(sPreloadPath);
    if (!rejected && files.IsFilePreloading(sPreloadPath)) return true;
    if (rejected || !files.IsFilePreloaded(sPreloadPath)) {
        StopPreloading(true);
        return false;
    }
    // A file that does not open now is tried again by Load.
    if (OpenForLoadAndCheckHeader(oFile, iLoadedFileVersion, kFileVersion) &&
        !LoadReferencedResources(oFile, iLoadedFileVersion)) {
        StopPreloading(true);
        return false;
    }
    sPreloadPath.Empty();
    return true;
}

// Works on the last model of the list and needs several calls for it: the first asks for the file,
// later ones wait, and the one that finds it fetched reads its resource list. A model whose path,
// fetch or opening fails is dropped without failing the scene; its name stays in
// aPreloadModelNames.
void Scene::StepPreloadingModel(FileManager& files) {
    const u32 last = aPreloadModels.GetCount() - 1;
    String path;
    if (!ObjectModel::GetFilePathForLoad(aPreloadModels[last], path) || files.IsFileRejected(path)) {
        aPreloadModels.RemoveAt(last);
        return;
    }
    if (files.IsFilePreloading(path)) return;
    if (files.IsFilePreloaded(path)) {
        File file;
        if (file.OpenBinaryForLoad(path)) {
            ResourceRefList references;
            ObjectModel::ReadReferencedResources(file, references);
            file.Close();
            for (const ResourceRef& reference : references) {
                // Add tells whether the reference is new, so a texture shared by the scene and two
                // models is queued once.
                if (oPreloadListed.Add(reference)) aPreloadResources.Add(reference);
            }
        }
        aPreloadModels.RemoveAt(last);
        return;
    }
    if (!files.PreloadFile(path)) aPreloadModels.RemoveAt(last);
}

void Scene::StepPreloadingResources(FileManager& files) {
    // Sorted at the first resource step, when no model can add entries any more; the duplicate
    // check has then done its work and is emptied. The order is ascending and
    // RefillPreloadingResources takes from the end, so the highest priority values are fetched
    // first.
    if (!iPreloadSorted) {
        std::qsort(aPreloadResources.GetItems(), aPreloadResources.GetCount(), sizeof(ResourceRef),
                   Preloading_ResourceRef_SortFunc);
        oPreloadListed.RemoveAll();
        iPreloadSorted = 1;
    }
    Kernel* kernel = Kernel::GetInstance();
    const String packName = sName.TrimAfterLastSlash(false, true);
    // Preloading_ResourceRef_Preload builds its names and paths from the kernel's current pack
    // name, so the push has to enclose both calls below. Creating before refilling frees places in
    // flight that the refill can use in the same step.
    kernel->PushPackName(packName);
    CreatePreloadedResources(files, packName);
    RefillPreloadingResources(files);
    kernel->PopPackName();
}

void Scene::CreatePreloadedResources(FileManager& files, const String& packName) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    if (!factory) return;
    const u32 inFlight = aPreloadInFlight.GetCount();
    // With a step size of 4 and 3 resources in flight, at most 3 are created.
    const u32 creations = iPreloadStepSize < inFlight ? iPreloadStepSize : inFlight;
    for (u32 i = 0; i < creations; ++i) {
        // Taken by value because the entry is removed further down while its type and name are
        // still in use. Index 0 is the oldest request.
        const ResourceRef ref = aPreloadInFlight[0];
        // An unfinished fetch at the head ends the step, even if later ones are ready, so
        // resources are created in the order they were requested.
        if (!Preloading_ResourceRef_Preload(ref)) return;
        files.Update();
        Timer timer;
        timer.Reset();
        String fullName = packName;
        fullName += ref.sName;
        Resource* resource = factory->GetResource(static_cast<Resource::Type>(ref.iType), fullName, String(), false);
        // Removed whether or not the creation worked: a resource that cannot be made is skipped
        // rather than tried again at each step, and it leaves the pending count.
        aPreloadInFlight.RemoveAt(0);
        if (!resource) continue;
        timer.Update();
        // The type comes from a file and indexes two fixed arrays, hence the range check.
        if (ref.iType < kPreloadStatisticsCount) {
            ++aPreloadFileCounts[ref.iType];
            aPreloadSeconds[ref.iType] += timer.GetElapsed();
        }
        // The reference from GetResource is kept by the array until StopPreloading; if the array
        // cannot take it, it is given back here.
        if (aPreloadHeldResources.Add(resource) == kInvalidIndex) resource->Release();
        if (EndsCreationStep(ref.iType)) return;
    }
}

void Scene::RefillPreloadingResources(FileManager& files) {
    // Twice the step size is kept in flight, so the next step has requests to draw on. With a step
    // size of 4 the limit is 8: if 6 are in flight and 20 waiting, two more are started.
    const u32 ahead = 2 * iPreloadStepSize;
    const u32 count = aPreloadResources.GetCount();
    const u32 starts = ahead < count ? ahead : count;
    for (u32 i = 0; i < starts && aPreloadInFlight.GetCount() < ahead; ++i) {
        const u32 last = aPreloadResources.GetCount() - 1;
        const ResourceRef ref = aPreloadResources[last];
        // The result is not needed here, as CreatePreloadedResources asks again before it creates
        // the resource. One that needs no fetch goes through the same queue and is ready when
        // first asked about.
        Preloading_ResourceRef_Preload(ref);
        aPreloadInFlight.Add(ref);
        aPreloadResources.RemoveAt(last);
        files.Update();
    }
}

// Asks for the resource's file if need be and tells whether creation may go ahead. True means
// there is nothing to wait for: the file is fetched or rejected, the resource is already loaded,
// or no single file can be named. False means a fetch is running or has just been requested, so
// the caller must ask again.
bool Scene::Preloading_ResourceRef_Preload(const ResourceRef& ref) {
    Kernel* kernel = Kernel::GetInstance();
    ResourceFactory* factory = kernel->GetResourceFactory();
    FileManager* files = kernel->GetFileManager();
    if (!factory || !files) return true;
    const Resource::Type type = static_cast<Resource::Type>(ref.iType);
    String fullName = kernel->GetPackName();
    fullName += ref.sName;
    const bool loaded = factory->IsResourceLoaded(type, fullName, String());
    const u32 extensions = ResourceFactory::GetResourceTypeExtensionCount(type);
    // The base path's folder: a type the factory does not know says so, and has no file to fetch.
    if (extensions == 0) ResourceFactory::GetResourceTypeFolder(type);
    auto pathWith = [&](u32 extension) {
        return Resource::BuildFilePath(kernel->GetWorkPath(), kernel->GetPackName(), type, ref.sName,
                                       ResourceFactory::GetResourceTypeExtension(type, extension));
    };
    String path;
    if (extensions == 1 && !loaded) {
        path = pathWith(0);
    } else {
        // With several possible extensions the file is looked for only in runtime mode. Exactly
        // one candidate must exist: if two are found, the search stops and nothing is fetched
        // ahead, since it is not known here which one the creation would open.
        if (loaded || kernel->GetMode() != Kernel::kModeRuntime) return true;
        u32 found = 0;
        for (u32 extension = 0; extension < extensions && found < 2; ++extension) {
            String candidate = pathWith(extension);
            if (File::GetCRC(candidate) == 0) continue;
            if (found++ == 0) path = candidate;
        }
        if (found != 1) return true;
    }
    if (files->IsFileRejected(path)) return true;
    if (files->IsFilePreloading(path)) return false;
    if (files->IsFilePreloaded(path)) return true;
    files->PreloadFile(path);
    return false;
}

// Compares loading priorities only, so the order of entries with equal priority is left open by
// qsort.
int Scene::Preloading_ResourceRef_SortFunc(const void* a, const void* b) {
    const u8 priorityA = ResourceFactory::GetResourceTypeLoadingPriority(
        static_cast<Resource::Type>(static_cast<const ResourceRef*>(a)->iType));
    const u8 priorityB = ResourceFactory::GetResourceTypeLoadingPriority(
        static_cast<Resource::Type>(static_cast<const ResourceRef*>(b)->iType));
    return priorityA < priorityB ? -1 : priorityA > priorityB ? 1 : 0;
}

// Brings the preloading state back to idle and gives up the references held. With releaseModels
// false the held models survive, but the list of their names does not, so HoldPreloadedModels has
// to run before this call to have any effect.
void Scene::StopPreloading(bool releaseModels) {
    for (Resource* resource : aPreloadHeldResources) resource->Release();
    aPreloadHeldResources.RemoveAll(true);
    aPreloadInFlight.RemoveAll(true);
    aPreloadResources.RemoveAll(true);
    oPreloadListed.RemoveAll();
    aPreloadModels.RemoveAll(true);
    aPreloadModelNames.RemoveAll(true);
    sPreloadPath.Empty();
    // The scene file stays open after its resource list has been read, so it may still need
    // closing here.
    if (oFile.IsOpened()) oFile.Close();
    if (releaseModels) {
        for (ObjectModel* model : aPreloadHeldModels) model->Release();
        aPreloadHeldModels.RemoveAll(true);
    }
    iPreloadSorted = 0;
    iPreloadStepSize = 1;
    bPreloadFailed = false;
}

// Uses the untouched name list, because aPreloadModels has been emptied by the steps. Each model
// stored keeps the reference obtained here until StopPreloading(true); one that cannot be stored
// is released at once, and without a factory nothing is held.
void Scene::HoldPreloadedModels() {
    ObjectModelFactory* factory = ObjectModel::GetFactory();
    for (u32 i = 0; factory && i < aPreloadModelNames.GetCount(); ++i) {
        ObjectModel* model = factory->GetObjectModel(aPreloadModelNames[i], String());
        if (model && aPreloadHeldModels.Add(model) == kInvalidIndex) model->Release();
    }
}

void Scene::LogPreloadingStatistics() const {
    Log::Message(Log::kCategoryLoadSave, "Preloading statistics:");
    u32 totalFiles = 0;
    float totalSeconds = 0.0f;
    for (u32 type = 0; type < kPreloadStatisticsCount; ++type) {
        // Types with no created resource get no line, and the total is left out when there are
        // none at all.
        if (aPreloadFileCounts[type] == 0) continue;
        String column(ResourceFactory::GetResourceTypeFolder(static_cast<Resource::Type>(type)));
        // Slashes in the folder name are shown as colons, then blanks pad it to 16 characters. The
        // total line's label has the same width, so the figures stand in one column.
        column.Replace('/', ':');
        while (column.GetCharCount() < kStatisticsColumn) column += ' ';
        Log::MessageF(Log::kCategoryLoadSave, "- %s%4d files, %.2f seconds", column.GetText(),
                      static_cast<int>(aPreloadFileCounts[type]), static_cast<double>(aPreloadSeconds[type]));
        totalFiles += aPreloadFileCounts[type];
        totalSeconds += aPreloadSeconds[type];
    }
    if (totalFiles)
        Log::MessageF(Log::kCategoryLoadSave, "- Total:          %4d files, %.2f seconds", static_cast<int>(totalFiles),
                      static_cast<double>(totalSeconds));
}

}  // namespace EngineCore
}  // namespace Velmora
