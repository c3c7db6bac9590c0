#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

RendererReflectionManager::RendererReflectionManager()
    : pRenderer(nullptr),
      pViewCamera(Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0)) {}

RendererReflectionManager::~RendererReflectionManager() {
    if (pViewCamera) pViewCamera->Release();
    aReflectors.RemoveAll(true);
}

bool RendererReflectionManager::Update() { return true; }

}  // namespace EngineCore
}  // namespace Velmora
