// Building a 10,000-element document (each element with one attribute) three ways: through the
// xml natives' slots (appendElementChild, appendElementAttribute), through the script bindings of
// the same rows called from a Lua loop, and with the same XMLNode calls made directly. Each
// iteration builds a new document and ends by freeing it and clearing the call's handles.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPIXML.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::NativeSetup;
using Velmora::Bench::QuietKernel;

namespace {

// Builds the same tree by three routes: a root with 10,000 item children, each carrying id="7".
// EnsureRoot runs on every new document before its root element is used as the parent. The native
// and script routes pass nodes as handles made through the game's stack, while the direct route
// passes XMLNode pointers and so needs only a kernel. The document is a local of the iteration, so
// the time to free it is part of each result.
constexpr u32 kElements = 10000;

KVEX::AIVariable Text(const char* text) {
    KVEX::AIVariable value = {};
    value.iTag = KVEX::AIVariable::kTagString;
    value.szString = text;
    return value;
}

void BM_NativeXMLBuild10000(benchmark::State& bench) {
    NativeSetup setup;
    const KVEX::AINativeFunction appendChild = setup.Find("xml", "appendElementChild");
    const KVEX::AINativeFunction appendAttribute = setup.Find("xml", "appendElementAttribute");
    if (!setup.Stack() || !appendChild || !appendAttribute) return bench.SkipWithError("no game or no slot");
    for (auto _ : bench) {
        XMLObject xml;
        AIScriptAPIXML::EnsureRoot(xml);
        // One handle to the root is made per document and serves as the parent argument for all
        // its appends.
        KVEX::AIVariable child[3] = {setup.Handle(AIStack::kHandleXMLElement, xml.GetDocument().RootElement()),
                                     Text("item"), Text("")};
        KVEX::AIVariable attribute[3] = {{}, Text("id"), Text("7")};
        KVEX::AIVariable result;
        for (u32 i = 0; i < kElements; ++i) {
            // The new child's handle is written straight into the first argument of the attribute
            // call that follows, so nothing is copied between the two. That is why attribute[0]
            // starts empty.
            appendChild(3, child, &attribute[0]);
            appendAttribute(3, attribute, &result);
        }
        benchmark::DoNotOptimize(result);
        // Done while xml still exists: the handles refer to nodes of this document, which is
        // destroyed at the end of the iteration.
        setup.Stack()->ClearTemporaryHandles();
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * kElements);
}
BENCHMARK(BM_NativeXMLBuild10000)->Unit(benchmark::kMillisecond);

void BM_ScriptXMLBuild10000(benchmark::State& bench) {
    NativeSetup setup;
    if (!setup.Stack()) return bench.SkipWithError("no game");
    // A separate Lua state with no standard libraries opened; the loop needs only the two
    // functions registered below.
    lua_State* state = luaL_newstate();
    lua_register(state, "appendElementChild", AIScriptAPI_xml_appendElementChild);
    lua_register(state, "appendElementAttribute", AIScriptAPI_xml_appendElementAttribute);
    // Compiles the chunk without running it. Its "..." receives the root handle passed by
    // lua_pcall, and its literal 10000 must stay equal to kElements or the rate below would be
    // wrong.
    if (luaL_loadstring(state,
                        "local root = ... for i = 1, 10000 do "
                        "appendElementAttribute ( appendElementChild ( root, 'item', '' ), 'id', '7' ) end") != 0) {
        lua_close(state);
        return bench.SkipWithError("the loop does not load");
    }
    // Takes the compiled chunk off the stack and keeps it in the registry, so iterations run it
    // without compiling again.
    const int loop = luaL_ref(state, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        XMLObject xml;
        AIScriptAPIXML::EnsureRoot(xml);
        lua_rawgeti(state, LUA_REGISTRYINDEX, loop);
        // The argument goes on the stack after the function, as lua_pcall expects; the call then
        // removes both and leaves no results.
        AIStack::PushTemporaryHandle(state, setup.Stack()->CreateTemporaryHandle(
                                                AIStack::kHandleXMLElement, xml.GetDocument().RootElement(), false));
        if (lua_pcall(state, 1, 0, 0) != 0) bench.SkipWithError("the loop failed");
        setup.Stack()->ClearTemporaryHandles();
    }
    lua_close(state);
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * kElements);
}
BENCHMARK(BM_ScriptXMLBuild10000)->Unit(benchmark::kMillisecond);

void BM_DirectXMLBuild10000(benchmark::State& bench) {
    QuietKernel kernel;
    for (auto _ : bench) {
        XMLObject xml;
        AIScriptAPIXML::EnsureRoot(xml);
        XMLNode* root = xml.GetDocument().RootElement();
        XMLAttr* last = nullptr;
        for (u32 i = 0; i < kElements; ++i) {
            XMLNode* item = root->AppendChild("item", "");
            // A child that could not be made gives a null attribute instead of a call through
            // null. Keeping the last pointer gives the loop a result that is used.
            last = item ? item->AppendAttr("id", "7") : nullptr;
        }
        benchmark::DoNotOptimize(last);
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * kElements);
}
BENCHMARK(BM_DirectXMLBuild10000)->Unit(benchmark::kMillisecond);

}  // namespace
