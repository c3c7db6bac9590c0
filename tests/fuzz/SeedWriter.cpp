// Writes the seeds of the fuzz targets that come from the engine's own save paths: script values,
// object records (with dynamics and animation sections), model files, material files, scene files, sector sections, vertex and index buffer records,
// packs of every format version (as written and in the clear), the compressed blocks inside them,
// and pack writer inputs; and the AI model files and particle system and trail files of the tests' file
// writers, the mesh files of the mesh tests' writer, and the older buffer record forms that the
// engine no longer writes. Usage:
// FuzzSeedWriter <folder>; each target's seeds go to <folder>/<target>/.
// The animation curve record target's seeds come from the curve tests' record writer, and the
// animation clip and bank targets' from the clip and bank file writer.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Sound/SNDMusic.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/PakFormat.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshFileWriter.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PackScrambling.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/AnimClipFileWriter.h"
#include "tests/support/AnimCurveRecordWriter.h"
#include "tests/support/ParticleFileWriter.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/HUDTemplateFileWriter.h"
#include "tests/support/TerrainRecordWriter.h"
#include "tests/support/TrailFileWriter.h"
#include "tools/ypktool/PackWriter.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::MemoryFile;
using Velmora::Tools::PackWriter;

namespace {

std::string gRoot;
bool gFailed = false;

void Write(const std::string& target, const std::string& name, const void* data, size_t size) {
    mkdir((gRoot + "/" + target).c_str(), 0755);
    const std::string path = gRoot + "/" + target + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        gFailed = true;
    }
}

void Write(const std::string& target, const std::string& name, const std::vector<u8>& bytes) {
    Write(target, name, bytes.data(), bytes.size());
}

std::vector<u8> StreamOf(MemoryFile& file) {
    const Buffer& stream = file.Get().GetStream();
    return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetSize());
}

std::vector<u8> ReadWholeFile(const std::string& path) {
    std::vector<u8> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    u8 chunk[65536];
    for (size_t read; (read = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + read);
    std::fclose(file);
    return bytes;
}

const u32 kTypes[] = {Object::kTypeDummy,    Object::kTypeCamera,    Object::kTypeGroup,    Object::kTypeLight,
                      Object::kTypeSfx,      Object::kTypeShape,     Object::kTypeSensor,   Object::kTypeOccluder,
                      Object::kTypeCollider, Object::kTypeReflector, Object::kTypeProjector};

void Place(Object* object, u32 index) {
    object->GetTransform().SetTranslation(
        Vector3(static_cast<float>(index % 5) * 7.0f, static_cast<float>(index % 3) * 5.0f, index * 3.0f),
        kGlobalSpace);
    object->Update(true);
}

void WriteObjectRecords() {
    ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
    for (u32 i = 0; i < sizeof(kTypes) / sizeof(kTypes[0]); ++i) {
        Object* object = factory->CreateObject(kTypes[i], 10 + i);
        if (!object) continue;
        Place(object, i);
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        if (object->Save(file.Get())) Write("ObjectRecord", "type-" + std::to_string(kTypes[i]), StreamOf(file));
        object->Release();
    }
}

// Objects carrying a dynamics section: a sphere, a capsule of infinite mass and a composite body
// of each shape kind (with an axis out of range), offset and given collision bits.
void WriteDynamicsRecords() {
    ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
    for (u32 kind = DYNController::kBodySphere; kind <= DYNController::kBodyComposite; ++kind) {
        Object* object = factory->CreateObject(Object::kTypeDummy, 50 + kind);
        if (!object || !object->CreateDYNController()) {
            if (object) object->Release();
            continue;
        }
        DYNController* controller = object->GetDYNController();
        if (kind == DYNController::kBodySphere) controller->CreateSphereBody(0.5f);
        if (kind == DYNController::kBodyBox) controller->CreateBoxBody(Vector3(1.0f, 2.0f, 0.5f));
        if (kind == DYNController::kBodyCapsule) {
            controller->CreateCapsuleBody(0.25f, 1.5f, DYNController::kAxisX);
            controller->SetMass(DYNController::kInfiniteMass);
        }
        if (kind == DYNController::kBodyComposite) {
            controller->CreateCompositeBody();
            controller->AddCompositeBodySphereGeom(Vector3(-1.0f, 0.0f, 0.0f), 0.5f);
            controller->AddCompositeBodyBoxGeom(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.5f, 0.5f, 0.5f));
            controller->AddCompositeBodyCapsuleGeom(Vector3(0.0f, 1.0f, 0.0f), 0.25f, 1.0f, 5);
            controller->FinalizeCompositeBody();
        }
        controller->SetBodyOffset(Vector3(0.0f, 0.5f, 0.0f));
        controller->SetCollisionBits(0x3, 0x5);
        Place(object, kind);
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        if (object->Save(file.Get())) Write("ObjectRecord", "dynamics-" + std::to_string(kind), StreamOf(file));
        object->Release();
    }
}

// An object carrying an emitter of the particle system "Fire", which the object record fuzzer
// registers: the whole record, and the record cut at every length inside the emitter's record.
void WriteSfxRecords() {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeSfx, 40);
    Resource* fire = resources->CreatePersistantResource(Resource::kTypeParticleSystem, String("Fire"));
    ObjectSfxAttributes* sfx =
        object ? static_cast<ObjectSfxAttributes*>(object->GetAttributes(Object::kTypeSfx)) : nullptr;
    GFXParticleSystemInstance* emitter =
        sfx && fire ? sfx->CreateParticleEmitter(static_cast<GFXParticleSystem*>(fire)) : nullptr;
    if (emitter) {
        emitter->SetPosition(Vector3(0.0f, 1.5f, 0.0f));
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        if (object->Save(file.Get())) {
            const std::vector<u8> bytes = StreamOf(file);
            Write("ObjectRecord", "sfx-emitter", bytes);
            // The emitter's record: a section of the version, the name, the position and the
            // orientation, just before the trail count that closes the sfx section.
            const std::vector<u8> name = Velmora::Test::RecordBytes().Str("Fire").Get();
            const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
            const size_t sectionHeader = 4 + 1;
            if (found != bytes.end() && static_cast<size_t>(found - bytes.begin()) >= sectionHeader) {
                const size_t first = static_cast<size_t>(found - bytes.begin()) - sectionHeader;
                const size_t last = first + sectionHeader + name.size() + 12 + 16;
                for (size_t size = first; size <= last && size < bytes.size(); ++size)
                    Write("ObjectRecord", "sfx-emitter-cut-" + std::to_string(size),
                          std::vector<u8>(bytes.begin(), bytes.begin() + size));
            }
        }
    }
    if (object) object->Release();
}

// An object carrying a trail of "Wake", which the object record fuzzer registers: the whole
// record, and the record cut at every length inside the trail's record.
void WriteTrailRecords() {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeSfx, 41);
    Resource* wake = resources->CreatePersistantResource(Resource::kTypeTrail, String("Wake"));
    ObjectSfxAttributes* sfx =
        object ? static_cast<ObjectSfxAttributes*>(object->GetAttributes(Object::kTypeSfx)) : nullptr;
    GFXPolygonTrailInstance* trail =
        sfx && wake ? sfx->CreatePolygonTrail(static_cast<GFXPolygonTrail*>(wake)) : nullptr;
    if (trail) {
        trail->SetAnchor0(Vector3(0.0f, 0.5f, 0.0f));
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        if (object->Save(file.Get())) {
            const std::vector<u8> bytes = StreamOf(file);
            Write("ObjectRecord", "sfx-trail", bytes);
            // The trail's record: a section of the version, the name and the two anchors.
            const std::vector<u8> name = Velmora::Test::RecordBytes().Str("Wake").Get();
            const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
            const size_t sectionHeader = 4 + 1;
            if (found != bytes.end() && static_cast<size_t>(found - bytes.begin()) >= sectionHeader) {
                const size_t first = static_cast<size_t>(found - bytes.begin()) - sectionHeader;
                const size_t last = first + sectionHeader + name.size() + 12 + 12;
                for (size_t size = first; size <= last && size < bytes.size(); ++size)
                    Write("ObjectRecord", "sfx-trail-cut-" + std::to_string(size),
                          std::vector<u8>(bytes.begin(), bytes.begin() + size));
            }
        }
    }
    if (object) object->Release();
}

// Shape objects whose mesh instances use the mesh "Rock" and the material "Stone" that the
// object record and scene file fuzzers register, with vertex colours, lightmap coordinates and
// masks: the record, the record cut at every length from the instance record on, and a scene of
// such shapes.
bool GiveMeshInstance(Object* object, GFXMesh* mesh, GFXMaterial* material, u32 seed) {
    ObjectShapeAttributes* shape = static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    if (!shape || !shape->CreateMeshInstance(mesh)) return false;
    GFXMeshInstance* instance = shape->GetMeshInstance();
    instance->SetMeshOptions(0x41 + seed);
    instance->SetOpacity(static_cast<u8>(200 - seed));
    instance->SetLightMask(static_cast<u16>(3 + seed));
    instance->SetProjectorMask(5);
    instance->SetMaterial(0, material);
    instance->SetMaterial(1, material);
    const u32 counts[] = {3, 4};
    for (u32 i = 0; i < 2; ++i) {
        GFXVertexBuffer* colors = nullptr;
        GFXVertexBuffer* uvs = nullptr;
        if (GFXVertexBuffer::Create(GFXVertexBuffer::kFormatColor, GFXVertexBuffer::kUsageStatic, 0, counts[i],
                                    &colors) &&
            colors->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
            for (u32 b = 0; b < counts[i] * 4; ++b) colors->GetLockPointer()[b] = static_cast<u8>(b * 37 + seed);
            colors->Unlock();
            instance->SetColorVB(i, colors);
        }
        if (GFXVertexBuffer::Create(GFXVertexBuffer::kFormatTex, GFXVertexBuffer::kUsageStatic, 0, counts[i], &uvs))
            instance->SetLightMapVB(i, uvs);
        if (colors) colors->Release();
        if (uvs) uvs->Release();
    }
    return true;
}

void WriteShapes() {
    Velmora::Fuzz::RegisterShapeResources();
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    GFXMesh* mesh = static_cast<GFXMesh*>(resources->SearchResource(Resource::kTypeMesh, String("Rock"), String()));
    GFXMaterial* material =
        static_cast<GFXMaterial*>(resources->SearchResource(Resource::kTypeMaterial, String("Stone"), String()));
    if (!mesh || !material) return;
    // Drawn with vertex colours and the lightmap, so that saving keeps both.
    material->SetPreLightingReceiver(true);
    material->SetPreLightingType(GFXMaterial::kPreLightingType3);

    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeShape, 50);
    if (object && GiveMeshInstance(object, mesh, material, 0)) {
        Place(object, 2);
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        if (object->Save(file.Get())) {
            const std::vector<u8> bytes = StreamOf(file);
            Write("ObjectRecord", "shape-instance", bytes);
            // The instance record starts with its mesh options, just after the shape's flags byte.
            const std::vector<u8> options = Velmora::Test::RecordBytes().U8(0x2).U32(0x41).Get();
            const auto found = std::search(bytes.begin(), bytes.end(), options.begin(), options.end());
            for (size_t size = static_cast<size_t>(found - bytes.begin()); found != bytes.end() && size < bytes.size();
                 ++size)
                Write("ObjectRecord", "shape-instance-cut-" + std::to_string(size),
                      std::vector<u8>(bytes.begin(), bytes.begin() + size));
        }
    }
    if (object) object->Release();

    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    const std::string path = Velmora::Fuzz::ScratchFolder() + "/shapes.scn";
    if (!scene) return;
    scene->SetName(String("Seed"));
    for (u32 i = 0; i < 4; ++i) {
        Object* shape = scene->CreateObject(Object::kTypeShape);
        if (shape && GiveMeshInstance(shape, mesh, material, i)) Place(shape, i);
    }
    if (scene->Save(String(path.c_str()))) Write("SceneFile", "shapes.scn", ReadWholeFile(path));
    // The same shapes with lightmaps of every format, an unknown one and one without pixels.
    SceneLightmapManager* lightmaps = scene->GetLightmapManager();
    std::vector<u8> pixels(8 * 4 * 3);
    for (size_t b = 0; b < pixels.size(); ++b) pixels[b] = static_cast<u8>(b * 73 + 5);
    for (u32 i = 0; lightmaps && i < scene->GetObjectCount(); ++i) {
        const u32 formats[] = {SceneLightmapManager::kFormatRGB24, SceneLightmapManager::kFormatRGB565,
                               SceneLightmapManager::kFormatLuminance8, 7};
        lightmaps->AddLightmap(scene->GetObjectAt(i)->GetID(),
                               static_cast<SceneLightmapManager::LightmapFormat>(formats[i % 4]), 8, 4,
                               i == 3 ? nullptr : pixels.data());
    }
    if (lightmaps && scene->Save(String(path.c_str()))) Write("SceneFile", "lightmaps.scn", ReadWholeFile(path));
    scene->Release();
}

