// Building a 10,000-element document (each element with one attribute) three ways: through the
// xml natives' slots (appendElementChild, appendElementAttribute), through the script bindings of
// the same rows called from a Lua loop, and with the same XMLNode calls made directly. Each
// iteration builds a new document and ends by freeing it and clearing the call's handles.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPIXML.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::QuietKernel;

namespace {

constexpr u32 kElements = 10000;

KVEX::AIVariable Text(const char* text) {
    KVEX::AIVariable value = {};
    value.iTag = KVEX::AIVariable::kTagString;
    value.szString = text;
    return value;
}

// A running game, whose script runtime holds the handles, and the native table.
class XMLSetup {
public:
    XMLSetup() {
        AINativeAPI::RegisterCallbacks(&oTable);
        Game* game = Game::Create();
        if (!game) return;
        oKernel->SetCurrentGame(game);
        game->Release();
        pStack = oKernel->GetCurrentAIStack();
    }
    ~XMLSetup() { oKernel->SetCurrentGame(nullptr); }

    KVEX::AINativeFunction Find(const char* function) const {
        for (u32 slot = 0; slot < AINativeAPI::kSlotCount; ++slot) {
            const AINativeAPIRow& row = GetAINativeAPIRow(slot);
            if (row.szFunction && std::string(row.szPackage) == "xml" && std::string(row.szFunction) == function)
                return oTable.GetSlot(slot);
        }
        return nullptr;
    }
    AIStack* Stack() const { return pStack; }

private:
    QuietKernel oKernel;
    AINativeAPI oTable;
    AIStack* pStack = nullptr;
};

void BM_NativeXMLBuild10000(benchmark::State& bench) {
    XMLSetup setup;
    const KVEX::AINativeFunction appendChild = setup.Find("appendElementChild");
    const KVEX::AINativeFunction appendAttribute = setup.Find("appendElementAttribute");
    if (!setup.Stack() || !appendChild || !appendAttribute) return bench.SkipWithError("no game or no slot");
    for (auto _ : bench) {
        XMLObject xml;
        AIScriptAPIXML::EnsureRoot(xml);
        KVEX::AIVariable child[3] = {{}, Text("item"), Text("")};
        child[0].SetHandleValue(
            setup.Stack()->CreateTemporaryHandle(AIStack::kHandleXMLElement, xml.GetDocument().RootElement(), false));
        KVEX::AIVariable attribute[3] = {{}, Text("id"), Text("7")};
        KVEX::AIVariable result;
        for (u32 i = 0; i < kElements; ++i) {
            appendChild(3, child, &attribute[0]);
            appendAttribute(3, attribute, &result);
        }
        benchmark::DoNotOptimize(result);
        setup.Stack()->ClearTemporaryHandles();
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * kElements);
}
BENCHMARK(BM_NativeXMLBuild10000)->Unit(benchmark::kMillisecond);

void BM_ScriptXMLBuild10000(benchmark::State& bench) {
    XMLSetup setup;
    if (!setup.Stack()) return bench.SkipWithError("no game");
    lua_State* state = luaL_newstate();
    lua_register(state, "appendElementChild", AIScriptAPI_xml_appendElementChild);
    lua_register(state, "appendElementAttribute", AIScriptAPI_xml_appendElementAttribute);
    if (luaL_loadstring(state,
                        "local root = ... for i = 1, 10000 do "
                        "appendElementAttribute ( appendElementChild ( root, 'item', '' ), 'id', '7' ) end") != 0) {
        lua_close(state);
        return bench.SkipWithError("the loop does not load");
    }
    const int loop = luaL_ref(state, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        XMLObject xml;
        AIScriptAPIXML::EnsureRoot(xml);
        lua_rawgeti(state, LUA_REGISTRYINDEX, loop);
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
            last = item ? item->AppendAttr("id", "7") : nullptr;
        }
        benchmark::DoNotOptimize(last);
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * kElements);
}
BENCHMARK(BM_DirectXMLBuild10000)->Unit(benchmark::kMillisecond);

}  // namespace
