// A user's environment filled by a script, saved by the host as an environment document and
// loaded into another user, whose script reads back the same names, types and values: the host's
// callbacks are a save that builds the document and a load that reads it for the loading user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScriptHarness.h"

using namespace Velmora::ClientCore;
using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// The saved document by environment name; a load reads it into the loading user.
struct DocumentHost {
    std::string sName;
    std::string sDocument;

    static bool Save(GamePlayer* user, const String& name, void* self) {
        DocumentHost& host = *static_cast<DocumentHost*>(self);
        Buffer out;
        if (!MessageBuilder::BuildGamePlayerEnvironmentSave_XML(user, name, &out)) return false;
        host.sName = name.GetText();
        host.sDocument.assign(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
        return true;
    }
    static bool Load(GamePlayer* user, const String& name, void* self) {
        DocumentHost& host = *static_cast<DocumentHost*>(self);
        if (host.sName != name.GetText()) return false;
        // The document names the user who saved it; the host hands it to the one loading.
        XMLObject document;
        if (!document.CreateFromString(host.sDocument.c_str())) return false;
        XMLNode* root = document.GetDocument().RootElement();
        if (!root) return false;
        root->SetAttribute("i", static_cast<int>(user->GetID()));
        return MessageBuilder::GamePlayerEnvironmentLoad(root, user->GetGame());
    }
};

class PlayerEnvironmentScriptRoundTripTest : public ScriptHarness {};

TEST_F(PlayerEnvironmentScriptRoundTripTest, AnotherUserReadsBackWhatAScriptSaved) {
    Expose(AIScriptAPI_Application::oInstance);
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    ASSERT_NE(game->CreatePlayer(0, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag), nullptr);
    ASSERT_TRUE(game->SetDefaultPlayerID(0));
    DocumentHost host;
    game->SetPlayerEnvironmentSaveCallback(&DocumentHost::Save, &host);
    game->SetPlayerEnvironmentLoadCallback(&DocumentHost::Load, &host);

    // Markup characters, a string of digits, a fraction, a negative number and both booleans.
    const std::string read =
        "local s = '' for i = 0, application.getCurrentUserEnvironmentVariableCount ( ) - 1 do "
        "local n = application.getCurrentUserEnvironmentVariableNameAt ( i ) "
        "local v = application.getCurrentUserEnvironmentVariable ( n ) "
        "s = s .. n .. '=' .. type ( v ) .. ':' .. tostring ( v ) .. ';' end trace = s";
    const std::string filled = Run(
        "application.setCurrentUserEnvironmentVariable ( 'score', 12.5 ) "
        "application.setCurrentUserEnvironmentVariable ( 'debt', -3 ) "
        "application.setCurrentUserEnvironmentVariable ( 'code', '007' ) "
        "application.setCurrentUserEnvironmentVariable ( 'motto', 'a<b & \"c\" \\'d\\'' ) "
        "application.setCurrentUserEnvironmentVariable ( 'won', true ) "
        "application.setCurrentUserEnvironmentVariable ( 'lost', false ) "
        "application.setCurrentUserEnvironmentName ( 'Slot_1' ) "
        "if not application.saveCurrentUserEnvironment ( ) then error ( 'not saved' ) end " +
        read);
    EXPECT_EQ(filled, "won=boolean:true;code=string:007;debt=number:-3;lost=boolean:false;motto=string:a<b & \"c\" "
                      "'d';score=number:12.5;");

    std::vector<unsigned char> output;
    EXPECT_TRUE(RunTool("xmllint --noout - 2>&1", std::vector<unsigned char>(host.sDocument.begin(), host.sDocument.end()),
                        output))
        << host.sDocument;
    EXPECT_TRUE(output.empty()) << std::string(output.begin(), output.end());

    // The user who saved goes; user 7 comes and becomes the current user.
    ASSERT_TRUE(game->DestroyPlayer(0));
    ASSERT_NE(game->CreatePlayer(7, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag), nullptr);
    ASSERT_TRUE(game->SetDefaultPlayerID(7));
    EXPECT_EQ(Run("trace = tostring ( application.getCurrentUserEnvironmentVariableCount ( ) ) .. ' ' .. "
                  "tostring ( application.loadCurrentUserEnvironment ( 'Slot_1' ) )"),
              "0 true");
    EXPECT_EQ(Run(read), filled);
    EXPECT_EQ(game->GetPlayer(7)->GetEnvironment().iLoadResult, 1);
    game->DestroyAllPlayers();
}

}  // namespace