// An object with a sound controller on the bank "Bank", which the object record fuzzer registers.
void WriteSoundControllerRecord() {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 30);
    Resource* bank = resources->CreatePersistantResource(Resource::kTypeSoundBank, String("Bank"));
    if (object && bank && object->CreateSoundController()) {
        SoundController* controller = object->GetSoundController();
        controller->SetSoundBank(static_cast<SoundBank*>(bank));
        controller->EnableDistanceAttenuation(true);
        controller->EnableDopplerEffect(true);
        controller->SetAttenuationReferenceDistance(3.0f);
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        if (object->Save(file.Get())) Write("ObjectRecord", "sound-controller", StreamOf(file));
    }
    if (object) object->Release();
}

// An object playing the animation bank "Knight", which the object record fuzzer registers: the
// whole record, the record cut at every length inside the animation section, and the section's
// bank name given a length far beyond the record.
void WriteAnimationControllerRecords() {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 35);
    Resource* bank = resources->CreatePersistantResource(Resource::kTypeAnimBank, String("Knight"));
    if (object && bank && object->CreateAnimController()) {
        AnimController* controller = object->GetAnimController();
        controller->SetAnimBank(static_cast<AnimBank*>(bank));
        controller->SetObjectChannel(String("Root"));
        controller->SetFlags(AnimController::kFlagPlaybackEnabled | AnimController::kFlagObjectIncrementalTranslation);
        controller->SetUpdateIntervals(0.0f, 0.1f, 0.5f, 0.1f);
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        if (object->Save(file.Get())) {
            std::vector<u8> bytes = StreamOf(file);
            Write("ObjectRecord", "animation-controller", bytes);
            // The section: its size, the bank name, the channel name, the flags and four floats.
            const std::vector<u8> name = Velmora::Test::RecordBytes().Str("Knight").Get();
            const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
            if (found != bytes.end() && found - bytes.begin() >= 4) {
                const size_t at = static_cast<size_t>(found - bytes.begin());
                const size_t last = at + name.size() + 8 + 4 + 4 + 16;
                for (size_t size = at - 4; size <= last && size < bytes.size(); ++size)
                    Write("ObjectRecord", "animation-controller-cut-" + std::to_string(size),
                          std::vector<u8>(bytes.begin(), bytes.begin() + size));
                for (size_t i = 0; i < 4; ++i) bytes[at + i] = 0xFF;
                Write("ObjectRecord", "animation-controller-huge-name", bytes);
            }
        }
    }
    if (object) object->Release();
}

// Banks as the engine saves them (sounds "a" and "b", which the bank fuzzer registers) and an
// older file numbering its entries by position.
void WriteSoundBanks() {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    Resource* a = resources->CreatePersistantResource(Resource::kTypeSound, String("a"));
    Resource* b = resources->CreatePersistantResource(Resource::kTypeSound, String("b"));
    SoundBank* bank = nullptr;
    if (a && b && SoundBank::Create(&bank)) {
        bank->SetName(String("Seed"));
        bank->SetSound(0, static_cast<SNDSound*>(a));
        bank->SetSound(7, static_cast<SNDSound*>(b));
        // Saving does not make folders: an empty file in the banks' folder makes it.
        Velmora::Fuzz::WriteScratchFile("Resources/SoundBanks/Seed.snb", "", 0);
        if (bank->Save(String()))
            Write("SoundBank", "saved.snb",
                  ReadWholeFile(Velmora::Fuzz::ScratchFolder() + "/Resources/SoundBanks/Seed.snb"));
        bank->Release();
    }
    Write("SoundBank", "version-1.snb",
          Velmora::Test::RecordBytes().Str("WbX").U8(1).U32(3).Str("a").Str("").Str("b").Get());
    Write("SoundBank", "empty.snb", Velmora::Test::RecordBytes().Str("WbX").U8(2).U32(0).Get());
}

// A skeleton as the engine saves it (a chain below a root, a joint of its own), and a version 1
// file naming its joints and parents.
void WriteSkeletons() {
    GFXSkeleton* skeleton = nullptr;
    if (GFXSkeleton::Create(&skeleton)) {
        skeleton->SetName(String("Seed"));
        const char* names[] = {"Root", "Spine", "Head", "Prop"};
        const char* parents[] = {"", "Root", "Spine", ""};
        for (const char* name : names) skeleton->AddEmptyJoint(String(name));
        for (u32 i = 0; i < 4; ++i) {
            u32 index = 0;
            skeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(names[i])), index);
            GFXSkeleton::Joint& joint = skeleton->GetJointAt(index);
            joint.iParentKey = *parents[i] ? GFXSkeleton::ComputeJointKey(String(parents[i])) : 0;
            joint.vLocalTranslation = Vector3(0.0f, float(i), 0.5f);
            joint.qLocalRotation = Quaternion(0.0f, 0.0f, 0.7071068f, 0.7071068f);
        }
        skeleton->ComputeAbsoluteValues();
        // Saving does not make folders: an empty file in the skeletons' folder makes it.
        Velmora::Fuzz::WriteScratchFile("Resources/Skeletons/Seed.ske", "", 0);
        if (skeleton->Save(String()))
            Write("Skeleton", "saved.ske",
                  ReadWholeFile(Velmora::Fuzz::ScratchFolder() + "/Resources/Skeletons/Seed.ske"));
        skeleton->Release();
    }
    Velmora::Test::RecordBytes body;
    body.Str("Root").Vec3(0, 1, 0).Quat(0, 0, 0, 1).Quat(0, 0, 0, 1).Vec3(1, 1, 1).Str("");
    Velmora::Test::RecordBytes child;
    child.Str("Arm").Vec3(1, 0, 0).Quat(0, 0, 0, 1).Quat(0, 0, 0, 1).Vec3(1, 1, 1).Str("Root");
    Write("Skeleton", "version-1.ske",
          Velmora::Test::RecordBytes().Str("WbX").U8(1).U32(0).U32(2).Section(body).Section(child).Get());
}

// Pixel map files behind the pixel map fuzzer's selector byte: a plain one, one whose size the
// device's limit holds, and one of a later version.
void WritePixelMaps() {
    using Velmora::Test::RecordBytes;
    Write("PixelMapFile", "plain.pmp", RecordBytes().U8(0).Str("WbX").U8(1).U32(0).U16(40).U16(24).Get());
    Write("PixelMapFile", "tall.pmp", RecordBytes().U8(0).Str("WbX").U8(1).U32(7).U16(5).U16(5000).Get());
    Write("PixelMapFile", "version-2.pmp", RecordBytes().U8(0).Str("WbP").U8(2).U32(1).U16(9).U16(9).Get());
}

// Material files behind the material fuzzer's control byte (3: every slot usable): one saved by
// the engine with a source in every slot, the frame-buffer copy and both modifiers, and files of
// older versions with one name in each slot and a modifier record.
void WriteMaterials() {
    using Velmora::Test::RecordBytes;
    GFXMaterial* material = nullptr;
    if (GFXMaterial::Create(&material)) {
        material->SetName(String("Seed"));
        ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
        Resource* texture = factory->CreatePersistantResource(Resource::kTypeTexture, String("Wood"));
        Resource* clip = factory->CreatePersistantResource(Resource::kTypeTextureClip, String("Walk"));
        if (texture && clip) {
            material->SetEffectMap0UseFramebuffer(true);
            material->SetEffectMap1Texture(static_cast<GFXTexture*>(texture));
            material->SetNormalMapTextureClip(static_cast<GFXTextureClip*>(clip));
            material->SetSpecularMapTexture(static_cast<GFXTexture*>(texture));
            material->CreateEffectMap0Modifier();
            material->CreateEffectMap1Modifier();
            material->SetTextureEffectType(GFXMaterial::kEffectParallax);
            Velmora::Fuzz::WriteScratchFile("Resources/Materials/Seed.mat", "", 0);
            if (material->Save(String())) {
                std::vector<u8> bytes = {3};
                const std::vector<u8> saved =
                    ReadWholeFile(Velmora::Fuzz::ScratchFolder() + "/Resources/Materials/Seed.mat");
                bytes.insert(bytes.end(), saved.begin(), saved.end());
                Write("MaterialFile", "saved.mat", bytes);
            }
        }
        for (Resource* resource : {texture, clip}) {
            if (resource) resource->Release();
        }
        material->Release();
    }
    Velmora::Test::RecordBytes wave;
    wave.U8(1).U8(0).U16(0).F32(0.5f).F32(1.0f).F32(0.0f).F32(2.0f);
    for (u32 version : {5u, 8u, 11u, 17u}) {
        RecordBytes file;
        file.U8(3).Str("WbX").U8(version);
        if (version <= 5)
            file.U32(0);
        else
            file.U8(2);
        if (version >= 14) file.F32(0.5f).F32(1.0f).F32(1.0f).F32(1.0f);
        file.U32(0x100 | 0x20000 | 0x4000000 | 0x4 | 0x8);
        for (u32 i = 0; i < 4; ++i) file.U8(0x20 * i).U8(0x40).U8(0x60).U8(0xFF);
        if (version >= 12)
            file.U8(128).U8(255);
        else
            file.F32(0.5f).F32(1.0f);
        if (version >= 11) file.U8(127);
        if (version >= 12) file.U8(0);
        if (version >= 15) file.U8(0);
        if (version >= 17) file.U8(0);
        if (version >= 16) file.F32(1.0f);
        file.U8(0).U8(1).Str("Walk").Str("Mirror").Str("Wood").Str("Wood");
        if (version >= 7) {
            if (version >= 9) file.U8(5);
            if (version >= 10) file.U8(3);
            for (u32 i = 0; i < 5; ++i) file.Bytes(wave.Get());
        }
        Write("MaterialFile", "version-" + std::to_string(version) + ".mat", file.Get());
    }
}

// Script values of every type, a table holding one of each and a table nested in a table.
void WriteScriptValues() {
    AIVariable values[8];
    values[1].SetNumberValue(2.5f);
    values[2].SetStringValue(String("a string value"));
    values[3].SetBooleanValue(true);
    values[4].SetType(AIVariable::kTypeTable);
    values[5].SetObjectValue(0x1234u, 7u);
    values[6].SetType(AIVariable::kTypeHashtable);
    values[7].SetType(AIVariable::kTypeXML);
    AIVariable::Table* table = values[4].GetTableValue();
    for (u32 i = 0; i < 8 && table; ++i) {
        if (i != 4 && table->Add(values[i]) == kInvalidIndex) break;
    }
    AIVariable nested;
    nested.SetType(AIVariable::kTypeTable);
    if (nested.GetTableValue()) nested.GetTableValue()->Add(values[4]);
    for (u32 i = 0; i < 9; ++i) {
        MemoryFile file(4096);
        const AIVariable& value = i < 8 ? values[i] : nested;
        if (value.Save(file.Get())) Write("AIVariable", "type-" + std::to_string(i), StreamOf(file));
    }
}

void WriteModels() {
    ObjectModelFactory* factory = Kernel::GetInstance()->GetObjectModelFactory();
    const std::string path = Velmora::Fuzz::ScratchFolder() + "/model.mdo";
    for (const u32 type : kTypes) {
        ObjectModel* model = factory->CreateObjectModel(type);
        if (!model) continue;
        model->SetName(String("Seed"));
        if (model->SaveToDisk(String(path.c_str())))
            Write("ObjectModel", "type-" + std::to_string(type) + ".mdo", ReadWholeFile(path));
        model->Release();
    }
}

