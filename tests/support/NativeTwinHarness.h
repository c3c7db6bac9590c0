// Runs a script function and its native twin side by side: each call is made inside a handler
// call of the script harness, the script twin as "package.function ( arguments )" and the native
// twin through its slot in the kernel's native API table, with the same arguments converted to
// native values (light user data as handles, tables as a tag no reader knows). Both give their
// results shown as text and the log lines they wrote, so a case table can check that the twins
// agree and what they give. The native call also checks the frame's rules: the count returned is
// the row's result count (any count for a row whose results are "...", or none for a binding
// allowed to give none), no entry past it is written, and positions past argc are never read.
// address ( n ) gives the light user data n, which the native call passes as a raw address.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "tests/support/ScriptHarness.h"

namespace Velmora {
namespace Test {

struct TwinOutcome {
    // "count: type=value ...", the way a script sees the results.
    std::string sResults;
    // "M:", "W:" or "E:", the category, ':' and the text of each log line.
    std::vector<std::string> aLines;
    bool operator==(const TwinOutcome& other) const { return sResults == other.sResults && aLines == other.aLines; }
};

class NativeTwinHarness : public ScriptHarness {
public:
    // The slot of "package.function" in the kernel's native table, else a binding the test gave
    // for it with AddUnlistedNative; null when there is neither.
    static KVEX::AINativeFunction FindNative(const std::string& key);

protected:
    void SetUp() override;
    void TearDown() override;
    // A native binding built but left out of the kernel's table, made reachable to the global
    // native under its key until the test ends.
    static void AddUnlistedNative(const std::string& key, KVEX::AINativeFunction function);
    // A row documented with results it never gives: its native is checked against count instead,
    // until the test ends.
    static void ExpectResultCount(const std::string& key, int count);
    // A binding that may also give no result at all (rather than its row's count) until the test
    // ends.
    static void AllowNoResult(const std::string& key);
    // A row native code alone reaches whose tag-0x80 results are raw addresses, given back to the
    // script as light user data rather than as handles, until the test ends.
    static void ExpectPointerResults(const std::string& key);

    // "package.function" called with the Lua expressions in arguments ("1, 'a', nil"); prelude
    // runs first in the same handler call (handles made there are still valid).
    TwinOutcome RunScript(const std::string& function, const std::string& arguments, const std::string& prelude = "");
    TwinOutcome RunNative(const std::string& function, const std::string& arguments, const std::string& prelude = "");
    // The script expression of a raw address: "address ( n )".
    static std::string AddressOf(const void* pointer) {
        return "address ( " + std::to_string(reinterpret_cast<uintptr_t>(pointer)) + " )";
    }
    // Both, checked equal; the script twin's outcome.
    TwinOutcome RunTwins(const std::string& function, const std::string& arguments, const std::string& prelude = "");

    // Opens a test plug-in library and adds the functions of the package its entry "GetPlugin"
    // gives (a Plugin with pFunctions and iFunctionCount) to the stack's plug-in functions, numbered
    // from 0 as ai.callNativePluginFunction takes them; the library, for dlclose, or null after a
    // test failure.
    template <typename Plugin>
    void* AddTestPlugin(const char* path) {
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!library) return FailTestPlugin(path, dlerror(), nullptr);
        typedef Plugin* (*Entry)();
        const Entry entry = reinterpret_cast<Entry>(dlsym(library, "GetPlugin"));
        const Plugin* plugin = entry ? entry() : nullptr;
        if (!plugin || !AddPluginFunctions(plugin->pFunctions, plugin->iFunctionCount))
            return FailTestPlugin(path, "no package under GetPlugin, or numbers taken", library);
        return library;
    }

private:
    TwinOutcome RunCall(const std::string& call, const std::string& prelude);
    // Whether the functions took the stack's next plug-in numbers from 0.
    bool AddPluginFunctions(const KVEX::AIFunction* functions, unsigned count);
    // Fails the test with the reason and closes the library if open; null.
    static void* FailTestPlugin(const char* path, const char* reason, void* library);
};

}  // namespace Test
}  // namespace Velmora
