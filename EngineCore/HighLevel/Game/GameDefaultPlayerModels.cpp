// The models given to the default user: its AI models and its main object and camera models.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"

namespace Velmora {
namespace EngineCore {

// Keeps counted references to the default user's models: adding a model to the list or placing it
// in a slot takes one reference, and removing or replacing it gives that reference back. The list
// refuses null and duplicates, so a model holds one entry and one reference there.
bool Game::AddDefaultPlayerAIModel(AIModel* model) {
    if (!model || aDefaultPlayerAIModels.Find(model) != kInvalidIndex) return false;
    if (aDefaultPlayerAIModels.Add(model) == kInvalidIndex) return false;
    model->AddRef();
    return true;
}

void Game::RemoveDefaultPlayerAIModelAt(u32 index) {
    // The pointer is read and released while its entry still exists; after RemoveAt the index no
    // longer names this model.
    aDefaultPlayerAIModels[index]->Release();
    aDefaultPlayerAIModels.RemoveAt(index);
}

void Game::RemoveAllDefaultPlayerAIModels() {
    while (!aDefaultPlayerAIModels.IsEmpty()) RemoveDefaultPlayerAIModelAt(0);
}

void Game::SetDefaultPlayerMainObjectModel(ObjectModel* model) { ReplaceModel(pDefaultPlayerMainObjectModel, model); }

void Game::SetDefaultPlayerMainCameraModel(ObjectModel* model) { ReplaceModel(pDefaultPlayerMainCameraModel, model); }

void Game::ReplaceModel(ObjectModel*& slot, ObjectModel* model) {
    // Setting the model already held must stop here, because releasing it first could destroy the
    // object about to be stored again.
    if (slot == model) return;
    if (slot) slot->Release();
    slot = model;
    if (model) model->AddRef();
}

}  // namespace EngineCore
}  // namespace Velmora
