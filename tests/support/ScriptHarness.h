// A headless game for script package tests: a started kernel working in a temporary folder, a game
// made the kernel's current game, and AI instances whose handlers run Lua snippets inside a real
// script call, as package bindings are called in play. Run(statements) runs statements as the
// body of the handler onRun of the default instance and returns the global `trace` they leave.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {
class AIStack;
class Resource;
class ScriptAPIPackage;
}  // namespace EngineCore

namespace Test {

// A handler of a harness model: Lua source, or the bytes of a compiled Lua 5.0 chunk that becomes
// the handler's script file.
struct HarnessHandler {
    std::string sName;
    std::string sSource;
    std::string sChunk;
};

class ScriptHarness : public EngineCore::KernelTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets every function and constant of the package in the game's Lua state. Source snippets
    // need it: only compiled chunks bring a package's members in by naming them.
    void Expose(const EngineCore::ScriptAPIPackage& package);
    // Runs the statements as the body of the default instance's handler onRun (the global
    // function run); "<does not compile>", or "<failed> " and the trace when the call fails.
    std::string Run(const std::string& statements);
    // Runs the statements outside any script call.
    bool RunCommand(const std::string& statements);
    // The global `trace`, emptied after reading.
    std::string TakeTrace();

    // A new instance of a new model of that name with these handlers, on no object; null when
    // the model does not load. The harness keeps both until the end of the test.
    EngineCore::AIInstance* MakeInstance(const std::string& model, const std::vector<HarnessHandler>& handlers);
    // Registers a C function as a global of the game's Lua state.
    void SetGlobalFunction(const char* name, int (*function)(lua_State*));

    EngineCore::AIStack* Stack() const;
    // The default instance: model "Harness", handlers onRun (calls run) and onNested (calls
    // nested). A script calls callHandler (sName) to call a handler of it from inside a call.
    EngineCore::AIInstance* Instance() const { return pInstance; }

    TemporaryFolder oFolder;

private:
    static int CallHandler(lua_State* state);

    std::vector<EngineCore::Resource*> aHeld;
    std::vector<std::unique_ptr<EngineCore::AIInstance>> aInstances;
    EngineCore::AIInstance* pInstance = nullptr;
};

}  // namespace Test
}  // namespace Velmora
