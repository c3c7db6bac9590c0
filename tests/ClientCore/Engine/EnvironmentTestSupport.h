// Shared set-up of the users' environment tests: a game handed to a game manager whose saves folder
// and older-saves folder lie in a temporary folder, variables set and described in one line, and
// environment files made with zlib and read by tests/data/environment/qms.py.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ClientCore/Engine/GameManager.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

using ClientCore::GameManager;
using EngineCore::AIVariable;
using EngineCore::GamePlayer;
using EngineCore::String;

class EnvironmentTest : public EngineCore::GameUserTest {
protected:
    void SetUp() override {
        GameUserTest::SetUp();
        oManager.SetUserSavesPath(String(SavesFolder().c_str()));
        oManager.InitGame(pGame, "");
        pUser = pGame->CreatePlayer(0, 0, 0);
        ASSERT_NE(pUser, nullptr);
    }
    void TearDown() override {
        oManager.InitGame(nullptr, "");
        GameUserTest::TearDown();
    }

    std::string SavesFolder() const { return oFolder / "Saves"; }
    std::string SavePath(const std::string& name) const { return SavesFolder() + "/" + name + ".qms"; }

    static void SetNumber(GamePlayer* user, const char* name, float value) {
        AIVariable variable;
        variable.SetNumberValue(value);
        user->SetEnvironmentVariable(name, variable);
    }
    static void SetText(GamePlayer* user, const char* name, const char* value) {
        AIVariable variable;
        variable.SetStringValue(value);
        user->SetEnvironmentVariable(name, variable);
    }
    static void SetStatus(GamePlayer* user, const char* name, EngineCore::u16 status) {
        user->GetEnvironmentVariable(name)->SetStatus(status);
    }
    // "name=value#status" for each variable in table order; numbers with "%g", strings quoted,
    // booleans as true/false, others as their type number.
    static std::string Describe(GamePlayer* user) {
        std::string text;
        for (EngineCore::u32 i = 0; i < user->GetEnvironmentVariableCount(); ++i) {
            const String& name = user->GetEnvironmentVariableNameAt(i);
            const AIVariable* variable = user->GetEnvironmentVariable(name);
            char value[64];
            switch (variable->GetType()) {
                case AIVariable::kTypeNumber:
                    std::snprintf(value, sizeof(value), "%g", variable->GetNumberValue());
                    break;
                case AIVariable::kTypeString:
                    std::snprintf(value, sizeof(value), "'%s'", variable->GetStringValue());
                    break;
                case AIVariable::kTypeBoolean:
                    std::snprintf(value, sizeof(value), "%s", variable->GetBooleanValue() ? "true" : "false");
                    break;
                default:
                    std::snprintf(value, sizeof(value), "type%d", variable->GetType());
                    break;
            }
            text += (text.empty() ? "" : " ") + std::string(name.GetText()) + "=" + value + "#" +
                    std::to_string(variable->GetStatus());
        }
        return text;
    }

    // An environment file of content: version byte, size field (-1: the real size) and the
    // content compressed by zlib itself at level 9.
    static std::string PackFile(int version, const std::string& content, long long size = -1) {
        uLongf packedSize = compressBound(content.size());
        std::string packed(packedSize, '\0');
        EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                            reinterpret_cast<const Bytef*>(content.data()), content.size(), 9),
                  Z_OK);
        packed.resize(packedSize);
        return std::string(1, static_cast<char>(version)) +
               U32(static_cast<EngineCore::u32>(size < 0 ? content.size() : size)) + packed;
    }
    // python's reading of a written file (see qms.py); "" when it failed.
    static std::string DumpFile(const std::string& path) {
        std::string text;
        if (!RunToolText("python3 " + std::string(VELMORA_TEST_DATA_DIR) + "/environment/qms.py '" + path + "'", text))
            return std::string();
        return text;
    }

    // Binary content pieces, little-endian.
    static std::string U32(EngineCore::u32 value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    }
    static std::string Name(const std::string& name) { return U32(name.size() + 1) + name + '\0'; }
    static std::string NumberEntry(const std::string& name, float value) {
        EngineCore::u32 bits;
        std::memcpy(&bits, &value, 4);
        return Name(name) + '\1' + U32(bits);
    }

    TemporaryFolder oFolder;
    // The older saves' folder, empty unless a test fills it.
    ScopedEnvironment oDataHome{"XDG_DATA_HOME", (oFolder / "data").c_str()};
    GameManager oManager;
    GamePlayer* pUser = nullptr;
};

}  // namespace Test
}  // namespace Velmora
