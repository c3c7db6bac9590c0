// How the model tests run a user's model: its compiled onInit chunk from a folder of tests/data/lua50
// made the game's default user's AI, the game run for three frames with the host taking every cache
// file, and what came out: the scripting category's lines that begin with the model's name and a
// colon (or with one of the other prefixes the caller names), each after "...", "!!!" or "XXX" for
// a message, warning or error, as the expected logs write them, and the names of the cache files.
// Between the start and the frames, the caller may add what the start empties (plug-in functions).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

struct UserModelOutcome {
    std::vector<std::string> aLines;
    std::vector<std::string> aCacheNames;
    // The lines of the folder's expected log.
    static std::vector<std::string> Expected(const std::string& file) {
        return TemporaryFolder::ReadLines(file);
    }
};

namespace UserModelLog {
inline std::vector<std::string>& Prefixes() {
    static std::vector<std::string> prefixes;
    return prefixes;
}
inline std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void Keep(const char* mark, int category, const char* text) {
    if (category != EngineCore::Log::kCategoryScripting) return;
    const std::string line(text);
    for (const std::string& prefix : Prefixes()) {
        if (line.rfind(prefix, 0) != 0) continue;
        Lines().push_back(std::string(mark) + " " + line);
        return;
    }
}
inline bool KeepCacheName(const EngineCore::String& name, const EngineCore::Buffer&, void* names) {
    static_cast<std::vector<std::string>*>(names)->push_back(name.GetText());
    return true;
}
}  // namespace UserModelLog

inline UserModelOutcome RunUserModel(EngineCore::Game& game, const TemporaryFolder& folder,
                                     const std::string& dataFolder, const std::string& model,
                                     const std::vector<std::string>& otherPrefixes = {},
                                     const std::function<void()>& afterStart = nullptr) {
    using namespace EngineCore;
    UserModelOutcome outcome;
    AimModel aim;
    aim.aHandlers.push_back({"onInit", 0});
    const std::string chunk = model + "_Handler_onInit.lub";
    folder.WriteFile("Resources/Scripts/" + chunk, TemporaryFolder::ReadFile(dataFolder + chunk));
    folder.WriteFile("Resources/AIModels/" + model + ".aim", AsString(AimFile(aim, 10)));
    AIModel* loaded = static_cast<AIModel*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeAIModel, String(model.c_str()), String(), true));
    EXPECT_NE(loaded, nullptr);
    if (!loaded) return outcome;
    EXPECT_TRUE(game.AddDefaultPlayerAIModel(loaded));
    Kernel::GetInstance()->SetCacheCreateFileCallback(UserModelLog::KeepCacheName, &outcome.aCacheNames);
    UserModelLog::Prefixes() = otherPrefixes;
    UserModelLog::Prefixes().push_back(model + ": ");
    UserModelLog::Lines().clear();
    Log::SetMessageCallback([](int category, const char* text) { UserModelLog::Keep("...", category, text); });
    Log::SetWarningCallback([](int category, const char* text) { UserModelLog::Keep("!!!", category, text); });
    Log::SetErrorCallback([](int category, const char* text) { UserModelLog::Keep("XXX", category, text); });
    EXPECT_TRUE(game.Run());
    if (afterStart) afterStart();
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(game.RunOneFrame());
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
    game.Stop();
    loaded->Release();
    outcome.aLines = UserModelLog::Lines();
    return outcome;
}

}  // namespace Test
}  // namespace Velmora