void WriteScenes() {
    SceneFactory* factory = Kernel::GetInstance()->GetSceneFactory();
    const std::string path = Velmora::Fuzz::ScratchFolder() + "/scene.scn";
    for (const u32 objectCount : {0u, 3u, 24u}) {
        Scene* scene = factory->CreateTemporaryScene(nullptr);
        if (!scene) continue;
        scene->SetName(String("Seed"));
        for (u32 i = 0; i < objectCount; ++i) {
            Object* object = scene->CreateObject(kTypes[i % (sizeof(kTypes) / sizeof(kTypes[0]))]);
            if (object) Place(object, i);
        }
        SceneSectorManager* sectors = scene->GetSectorManager();
        if (objectCount > 0 && sectors) {
            sectors->SetMaxDepth(5);
            sectors->Sectorize();
            MemoryFile section(Velmora::Fuzz::kSaveReserve);
            if (sectors->Save(section.Get())) {
                std::vector<u8> bytes = StreamOf(section);
                bytes.insert(bytes.begin(), Scene::kFileVersion);
                Write("SectorSection", "objects-" + std::to_string(objectCount), bytes);
            }
        }
        if (scene->Save(String(path.c_str())))
            Write("SceneFile", "objects-" + std::to_string(objectCount) + ".scn", ReadWholeFile(path));
        scene->Release();
    }
    // A scene with a terrain: a 2 x 2 grid of sampled chunks, its tree and a grass layer.
    if (Scene* hills = factory->CreateTemporaryScene(nullptr)) {
        hills->SetName(String("Seed"));
        if (hills->CreateTerrain()) {
            const std::vector<u8> bytes =
                Velmora::Test::TerrainSectionBytes(Velmora::Test::SampleTerrainSection(), 39).Get();
            MemoryFile section(bytes.data(), bytes.size());
            if (section.IsOpened()) hills->GetTerrain()->Load(section.Get());
            if (hills->Save(String(path.c_str()))) Write("SceneFile", "terrain.scn", ReadWholeFile(path));
        }
        hills->Release();
    }
    // A scene with a music list: two musics with a hole between their keys.
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    Resource* first = resources->CreatePersistantResource(Resource::kTypeMusic, String("Theme"));
    Resource* second = resources->CreatePersistantResource(Resource::kTypeMusic, String("Battle"));
    Scene* scene = factory->CreateTemporaryScene(nullptr);
    if (first && second && scene && scene->GetSoundManager()) {
        scene->SetName(String("Seed"));
        scene->GetSoundManager()->SetReferencedMusic(0, static_cast<SNDMusic*>(first));
        scene->GetSoundManager()->SetReferencedMusic(3, static_cast<SNDMusic*>(second));
        if (scene->Save(String(path.c_str()))) Write("SceneFile", "musics.scn", ReadWholeFile(path));
    }
    if (scene) scene->Release();
    // Scenes with an ocean: a small one with every setting changed and a foam map named, and one
    // of the default size.
    const u16 sizes[] = {16, 128};
    for (const u16 size : sizes) {
        scene = factory->CreateTemporaryScene(nullptr);
        if (!scene) continue;
        scene->SetName(String("Seed"));
        Resource* foam =
            size == 16 ? resources->CreatePersistantResource(Resource::kTypeTexture, String("Foam")) : nullptr;
        if (foam) {
            scene->SetOceanFoamMap(static_cast<GFXTexture*>(foam));
            foam->Release();
            scene->vOceanOrigin = Vector3(5.0f, -1.0f, 7.0f);
            scene->vOceanWind = Vector2(3.0f, -2.0f);
            scene->SetOceanReflectorOffset(0.5f);
            scene->fOceanDepthAttenuationFactor = 4.0f;
            scene->SetOceanFlags(3);
        }
        if (scene->CreateOcean(size, 1.5f, 12.0f) && scene->Save(String(path.c_str())))
            Write("SceneFile", "ocean-" + std::to_string(size) + ".scn", ReadWholeFile(path));
        scene->Release();
    }
}

std::vector<u8> Noise(u32 count, u32 seed) {
    std::vector<u8> bytes(count);
    u32 state = seed * 2654435761u + 1;
    for (u8& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<u8>(state >> 24);
    }
    return bytes;
}

// The stored bytes of every entry of a pack in the clear, as compressor inputs.
void WriteBlocks(const Buffer& clear, u32 version, u8 compression, const std::string& name) {
    using namespace PakFormat;
    Header header;
    if (!ParseHeader(clear.GetData(), header)) return;
    const u8 decoder = version <= kLastVersionWithUCL ? 2 : compression == kCompressionLZMA ? 1 : 0;
    const u8* directory = clear.GetData() + kHeaderSize;
    const u32 length = header.iDataStart - kHeaderSize;
    u32 position = 0;
    for (u32 i = 0; i < header.iEntryCount; ++i) {
        Record record;
        if (!ParseRecord(directory + position, length - position, record)) break;
        position += record.iRecordSize;
        if (record.iStoredSize == record.iSize || record.iSize > 0xFFFFu) continue;
        std::vector<u8> block = {decoder, static_cast<u8>(record.iSize), static_cast<u8>(record.iSize >> 8), 0};
        const u8* stored = clear.GetData() + header.iDataStart + record.iDataOffset;
        block.insert(block.end(), stored, stored + record.iStoredSize);
        Write("Compressor", name + "-entry" + std::to_string(i), block);
    }
}

void WritePacks() {
    const std::string text = "<scene name='demo'>a line of text, a line of text, a line of text</scene>\n";
    const std::vector<u8> noise = Noise(6000, 3);
    const std::vector<u8> smallNoise = Noise(300, 4);
    for (u32 version = 0; version <= 6; ++version) {
        for (const u8 compression : {PakFormat::kCompressionZLIB, PakFormat::kCompressionLZMA}) {
            if (version <= PakFormat::kLastVersionWithUCL && compression != PakFormat::kCompressionZLIB) continue;
            PackWriter::Options options;
            options.iVersion = version;
            options.iCompression = compression;
            options.eStorage = version >= 4 ? PackWriter::kStorageAuto : PackWriter::kStorageCompressed;
            PackWriter writer(options);
            if (!writer.CheckOptions()) continue;
            writer.AddEntry(String("Games/Demo.gam"), reinterpret_cast<const u8*>(text.data()),
                            static_cast<u32>(text.size()));
            writer.AddEntry(String("Sounds/noise.raw"), noise.data(), static_cast<u32>(noise.size()));
            writer.AddEntry(String("Sounds/short.raw"), smallNoise.data(), static_cast<u32>(smallNoise.size()));
            writer.AddEntry(String("empty.txt"), nullptr, 0);
            Buffer pack;
            if (!writer.Build(pack)) continue;
            const std::string name = "v" + std::to_string(version) + (compression ? "-lzma" : "-zlib");
            Write("Pack", name + ".ypk", pack.GetData(), pack.GetSize());
            if (Velmora::Fuzz::UnscramblePack(pack)) {
                Write("Pack", name + "-clear.ypk", pack.GetData(), pack.GetSize());
                WriteBlocks(pack, version, compression, name);
            }
        }
    }
}

void WritePackWriterInputs() {
    for (u8 version = 0; version <= 6; ++version) {
        for (const u8 flags : {0x00, 0x01, 0x02, 0x06}) {
            const u32 size = 100u + version * 1000u;
            const std::vector<u8> input = {
                version, flags, static_cast<u8>(size), static_cast<u8>(size >> 8), 0, 7, 0, 0, 0, 'h', 'e', 'a', 'd'};
            Write("PackWriter", "v" + std::to_string(version) + "-flags" + std::to_string(flags), input);
        }
    }
}

// AI model files: the test model "Hero" in every version, in both layouts.
void WriteAIModels() {
    using Velmora::Test::AimFile;
    Velmora::Test::AimModel hero = Velmora::Test::HeroModel();
    for (unsigned version = 1; version <= 11; ++version)
        Write("AIModelFile", "hero-v" + std::to_string(version) + ".aim", AimFile(hero, version).Get());
    hero.aMetaFunctions = {"describe", "add"};
    hero.aMetaVariables = {hero.aVariables[5]};
    Write("AIModelFile", "hero-meta-v2.aim", AimFile(hero, 2).Get());
    Write("AIModelFile", "empty-v10.aim", AimFile(Velmora::Test::AimModel(), 10).Get());
}

// Game file bodies behind their version byte: one game with every item, in every version.
void WriteGames() {
    Velmora::Test::GamContent game;
    game.iID = 3;
    game.sString = "seed";
    game.aAIModels = {"Brain"};
    game.aScenes = {{"Level", 1}};
    game.aResources = {{1, "Wall"}};
    game.aModels = {"Crate"};
    game.aEnvironment.push_back({"score", Velmora::Test::RecordBytes().U8(1).F32(2.0f)});
    game.aOptions = {1, 0, 0, 1, 2, 0, 0, 4, 1024, 1, 0, 0, 1, 2, 0};
    game.aPlugins = {"Plugin"};
    game.aShaders = {{1, 2, 3, 4}};
    game.aLinks = {{5, {6, 7, 8, 9}}};
    for (unsigned version = 1; version <= 18; ++version) {
        Velmora::Test::RecordBytes seed;
        seed.U8(version).Bytes(Velmora::Test::GamBody(game, version).Get());
        Write("GameFile", "v" + std::to_string(version), seed.Get());
    }
}

// A vertex buffer of the format whose components hold small distinct values. Formats 1 and 9 save
// quantised, unless narrow puts the texture coordinates in a range too narrow for their distance
// from zero.
GFXVertexBuffer* SeedVertices(u8 format, u32 count, bool narrow) {
    GFXVertexBuffer* buffer = nullptr;
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(format), GFXVertexBuffer::kUsageSystemMemory, 0, count,
                                 &buffer))
        return buffer;
    if (buffer->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        for (u32 v = 0; v < count; ++v) {
            if (float* p = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, v))
                p[0] = float(v), p[1] = 2.5f, p[2] = -float(v) * 0.5f;
            if (float* n = buffer->GetLockedComponent<float>(GFXVertexBuffer::kNormal, v)) n[v % 3] = 1.0f;
            for (const auto set : {GFXVertexBuffer::kTexCoord0, GFXVertexBuffer::kTexCoord1}) {
                if (float* uv = buffer->GetLockedComponent<float>(set, v))
                    uv[0] = float(v) / float(count), uv[1] = v % 2 ? 1.0f : 0.0f;
            }
            if (u8* c = buffer->GetLockedComponent<u8>(GFXVertexBuffer::kColor, v))
                c[0] = u8(v * 40), c[1] = 200, c[2] = 3, c[3] = v % 2 ? 255 : 128;
            if (u8* w = buffer->GetLockedComponent<u8>(GFXVertexBuffer::kSkinningWeights, v))
                w[0] = 100, w[1] = 80, w[2] = 50, w[3] = 25;
            if (u8* j = buffer->GetLockedComponent<u8>(GFXVertexBuffer::kSkinningJoints, v))
                j[0] = 1, j[1] = 2, j[2] = u8(v), j[3] = 9;
        }
        for (u32 v = 0; narrow && v < count; ++v) {
            if (float* uv = buffer->GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, v))
                uv[0] = v % 3 == 0 ? 1.0f : (v % 3 == 1 ? 1.01f : 1.0001f);
        }
        buffer->Unlock();
    }
    return buffer;
}

// Seeds of the vertex buffer record target: the control byte, then the record.
void WriteVertexBufferRecords() {
    const struct {
        u8 iFormat;
        bool bNarrow;
        const char* pName;
    } saved[] = {{1, false, "f1-quantised"}, {1, true, "f1-raw"},   {9, false, "f9-quantised"},
                 {2, false, "f2-skinned"},   {8, false, "f8-raw"},  {3, false, "f3-colour"},
                 {6, false, "f6-raw"},       {13, false, "f13-raw"}};
    for (const auto& s : saved) {
        GFXVertexBuffer* buffer = SeedVertices(s.iFormat, 6, s.bNarrow);
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        if (buffer && file.IsOpened() && buffer->Save(file.Get())) {
            std::vector<u8> seed = StreamOf(file);
            seed.insert(seed.begin(), u8(0x03));
            Write("VertexBufferRecord", std::string(s.pName), seed);
            // Loaded with a skinning limit of 2 on a device with reversed layouts.
            seed[0] = 0x05;
            Write("VertexBufferRecord", std::string(s.pName) + "-reversed", seed);
        }
        if (buffer) buffer->Release();
    }
    using Velmora::Test::RecordBytes;
    // The oldest header: no marker, and a stride of 4 makes the colour stream.
    Write("VertexBufferRecord", "oldest-colour",
          RecordBytes().U8(3).U32(2).U8(4).U8(5).Color(1, 2, 3, 4).Color(5, 6, 7, 8).Get());
    // Version 1 has no flags byte; version 2 has one before a raw body.
    RecordBytes positions;
    for (u32 v = 0; v < 2; ++v) positions.Vec3(float(v), 1, 2).Color(9, 9, 9, 255);
    Write("VertexBufferRecord", "v1-raw",
          RecordBytes().U8(3).U32(0xFFFFFFFFu).U8(1).U32(2).U8(16).U8(5).Bytes(positions.Get()).Get());
    Write("VertexBufferRecord", "v2-raw",
          RecordBytes().U8(3).U32(0xFFFFFFFFu).U8(2).U32(2).U8(16).U8(5).U8(0).Bytes(positions.Get()).Get());
    // Version 2 quantises positions too, behind their bounds.
    RecordBytes v2;
    v2.U8(3).U32(0xFFFFFFFFu).U8(2).U32(2).U8(40).U8(9).U8(1);
    v2.Vec3(0, 0, 0).Vec3(4, 4, 4).Vec2(0, 0).Vec2(1, 1).Vec2(0, 0).Vec2(2, 2);
    for (u32 v = 0; v < 2; ++v) {
        v2.U16(v * 65535).U16(100).U16(30000);
        v2.U16(32767).U16(0).U16(0);
        v2.U16(v * 65535).U16(0).U16(65535).U16(v * 1000);
    }
    Write("VertexBufferRecord", "v2-quantised", v2.Get());
}

