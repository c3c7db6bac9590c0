// Shared pieces of the fuzz targets.
#include "tests/fuzz/FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace Fuzz {

using EngineCore::Kernel;
using EngineCore::String;

u8 InputCursor::TakeU8() {
    if (iSize == 0) return 0;
    --iSize;
    return *pData++;
}

u16 InputCursor::TakeU16() {
    const u16 low = TakeU8();
    return static_cast<u16>(low | TakeU8() << 8);
}

u32 InputCursor::TakeU32() {
    const u32 low = TakeU16();
    return low | static_cast<u32>(TakeU16()) << 16;
}

namespace {

void Quiet(int, const char*) {}

void RemoveScratchFolder() {
    const std::string command = "rm -rf '" + ScratchFolder() + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", ScratchFolder().c_str());
}

bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

void SilenceLog() {
    EngineCore::Log::SetMessageCallback(Quiet);
    EngineCore::Log::SetWarningCallback(Quiet);
    EngineCore::Log::SetErrorCallback(Quiet);
}

EngineCore::Game* StartCurrentGame() {
    EngineCore::Game* game = EngineCore::Game::Create();
    if (!game) return nullptr;
    Kernel::GetInstance()->SetCurrentGame(game);
    game->Release();
    return game;
}

void MakeHUDHandles(EngineCore::AIStack& stack, EngineCore::GamePlayer& user) {
    using EngineCore::AIStack;
    using EngineCore::HUDElement;
    EngineCore::HUDTree* hud = user.GetHUDTree();
    if (!hud) return;
    HUDElement* container = hud->CreateElement(HUDElement::kTypeContainer, nullptr);
    HUDElement* button = hud->CreateElement(HUDElement::kTypeButton, nullptr);
    if (container && button) container->ContainerAddChild(button);
    stack.CreateTemporaryHandle(AIStack::kHandleHUDComponent, container, false);
    stack.CreateTemporaryHandle(AIStack::kHandleHUDComponent, button, false);
    stack.CreateTemporaryHandle(AIStack::kHandleHUDAction, hud->CreateAction(nullptr), false);
    stack.CreateTemporaryHandle(AIStack::kHandleHUDTimer, hud->CreateTimer(nullptr), false);
}

void MakeHUDListHandles(EngineCore::AIStack& stack, EngineCore::GamePlayer& user) {
    using EngineCore::AIStack;
    using EngineCore::HUDElement;
    EngineCore::HUDTree* hud = user.GetHUDTree();
    if (!hud) return;
    HUDElement* list = hud->CreateElement(HUDElement::kTypeList, nullptr);
    HUDElement* label = hud->CreateElement(HUDElement::kTypeLabel, nullptr);
    if (list && label) {
        list->ListAddItem(EngineCore::String("a"), nullptr);
        list->ListAddItem(EngineCore::String("b"), nullptr);
        list->ListSetItemChildAt(1, 1, label);
    }
    stack.CreateTemporaryHandle(AIStack::kHandleHUDComponent, list, false);
    stack.CreateTemporaryHandle(AIStack::kHandleHUDComponent, label, false);
}

void MakeHUDMediaHandles(EngineCore::AIStack& stack, EngineCore::GamePlayer& user) {
    using EngineCore::HUDElement;
    EngineCore::HUDTree* hud = user.GetHUDTree();
    if (!hud) return;
    for (const HUDElement::Type type :
         {HUDElement::kTypeMovie, HUDElement::kTypeProgress, HUDElement::kTypeSlider, HUDElement::kTypePixelMap})
        stack.CreateTemporaryHandle(EngineCore::AIStack::kHandleHUDComponent, hud->CreateElement(type, nullptr), false);
}

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        // Files written back by the engine are synced to disk: in memory that costs nothing.
        std::string pattern =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm/velmora-fuzz-XXXXXX" : "/tmp/velmora-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    static const bool removedAtExit = std::atexit(RemoveScratchFolder) == 0;
    (void)removedAtExit;
    return folder;
}

