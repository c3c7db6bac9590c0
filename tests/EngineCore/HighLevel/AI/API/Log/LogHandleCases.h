// The handles a log line shows, shared by the script and native log tests: an object (its
// identifier), a scene (its name), any other entry (its pointer) and an entry without an object,
// each with the arguments that pass it (handleTo (kind) makes a handle to the case's object) and
// the line they log.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace Test {

class LogHandleCases {
public:
    struct Case {
        void* pObject;
        const char* szArguments;
        std::string sLine;
    };

    LogHandleCases() {
        using namespace EngineCore;
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x00ABCDEF);
        const String name("Arena");
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(&name);
        char pointer[32];
        snprintf(pointer, sizeof(pointer), "%p", static_cast<void*>(&iUser));
        aCases = {{pObject, "handleTo ( 2 )", "M:5:0x00abcdef"},
                  {pScene, "'in ', handleTo ( 4 )", "M:5:in Arena"},
                  {&iUser, "handleTo ( 3 )", std::string("M:5:") + pointer},
                  {nullptr, "handleTo ( 2 )", "M:5:0x0"}};
    }
    ~LogHandleCases() {
        if (pScene) pScene->Release();
        if (pObject) pObject->Release();
    }
    LogHandleCases(const LogHandleCases&) = delete;
    LogHandleCases& operator=(const LogHandleCases&) = delete;

    bool IsReady() const { return pObject && pScene; }
    const std::vector<Case>& Get() const { return aCases; }

private:
    EngineCore::Object* pObject = nullptr;
    EngineCore::Scene* pScene = nullptr;
    int iUser = 0;
    std::vector<Case> aCases;
};

}  // namespace Test
}  // namespace Velmora