// Seeds of the index buffer record target, as saved and in the oldest form.
void WriteIndexBufferRecords() {
    const u32 triangles[] = {0, 1, 2, 5, 6, 7, 1, 2, 3, 2, 3, 70000, 9};
    for (const u8 size : {u8(2), u8(4)}) {
        GFXIndexBuffer* buffer = nullptr;
        if (GFXIndexBuffer::Create(size, GFXIndexBuffer::kUsageSystemMemory, 0, 13, &buffer) &&
            buffer->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
            for (u32 i = 0; i < 13; ++i) buffer->SetLockedIndex(i, triangles[i]);
            buffer->Unlock();
            MemoryFile file(Velmora::Fuzz::kSaveReserve);
            if (file.IsOpened() && buffer->Save(file.Get()))
                Write("IndexBufferRecord", "saved-" + std::to_string(size * 8), StreamOf(file));
        }
        if (buffer) buffer->Release();
    }
    Write("IndexBufferRecord", "oldest-16",
          Velmora::Test::RecordBytes().U32(6).U8(2).U16(0).U16(1).U16(2).U16(2).U16(1).U16(3).Get());
}

// Seeds of the particle system target: the file writer's version 1, 2, 13 and 17 files, each
// emitter shape once, with a burst, a spin, a negative delay and a texture name.
void WriteParticleSystems() {
    for (const u32 version : {1u, 2u, 13u, 17u}) {
        for (u8 type = 0; type <= 5; ++type) {
            GFXParticleSystem::Settings settings;
            settings.iEmitterType = type;
            settings.aEmitterParams[0] = 0.4f;
            settings.aEmitterParams[1] = 3.0f;
            settings.iMaxCount = 24;
            settings.iRotationSpeed = type == 3 ? 200 : 0;
            settings.fGenerationInitialDelay = type == 4 ? -0.5f : 0.0f;
            settings.iFlags |= type == 5 ? GFXParticleSystem::kFlagGenerationUseDuration : 0;
            Write("ParticleSystem", "v" + std::to_string(version) + "-shape" + std::to_string(type) + ".par",
                  Velmora::Test::ParticleFile(version, settings, type == 1 ? "Spark" : "").Get());
        }
    }
}

// Seeds of the trail file target: the defaults, a short ring that overwrites, a step of 0, a
// count of 0, and a texture name.
void WriteTrailFiles() {
    GFXPolygonTrail::Settings settings;
    Write("TrailFile", "defaults.tra", Velmora::Test::TrailFile(settings, "").Get());
    settings.iFlags = GFXPolygonTrail::kFlagAutoStart | GFXPolygonTrail::kFlagAdditiveBlending;
    settings.iSegmentMaxCount = 3;
    settings.fGenerationStep = 0.01f;
    Write("TrailFile", "short-ring.tra", Velmora::Test::TrailFile(settings, "Streak").Get());
    settings.fGenerationStep = 0.0f;
    Write("TrailFile", "step-0.tra", Velmora::Test::TrailFile(settings, "").Get());
    settings.iSegmentMaxCount = 0;
    Write("TrailFile", "count-0.tra", Velmora::Test::TrailFile(settings, "").Get());
}

// Seeds of the HUD template target: files of versions 0, 1, 5, 9 and 12 with an element of each
// type below a container, actions with an empty line, a repeated name and a timer.
void WriteHUDTemplates() {
    Velmora::Test::HUDTemplateRecords records;
    records.sInitialAction = "Show";
    for (const u8 type : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 15}) {
        Velmora::Test::HUDElementRecord element;
        element.sName = "E" + std::to_string(type);
        element.iType = type;
        element.sParent = type == 1 ? "" : "E1";
        records.aElements.push_back(element);
    }
    records.aElements.push_back(records.aElements.back());
    records.aActions = {{"Show", {"hud.setVisible ( E1, true )", ""}, "--"}, {"Hide", {}, ""}};
    records.aTimers = {{"Blink", 250, "Show"}};
    for (const u8 version : {0, 1, 5, 9, 12})
        Write("HUDTemplate", "v" + std::to_string(version) + ".hud",
              Velmora::Test::HUDTemplateFileWriter(version).Write(records).Get());
}

// Seeds of the mesh subset record target: the version byte (value + 1), then a record of every
// block the version holds.
void WriteMeshSubsetRecords() {
    for (u8 version = 1; version <= 10; ++version) {
        std::vector<u8> seed = Velmora::Test::FullRecord().Write(version).Get();
        seed.insert(seed.begin(), u8(version - 1));
        Write("MeshSubsetRecord", "v" + std::to_string(version), seed);
    }
}

// Seeds of the mesh file target: files of versions 2, 8 and 10 holding a plain triangle and a
// record of every block, linked to the skeleton the target provides.
void WriteMeshFiles() {
    Velmora::Test::MeshFile file;
    file.iFlags = 1;
    file.sSkeleton = "Seed";
    file.aSubsets = {Velmora::Test::TriangleRecord({Velmora::Test::Vertex(0, 0, 0), Velmora::Test::Vertex(1, 0, 0),
                                                    Velmora::Test::Vertex(0, 1, 0)}),
                     Velmora::Test::FullRecord()};
    for (unsigned version : {2u, 8u, 10u})
        Write("MeshFile", "v" + std::to_string(version) + ".msh", file.Write(version).Get());
}

