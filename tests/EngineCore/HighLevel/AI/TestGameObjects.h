// Stands in for the running game's object lookup: while one lives, script values find the objects
// listed in it by their scene's ID (0 outside any scene) and their own ID.
#pragma once

#include <algorithm>
#include <vector>

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace Test {

class TestGameObjects {
public:
    TestGameObjects() { EngineCore::AIVariable::SetObjectLookup(Find, this); }
    ~TestGameObjects() { EngineCore::AIVariable::SetObjectLookup(nullptr, nullptr); }
    TestGameObjects(const TestGameObjects&) = delete;
    TestGameObjects& operator=(const TestGameObjects&) = delete;

    void Add(EngineCore::Object* object) { aObjects.push_back(object); }
    // The object is gone for the game from now on.
    void Remove(EngineCore::Object* object) {
        aObjects.erase(std::remove(aObjects.begin(), aObjects.end(), object), aObjects.end());
    }
    static EngineCore::u32 SceneIDOf(const EngineCore::Object* object) {
        return object->GetScene() ? object->GetScene()->GetSceneID() : 0;
    }

private:
    static EngineCore::Object* Find(EngineCore::u32 sceneID, EngineCore::u32 objectID, void* self) {
        for (EngineCore::Object* object : static_cast<TestGameObjects*>(self)->aObjects) {
            if (object->GetID() == objectID && SceneIDOf(object) == sceneID) return object;
        }
        return nullptr;
    }

    std::vector<EngineCore::Object*> aObjects;
};

}  // namespace Test
}  // namespace Velmora
