// Writes the demo game's "Walk" scene with the engine's own savers: the walker's skeleton, its
// skinned mesh of a body and two legs with their textures and materials, the clip "Walk" and the
// walker's bank, the crate's mesh, and the scene with the stage's floor, the crate, the walker
// running the models "Puppeteer", "Choreographer" and "Walker" (written with the test-side writer
// of the model format), a light, a camera, the navigation grid over the floor and the crate, and the
// dummies tagged "Goal" and "Home".
#include "tests/data/DemoGame/DemoWalk.h"

#include <initializer_list>

#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/support/AIModelFileBytes.h"

namespace Velmora {
namespace Test {
namespace DemoWalk {

namespace {

using namespace EngineCore;
using DemoScene::Fail;

template <typename T>
T* NewResource(Resource::Type type, const char* name) {
    return static_cast<T*>(Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(type, String(name)));
}

// The hips at the top of the legs, each leg joint at the top of its leg.
GFXSkeleton* WriteSkeleton() {
    GFXSkeleton* skeleton = NewResource<GFXSkeleton>(Resource::kTypeSkeleton, WalkerName());
    if (!skeleton) return nullptr;
    const struct {
        const char* name;
        const char* parent;
        Vector3 translation;
    } joints[] = {{HipsJoint(), "", HipsPosition()},
                  {LeftLegJoint(), HipsJoint(), Vector3(kLegOffset, 0.0f, 0.0f)},
                  {RightLegJoint(), HipsJoint(), Vector3(-kLegOffset, 0.0f, 0.0f)}};
    bool made = true;
    for (const auto& joint : joints) {
        u32 index = 0;
        const String name(joint.name);
        made = made && skeleton->AddEmptyJoint(name) &&
               skeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(name), index);
        if (!made) break;
        GFXSkeleton::Joint& bind = skeleton->GetJointAt(index);
        bind.vLocalTranslation = joint.translation;
        bind.iParentKey = *joint.parent ? GFXSkeleton::ComputeJointKey(String(joint.parent)) : 0;
    }
    skeleton->ComputeAbsoluteValues();
    if (!made || !skeleton->Save(String())) {
        Fail("skeleton", WalkerName());
        skeleton->Release();
        return nullptr;
    }
    return skeleton;
}

// A box generated into the subset, its vertices then rewritten with skinning weights that give
// them wholly to one joint.
bool GenerateSkinnedBox(GFXMeshSubset* subset, const Vector3& size, const Vector3& centre, const char* joint) {
    typedef GFXVertexBuffer VB;
    if (!GFXMeshGenerator::GetInstance()->GenerateBox(subset, size, centre)) return false;
    VB* plain = subset->GetVB();
    VB* skinned = nullptr;
    if (!plain || !VB::Create(VB::kFormatPositionNormalTexSkin, VB::kUsageStatic, 0, plain->GetVertexCount(), &skinned))
        return false;
    bool copied = plain->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone) &&
                  skinned->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone);
    for (u32 v = 0; copied && v < plain->GetVertexCount(); ++v) {
        for (VB::Component c : {VB::kPosition, VB::kNormal})
            for (u32 i = 0; i < 3; ++i)
                skinned->GetLockedComponent<float>(c, v)[i] = plain->GetLockedComponent<float>(c, v)[i];
        for (u32 i = 0; i < 2; ++i)
            skinned->GetLockedComponent<float>(VB::kTexCoord0, v)[i] =
                plain->GetLockedComponent<float>(VB::kTexCoord0, v)[i];
        for (u32 i = 0; i < 4; ++i) {
            skinned->GetLockedComponent<u8>(VB::kSkinningWeights, v)[i] = i == 0 ? 255 : 0;
            skinned->GetLockedComponent<u8>(VB::kSkinningJoints, v)[i] = 0;
        }
    }
    skinned->Unlock();
    plain->Unlock();
    skinned->SetSkinningMaxWeights(1);
    if (copied) {
        subset->SetVB(skinned);
        subset->AddInfluencingJoint(String(joint));
    }
    skinned->Release();
    return copied;
}

// The body on the hips, then the left and the right leg, each hanging from its joint.
GFXMesh* WriteWalkerMesh(GFXSkeleton* skeleton) {
    GFXMesh* mesh = NewResource<GFXMesh>(Resource::kTypeMesh, WalkerName());
    if (!mesh) return nullptr;
    const Vector3 legSize(kLegWidth, kLegLength, kLegWidth);
    const Vector3 hips = HipsPosition();
    const struct {
        Vector3 size, centre;
        const char* joint;
    } parts[] = {{BodySize(), BodyCentre(), HipsJoint()},
                 {legSize, hips + Vector3(kLegOffset, -0.5f * kLegLength, 0.0f), LeftLegJoint()},
                 {legSize, hips + Vector3(-kLegOffset, -0.5f * kLegLength, 0.0f), RightLegJoint()}};
    bool made = true;
    for (const auto& part : parts) {
        GFXMeshSubset* subset = mesh->CreateSubset();
        made = made && subset && GenerateSkinnedBox(subset, part.size, part.centre, part.joint);
    }
    if (made) mesh->SetSkeleton(skeleton);
    if (!made || !mesh->Save(String())) {
        Fail("mesh", WalkerName());
        mesh->Release();
        return nullptr;
    }
    return mesh;
}

// Clip 0 "Walk": one rotation key per frame on each leg joint.
AnimBank* WriteBank() {
    AnimClip* clip = NewResource<AnimClip>(Resource::kTypeAnimClip, ClipName());
    AnimBank* bank = clip ? NewResource<AnimBank>(Resource::kTypeAnimBank, WalkerName()) : nullptr;
    bool made = bank != nullptr;
    for (const char* joint : {LeftLegJoint(), RightLegJoint()}) {
        const float sign = joint == LeftLegJoint() ? 1.0f : -1.0f;
        made = made && clip->AddChannel(String(joint));
        const u32 key = AnimClip::ComputeChannelKey(String(joint));
        for (u32 position = 0; made && position < clip->GetChannelCount(); ++position) {
            if (clip->GetChannelKeyAt(position) != key) continue;
            AnimChannel& channel = clip->GetChannelAt(position);
            made = channel.AddTrack(AnimTrack::kTypeRotation);
            AnimCurve* curve = made ? channel.EditTrackCurve(AnimTrack::kTypeRotation) : nullptr;
            made = curve != nullptr;
            if (!made) break;
            curve->SetKeyType(AnimCurve::kKeyTypeQuaternion);
            for (u32 frame = 0; frame <= kClipFrames; ++frame)
                made = made && curve->AddKey(frame, LegRotation(sign * LeftLegAngle(float(frame))));
        }
    }
    made =
        made && clip->ComputeKeyFrameRange() && clip->Save(String()) && bank->SetClip(0, clip) && bank->Save(String());
    if (clip) clip->Release();
    if (!made) {
        Fail("animation bank", WalkerName());
        if (bank) bank->Release();
        return nullptr;
    }
    return bank;
}

// The walker at the origin, its body and legs in their materials, playing the bank and running
// "Puppeteer".
bool AddWalker(Scene* scene, GFXMesh* mesh, GFXMaterial* body, GFXMaterial* legs, AnimBank* bank) {
    Object* walker = DemoScene::AddShape(scene, mesh, body);
    if (!walker || !walker->CreateAnimController() || !DemoScene::RunsModel(walker, PuppeteerModelName()) ||
        !DemoScene::RunsModel(walker, ChoreographerModelName()) || !DemoScene::RunsModel(walker, WalkerModelName()))
        return false;
    GFXMeshInstance* instance =
        static_cast<ObjectShapeAttributes*>(walker->GetAttributes(Object::kTypeShape))->GetMeshInstance();
    instance->SetMaterial(1, legs);
    instance->SetMaterial(2, legs);
    walker->GetAnimController()->SetAnimBank(bank);
    walker->Update(true);
    return true;
}

// The crate at its place on the floor, in the stage block's material.
Object* AddCrate(Scene* scene, GFXMesh* mesh, GFXMaterial* material) {
    Object* crate = DemoScene::AddShape(scene, mesh, material);
    if (!crate) return nullptr;
    crate->GetTransform().SetTranslation(CratePosition(), kGlobalSpace);
    crate->Update(true);
    return crate;
}

// A dummy on the floor under a tag of the scene.
bool AddTaggedDummy(Scene* scene, const char* tag, const Vector3& position) {
    Object* dummy = scene->CreateObject(Object::kTypeDummy);
    if (!dummy) return false;
    dummy->GetTransform().SetTranslation(position, kGlobalSpace);
    dummy->Update(true);
    return scene->AddObjectTag(String(tag), dummy->GetID());
}

// The grid over the floor and the crate, its jitter seeded so that the file is the same each time.
bool AddNavigationGrid(Scene* scene, Object* floor, Object* crate) {
    SceneNavigationManager* navigation = scene->GetNavigationManager();
    if (!navigation) return false;
    Math::SetGaussianRandomSeed(kNavigationSeed);
    navigation->SetPrecision(kNavigationPrecision);
    Array<Object*, 0> shapes;
    shapes.Add(floor);
    shapes.Add(crate);
    return navigation->Add(shapes);
}

// "Puppeteer": no variables, functions or states; its onInit does all it shows. "Walker": the
// number nLeg, the leg of its walk, and the handlers onInit and onEnterFrame.
bool WriteWalkModels(const std::string& folder) {
    AimModel puppeteer;
    puppeteer.aHandlers = {{"onInit", 0}};
    AimModel walker;
    AimVariable leg;
    leg.sName = "nLeg";
    leg.iType = AimLayout::kNumber;
    walker.aVariables = {leg};
    walker.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
    return DemoScene::WriteModel(folder, PuppeteerModelName(), puppeteer) &&
           DemoScene::WriteModel(folder, WalkerModelName(), walker);
}

bool WriteScene(const std::string& folder) {
    if (!WriteWalkModels(folder)) return false;
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    GFXMesh* floor = static_cast<GFXMesh*>(
        factory->GetResource(Resource::kTypeMesh, String(DemoStage::FloorName()), String(), false));
    GFXMaterial* floorMaterial = static_cast<GFXMaterial*>(
        factory->GetResource(Resource::kTypeMaterial, String(DemoStage::FloorName()), String(), false));
    GFXMaterial* crateMaterial = static_cast<GFXMaterial*>(
        factory->GetResource(Resource::kTypeMaterial, String(DemoStage::BlockName()), String(), false));
    GFXMesh* crate = DemoScene::WriteMesh(CrateName(), [](GFXMeshSubset* subset) {
        return GFXMeshGenerator::GetInstance()->GenerateBox(subset, CrateSize(),
                                                            Vector3(0.0f, 0.5f * CrateSize().y, 0.0f));
    });
    GFXTexture* bodyTexture = DemoScene::WriteTexture(folder, BodyName(), BodyTexel());
    GFXTexture* legTexture = DemoScene::WriteTexture(folder, LegsName(), LegTexel());
    GFXMaterial* body = bodyTexture ? DemoScene::WriteMaterial(BodyName(), bodyTexture, DemoStage::MaterialAmbient(),
                                                               DemoStage::MaterialDiffuse())
                                    : nullptr;
    GFXMaterial* legs = legTexture ? DemoScene::WriteMaterial(LegsName(), legTexture, DemoStage::MaterialAmbient(),
                                                              DemoStage::MaterialDiffuse())
                                   : nullptr;
    GFXSkeleton* skeleton = WriteSkeleton();
    GFXMesh* walker = skeleton ? WriteWalkerMesh(skeleton) : nullptr;
    AnimBank* bank = WriteBank();

    bool written = floor && floorMaterial && crate && crateMaterial && body && legs && walker && bank;
    Scene* scene = written
                       ? Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String())
                       : nullptr;
    if (scene) {
        scene->oAmbientColor = SceneAmbient();
        Object* floorShape = DemoScene::AddShape(scene, floor, floorMaterial);
        Object* crateShape = AddCrate(scene, crate, crateMaterial);
        written = floorShape && crateShape && AddWalker(scene, walker, body, legs, bank) &&
                  AddNavigationGrid(scene, floorShape, crateShape) &&
                  AddTaggedDummy(scene, GoalTag(), GoalPosition()) && AddTaggedDummy(scene, HomeTag(), HomePosition());
        Object* light =
            DemoScene::AddDirectionalLight(scene, Vector3(0.0f, 10.0f, 0.0f), LightRotation(), DemoStage::LightColor());
        Object* camera = DemoScene::AddCamera(scene, CameraPosition(), CameraRotation(), kCameraFar);
        written = written && light && camera && scene->Save(String());
        if (!written) Fail("scene", SceneName());
        scene->Release();
    }

    for (Resource* resource : std::initializer_list<Resource*>{floor, floorMaterial, crate, crateMaterial, bodyTexture,
                                                               legTexture, body, legs, skeleton, walker, bank})
        if (resource) resource->Release();
    return written;
}

}  // namespace

bool Write(const std::string& gameFolder) {
    // "Choreographer": its onInit does all it shows.
    AimModel choreographer;
    choreographer.aHandlers = {{"onInit", 0}};
    return DemoScene::WriteModel(gameFolder, ChoreographerModelName(), choreographer) &&
           DemoScene::WriteWithKernel(gameFolder, SceneName(), WriteScene);
}

}  // namespace DemoWalk
}  // namespace Test
}  // namespace Velmora