// Seeds of the animation curve record target: a version byte, then a record of each form (legacy,
// raw, compressed with every frame width and both rotation codings) from the record writer.
void WriteAnimCurveRecords() {
    struct Seed {
        const char* name;
        u8 version;
        u8 type;
        u8 flags;
        u32 lastFrame;
    };
    const Seed seeds[] = {{"legacy-vector3", 3, 1, 0, 60},        {"raw-v4-quaternion", 4, 2, 0, 90},
                          {"raw-v5-float", 5, 3, 0, 70000},       {"raw-v6-vector2", 6, 4, 0, 12},
                          {"u8-vector4", 6, 5, 0x01, 255},        {"u16-vector3", 6, 1, 0x02, 65535},
                          {"u32-float", 6, 3, 0x10, 100000},      {"smallest-three", 6, 2, 0x09, 40},
                          {"xyz-rotation", 6, 2, 0x06, 3000},     {"float-rotation", 6, 2, 0x02, 300}};
    const float values[][4] = {{0.0f, 0.6f, 0.0f, 0.8f}, {0.48f, 0.0f, 0.6f, 0.64f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    const u32 components[] = {0, 3, 4, 1, 2, 4};
    for (const Seed& seed : seeds) {
        Velmora::Test::AnimCurveRecord record;
        record.iKeyType = seed.type;
        record.iFlags = seed.flags;
        for (u32 i = 0; i < 3; ++i)
            record.Add(seed.lastFrame * i / 2, std::vector<float>(values[i], values[i] + components[seed.type]));
        std::vector<u8> bytes{seed.version};
        const Velmora::Test::RecordBytes written = record.Write(seed.version);
        bytes.insert(bytes.end(), written.Get().begin(), written.Get().end());
        Write("AnimCurveRecord", seed.name, bytes);
    }
}

// Seeds of the animation clip and bank targets: a clip of every file version with a translation,
// rotation and scale track (the rotation compressed in version 6), and banks of both entry forms.
void WriteAnimClipFiles() {
    Velmora::Test::AnimCurveRecord translation;
    translation.iKeyType = 1;
    translation.Add(0, {0, 0, 0}).Add(12, {1, 2, 3}).Add(30, {4, 5, 6});
    Velmora::Test::AnimCurveRecord rotation;
    rotation.iKeyType = 2;
    rotation.Add(0, {0, 0, 0, 1}).Add(10, {0, 0.6f, 0, 0.8f}).Add(20, {0.6f, 0, 0, 0.8f});
    Velmora::Test::AnimCurveRecord scale;
    scale.iKeyType = 1;
    scale.Add(5, {1, 1, 1});
    for (u32 version = 0; version <= 6; ++version) {
        Velmora::Test::AnimClipFile file;
        rotation.iFlags = version == 6 ? 0x09 : 0;
        file.Add(0x2A, "Hips").Add(1, translation).Add(2, rotation);
        file.Add(0x07, "Head").Add(3, scale);
        Write("AnimClip", "v" + std::to_string(version) + ".ani", file.Write(version).Get());
    }
    Velmora::Test::AnimBankFile bank;
    bank.aEntries = {{4, "a"}, {1, ""}, {2, "b"}, {9, "missing"}};
    Write("AnimBank", "v1.anb", bank.Write(1).Get());
    Write("AnimBank", "v2.anb", bank.Write(2).Get());
}

// Seeds of the geometry-map record target: the engine's records of a map in each height encoding,
// with and without the interior normals, and of the empty map; an older record with three normal
// bytes and one whose count exceeds its size, from the test writer.
void WriteGeometryMapRecords() {
    const struct {
        const char* szName;
        float fAmplitude;
        u8 iFlags;
    } maps[] = {{"u8", 1.0f, 0}, {"u16-omitted", 100.0f, TerrainGeometryMap::kFlagInteriorNormalsOmitted},
                {"f32", 2000.0f, 0}, {"empty", 0.0f, 0}};
    for (const auto& m : maps) {
        TerrainGeometryMap map;
        if (m.fAmplitude > 0.0f) map.SetSize(5);
        map.SetUnitSize(2);
        map.SetFlags(m.iFlags);
        for (u8 r = 0; r < map.GetSize(); ++r)
            for (u8 c = 0; c < map.GetSize(); ++c) map.SetHeight(c, r, m.fAmplitude * float(c * c - r) / 16.0f);
        map.ComputeNormals(false);
        MemoryFile file(Velmora::Fuzz::kSaveReserve);
        map.Save(file.Get());
        Write("GeometryMapRecord", m.szName, StreamOf(file));
    }
    Velmora::Test::GeometryRecord record;
    record.iVersion = 0;
    record.iSize = 2;
    record.aSamples.resize(4);
    Write("GeometryMapRecord", "version-0", Velmora::Test::GeometryMapRecord(record).Get());
    record.iVersion = 1;
    record.iFlags = TerrainGeometryMap::kFlagU8Offsets | TerrainGeometryMap::kFlagInteriorNormalsOmitted;
    record.aSamples.resize(11);
    Write("GeometryMapRecord", "count-past-size", Velmora::Test::GeometryMapRecord(record).Get());
}

// Seeds of the terrain record target, from the test writer: a leading byte for the kind (chunk,
// material, vegetation, road), the section version, then the record, in old and newest versions.
void WriteTerrainRecords() {
    const auto write = [](u8 kind, u8 version, const char* name, const std::vector<u8>& record) {
        std::vector<u8> bytes = {kind, version};
        bytes.insert(bytes.end(), record.begin(), record.end());
        Write("TerrainRecord", std::string(name) + "-v" + std::to_string(version), bytes);
    };
    Velmora::Test::ChunkRecord chunk;
    chunk.iFlags = 0x12;
    chunk.oGeometry.iSize = 2;
    chunk.oGeometry.iFlags = TerrainGeometryMap::kFlagU8Offsets;
    chunk.oGeometry.aSamples.resize(4);
    chunk.sAlbedo = "A";
    chunk.sLight = "L";
    chunk.aEntries.resize(2);
    chunk.aEntries[0].aAnchors.resize(2);
    chunk.aEntries[1].iLayer = 3;
    chunk.aEntries[1].aAnchors.resize(1);
    Velmora::Test::MaterialLayerRecord material;
    material.sAlbedo = "Rock";
    material.aChunks = {{4, 2, {1, 2, 3, 4}}, {9, 0, {}}};
    material.sName = "Rocks";
    Velmora::Test::VegetationLayerRecord vegetation;
    vegetation.iType = 2;
    vegetation.aChunks = {{1, 1, {200}}};
    vegetation.sText = "grass";
    Velmora::Test::RoadLayerRecord road;
    road.sName = "Road";
    road.aCurves.resize(2);
    road.aCurves[0].aPoints = {Vector3(0, 0, 0), Vector3(5, 1, 5)};
    road.aChunks = {2, 7};
    for (const u8 version : {u8(3), u8(17), u8(29), u8(39)}) {
        write(0, version, "chunk", Velmora::Test::ChunkRecordBytes(chunk, version).Get());
        write(1, version, "material", Velmora::Test::MaterialLayerRecordBytes(material, version).Get());
        write(2, version, "vegetation", Velmora::Test::VegetationLayerRecordBytes(vegetation, version).Get());
        write(3, version, "road", Velmora::Test::RoadLayerRecordBytes(road, version).Get());
    }
}

// Seeds of the terrain section target: the test writer's sample section in versions from before
// the grid header to the newest, and the sample saved by the engine (the demo's hills follow).
void WriteTerrainSections() {
    const Velmora::Test::TerrainSectionRecord sample = Velmora::Test::SampleTerrainSection();
    for (const u8 version : {u8(10), u8(12), u8(20), u8(31), u8(39)})
        Write("TerrainSection", "sample-v" + std::to_string(version),
              Velmora::Test::TerrainSectionBytes(sample, version).Get());
    const std::vector<u8> newest = Velmora::Test::TerrainSectionBytes(sample, 39).Get();
    MemoryFile source(newest.data(), newest.size());
    Terrain terrain;
    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (source.IsOpened() && terrain.Load(source.Get()) && saved.IsOpened() && terrain.Save(saved.Get()))
        Write("TerrainSection", "saved", StreamOf(saved));
}

// The terrain section of the demo game's "Hills" (its scene file read from the checkout's demo
// folder), saved again.
void WriteHillsTerrainSection() {
    Kernel* kernel = Kernel::GetInstance();
    const String workPath = kernel->GetWorkPath();
    kernel->SetWorkPath(String(VELMORA_DEMO_GAME_DIR "/"));
    Scene* scene = kernel->GetSceneFactory()->GetScene(String("Hills"), String());
    MemoryFile section(Velmora::Fuzz::kSaveReserve);
    if (scene && scene->Load(false) && scene->GetTerrain() && section.IsOpened() &&
        scene->GetTerrain()->Save(section.Get()))
        Write("TerrainSection", "hills", StreamOf(section));
    if (scene) scene->Release();
    kernel->SetWorkPath(workPath);
}

// Seeds of the chunk-tree record target: the grid's width and depth bytes (value plus one), the
// section version, then the record: the tree of a 2 x 2 grid in both layouts of inner nodes, and
// one whose child points past the nodes.
void WriteChunkTreeRecords() {
    const auto write = [](u8 version, const char* name, const Velmora::Test::ChunkTreeRecord& record) {
        std::vector<u8> bytes = {1, 1, version};
        const std::vector<u8> body = Velmora::Test::ChunkTreeRecordBytes(record, version).Get();
        bytes.insert(bytes.end(), body.begin(), body.end());
        Write("ChunkTreeRecord", std::string(name) + "-v" + std::to_string(version), bytes);
    };
    Velmora::Test::ChunkTreeRecord tree = Velmora::Test::TwoByTwoChunkTree();
    tree.aNodes[0].sAlbedo = "albedo";
    tree.aNodes[0].sLight = "light";
    write(17, "two-by-two", tree);
    write(39, "two-by-two", tree);
    tree.aNodes[0].aChildren[3] = 9;
    write(39, "child-past-nodes", tree);
}

// Seeds of the height-map target: a 3 x 2 map, an empty one, and one whose count differs from its
// sizes.
void WriteHeightMaps() {
    Velmora::Test::HeightMapFile file;
    file.iWidth = 3;
    file.iHeight = 2;
    file.iUnitSize = 4;
    file.aValues = {0.0f, 1.5f, -2.0f, 8.0f, 3.25f, 0.5f};
    Write("HeightMap", "3x2.hmp", Velmora::Test::HeightMapFileBytes(file).Get());
    file.iWidth = 4;
    Write("HeightMap", "count-short.hmp", Velmora::Test::HeightMapFileBytes(file).Get());
    Write("HeightMap", "empty.hmp", Velmora::Test::HeightMapFileBytes(Velmora::Test::HeightMapFile()).Get());
}

}  // namespace

// Native calls aimed at the math and string rows: format and encodeUTF8 templates with fewer
// arguments than conversions, directives past their limits, ray tests short of arguments, and
// explode into the target's live table (entry 4 once the entries are made).
class NativeCalls {
public:
    NativeCalls& Call(const char* key, u32 argc, bool freshEntries = true) {
        oCalls.U8(freshEntries ? 1 : 0).U16(FindAINativeAPISlot(AINativeAPIHash(key))).U8(argc);
        ++iCount;
        return *this;
    }
    NativeCalls& Text(const std::string& text) {
        oCalls.U8(2).Str(text);
        return *this;
    }
    NativeCalls& Number(float number) {
        oCalls.U8(1).F32(number);
        return *this;
    }
    NativeCalls& Handle(u32 handle) {
        oCalls.U8(4).U32(handle);
        return *this;
    }
    // A value of the fuzzer's kind (its tag byte modulo 6) over raw bits.
    NativeCalls& Raw(u8 kind, u32 bits) {
        oCalls.U8(kind).U32(bits);
        return *this;
    }
    std::vector<u8> Get() const {
        std::vector<u8> bytes = Velmora::Test::RecordBytes().U8(iCount).Get();
        const std::vector<u8> calls = oCalls.Get();
        bytes.insert(bytes.end(), calls.begin(), calls.end());
        return bytes;
    }

private:
    Velmora::Test::RecordBytes oCalls;
    u32 iCount = 0;
};

void WriteNativeCalls() {
    Write("NativeCall", "string-format",
          NativeCalls()
              .Call("string.format", 1).Text("%d %s %5.2f %x %q %")
              .Call("string.format", 2).Text("%-+ #0-+ #0-+ #0-+ #12.3d|%s|%c|%100d|%.123f").Number(65.0f)
              .Call("string.format", 3).Text("%s%.3s").Text(std::string(150, 'q')).Number(0.5f)
              .Call("string.format", 0)
              .Get());
    Write("NativeCall", "string-encodeUTF8",
          NativeCalls()
              .Call("string.encodeUTF8", 2).Text("a&#233;b&#1114112;").Text("&#%d;")
              .Call("string.encodeUTF8", 2).Text("x%n%sy").Text("%n%d")
              .Call("string.encodeUTF8", 2).Text("\\u00e9").Text("\\u%4x%s")
              .Call("string.encodeUTF8", 1).Text("abc")
              .Get());
    Write("NativeCall", "string-texts",
          NativeCalls()
              .Call("string.explode", 3).Text("a,,b,").Handle(4).Text(",")
              .Call("string.explode", 2, false).Text("a,b").Handle(4)
              .Call("string.getSubString", 3).Text("hello").Number(-3.0f).Number(2.0f)
              .Call("string.findFirstMatching", 3).Text("ab123c").Text("%d+(").Number(-1.0f)
              .Call("string.encodeBase64", 2).Text("6g1").Number(1.0f)
              .Call("string.hmacsha1", 2).Text(std::string(600, 'm')).Text("key")
              .Get());
    Write("NativeCall", "math-rays",
          NativeCalls()
              .Call("math.computeRayAABoxIntersection", 3).Number(1.0f).Number(2.0f).Number(3.0f)
              .Call("math.computeRayPlaneIntersection", 11).Number(0.0f).Number(0.0f).Number(0.0f).Number(0.0f)
              .Number(1.0f).Number(0.0f).Number(10.0f).Number(0.0f).Number(2.0f).Number(0.0f).Number(-4.0f)
              .Call("math.trunc", 2).Number(1.5f).Number(-1.0f)
              .Call("math.vectorAdd", 1).Number(1.0f)
              .Get());
    // The xml rows over the target's document (entry 6): handles of removed, emptied and copied
    // nodes and attributes used again in the same call, then the table emptied under them.
    Write("NativeCall", "xml-removed-nodes",
          NativeCalls()
              .Call("xml.getRootElement", 1).Handle(6)
              .Call("xml.appendElementChild", 3, false).Handle(7).Text("a").Text("")
              .Call("xml.appendElementAttribute", 3, false).Handle(8).Text("k").Text("v")
              .Call("xml.appendElementChild", 3, false).Handle(8).Text("in").Text("")
              .Call("xml.removeElementChildAt", 2, false).Handle(7).Number(0.0f)
              .Call("xml.removeElementAttribute", 2, false).Handle(8).Handle(9)
              .Call("xml.setElementName", 2, false).Handle(8).Text("b")
              .Call("xml.getElementParent", 1, false).Handle(10)
              .Call("xml.setAttributeValue", 2, false).Handle(9).Text("w")
              .Call("xml.toString", 1, false).Handle(8)
              .Call("xml.appendElementChildElement", 2, false).Handle(7).Handle(8)
              .Call("xml.empty", 1, false).Handle(6)
              .Call("xml.insertElementChildElementAt", 3, false).Handle(8).Number(0.0f).Handle(7)
              .Call("xml.removeElementChild", 2, false).Handle(8).Handle(10)
              .Call("xml.getElementName", 1, false).Handle(7)
              .Call("xml.getElementName", 1).Handle(8)
              .Get());
    Write("NativeCall", "xml-documents",
          NativeCalls()
              .Call("xml.newInstance", 0)
              .Call("xml.createFromString", 2, false).Handle(7).Text("<a><b></a>")
              .Call("xml.createFromString", 2, false).Handle(6).Text("<r k='1'><s>t</s><!-- c --></r>")
              .Call("xml.copy", 2, false).Handle(7).Handle(6)
              .Call("xml.insertElementChildAt", 4, false).Handle(7).Number(4.0e9f).Text("n").Text("v")
              .Call("xml.getElementFirstChildWithName", 1, false).Handle(6)
              .Call("xml.getElementNextSiblingWithName", 2, false).Handle(8).Text("")
              .Call("xml.receive", 3, false).Handle(6).Text("http://127.0.0.1/").Text("a: 1\r\nb: 2")
              .Call("xml.receive", 2, false).Handle(6).Text("http://127.0.0.1/")
              .Call("xml.getReceiveStatus", 1, false).Handle(6)
              .Call("xml.send", 2, false).Handle(7).Text("http://127.0.0.1/")
              .Call("xml.getSendStatus", 1, false).Handle(4)
              .Call("xml.createFromResource", 2, false).Handle(6).Text("../x")
              .Call("xml.toString", 1, false).Handle(7)
              .Get());
    // The cache rows with names that would leave the cache, a long name and wrong argument kinds.
    Write("NativeCall", "cache-names",
          NativeCalls()
              .Call("cache.addFile", 3).Text("../x.txt").Text("http://127.0.0.1/").Text("a: 1")
              .Call("cache.addStreamFile", 2).Text("/etc/passwd").Text("http://127.0.0.1/")
              .Call("cache.getFileStatus", 1).Text("a/../../b.txt")
              .Call("cache.pauseFileReceiving", 1).Text("C:x.txt")
              .Call("cache.resumeFileReceiving", 1).Number(1.0f)
              .Call("cache.cancelFileReceiving", 1).Text(std::string(10000, 'a'))
              .Call("cache.sendFile", 2).Text("..\\x.txt").Handle(4)
              .Call("cache.getFileSendStatus", 0)
              .Call("cache.removeFile", 1).Text("readme")
              .Call("cache.getFileProperty", 2).Text("picture.tga").Number(-1.0f)
              .Call("cache.getFileProperty", 2).Text(std::string(9996, 'b') + ".tga").Number(6.0f)
              .Call("cache.getFileContentAsString", 1).Text("../../etc/passwd")
              .Call("cache.getFileContentAsString", 1).Text(std::string("a\0b.txt", 7))
              .Call("cache.empty", 1).Handle(4)
              .Get());
    // The scene rows over the target's scene (entry 2): a runtime object made (entry 7), tagged,
    // destroyed and read again in the same call, indices past every list, a face past the six and
    // one whose low byte names the front, names that leave the game's folders, and handles of the
    // wrong kind.
    Write("NativeCall", "scene-rows",
          NativeCalls()
              .Call("scene.setObjectTag", 3).Handle(2).Handle(1).Text("t")
              .Call("scene.createRuntimeObject", 2, false).Handle(2).Text("")
              .Call("scene.setObjectTag", 3, false).Handle(2).Handle(7).Text("a")
              .Call("scene.setRuntimeObjectTag", 3, false).Handle(2).Handle(7).Text("bb")
              .Call("scene.getTaggedObjectAt", 2, false).Handle(2).Number(0.0f)
              .Call("scene.getTaggedObjectTagAt", 2, false).Handle(2).Number(-1.0f)
              .Call("scene.destroyRuntimeObject", 2, false).Handle(2).Handle(7)
              .Call("scene.getObjectTag", 2, false).Handle(2).Handle(7)
              .Call("scene.getObjectAt", 2, false).Handle(2).Number(4.0e9f)
              .Call("scene.getUserAt", 2, false).Handle(2).Number(0.0f)
              .Call("scene.combineRuntimeObjectsGroup", 2, false).Handle(2).Handle(1)
              .Call("scene.createRuntimeObject", 2, false).Handle(2).Text("../Models/x")
              .Call("scene.setSkyBoxFaceMap", 3, false).Handle(2).Number(256.0f).Text("../x")
              .Call("scene.setSkyBoxFaceMap", 3, false).Handle(2).Number(6.0f).Text("")
              .Call("scene.setBackgroundTexture", 2, false).Handle(2).Text("/etc/passwd")
              .Call("scene.setBackgroundColor", 4, false).Handle(2).Number(1e30f).Number(-1e30f).Number(0.5f)
              .Call("scene.getBackgroundColor", 1, false).Handle(1)
              .Call("scene.getName", 1, false).Handle(3)
              .Get());
    // The terrain, dynamics, time factor, threshold and reverb rows over the target's scene (entry 2,
    // whose terrain has one layer): numbers that are not finite or far out of range, layer indices
    // at and past the count, and handles of the wrong kind.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    Write("NativeCall", "scene-settings",
          NativeCalls()
              .Call("scene.getTerrainHeight", 3).Handle(2).Number(nan).Number(infinity)
              .Call("scene.getTerrainNormal", 3, false).Handle(2).Number(1e30f).Number(-infinity)
              .Call("scene.getTerrainHeight", 3, false).Handle(2).Number(0.0f).Number(0.0f)
              .Call("scene.getTerrainStatus", 1, false).Handle(3)
              .Call("scene.setTerrainVegetationLayerVisible", 3, false).Handle(2).Number(1.0f).Number(0.0f)
              .Call("scene.setTerrainVegetationLayerMaxVisibleInstances", 3, false).Handle(2).Number(-1.0f).Number(nan)
              .Call("scene.setTerrainVegetationLayerTextureFilteringMode", 3, false).Handle(2).Number(0.0f).Number(258.0f)
              .Call("scene.setTerrainTextureFilteringMode", 2, false).Handle(2).Number(infinity)
              .Call("scene.setTerrainLODSwitchThreshold", 2, false).Handle(2).Number(nan)
              .Call("scene.getTerrainVegetationLayerCount", 1, false).Handle(1)
              .Call("scene.setDynamicsIterationsPerStep", 2, false).Handle(2).Number(-3.0f)
              .Call("scene.setDynamicsGravity", 4, false).Handle(2).Number(nan).Number(1e30f).Number(0.0f)
              .Call("scene.setDynamicsGravity", 4, false).Handle(2).Number(0.0f).Number(-1e30f).Number(0.0f)
              .Call("scene.getDynamicsGravity", 1, false).Handle(2)
              .Call("scene.setDynamicsTimeStep", 2, false).Handle(2).Number(nan)
              .Call("scene.getDynamicsTimeStep", 1, false).Handle(4)
              .Call("scene.setDynamicsFrameTimeFactor", 2, false).Handle(2).Number(-infinity)
              .Call("scene.setParticlesFrameTimeFactor", 2, false).Handle(2).Number(1e30f)
              .Call("scene.getTrailsFrameTimeFactor", 1, false).Handle(3)
              .Call("scene.setDynamicShadowsMaxDistance", 2, false).Handle(2).Number(nan)
              .Call("scene.getPotentiallyOccludedObjectMaxSize", 0, false)
              .Get());
    // The network, server and session rows: ports past 16 bits, negative and huge indices, names
    // with a zero byte, and handles that are no server or session handles.
    Write("NativeCall", "network-rows",
          NativeCalls()
              .Call("network.setCurrentServer", 1).Text("arena")
              .Call("network.getCurrentServer", 0)
              .Call("server.setCurrentSession", 2, false).Handle(1).Text(std::string("red\0blue", 8))
              .Call("server.getCurrentSession", 1, false).Handle(1)
              .Call("session.getName", 1, false).Handle(2)
              .Call("server.getSessionNameAt", 2, false).Handle(1).Number(-1.0f)
              .Call("server.getSessionUserCountAt", 2, false).Handle(2).Number(4294967296.0f)
              .Call("network.getServerNameAt", 1).Number(1.7f)
              .Call("network.createServer", 1).Number(70000.0f)
              .Call("network.searchForServers", 1).Text("5354")
              .Call("network.authenticate", 3).Text("http://127.0.0.1/").Text("ann").Number(1.0f)
              .Call("server.sendEvent", 4).Handle(1).Text("Model").Text("onHello").Handle(7)
              .Call("session.getStatus", 1).Handle(0xFFFFFFFFu)
              .Call("network.setCurrentServer", 1).Text("")
              .Call("network.disconnect", 2).Handle(3).Number(0.0f)
              .Get());
    // The sensor rows on the target's object (entry 1): sensors of a known and an unknown kind,
    // shapes set in each space with sizes that swap corners or are not numbers, bits and IDs past
    // their sets, indices past the count and removals that take the block, then rows on the object
    // without it.
    // The mesh rows on the target's mesh (entry 13): levels past the count, replaced and emptied,
    // locks in every mode and none, accessors on unlocked buffers, past the counts and on texture
    // sets the format lacks, index values past 16 bits, normals at the rounding edge, morphs with
    // subsets out of range, and the subset removed under a lock.
    Write("NativeCall", "mesh-rows",
          NativeCalls()
              .Call("mesh.createSubsetIndexBuffer", 4).Handle(13).Number(0.0f).Number(5.0f).Number(3.0f)
              .Call("mesh.createSubsetIndexBuffer", 6, false).Handle(13).Number(0.0f).Number(2.0f).Number(3.0f)
                  .Number(1.0f).Number(std::nanf(""))
              .Call("mesh.destroySubsetIndexBuffer", 3, false).Handle(13).Number(0.0f).Number(1.0f)
              .Call("mesh.lockSubsetIndexBuffer", 4, false).Handle(13).Number(0.0f).Number(1.0f).Number(2.0f)
              .Call("mesh.getSubsetIndexValue", 4, false).Handle(13).Number(0.0f).Number(0.0f).Number(0.0f)
              .Call("mesh.lockSubsetIndexBuffer", 4, false).Handle(13).Number(0.0f).Number(0.0f).Number(0.0f)
              .Call("mesh.setSubsetIndexValue", 5, false).Handle(13).Number(0.0f).Number(0.0f).Number(5.0f)
                  .Number(70000.0f)
              .Call("mesh.setSubsetIndexValue", 5, false).Handle(13).Number(0.0f).Number(0.0f).Number(6.0f)
                  .Number(1.0f)
              .Call("mesh.unlockSubsetIndexBuffer", 3, false).Handle(13).Number(0.0f).Number(0.0f)
              .Call("mesh.getSubsetVertexPosition", 3, false).Handle(13).Number(0.0f).Number(0.0f)
              .Call("mesh.lockSubsetVertexBuffer", 3, false).Handle(13).Number(0.0f).Number(7.0f)
              .Call("mesh.setSubsetVertexTexCoord", 6, false).Handle(13).Number(0.0f).Number(3.0f)
                  .Number(2.0f).Number(1.0f).Number(1.0f)
              .Call("mesh.setSubsetVertexPosition", 6, false).Handle(13).Number(0.0f).Number(-1.0f)
                  .Number(1.0f).Number(2.0f).Number(3.0f)
              .Call("mesh.getSubsetVertexTexCoord", 4, false).Handle(13).Number(0.0f).Number(4.0f).Number(0.0f)
              .Call("mesh.computeSubsetVertexNormals", 3, false).Handle(13).Number(0.0f).Number(178.5f)
              .Call("mesh.computeSubsetVertexTangents", 2, false).Handle(13).Number(0.0f)
              .Call("mesh.morphSubsetVertexPositions", 7, false).Handle(13).Number(0.0f).Handle(13)
                  .Number(0.0f).Handle(13).Number(9.0f).Number(2.0f)
              .Call("mesh.morphSubsetVertexTangents", 7, false).Handle(13).Number(0.0f).Handle(13)
                  .Number(0.0f).Handle(1).Number(0.0f).Number(0.5f)
              .Call("mesh.setSubsetBoundingBox", 8, false).Handle(13).Number(0.0f).Number(1.0f)
                  .Number(1.0f).Number(1.0f).Number(-1.0f).Number(-1.0f).Number(-1.0f)
              .Call("mesh.updateBoundingVolumes", 1, false).Handle(13)
              .Call("mesh.destroySubsetIndexBuffers", 3, false).Handle(13).Number(0.0f).Number(1.0f)
              .Call("mesh.removeSubset", 2, false).Handle(13).Number(0.0f)
              .Call("mesh.getSubsetLODCount", 2, false).Handle(13).Number(0.0f)
              .Call("mesh.getResourceHandle", 1).Text("Fuzz/Missing")
              .Get());
    // The shape override rows on the target's object (entry 1), whose mesh has two subsets:
    // colours and values out of range and not numbers, indices at and past the count, getters
    // short of arguments, the whole-mesh forms and the material test.
    Write("NativeCall", "shape-overrides",
          NativeCalls()
              .Call("shape.overrideMeshSubsetMaterialDiffuse", 6).Handle(1).Number(0.0f).Number(1.0f).Number(0.5f)
                  .Number(0.0f).Number(1.0f)
              .Call("shape.overrideMeshSubsetMaterialFresnel", 7, false).Handle(1).Number(1.0f)
                  .Number(std::nanf("")).Number(2.0f).Number(-1.0f).Number(0.5f).Number(7.0f)
              .Call("shape.overrideMeshSubsetMaterialOpacity", 4, false).Handle(1).Number(1.0f)
                  .Number(std::nanf("")).Number(0.5f)
              .Call("shape.overrideMeshSubsetMaterialShininess", 4, false).Handle(1).Number(2.0f).Number(3.0f)
                  .Number(0.5f)
              .Call("shape.overrideMeshSubsetMaterialEffectIntensity", 4, false).Handle(1).Number(-1.0f)
                  .Number(1.0f).Number(1.0f)
              .Call("shape.getMeshSubsetMaterialFresnelOverride", 2, false).Handle(1).Number(1.0f)
              .Call("shape.getMeshSubsetMaterialOpacityOverride", 1, false).Handle(1)
              .Call("shape.overrideMeshMaterialSpecular", 5, false).Handle(1).Number(0.2f).Number(0.4f)
                  .Number(0.6f).Number(0.001f)
              .Call("shape.getMeshSubsetMaterialShininessOverride", 2, false).Handle(1).Number(4294967296.0f)
              .Call("shape.compareMeshSubsetMaterial", 3, false).Handle(1).Number(0.0f).Text("")
              .Call("shape.getMeshOption", 2, false).Handle(1).Number(5.0f)
              .Get());
    // The shape map rows on the same object: map kinds out of range and read only at the full
    // count, empty and missing names, whole-mesh forms, texture-coordinate turns and the movie rows
    // on subsets with and without a movie, at and past the material count.
    Write("NativeCall", "shape-maps",
          NativeCalls()
              .Call("shape.overrideMeshSubsetMaterialEffectMap0", 4).Handle(1).Number(0.0f).Text("Fuzz/Missing")
                  .Number(4.0f)
              .Call("shape.overrideMeshSubsetMaterialEffectMap1", 5, false).Handle(1).Number(1.0f).Text("")
                  .Number(258.0f).Number(2.0f)
              .Call("shape.overrideMeshMaterialNormalMap", 3, false).Handle(1).Text("Fuzz/Missing").Number(-1.0f)
              .Call("shape.overrideMeshMaterialSpecularMap", 2, false).Handle(1).Number(7.0f)
              .Call("shape.getMeshSubsetMaterialEffectMap0Override", 2, false).Handle(1).Number(1.0f)
              .Call("shape.getMeshSubsetMaterialNormalMapOverride", 1, false).Handle(1)
              .Call("shape.setMeshSubsetMaterialEffectMap0AdditionalUVRotation", 5, false).Handle(1)
                  .Number(0.0f).Number(0.5f).Number(std::nanf("")).Number(1e30f)
              .Call("shape.setMeshSubsetMaterialEffectMap1AdditionalUVOffset", 4, false).Handle(1)
                  .Number(4294967295.0f).Number(1.0f).Number(1.0f)
              .Call("shape.getMeshSubsetMaterialEffectMap1AdditionalUVScale", 2, false).Handle(1).Number(2.0f)
              .Call("shape.playMeshSubsetMaterialEffectMap0Movie", 2, false).Handle(1).Number(0.0f)
              .Call("shape.stopMeshSubsetMaterialEffectMap0Movie", 2, false).Handle(1).Number(2.0f)
              .Call("shape.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor", 2, false).Handle(1).Number(1.0f)
              .Call("shape.setMeshSubsetMaterialEffectMap0MovieTransparentColor", 6, false).Handle(1)
                  .Number(0.0f).Number(2.0f).Number(-0.5f).Number(std::nanf("")).Number(-0.1f)
              .Call("shape.getMeshSubsetMaterialEffectMap0", 2, false).Handle(1).Number(0.0f)
              .Call("shape.setMeshSubsetMaterial", 3, false).Handle(1).Number(1.0f).Text("")
              .Get());
    Write("NativeCall", "sensor-rows",
          NativeCalls()
              .Call("sensor.add", 2).Handle(1).Number(2.0f)
              .Call("sensor.add", 2, false).Handle(1).Number(263.0f)
              .Call("sensor.setBoxSizeAt", 5, false).Handle(1).Number(0.0f)
                  .Number(-2.0f).Number(1e30f).Number(std::nanf(""))
              .Call("sensor.setBoxCenterAt", 6, false).Handle(1).Number(0.0f)
                  .Number(1.0f).Number(2.0f).Number(3.0f).Number(0.0f)
              .Call("sensor.setSphereCenterAt", 6, false).Handle(1).Number(1.0f)
                  .Number(1.0f).Number(2.0f).Number(3.0f).Number(1.0f)
              .Call("sensor.getBoxCenterAt", 3, false).Handle(1).Number(0.0f).Number(0.0f)
              .Call("sensor.getSphereCenterAt", 3, false).Handle(1).Number(1.0f).Number(7.0f)
              .Call("sensor.setCategoryBitAt", 4, false).Handle(1).Number(0.0f).Number(-1.0f).Handle(1)
              .Call("sensor.getMaskBitAt", 3, false).Handle(1).Number(0.0f).Number(4.0e9f)
              .Call("sensor.setIDAt", 3, false).Handle(1).Number(0.0f).Number(-300.0f)
              .Call("sensor.getIDAt", 2, false).Handle(1).Number(2.0f)
              .Call("sensor.removeAt", 2, false).Handle(1).Number(0.0f)
              .Call("sensor.removeAt", 2, false).Handle(1).Number(0.0f)
              .Call("sensor.getBoxSizeAt", 2, false).Handle(1).Number(0.0f)
              .Call("sensor.setAllActive", 2, false).Handle(1).Number(0.0f)
              .Call("sensor.removeAll", 1, false).Handle(1)
              .Call("sensor.isActiveAt", 2, false).Handle(1).Number(0.0f)
              .Get());
    // The group and collider rows on the target's object (entry 1): a member joined and read at,
    // past and below the count and at a fraction; colliders made twice, switched both ways and
    // taken away twice, then read without the block; and a handle of another kind (the scene).
    Write("NativeCall", "group-collider-rows",
          NativeCalls()
              .Call("object.setParent", 3).Handle(6).Handle(1).Number(0.0f)
              .Call("group.getSubObjectCount", 1, false).Handle(1)
              .Call("group.getSubObjectAt", 2, false).Handle(1).Number(1.0f)
              .Call("group.getSubObjectAt", 2, false).Handle(1).Number(-1.0f)
              .Call("group.getSubObjectAt", 2, false).Handle(1).Number(0.5f)
              .Call("group.getSubObjectAt", 2, false).Handle(2).Number(0.0f)
              .Call("collider.create", 1, false).Handle(1)
              .Call("collider.create", 1, false).Handle(1)
              .Call("collider.setAlwaysDisabled", 2, false).Handle(1).Number(1.0f)
              .Call("collider.setDisabledWhenObjectInactive", 2, false).Handle(1).Handle(1)
              .Call("collider.setAlwaysDisabled", 1, false).Handle(1)
              .Call("collider.isAlwaysDisabled", 1, false).Handle(1)
              .Call("collider.destroy", 1, false).Handle(1)
              .Call("collider.destroy", 1, false).Handle(1)
              .Call("collider.isDisabledWhenObjectInactive", 1, false).Handle(1)
              .Call("collider.create", 1, false).Handle(2)
              .Get());
    // The scene's ocean and post-effect rows on the scene (entry 2): an ocean made, re-made from a
    // size taken modulo 65536, sampled inside, on and outside its square, refused at 48 and at 0,
    // destroyed twice, its colours and foam map set with and without it; sample counts and clamps
    // at their edges, a table name that loads nothing and the empty one; an object handle (entry 1)
    // in place of the scene.
    Write("NativeCall", "scene-ocean-effects",
          NativeCalls()
              .Call("scene.createOcean", 4).Handle(2).Number(16.0f).Number(1.0f).Number(4.0f)
              .Call("scene.createOcean", 4, false).Handle(2).Number(65552.0f).Number(0.5f).Number(20.0f)
              .Call("scene.getOceanHeight", 3, false).Handle(2).Number(0.25f).Number(-3.0f)
              .Call("scene.getOceanNormal", 3, false).Handle(2).Number(4.0f).Number(0.0f)
              .Call("scene.setOceanWavesAmplitude", 2, false).Handle(2).Number(0.0f)
              .Call("scene.setOceanSurfaceColorFactor", 2, false).Handle(2).Number(2.0f)
              .Call("scene.setOceanFoamMap", 2, false).Handle(2).Text("NoSuchMap")
              .Call("scene.setOceanUseFramebufferAsRefractionMap", 2, false).Handle(2).Handle(2)
              .Call("scene.createOcean", 4, false).Handle(2).Number(48.0f).Number(1.0f).Number(4.0f)
              .Call("scene.createOcean", 4, false).Handle(2).Number(0.0f).Number(1.0f).Number(4.0f)
              .Call("scene.destroyOcean", 1, false).Handle(2)
              .Call("scene.destroyOcean", 1, false).Handle(2)
              .Call("scene.setOceanSurfaceColor", 4, false).Handle(2).Number(2.0f).Number(-1.0f).Number(0.5f)
              .Call("scene.getOceanSurfaceColor", 1, false).Handle(2)
              .Call("scene.setOceanDepthAttenuationFactor", 2, false).Handle(2).Number(40.0f)
              .Call("scene.setColorLevels", 5, false).Handle(2).Number(3.0f).Number(-1.0f).Number(1.5f).Number(2.0f)
              .Call("scene.getColorLevels", 1, false).Handle(2)
              .Call("scene.setAmbientOcclusionSampleCount", 2, false).Handle(2).Number(-1.0f)
              .Call("scene.setAmbientOcclusionSampleCount", 2, false).Handle(2).Number(11.9f)
              .Call("scene.setColorGradingTexture", 2, false).Handle(2).Text("NoSuchTable")
              .Call("scene.setColorGradingTexture", 2, false).Handle(2).Text("")
              .Call("scene.setColorGradingFilteringMode", 2, false).Handle(2).Number(257.0f)
              .Call("scene.getMonochromeFilter", 1, false).Handle(1)
              .Call("scene.createOcean", 4, false).Handle(1).Number(16.0f).Number(1.0f).Number(4.0f)
              .Get());
    // The scene's zones, pause and events (entry 2): a zone made twice, one named "" from too few
    // numbers, extents of NaN and 1e30, names past every index, the scene paused and left paused
    // under the events, and event values of every kind: the object (entry 1), the user (entry 3),
    // handle 0 and one past the table, a boolean, a tag no value has.
    Write("NativeCall", "scene-events-zones",
          NativeCalls()
              .Call("scene.createActivationZone", 8).Handle(2).Text("z").Number(-1.0f).Number(-1.0f).Number(-1.0f)
              .Number(1.0f).Number(1.0f).Number(1.0f)
              .Call("scene.createActivationZone", 8, false).Handle(2).Text("z").Number(2.0f).Number(2.0f).Number(2.0f)
              .Number(3.0f).Number(3.0f).Number(3.0f)
              .Call("scene.createActivationZone", 2, false).Handle(2).Text("")
              .Call("scene.setActivationZoneExtents", 8, false).Handle(2).Text("z").Number(NAN).Number(1e30f)
              .Number(-1e30f).Number(INFINITY).Number(0.0f).Number(0.0f)
              .Call("scene.getActivationZoneNameAt", 2, false).Handle(2).Number(1.0f)
              .Call("scene.getActivationZoneNameAt", 2, false).Handle(2).Number(4.0e9f)
              .Call("scene.enableActivationZone", 2, false).Handle(2).Text("z")
              .Call("scene.isActivationZoneEnabled", 2, false).Handle(2).Text("z")
              .Call("scene.destroyActivationZone", 2, false).Handle(2).Text("nowhere")
              .Call("scene.getActivationZoneCount", 1, false).Handle(1)
              .Call("scene.setPaused", 2, false).Handle(2).Number(1.0f)
              .Call("scene.isPaused", 1, false).Handle(2)
              .Call("scene.sendEventToAllObjects", 6, false).Handle(2).Text("*").Text("onX").Handle(1).Handle(3)
              .Handle(99)
              .Call("scene.sendEventToAllUsers", 6, false).Handle(2).Text("Kit/M").Number(3.0f).Handle(0).Text("y")
              .Raw(3, 1)
              .Call("scene.sendEventToAllObjects", 4, false).Handle(2).Text("M").Text("").Raw(0x41, 7)
              .Call("scene.sectorize", 1, false).Handle(2)
              .Call("scene.destroyAllActivationZones", 1, false).Handle(7)
              .Call("scene.getActivationZoneNameAt", 2, false).Handle(2).Number(0.0f)
              .Get());
    // The scene's ray rows on the scene (entry 2): a direction of huge components, NaN, infinite and
    // huge starts and lengths, a zero direction, identifiers past 255 and a range given backwards,
    // fewer arguments than the ray needs, and an object handle (entry 1) in place of the scene.
    Write("NativeCall", "scene-rays",
          NativeCalls()
              .Call("scene.getFirstHitCollider", 8).Handle(2).Number(0.0f).Number(5.0f).Number(0.0f)
              .Number(0.0f).Number(-1e30f).Number(0.0f).Number(1e30f)
              .Call("scene.getFirstHitColliderEx", 8, false).Handle(2).Number(NAN).Number(5.0f).Number(0.0f)
              .Number(0.0f).Number(-1.0f).Number(0.0f).Number(10.0f)
              .Call("scene.getFirstHitColliderWithID", 9, false).Handle(2).Number(0.0f).Number(INFINITY)
              .Number(0.0f).Number(0.0f).Number(-1.0f).Number(0.0f).Number(-10.0f).Number(263.0f)
              .Call("scene.getFirstHitColliderWithIDEx", 5, false).Handle(2).Number(0.0f).Number(1.0f)
              .Number(2.0f)
              .Call("scene.getFirstHitSensor", 8, false).Handle(2).Number(0.0f).Number(0.0f).Number(0.0f)
              .Number(0.0f).Number(0.0f).Number(0.0f).Number(0.0f)
              .Call("scene.getFirstHitSensorWithID", 9, false).Handle(2).Number(1e30f).Number(0.0f).Number(0.0f)
              .Number(-1.0f).Number(0.0f).Number(0.0f).Number(1e30f).Number(-1.0f)
              .Call("scene.getFirstHitSensorWithIDInRange", 10, false).Handle(2).Number(0.0f).Number(0.0f)
              .Number(0.0f).Number(1.0f).Number(0.0f).Number(0.0f).Number(NAN).Number(6.0f).Number(5.0f)
              .Call("scene.getFirstHitTerrainChunk", 8, false).Handle(2).Number(0.0f).Number(10.0f).Number(0.0f)
              .Number(0.0f).Number(-INFINITY).Number(0.0f).Number(100.0f)
              .Call("scene.getFirstHitCollider", 8, false).Handle(1).Number(0.0f).Number(5.0f).Number(0.0f)
              .Number(0.0f).Number(-1.0f).Number(0.0f).Number(10.0f)
              .Get());
    // The pixel map (entry 14): locked, drawn with a brush cut from corners given backwards, a
    // huge coordinate and NaN, then saved under names the cache refuses and a texture name that
    // climbs out of the work folder.
    Write("NativeCall", "pixelmap-rows",
          NativeCalls()
              .Call("pixelmap.lock", 1).Handle(14)
              .Call("pixelmap.createBrushFromRectangle", 6, false).Handle(14).Text("b").Number(10.0f).Number(9.0f)
              .Number(2.0f).Number(1.0f)
              .Call("pixelmap.setPenBrush", 2, false).Handle(14).Text("b")
              .Call("pixelmap.setPenMode", 2, false).Handle(14).Number(2.0f)
              .Call("pixelmap.setBlendMode", 2, false).Handle(14).Number(4.0f)
              .Call("pixelmap.drawLine", 5, false).Handle(14).Number(1e9f).Number(-1e9f).Number(0.0f).Number(20.0f)
              .Call("pixelmap.setFillMode", 2, false).Handle(14).Number(2.0f)
              .Call("pixelmap.setFillBrush", 2, false).Handle(14).Text("b")
              .Call("pixelmap.drawRectangle", 5, false).Handle(14).Number(15.0f).Number(15.0f).Number(0.0f).Number(0.0f)
              .Call("pixelmap.getPixel", 3, false).Handle(14).Number(1e9f).Number(3.0f)
              .Call("pixelmap.createBrushFromTexture", 3, false).Handle(14).Text("t").Text("../x")
              .Call("pixelmap.saveToTexture", 2, false).Handle(14).Text("../Shot")
              .Call("pixelmap.saveToTexture", 2, false).Handle(14).Text("Shot.PNG")
              .Call("pixelmap.unlock", 1, false).Handle(14)
              .Get());
    // The shape rows' colour buffers and curves on the target (entry 1), given a runtime mesh and
    // then the target mesh with its buffers (entry 13): vertices past the count and at 2^32 - 256,
    // writes and reads without a lock, a bake outside a scene, a curve of an unknown type with a
    // huge point, samples at factors past the ends and indices past every list.
    Write("NativeCall", "shape-colors-curves",
          NativeCalls()
              .Call("shape.createRuntimeMesh", 2).Handle(1).Number(0.0f)
              .Call("shape.setMesh", 2, false).Handle(1).Handle(13)
              .Call("shape.createMeshSubsetVertexColorBuffer", 2, false).Handle(1).Number(0.0f)
              .Call("shape.setMeshSubsetVertexColor", 7, false).Handle(1).Number(0.0f).Number(0.0f)
                  .Number(300.0f).Number(-1.0f).Number(12.9f).Number(1e30f)
              .Call("shape.lockMeshSubsetVertexColorBuffer", 3, false).Handle(1).Number(0.0f).Number(3.0f)
              .Call("shape.setMeshSubsetVertexColor", 7, false).Handle(1).Number(0.0f).Number(4294967040.0f)
                  .Number(1.0f).Number(2.0f).Number(3.0f).Number(4.0f)
              .Call("shape.getMeshSubsetVertexColor", 3, false).Handle(1).Number(0.0f).Number(-1.0f)
              .Call("shape.getMeshSubsetVertexColor", 2, false).Handle(1).Number(0.0f)
              .Call("shape.setMeshSubsetVertexColorBufferDynamic", 3, false).Handle(1).Number(0.0f).Number(1.0f)
              .Call("shape.computeMeshSubsetVertexColors", 2, false).Handle(1).Number(0.0f)
              .Call("shape.destroyMeshSubsetVertexColorBuffer", 2, false).Handle(1).Number(0.0f)
              .Call("shape.unlockMeshSubsetVertexColorBuffer", 2, false).Handle(1).Number(0.0f)
              .Call("shape.addCurve", 2, false).Handle(1).Number(263.0f)
              .Call("shape.addCurvePoint", 5, false).Handle(1).Number(0.0f).Number(1e30f).Number(-1e30f).Number(0.0f)
              .Call("shape.addCurvePoint", 5, false).Handle(1).Number(0.0f).Number(1.0f).Number(2.0f).Number(3.0f)
              .Call("shape.addCurvePoint", 5, false).Handle(1).Number(0.0f).Number(4.0f).Number(5.0f).Number(6.0f)
              .Call("shape.evaluateCurve", 3, false).Handle(1).Number(0.0f).Number(2.0f)
              .Call("shape.evaluateCurve", 3, false).Handle(1).Number(0.0f).Number(0.5f)
              .Call("shape.getCurveLength", 2, false).Handle(1).Number(0.0f)
              .Call("shape.setCurvePoint", 6, false).Handle(1).Number(0.0f).Number(4.0e9f).Number(1.0f)
                  .Number(1.0f).Number(1.0f)
              .Call("shape.getCurvePoint", 3, false).Handle(1).Number(5.0f).Number(-1.0f)
              .Call("shape.removeCurvePoint", 3, false).Handle(1).Number(0.0f).Number(0.0f)
              .Call("shape.setCurveStartOpacity", 3, false).Handle(1).Number(0.0f).Number(0.5f)
              .Call("shape.setCurveEndColor", 5, false).Handle(1).Number(0.0f).Number(2.0f).Number(-1.0f)
                  .Number(1e30f)
              .Call("shape.removeCurve", 2, false).Handle(1).Number(-1.0f)
              .Call("shape.removeCurve", 2, false).Handle(1).Number(0.0f)
              .Call("shape.evaluateCurve", 3, false).Handle(1).Number(0.0f).Number(0.5f)
              .Get());
    // The hud media rows on the movie, progress, slider and pixel-map components (entries 17 to
    // 20): clips missing, empty and unopenable, a key switched on and off, a progress value past a
    // byte, a slider range upside down at its limits and values past 16 bits, a thumb that loads
    // nothing, the on-changed action destroyed, the pixel map (entry 14) shown and dropped, and
    // each row on a component of another kind (the button, entry 10).
    Write("NativeCall", "hud-media",
          NativeCalls()
              .Call("hud.setMovieClip", 2).Handle(17).Text("NoSuchMovie")
              .Call("hud.setMovieExternalClip", 2, false).Handle(17).Text("file:///dev/null")
              .Call("hud.setMovieExternalClip", 2, false).Handle(17).Text("")
              .Call("hud.setMovieTransparentColor", 5, false).Handle(17).Number(0.0f).Number(255.0f).Number(0.0f)
              .Number(16.0f)
              .Call("hud.setMovieTransparentColor", 5, false).Handle(17).Number(0.0f).Number(255.0f).Number(0.0f)
              .Number(-1.0f)
              .Call("hud.playMovie", 1, false).Handle(17)
              .Call("hud.getMoviePlaybackCursor", 1, false).Handle(17)
              .Call("hud.stopMovie", 1, false).Handle(10)
              .Call("hud.setProgressValue", 2, false).Handle(18).Number(300.0f)
              .Call("hud.setProgressType", 2, false).Handle(19).Number(-1.0f)
              .Call("hud.getProgressValue", 1, false).Handle(19)
              .Call("hud.setSliderRange", 3, false).Handle(19).Number(32767.0f).Number(-32768.0f)
              .Call("hud.setSliderValue", 2, false).Handle(19).Number(70000.0f)
              .Call("hud.setSliderValue", 2, false).Handle(19).Number(1e30f)
              .Call("hud.getSliderRange", 1, false).Handle(10)
              .Call("hud.setSliderThumbImage", 2, false).Handle(19).Text("../NoSuchImage")
              .Call("hud.setSliderOnChangedAction", 2, false).Handle(19).Handle(11)
              .Call("hud.destroyAction", 1, false).Handle(11)
              .Call("hud.setPixelMap", 2, false).Handle(20).Text("Fuzz/Canvas")
              .Call("hud.getPixelMap", 1, false).Handle(20)
              .Call("hud.getPixelMapName", 1, false).Handle(20)
              .Call("hud.setRenderMap", 2, false).Handle(20).Text("NoSuchMap")
              .Call("hud.setPixelMap", 2, false).Handle(20).Text("")
              .Call("hud.destroyComponent", 1, false).Handle(17)
              .Call("hud.getMovieBufferingProgress", 1, false).Handle(17)
              .Get());
    // The display filter row, which makes the kernel's renderer on first use: the occlusion volumes
    // on and off, filters it does not know, a switch of no boolean and arguments short.
    Write("NativeCall", "debug-display-filter",
          NativeCalls()
              .Call("debug.setDisplayFilter", 2).Number(1.0f).Raw(3, 1)
              .Call("debug.setDisplayFilter", 2, false).Number(1.0f).Raw(3, 0)
              .Call("debug.setDisplayFilter", 2, false).Number(0.0f).Raw(3, 1)
              .Call("debug.setDisplayFilter", 2, false).Number(-1.0f).Raw(3, 1)
              .Call("debug.setDisplayFilter", 2, false).Number(4.0e9f).Number(1.0f)
              .Call("debug.setDisplayFilter", 2, false).Number(std::nanf("")).Text("on")
              .Call("debug.setDisplayFilter", 1, false).Number(1.0f)
              .Call("debug.setDisplayFilter", 0, false)
              .Get());
}

