// Shared set-up of the user tests: a started kernel with one game, objects from the kernel's
// factory, and a recording double of the host's environment callbacks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/support/KernelPoolObjects.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {

class GameUserTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pGame = Game::Create();
        ASSERT_NE(pGame, nullptr);
    }
    void TearDown() override {
        if (pGame) pGame->Release();
        // Every object went back to the factory with the users and the scenes.
        EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), PoolObjectsHeldByKernel());
        KernelTestFixture::TearDown();
    }
    // An object with one reference for the caller.
    static Object* NewObject(u32 type, u32 id) { return Kernel::GetInstance()->GetObjectFactory()->CreateObject(type, id); }
    // A user outside any game, with one reference for the caller.
    static GamePlayer* NewLoneUser() {
        GamePlayer* user = nullptr;
        Alloc(user, true, "tests/GameUser", __LINE__, Memory::kCategoryMisc);
        return user;
    }

    Game* pGame = nullptr;
};

// Stands in for the host's storage: records each call and answers with the configured result.
class RecordingEnvironmentHost {
public:
    struct Call {
        std::string sKind;
        u32 iUserID;
        std::string sName;
        std::string sVariable;
        bool operator==(const Call& other) const {
            return sKind == other.sKind && iUserID == other.iUserID && sName == other.sName &&
                   sVariable == other.sVariable;
        }
    };

    void Install(Game& game) {
        game.SetPlayerEnvironmentSaveCallback(&Save, this);
        game.SetPlayerEnvironmentLoadCallback(&Load, this);
        game.SetPlayerEnvironmentDeleteCallback(&Delete, this);
        game.SetPlayerEnvironmentVariableSaveCallback(&SaveVariable, this);
        game.SetPlayerEnvironmentVariableLoadCallback(&LoadVariable, this);
    }

    bool bAnswer = true;
    std::vector<Call> aCalls;

private:
    static bool Record(void* host, const char* kind, GamePlayer* user, const String& name, const String* variable) {
        RecordingEnvironmentHost* self = static_cast<RecordingEnvironmentHost*>(host);
        self->aCalls.push_back({kind, user->GetID(), name.GetText(), variable ? variable->GetText() : ""});
        return self->bAnswer;
    }
    static bool Save(GamePlayer* user, const String& name, void* host) {
        return Record(host, "save", user, name, nullptr);
    }
    static bool Load(GamePlayer* user, const String& name, void* host) {
        return Record(host, "load", user, name, nullptr);
    }
    static bool Delete(GamePlayer* user, const String& name, void* host) {
        return Record(host, "delete", user, name, nullptr);
    }
    static bool SaveVariable(GamePlayer* user, const String& name, const String& variable, void* host) {
        return Record(host, "save variable", user, name, &variable);
    }
    static bool LoadVariable(GamePlayer* user, const String& name, const String& variable, void* host) {
        return Record(host, "load variable", user, name, &variable);
    }
};

}  // namespace EngineCore
}  // namespace Velmora
