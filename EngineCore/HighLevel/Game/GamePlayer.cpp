// GamePlayer: construction and destruction, identity and render settings, the objects the user
// carries, its voice source and diffusion list, and forgetting destroyed objects.
#include "EngineCore/HighLevel/Game/GamePlayer.h"

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kGamePlayerSourcePath = "EngineCore/HighLevel/Game/GamePlayer";
const GamePlayer::Viewport kFullViewport = {0.0f, 0.0f, 1.0f, 1.0f};

bool IsCamera(const Object* object) { return object && (object->GetType() & Object::kTypeCamera) != 0; }
// Negative values and NaN give 0.
float NotNegative(float value) { return value > 0.0f ? value : 0.0f; }
}  // namespace

GamePlayer::GamePlayer()
    : iFlags(kFlagRenderingEnabled),
      iID(kInvalidID),
      iSceneID(0),
      pGame(nullptr),
      pAIController(nullptr),
      pHUDTree(nullptr),
      pMainObject(nullptr),
      pMainCamera(nullptr),
      pActiveCamera(nullptr),
      pScene(nullptr),
      pPreloadingScene(nullptr),
      fEnvironmentSystemUserID(0.0f),
      oViewport(kFullViewport),
      iRenderPriority(127),
      iClearMode(0),
      iDisplay(0),
      pSoundSourceObject(nullptr),
      fSoundSourceReferenceDistance(1.0f),
      fSoundSourceRolloffFactor(1.0f) {
    if (Alloc(pAIController, true, kGamePlayerSourcePath, __LINE__, Memory::kCategoryDefault))
        pAIController->SetOwnerUser(this);
    CreateHUDTree();
}

bool GamePlayer::CreateHUDTree() {
    if (pHUDTree) return true;
    if (!Alloc(pHUDTree, true, kGamePlayerSourcePath, __LINE__, Memory::kCategoryHUD)) return false;
    pHUDTree->SetOwner(this);
    return true;
}

GamePlayer::~GamePlayer() {
    while (oEnvironment.iStatus == kEnvironmentStatusLoading || oEnvironment.iStatus == kEnvironmentStatusSaving ||
           oEnvironment.iStatus == kEnvironmentStatusDeleting)
        UpdateEnvironmentStatus();
    iID = kInvalidID;
    pGame = nullptr;
    SetCountedObject(pActiveCamera, nullptr);
    SetCountedObject(pMainCamera, nullptr);
    SetCountedObject(pMainObject, nullptr);
    SetCountedObject(pSoundSourceObject, nullptr);
    // A user destroyed while in a scene gives its reference on the scene back too.
    if (pScene) {
        pScene->Release();
        pScene = nullptr;
    }
    EmptySoundDiffusionList();
    Free(pAIController);
    if (pHUDTree) {
        // A tree the renderer still holds outlives its user.
        pHUDTree->SetOwner(nullptr);
        pHUDTree->Release();
        pHUDTree = nullptr;
    }
}

void GamePlayer::SetCountedObject(Object*& slot, Object* object) {
    // The new reference comes first: object may be the one the slot holds.
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

void GamePlayer::SetLocal(bool local) {
    const u32 flags = local ? (iFlags & ~kFlagDistant) : (iFlags | kFlagDistant);
    if (flags == iFlags) return;
    iFlags = flags;
    if (pGame) pGame->RebuildLocalPlayerList();
}

void GamePlayer::SetRenderingEnabled(bool enabled) {
    iFlags = enabled ? (iFlags | kFlagRenderingEnabled) : (iFlags & ~kFlagRenderingEnabled);
}

void GamePlayer::SetViewport(const Viewport* viewport) { oViewport = viewport ? *viewport : kFullViewport; }

void GamePlayer::SetRenderPriority(u8 priority) {
    if (priority == iRenderPriority) return;
    iRenderPriority = priority;
    if (pGame) pGame->RebuildLocalPlayerList();
}

void GamePlayer::SetDisplay(u8 display) {
    if (display == iDisplay) return;
    iDisplay = display;
    if (pGame) pGame->RebuildLocalPlayerList();
}

void GamePlayer::SetMainObject(Object* object) {
    if (object == pMainObject) return;
    SetCountedObject(pMainObject, object);
    if (object) object->SetFlags(object->GetFlags() | Object::kFlagTemporary);
}

void GamePlayer::SetMainCamera(Object* object) {
    if (object == pMainCamera) return;
    if (!IsCamera(object)) object = nullptr;
    SetCountedObject(pMainCamera, object);
    if (object) object->SetFlags(object->GetFlags() | Object::kFlagTemporary);
}

void GamePlayer::SetActiveCamera(Object* object) {
    if (!IsCamera(object)) object = nullptr;
    SetCountedObject(pActiveCamera, object);
    if (object) object->SetState(object->GetState() | Object::kStateActive);
}

void GamePlayer::SetSoundSourceObject(Object* object) { SetCountedObject(pSoundSourceObject, object); }

void GamePlayer::SetSoundSourceReferenceDistance(float distance) {
    fSoundSourceReferenceDistance = NotNegative(distance);
}

void GamePlayer::SetSoundSourceRolloffFactor(float factor) { fSoundSourceRolloffFactor = NotNegative(factor); }

bool GamePlayer::AddUserToSoundDiffusionList(u32 userID) {
    for (u32 i = 0; i < aSoundDiffusionList.GetCount(); ++i)
        if (aSoundDiffusionList[i] == userID) return true;
    if (aSoundDiffusionList.Add(userID) == kInvalidIndex) return false;
    iFlags |= kFlagSoundDiffusionListChanged;
    return true;
}

void GamePlayer::RemoveUserFromSoundDiffusionList(u32 userID) {
    for (u32 i = 0; i < aSoundDiffusionList.GetCount(); ++i) {
        if (aSoundDiffusionList[i] != userID) continue;
        aSoundDiffusionList.RemoveAt(i);
        iFlags |= kFlagSoundDiffusionListChanged;
        return;
    }
}

void GamePlayer::EmptySoundDiffusionList() {
    if (aSoundDiffusionList.IsEmpty()) return;
    aSoundDiffusionList.RemoveAll(true);
    iFlags |= kFlagSoundDiffusionListChanged;
}

bool GamePlayer::FlushSoundDiffusionCaptureStream(Buffer& out, u8& channels, u16& frequency) {
    SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
    if (!device || !device->IsRecordingForStream()) return false;
    device->LockRecordingBuffer();
    const Buffer* recorded = device->GetRecordingBuffer();
    out.AddData(recorded->GetSize(), recorded->GetData());
    channels = static_cast<u8>(device->GetAudioCaptureChannels());
    frequency = static_cast<u16>(device->GetAudioCaptureFrequency());
    device->ClearRecordingBuffer();
    device->UnlockRecordingBuffer();
    return true;
}

void GamePlayer::InvalidateObjectReferences(const Object* object) {
    if (pAIController) pAIController->InvalidateObjectReferences(object);
    if (pMainCamera && (pMainCamera->GetFlags() & Object::kFlagHasAIController) && pMainCamera->GetAIController())
        pMainCamera->GetAIController()->InvalidateObjectReferences(object);
    if (pHUDTree) pHUDTree->ForgetObjectToken(object);
}

}  // namespace EngineCore
}  // namespace Velmora