// Navigation sections: a 4 x 3 grid with a raised corner in the oldest linked form (version 5,
// remeshed on load) and as the grid saves it (version 6, links, lookup table and clusters).
void WriteNavigationSections() {
    using Velmora::Test::RecordBytes;
    RecordBytes old;
    old.U8(5).F32(0.5f).U32(12);
    for (u32 i = 0; i < 12; ++i) {
        old.U16(0).F32(0.5f * float(i / 3)).F32(i == 11 ? 2.0f : 0.0f).F32(0.5f * float(i % 3));
        for (u32 slot = 0; slot < 8; ++slot) old.U32(0xFFFFFFFFu);
    }
    old.U32(0);
    Write("NavigationSection", "v5", old.Get());
    MemoryFile input(old.Get().data(), old.Get().size());
    SceneNavigationManager grid;
    MemoryFile saved(Velmora::Fuzz::kSaveReserve);
    if (input.IsOpened() && grid.Load(input.Get()) && saved.IsOpened() && grid.Save(saved.Get()))
        Write("NavigationSection", "v6", StreamOf(saved));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gRoot = argv[1];
    mkdir(gRoot.c_str(), 0755);
    Velmora::Fuzz::InitialiseProcess();
    {
        Velmora::Fuzz::KernelScope kernel;
        WriteObjectRecords();
        WriteDynamicsRecords();
        WriteSfxRecords();
        WriteTrailRecords();
        WriteSoundControllerRecord();
        WriteAnimationControllerRecords();
        WriteSoundBanks();
        WriteSkeletons();
        WritePixelMaps();
        WriteMaterials();
        WriteScriptValues();
        WriteModels();
        WriteScenes();
        WriteShapes();
    }
    WritePacks();
    WritePackWriterInputs();
    WriteAIModels();
    WriteGames();
    WriteVertexBufferRecords();
    WriteIndexBufferRecords();
    WriteParticleSystems();
    WriteTrailFiles();
    WriteHUDTemplates();
    WriteMeshSubsetRecords();
    WriteMeshFiles();
    WriteAnimCurveRecords();
    WriteAnimClipFiles();
    WriteGeometryMapRecords();
    WriteHeightMaps();
    WriteTerrainRecords();
    WriteTerrainSections();
    WriteHillsTerrainSection();
    WriteChunkTreeRecords();
    WriteNativeCalls();
    WriteNavigationSections();
    return gFailed ? 1 : 0;
}