std::string WriteScratchFile(const std::string& relative, const void* data, size_t size) {
    const std::string path = ScratchFolder() + "/" + relative;
    if (!MakeFolders(path)) return std::string();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string();
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written ? path : std::string();
}

void InitialiseProcess() {
    EngineCore::Log::Init();
    EngineCore::Crc32::Init();
    ScratchFolder();
}

namespace {
// The host function "h" that inputs may call: it answers its arguments as they came (strings still
// pointing at the caller's text) and says it wrote as many results as its first number, when that
// is one, or as it was given.
int AnswerArguments(int argc, const KVEX::AIVariable* args, KVEX::AIVariable* results) {
    for (int i = 0; i < argc; ++i) results[i] = args[i];
    if (argc > 0 && args[0].iTag == KVEX::AIVariable::kTagNumber && args[0].fNumber > -1e9f && args[0].fNumber < 1e9f)
        return static_cast<int>(args[0].fNumber);
    return argc;
}
const KVEX::AIFunction kAnswerArguments = {"h", &AnswerArguments};
}  // namespace

Kernel* StartKernel() {
    // Starting a kernel fills its object pool, far too slow to do for every input: one kernel
    // serves the whole process, and each input must leave it as it found it.
    Kernel* kernel = Kernel::GetInstance();
    if (!kernel->Init(Kernel::kModeRuntime)) {
        std::fprintf(stderr, "the kernel did not start\n");
        std::abort();
    }
    kernel->SetWorkPath(String(ScratchFolder().c_str()));
    // Inputs may ask to open URLs: they reach a callback that opens nothing.
    kernel->SetOpenURLCallback([](const String&, const String&, void*) {}, nullptr);
    if (!kernel->GetClientFunction(String("h"))) kernel->RegisterClientFunction(String("h"), &kAnswerArguments);
    return kernel;
}

namespace {
KernelScope::Counts CountKernelContent(Kernel& kernel) {
    KernelScope::Counts counts;
    if (kernel.GetObjectFactory()) counts.iObjects = kernel.GetObjectFactory()->GetPoolUsedCount();
    if (kernel.GetObjectModelFactory()) counts.iModels = kernel.GetObjectModelFactory()->GetObjectModelCount();
    if (EngineCore::SceneFactory* scenes = kernel.GetSceneFactory())
        counts.iScenes = scenes->GetTemporarySceneCount() + scenes->GetPersistentSceneCount();
    return counts;
}
}  // namespace

KernelScope::KernelScope() {
    Kernel* kernel = StartKernel();
    oBefore = CountKernelContent(*kernel);
    if (EngineCore::ResourceFactory* factory = kernel->GetResourceFactory()) factory->GetTemporaryResources(aKept);
}

KernelScope::~KernelScope() {
    Kernel* kernel = Kernel::GetInstance();
    const Counts after = CountKernelContent(*kernel);
    if (after.iObjects != oBefore.iObjects || after.iModels != oBefore.iModels || after.iScenes != oBefore.iScenes) {
        std::fprintf(stderr, "left behind after the input: %d objects, %d models, %d scenes\n",
                     static_cast<int>(after.iObjects - oBefore.iObjects),
                     static_cast<int>(after.iModels - oBefore.iModels),
                     static_cast<int>(after.iScenes - oBefore.iScenes));
        std::abort();
    }
    EngineCore::ResourceFactory* factory = kernel->GetResourceFactory();
    if (!factory) return;
    // Loads that went on in the background (decoded sounds, JPEG pictures) finish in the next
    // frames, as the engine's frame would finish them; the pending list holds them until then.
    while (factory->FlushLoadPendingResources() > 0) usleep(100);
    // Resources a load registered stay with the factory by design; the next input starts without.
    // The temporary resources listed before the input belong to the kernel (its renderer's
    // materials and meshes, whose one reference the renderer holds): they leave the list while
    // the rest is released, and come back to it. Only those still listed are taken out, so none
    // that went during the input is touched.
    EngineCore::Array<EngineCore::Resource*, EngineCore::Memory::kCategoryResources> listed;
    factory->GetTemporaryResources(listed);
    EngineCore::Array<EngineCore::Resource*, EngineCore::Memory::kCategoryResources> kept;
    for (EngineCore::Resource* resource : listed)
        if (aKept.Find(resource) != EngineCore::kInvalidIndex) kept.Add(resource);
    for (EngineCore::Resource* resource : kept) factory->RemoveTemporaryResource(resource);
    factory->ReleaseAllResources();
    for (EngineCore::Resource* resource : kept) factory->AddTemporaryResource(resource);
}

