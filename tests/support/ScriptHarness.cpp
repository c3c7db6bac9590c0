// The headless script harness: models written as "aim" files, their handlers as script resources
// (source) or script files (compiled chunks), instances called as the game calls them.
#include "tests/support/ScriptHarness.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/AIModelFileBytes.h"

namespace Velmora {
namespace Test {

using namespace EngineCore;

void ScriptHarness::SetUp() {
    KernelTestFixture::SetUp();
    // Set before the first MakeInstance, which writes its model file under oFolder and has the
    // factory load it by name.
    Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
    Game* game = Game::Create();
    ASSERT_NE(game, nullptr);
    Kernel::GetInstance()->SetCurrentGame(game);
    game->Release();
    // Both handlers only forward to a global function, so a test changes what they do by
    // redefining run or nested, without a new model.
    pInstance = MakeInstance("Harness", {{"onRun", "function Harness.onRun ( )\n run ( )\nend", ""},
                                         {"onNested", "function Harness.onNested ( )\n nested ( )\nend", ""}});
    ASSERT_NE(pInstance, nullptr);
    SetGlobalFunction("callHandler", CallHandler);
    // Starting from an empty string rather than nil lets a snippet append at once with trace =
    // trace .. 'x'.
    ASSERT_TRUE(RunCommand("trace = ''"));
}

void ScriptHarness::TearDown() {
    // Instances first: they release their models.
    aInstances.clear();
    pInstance = nullptr;
    Kernel::GetInstance()->SetCurrentGame(nullptr);
    for (Resource* resource : aHeld) resource->Release();
    aHeld.clear();
    Kernel::GetInstance()->SetLastAIErrorScript(nullptr);
    Kernel::GetInstance()->SetWorkPath(String(""));
    KernelTestFixture::TearDown();
}

AIStack* ScriptHarness::Stack() const { return Kernel::GetInstance()->GetCurrentAIStack(); }

void ScriptHarness::Expose(const ScriptAPIPackage& package) {
    ASSERT_NE(Stack(), nullptr);
    ASSERT_TRUE(Stack()->RegisterScriptAPIPackage(&package));
}

bool ScriptHarness::RunCommand(const std::string& statements) { return Stack() && Stack()->RunCommand(statements.c_str()); }

// Redefines the global run, then reaches it through onRun, so the statements execute inside a
// handler call: Run("trace = 'a'") returns a. The line break before end keeps a trailing --
// comment in the statements from swallowing it. Statements that do not compile return early, with
// the trace left unread.
std::string ScriptHarness::Run(const std::string& statements) {
    if (!RunCommand("function run ( )\n" + statements + "\nend")) return "<does not compile>";
    if (!pInstance->CallHandler("onRun", 0, nullptr)) return "<failed> " + TakeTrace();
    return TakeTrace();
}

std::string ScriptHarness::TakeTrace() {
    if (!Stack()) return "<no game>";
    lua_State* state = Stack()->GetLuaState();
    lua_getglobal(state, "trace");
    const char* text = lua_tostring(state, -1);
    // lua_tostring also converts a number, so trace = 5 reads as 5, while nil, a boolean or a
    // table gives the marker. The text is copied before the pop, after which Lua may free it.
    const std::string trace = text ? text : "<not a string>";
    lua_pop(state, 1);
    RunCommand("trace = ''");
    return trace;
}

AIInstance* ScriptHarness::MakeInstance(const std::string& model, const std::vector<HarnessHandler>& handlers) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    AimModel aim;
    for (const HarnessHandler& handler : handlers) {
        aim.aHandlers.push_back({handler.sName, 0});
        const std::string script = model + "_Handler_" + handler.sName;
        // A chunk wins over source when both are given. It is only written as a file, such as
        // Harness_Handler_onRun.lub, and no resource is created for it here.
        if (!handler.sChunk.empty()) {
            oFolder.WriteFile("Resources/Scripts/" + script + ".lub", handler.sChunk);
            continue;
        }
        Resource* resource = factory->CreatePersistantResource(Resource::kTypeScript, String(script.c_str()));
        if (!resource) return nullptr;
        static_cast<Script*>(resource)->SetSourceText(String(handler.sSource.c_str()));
        aHeld.push_back(resource);
    }
    // Where the factory reads a model of that name: its folder, then the models' resource folder.
    const size_t slash = model.rfind('/');
    // For the name Pack/Door the folder is Pack/ and the file Pack/Resources/AIModels/Door.aim; a
    // plain Door gives Resources/AIModels/Door.aim.
    const std::string folder = slash == std::string::npos ? "" : model.substr(0, slash + 1);
    oFolder.WriteFile(folder + "Resources/AIModels/" + model.substr(folder.size()) + ".aim", AsString(AimFile(aim, 10)));
    Resource* loaded = factory->GetResource(Resource::kTypeAIModel, String(model.c_str()), String(), true);
    if (!loaded) return nullptr;
    aHeld.push_back(loaded);
    aInstances.emplace_back(new AIInstance());
    aInstances.back()->SetModel(static_cast<AIModel*>(loaded));
    // The pointer stays good while aInstances grows, since only the unique_ptrs move; it ends when
    // TearDown clears the vector.
    return aInstances.back().get();
}

void ScriptHarness::SetGlobalFunction(const char* name, int (*function)(lua_State*)) {
    lua_State* state = Stack()->GetLuaState();
    lua_pushcfunction(state, function);
    lua_setglobal(state, name);
}

int ScriptHarness::CallHandler(lua_State* state) {
    // The running instance calls its own handler, as an immediate event does.
    AIInstance* instance = AIInstance::GetRunningInstance();
    // An argument that is neither a string nor a number gives null here; that, or no running
    // instance, makes the script receive false.
    const char* name = lua_tostring(state, 1);
    lua_pushboolean(state, instance && name && instance->CallHandler(name, 0, nullptr));
    return 1;
}

}  // namespace Test
}  // namespace Velmora
