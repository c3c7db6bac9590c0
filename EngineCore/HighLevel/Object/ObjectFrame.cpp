// Object frame: activation and deactivation, the per-frame run and reinitialisation, forwarded
// to the attribute blocks that take part in them.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"

namespace Velmora {
namespace EngineCore {

// Only the AI controller, the sound controller and the collider block are told; a missing one is
// skipped.
void Object::OnActivate() {
    if (pAIController) pAIController->OnObjectActivate();
    if (pSoundController) pSoundController->OnObjectActivate();
    ObjectAttributes* collider = GetAttributes(kTypeCollider);
    if (collider) collider->OnObjectActivate();
}

// Notifies the same three parts as OnActivate and in the same order, so a part added to one
// belongs in the other too.
void Object::OnDeactivate() {
    if (pAIController) pAIController->OnObjectDeactivate();
    if (pSoundController) pSoundController->OnObjectDeactivate();
    ObjectAttributes* collider = GetAttributes(kTypeCollider);
    if (collider) collider->OnObjectDeactivate();
}

// The camera serves the animation controller's level of detail.
void Object::RunOneFrame(float dt, const Object* camera) {
    // Navigation, sound and animation have already advanced by dt when the AI controller runs, and
    // the sfx block comes last. The dynamics controller is not stepped here.
    if (pNAVController) pNAVController->RunOneFrame(dt);
    if (pSoundController) pSoundController->RunOneFrame(dt);
    if (pAnimController) pAnimController->RunOneFrame(dt, camera, false);
    if (pAIController) pAIController->RunOneFrame(dt);
    ObjectAttributes* sfx = GetAttributes(kTypeSfx);
    if (sfx) sfx->OnObjectRunOneFrame(dt);
}

// Reaches further than the frame run: the dynamics controller and the attribute blocks of all
// kinds are reset as well.
void Object::Reinit() {
    if (pNAVController) pNAVController->Reinit();
    if (pSoundController) pSoundController->Reinit();
    if (pAnimController) pAnimController->Reinit();
    if (pAIController) pAIController->Reinit();
    if (pDYNController) pDYNController->Reinit();
    // The array has one slot per kind of block, null where the object lacks that kind.
    for (u32 i = 0; i < kAttributeCount; ++i) {
        if (aAttributes[i]) aAttributes[i]->OnObjectReinit();
    }
}

}  // namespace EngineCore
}  // namespace Velmora