MemoryFile::MemoryFile(const void* data, size_t size) {
    const std::string path = ScratchFolder() + "/record";
    if (!oFile.OpenForSave(path.c_str(), true, static_cast<u32>(size))) return;
    if (size > 0) oFile.WriteBuffer(data, 1, static_cast<u32>(size));
    oFile.SetPosition(0);
}

MemoryFile::MemoryFile(u32 reserve) {
    const std::string path = ScratchFolder() + "/record";
    oFile.OpenForSave(path.c_str(), true, reserve);
}

bool AnimateCallTarget(EngineCore::Object* object) {
    using namespace EngineCore;
    AnimClip* clip = nullptr;
    AnimBank* bank = nullptr;
    bool made = object && object->CreateAnimController() && AnimClip::Create(&clip) && AnimBank::Create(&bank) &&
                clip->AddChannel(String("Hips"));
    AnimChannel* channel = made ? &clip->GetChannelAt(0) : nullptr;
    AnimCurve* curve = channel && channel->AddTrack(AnimTrack::kTypeRotation)
                           ? channel->EditTrackCurve(AnimTrack::kTypeRotation)
                           : nullptr;
    made = curve != nullptr;
    if (made) {
        curve->SetKeyType(AnimCurve::kKeyTypeQuaternion);
        made = curve->AddKey(0, Quaternion()) && curve->AddKey(4, Quaternion()) && clip->ComputeKeyFrameRange() &&
               bank->SetClip(0, clip);
    }
    if (made) object->GetAnimController()->SetAnimBank(bank);
    if (clip) clip->Release();
    if (bank) bank->Release();
    return made;
}

namespace {
// Two unindexed subsets of 3 and 4 vertices.
void AddVertexSubsets(EngineCore::GFXMesh* mesh) {
    using namespace EngineCore;
    for (u32 count : {3u, 4u}) {
        GFXVertexBuffer* vertices = nullptr;
        GFXMeshSubset* subset = mesh->CreateSubset();
        if (subset && GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageStatic,
                                              0, count, &vertices))
            subset->SetVB(vertices);
        if (vertices) vertices->Release();
    }
    mesh->ComputeBoundingVolumes();
}

// A mesh instance on the object's shape block showing a mesh of two subsets, a material on the
// first, so that the shape rows get past the shape path and the subset bound.
void GiveCallTargetShape(EngineCore::Object* object) {
    using namespace EngineCore;
    auto* shape = static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    GFXMesh* mesh = nullptr;
    if (!shape || !GFXMesh::Create(&mesh)) return;
    AddVertexSubsets(mesh);
    GFXMaterial* material = nullptr;
    if (shape->CreateMeshInstance(mesh) && GFXMaterial::Create(&material))
        shape->GetMeshInstance()->SetMaterial(0, material);
    if (material) material->Release();
    mesh->Release();
}
}  // namespace

void RegisterShapeResources() {
    using namespace EngineCore;
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    if (!resources) return;
    resources->CreatePersistantResource(Resource::kTypeMaterial, String("Stone"));
    GFXMesh* mesh = static_cast<GFXMesh*>(resources->CreatePersistantResource(Resource::kTypeMesh, String("Rock")));
    if (mesh) AddVertexSubsets(mesh);
}

