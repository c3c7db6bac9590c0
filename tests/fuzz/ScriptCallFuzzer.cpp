// Fuzz target of the script packages' Lua bindings. Input: a series of handler calls, each a run of
// binding calls: a package of the kernel's script registry and one of its function rows (every package
// the engine registers, whichever they are), and up to eight arguments: nil, booleans, numbers from raw
// bits or from a list of awkward ones (NaN, infinities, huge, negative, 2^32), strings of the input's
// bytes, Lua tables, handles of every kind (live engine objects, the object among them an sfx object
// with a particle emitter, a trail and fields, and a walker on the scene's navigation grid; entries
// without an object, 0, entries past the table, ones kept from an earlier call) and raw light user
// data. Each binding runs protected in the game's Lua state while an AI instance of the current user
// runs, as inside a handler; it must neither crash nor raise a Lua error (but for the rows that are
// Lua's own string library, which raise errors by contract). The handler call ends as the engine ends
// one: the temporary handles and what they own are freed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Fuzz::KernelScope;

namespace {

constexpr int kMaxArguments = 8;
constexpr u32 kCurrentUser = 0;
constexpr u32 kOtherUser = 3;
const char* const kFuzzerSourcePath = "tests/fuzz/ScriptCallFuzzer";

const double kAwkwardNumbers[] = {std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  1e38,
                                  -1e38,
                                  3.4e39,
                                  4294967296.0,
                                  2147483648.0,
                                  -1.0,
                                  -0.5,
                                  0.0,
                                  1.0,
                                  7.9,
                                  255.0,
                                  1000.0,
                                  90.0};

// The rows that hand their arguments to Lua's own string library, whose contract is to raise an
// error on a bad argument (scripts written for it rely on that); only these may raise one.
bool MayRaise(const ScriptAPIPackage& package, const ScriptAPIFunction& row) {
    static const char* const kLibraryRows[] = {"len", "sub", "char", "rep", "byte", "dump", "find", "gfind", "gsub"};
    if (std::strcmp(package.GetName(), "string") != 0) return false;
    for (const char* name : kLibraryRows)
        if (std::strcmp(row.szName, name) == 0) return true;
    return false;
}

// Lua's own string.rep makes its string's length times its count in bytes: a count the input makes
// huge would only measure the machine's memory, so such a call is not made.
bool AsksForTooMuchMemory(const ScriptAPIPackage& package, const ScriptAPIFunction& row, lua_State* state, int argc) {
    if (argc < 2 || std::strcmp(package.GetName(), "string") != 0 || std::strcmp(row.szName, "rep") != 0) return false;
    // The function sits at index 1, its arguments above it; a number's text is at most 32 bytes.
    const double length = lua_type(state, 2) == LUA_TSTRING ? static_cast<double>(lua_objlen(state, 2)) : 32.0;
    const double count = lua_tonumber(state, 3);
    return count > 0.0 && length * count > double(1 << 20);
}

// What handles may designate during one handler call.
struct Targets {
    Object* pObject;
    // An object with a light and a projector, which the light and projector rows act on.
    Object* pLamp;
    Scene* pScene;
    Game* pGame;
    GFXPixelMap* pPixelMap;
    // A mesh with buffers and levels, which the mesh rows act on.
    GFXMesh* pMesh;
};

// A new container owned by the handle table, as the packages' constructors make them; the entry
// holds null when memory runs out.
template <typename T>
u32 OwnedHandle(AIStack& stack, u32 kind) {
    T* object = nullptr;
    if (!Alloc(object, true, kFuzzerSourcePath, __LINE__, Memory::kCategoryAI))
        return stack.CreateTemporaryHandle(kind, nullptr, false);
    const u32 handle = stack.CreateTemporaryHandle(kind, object, true);
    if (handle == AIStack::kInvalidHandle) Free(object);
    return handle;
}

// The live entries a handler call starts with: one of each kind the engine has objects for
// here, then one without an object for every kind (0 to 16), then the mesh, then a HUD list and
// its cell's label, a movie component, a progress bar, a slider and a pixel-map component. Users
// are looked up afresh: a call may have destroyed one. The current user's HUD gets a new container
// holding a button, an action, a timer, the list and the media components for each call. Returns
// the first entry's value (values count on from call to call).
u32 MakeHandles(AIStack& stack, const Targets& targets) {
    const u32 first = stack.CreateTemporaryHandle(AIStack::kHandleObject, targets.pObject, false);
    stack.CreateTemporaryHandle(AIStack::kHandleObject, targets.pLamp, false);
    stack.CreateTemporaryHandle(AIStack::kHandleScene, targets.pScene, false);
    stack.CreateTemporaryHandle(AIStack::kHandleObject, Velmora::Fuzz::FindCallTargetWalker(targets.pScene), false);
    stack.CreateTemporaryHandle(AIStack::kHandlePixelMap, targets.pPixelMap, false);
    stack.CreateTemporaryHandle(AIStack::kHandleUser, targets.pGame->GetPlayer(kCurrentUser), false);
    stack.CreateTemporaryHandle(AIStack::kHandleUser, targets.pGame->GetPlayer(kOtherUser), false);
    if (GamePlayer* user = targets.pGame->GetPlayer(kCurrentUser)) Velmora::Fuzz::MakeHUDHandles(stack, *user);
    OwnedHandle<AIVariable::Table>(stack, AIStack::kHandleTable);
    OwnedHandle<AIVariable::Hashtable>(stack, AIStack::kHandleHashtable);
    OwnedHandle<XMLObject>(stack, AIStack::kHandleXMLObject);
    for (u32 kind = 0; kind <= AIStack::kHandleMesh; ++kind) stack.CreateTemporaryHandle(kind, nullptr, false);
    stack.CreateTemporaryHandle(AIStack::kHandleMesh, targets.pMesh, false);
    if (GamePlayer* user = targets.pGame->GetPlayer(kCurrentUser)) {
        Velmora::Fuzz::MakeHUDListHandles(stack, *user);
        Velmora::Fuzz::MakeHUDMediaHandles(stack, *user);
    }
    return first;
}

// An argument; handle values are taken from the call's first entry's value on.
void PushArgument(lua_State* state, InputCursor& input, std::string& text, u32 firstHandle) {
    const u8 kind = input.TakeU8();
    switch (kind % 8) {
        case 0:
            lua_pushnil(state);
            break;
        case 1:
            lua_pushboolean(state, kind & 0x80);
            break;
        case 2: {
            const u32 bits = input.TakeU32();
            float number = 0.0f;
            std::memcpy(&number, &bits, sizeof(number));
            lua_pushnumber(state, number);
            break;
        }
        case 3:
            lua_pushnumber(state, kAwkwardNumbers[input.TakeU8() % (sizeof(kAwkwardNumbers) / sizeof(double))]);
            break;
        case 4: {
            const size_t length = input.TakeU8() % 96;
            const size_t taken = length < input.GetRestSize() ? length : input.GetRestSize();
            text.assign(reinterpret_cast<const char*>(input.GetRest()), taken);
            for (size_t skip = 0; skip < taken; ++skip) input.TakeU8();
            lua_pushlstring(state, text.data(), text.size());
            break;
        }
        case 5:
            lua_newtable(state);
            break;
        case 6:
            // Live entries, the value before them (0 or a stale one) and values past the table.
            AIStack::PushTemporaryHandle(state, firstHandle - 1 + input.TakeU8() % 40);
            break;
        default:
            lua_pushlightuserdata(state, reinterpret_cast<void*>(static_cast<uintptr_t>(input.TakeU32())));
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    Velmora::Fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KernelScope kernel;
    Kernel* k = Kernel::GetInstance();
    Game* game = Velmora::Fuzz::StartCurrentGame();
    if (!game) return 0;
    AIStack* stack = k->GetCurrentAIStack();
    const ScriptAPI* api = k->GetScriptAPI();
    const String name("Fuzz");
    Targets targets = {Velmora::Fuzz::CreateCallTargetObject(),
                       k->GetObjectFactory()->CreateObject(Object::kTypeLight | Object::kTypeProjector, 0x1235),
                       k->GetSceneFactory()->CreateTemporaryScene(&name), game,
                       static_cast<GFXPixelMap*>(k->GetResourceFactory()->CreatePersistantResource(
                           Resource::kTypePixelMap, String("Fuzz/Canvas"), false)),
                       Velmora::Fuzz::CreateCallTargetMesh()};
    // A walker on the scene's navigation grid, which the navigation rows act on.
    Velmora::Fuzz::CreateCallTargetWalker(targets.pScene);
    // Without a graphics device the map has no texture: its canvas is there, but it never locks.
    if (targets.pPixelMap) targets.pPixelMap->Resize(16, 16);
    GamePlayer* user = game->CreatePlayer(kCurrentUser, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
    game->CreatePlayer(kOtherUser, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
    // The running instance: a model in a folder, so that resource names resolve against it.
    AIModel* model = static_cast<AIModel*>(
        k->GetResourceFactory()->CreatePersistantResource(Resource::kTypeAIModel, String("Fuzz/Director"), false));
    AIInstance* instance = user && model ? user->GetAIController()->AddAIInstance(model) : nullptr;

    InputCursor input(data, size);
    std::string text;
    const u32 handlerCalls = input.TakeU8() % 16;
    for (u32 handlerCall = 0; handlerCall < handlerCalls && stack && api && instance; ++handlerCall) {
        lua_State* state = stack->GetLuaState();
        AIInstance::PushRunningInstance(instance);
        const u32 firstHandle = MakeHandles(*stack, targets);
        const u32 calls = input.TakeU8() % 8;
        for (u32 call = 0; call < calls && api->GetPackageCount(); ++call) {
            const ScriptAPIPackage* package = api->GetPackageAt(input.TakeU8() % api->GetPackageCount());
            if (!package->GetFunctionsCount()) continue;
            const ScriptAPIFunction* row = package->GetFunctionAt(input.TakeU16() % package->GetFunctionsCount());
            if (!row->pFunction) continue;
            lua_settop(state, 0);
            lua_pushcfunction(state, row->pFunction);
            const int argc = input.TakeU8() % (kMaxArguments + 1);
            for (int i = 0; i < argc; ++i) PushArgument(state, input, text, firstHandle);
            if (AsksForTooMuchMemory(*package, *row, state, argc)) continue;
            // A binding never raises a Lua error.
            if (lua_pcall(state, argc, LUA_MULTRET, 0) != 0 && !MayRaise(*package, *row)) {
                const char* error = lua_tostring(state, -1);
                std::fprintf(stderr, "%s.%s raised: %s\n", package->GetName(), row->szName, error ? error : "?");
                __builtin_trap();
            }
            lua_settop(state, 0);
            // Log bindings may switch the log off; the next call finds it on again.
            Log::Enable(true);
        }
        AIInstance::PopRunningInstance();
        stack->ClearTemporaryHandles();
    }

    k->SetCurrentGame(nullptr);
    if (model) model->Release();
    if (targets.pScene) targets.pScene->Release();
    if (targets.pPixelMap) targets.pPixelMap->Release();
    if (targets.pObject) targets.pObject->Release();
    if (targets.pLamp) targets.pLamp->Release();
    if (targets.pMesh) targets.pMesh->Release();
    return 0;
}