EngineCore::Object* CreateCallTargetObject() {
    using namespace EngineCore;
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(
        Object::kTypeCamera | Object::kTypeSfx | Object::kTypeShape, 0x1234);
    // With a sound controller whose bank holds one sound without samples under ID 1 (ID 0 a gap), so
    // that the sound rows reach the controller's channel slots and the bank's limit.
    if (object && object->CreateSoundController()) {
        SoundBank* bank = nullptr;
        SNDSound* sound = nullptr;
        if (SoundBank::Create(&bank) && SNDSound::Create(&sound) && bank->SetSound(1, sound)) {
            bank->ComputeSoundIDLimit();
            object->GetSoundController()->SetSoundBank(bank);
        }
        if (sound) sound->Release();
        if (bank) bank->Release();
    }
    auto* sfx = object ? static_cast<ObjectSfxAttributes*>(object->GetAttributes(Object::kTypeSfx)) : nullptr;
    GFXParticleSystem* system = nullptr;
    if (sfx && GFXParticleSystem::Create(&system)) {
        sfx->CreateParticleEmitter(system);
        system->Release();
    }
    GFXPolygonTrail* trail = nullptr;
    if (sfx && GFXPolygonTrail::Create(&trail)) {
        sfx->CreatePolygonTrail(trail);
        trail->Release();
    }
    if (sfx) {
        sfx->AddParticleAttractorField(GFXParticleAttractorField::kShapeTypePoint);
        sfx->AddParticleVortexField();
        sfx->AddParticleTurbulenceField();
    }
    // And it plays a bank, so that the animation rows act on it too, and shows a mesh.
    AnimateCallTarget(object);
    if (object) GiveCallTargetShape(object);
    return object;
}

namespace {
void AppendBytes(std::string& record, const void* value, size_t size) {
    record.append(static_cast<const char*>(value), size);
}
}  // namespace

EngineCore::Object* CreateCallTargetWalker(EngineCore::Scene* scene) {
    using namespace EngineCore;
    SceneNavigationManager* grid = scene ? scene->GetNavigationManager() : nullptr;
    if (!grid) return nullptr;
    // Version 5, spacing 1, 16 nodes each with flags 0, its position and eight empty links, no
    // lookup table: the load remeshes and links them.
    std::string record(1, char(5));
    const float precision = 1.0f;
    const u32 count = 16, none = SceneNavigationManager::kNoNode, noTable = 0;
    const u16 flags = 0;
    AppendBytes(record, &precision, 4);
    AppendBytes(record, &count, 4);
    for (u32 i = 0; i < count; ++i) {
        const float position[3] = {float(i / 4), 0.0f, float(i % 4)};
        AppendBytes(record, &flags, 2);
        AppendBytes(record, position, sizeof(position));
        for (int link = 0; link < 8; ++link) AppendBytes(record, &none, 4);
    }
    AppendBytes(record, &noTable, 4);
    MemoryFile file(record.data(), record.size());
    if (!file.IsOpened() || !grid->Load(file.Get())) return nullptr;
    Object* walker = scene->CreateObject(Object::kTypeDummy);
    if (!walker || !walker->CreateNAVController()) return nullptr;
    walker->GetNAVController()->SetNearestCurrentNode();
    return walker;
}

EngineCore::Object* FindCallTargetWalker(EngineCore::Scene* scene) {
    for (EngineCore::u32 i = 0; scene && i < scene->GetObjectCount(); ++i)
        if (scene->GetObjectAt(i)->GetNAVController()) return scene->GetObjectAt(i);
    return nullptr;
}

EngineCore::GFXMesh* CreateCallTargetMesh() {
    using namespace EngineCore;
    using M = AIScriptAPIMesh;
    GFXMesh* mesh = nullptr;
    if (!GFXMesh::Create(&mesh)) return nullptr;
    M::AddSubset(mesh);
    M::CreateSubsetVertexBuffer(mesh, 0, 4);
    M::CreateSubsetIndexBuffer(mesh, 0, 0, 6, false, 1.0f);
    M::CreateSubsetIndexBuffer(mesh, 0, 1, 3, true, 0.5f);
    return mesh;
}

}  // namespace Fuzz
}  // namespace Velmora
