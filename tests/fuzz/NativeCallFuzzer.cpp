// Fuzz target of the native bindings. Input: a series of calls, each a slot of the kernel's native
// table, an argument count and, per argument, a tag, a value and (for strings) bytes of the input;
// handle values name live entries (an sfx object with a particle emitter, a trail and fields, a scene
// with a terrain of no chunks and one vegetation layer, a user of the game, a table, a hashtable, an
// XML document, an object with a light and a projector, a walker on the scene's navigation grid,
// objects of the user's HUD, a mesh with buffers and levels and a 16 x 16 pixel map whose texture
// the null graphics driver makes, so that it locks), entries past the table or ones kept from
// before the table was emptied.
// A raw address (tag 0x80) in the buffer position of a row that reads or writes a plug-in's memory
// is made an address inside a guarded heap block (its value 0 kept as no pointer), with that row's
// vertex count and stride, or its byte count, kept within the block, as a plug-in must.
// Every call must return the same result count as the first call of its slot (or none, for the two
// hud queries that give none without a local user, and the rows that give no address for a handle
// that does not resolve), write nothing past it and read nothing past its count; a row with any
// number of results (table.getRangeAt) writes into an array of exactly the count it is given, and
// returns no more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Fuzz::KernelScope;

namespace {

constexpr int kMaxArguments = 24;
constexpr int kResultRoom = 16;
// Each slot's result count, set by its first call.
int gResultCounts[AINativeAPI::kSlotCount];

// Whether the slot's row gives one result per element of the range its arguments 1 and 2 name.
bool IsRangeRow(u32 slot) {
    const AINativeAPIRow& row = GetAINativeAPIRow(slot);
    return row.szFunction && std::strcmp(row.szPackage, "table") == 0 && std::strcmp(row.szFunction, "getRangeAt") == 0;
}

// Whether the slot's row gives no result at all for some arguments (a query without a local user, an
// address of nothing) besides its one.
bool MayGiveNone(u32 slot) {
    const AINativeAPIRow& row = GetAINativeAPIRow(slot);
    if (!row.szFunction) return false;
    if (std::strcmp(row.szPackage, "hud") == 0)
        return std::strcmp(row.szFunction, "isActionRunning") == 0 ||
               std::strcmp(row.szFunction, "isActionPaused") == 0;
    return (std::strcmp(row.szPackage, "pixelmap") == 0 && std::strcmp(row.szFunction, "getPixels") == 0) ||
           (std::strcmp(row.szPackage, "object") == 0 && std::strcmp(row.szFunction, "getStaticHandle") == 0);
}

// The rows that take a plug-in's memory: where its address is, and the positions of the vertex
// count and stride, or of the byte count, that bound what the row touches (-1: none).
struct PointerRow {
    const char* szPackage;
    const char* szFunction;
    int iPointer;
    int iCount;
    int iStride;
};
constexpr PointerRow kPointerRows[] = {
    {"shape", "setMeshSubsetVertexColors", 5, 3, 4},
    {"mesh", "setSubsetVertexPositions", 5, 3, 4},
    {"mesh", "setSubsetVertexNormals", 5, 3, 4},
    {"mesh", "setSubsetVertexTexCoords", 6, 4, 5},
    {"pixelmap", "setPixels", 1, -1, -1},
    {"cache", "copyFileContent", 1, 2, -1},
    {"cache", "createFile", 1, 2, -1},
};
// The guarded block: 256 vertices of a 64-byte stride past a 64-byte offset, or a 16 x 16 map.
constexpr u32 kGuardedBytes = 64 + 256 * 64 + 16;
constexpr u32 kMaxBlockVertices = 256;
constexpr u32 kMaxBlockStride = 64;

const PointerRow* FindPointerRow(u32 slot) {
    const AINativeAPIRow& row = GetAINativeAPIRow(slot);
    for (const PointerRow& pointer : kPointerRows)
        if (row.szFunction && std::strcmp(row.szPackage, pointer.szPackage) == 0 &&
            std::strcmp(row.szFunction, pointer.szFunction) == 0)
            return &pointer;
    return nullptr;
}

// Points the row's raw address into the block and bounds its counts; a copy without a byte count
// (the plug-in vouching for the file's size) is given one.
void GuardPointer(const PointerRow& row, std::vector<KVEX::AIVariable>& args, std::vector<u8>& guarded) {
    const int argc = static_cast<int>(args.size());
    if (row.iPointer >= argc || args[row.iPointer].iTag != KVEX::AIVariable::kTagHandle) return;
    KVEX::AIVariable& pointer = args[row.iPointer];
    const u32 offset = static_cast<u32>(pointer.iBits % 64);
    if (pointer.iBits != 0) pointer.iBits = static_cast<u64>(reinterpret_cast<uintptr_t>(guarded.data() + offset));
    const bool bytes = row.iStride < 0;
    if (bytes && row.iCount >= 0 && row.iCount >= argc) args.push_back(KVEX::AIVariable());
    if (row.iCount >= 0) {
        KVEX::AIVariable& count = args[row.iCount];
        const u32 room = bytes ? kGuardedBytes - offset : kMaxBlockVertices;
        count.SetNumberValue(static_cast<float>(count.GetIntegerValue() % (room + 1)));
    }
    if (row.iStride >= 0 && row.iStride < argc)
        args[row.iStride].SetNumberValue(
            static_cast<float>(args[row.iStride].GetIntegerValue() % (kMaxBlockStride + 1)));
}

// Gives back every static handle a call took on the objects the handles reach.
void ReleaseStaticHandles(std::initializer_list<Object*> objects) {
    for (Object* object : objects)
        while (object && AIScriptAPIObject::FromStaticHandle(object)) AIScriptAPIObject::ReleaseStaticHandle(object);
}

KVEX::AIVariable Poison() {
    KVEX::AIVariable value = {};
    value.iTag = 0x5A;
    value.iBits = 0xDEADBEEFDEADBEEFull;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    for (int& count : gResultCounts) count = -1;
    Velmora::Fuzz::SilenceLog();
    // The device (off screen, null driver) and the renderer that rows such as the display filter
    // reach are the kernel's own for the whole process, as in the player, where the renderer is
    // made once and goes before the device: inputs find them made and leave them so.
    Kernel* k = Velmora::Fuzz::StartKernel();
    GFXDevice& device = *k->GetGFXDevice();
    if (!device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true) || !k->GetRenderer()) {
        std::fprintf(stderr, "the device or the renderer did not start\n");
        std::abort();
    }
    device.oCaps.bNonPowerOfTwoTextures = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KernelScope kernel;
    Kernel* k = Kernel::GetInstance();
    Game* game = Velmora::Fuzz::StartCurrentGame();
    if (!game) return 0;
    AIStack* stack = k->GetCurrentAIStack();
    const AINativeAPI* table = static_cast<const AINativeAPI*>(k->GetNativeAPI());
    Object* object = Velmora::Fuzz::CreateCallTargetObject();
    Object* lamp = k->GetObjectFactory()->CreateObject(Object::kTypeLight | Object::kTypeProjector, 0x1235);
    const String name("Fuzz");
    Scene* scene = k->GetSceneFactory()->CreateTemporaryScene(&name);
    // A walker on the scene's navigation grid, which the navigation rows act on.
    Velmora::Fuzz::CreateCallTargetWalker(scene);
    // A terrain with a vegetation layer, which the terrain rows act on.
    u32 layer = kInvalidIndex;
    if (scene && scene->CreateTerrain()) scene->GetTerrain()->AddVegetationLayer(layer);
    // A real user: bindings act on what a user handle designates (one may destroy it, so it is
    // looked up afresh for each set of entries).
    const u32 userID = 3;
    game->CreatePlayer(userID, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
    AIVariable::Table scriptTable;
    AIVariable::Hashtable scriptHashtable;
    XMLObject scriptXML;
    GFXMesh* mesh = Velmora::Fuzz::CreateCallTargetMesh();
    GFXPixelMap* canvas = static_cast<GFXPixelMap*>(
        k->GetResourceFactory()->CreatePersistantResource(Resource::kTypePixelMap, String("Fuzz/Canvas"), false));
    if (canvas) canvas->Resize(16, 16);

    // The plug-in memory that raw addresses point into, on the heap where an access past it is seen.
    std::vector<u8> guarded(kGuardedBytes, 0);
    InputCursor input(data, size);
    std::vector<std::string> texts;
    texts.reserve(256);
    const u32 calls = input.TakeU8() % 64;
    // The value of the first live entry (values count on from call to call).
    u32 firstHandle = 1;
    for (u32 call = 0; call < calls && stack && table; ++call) {
        // A fresh set of live entries, or the table emptied as at the end of a handler call.
        if (input.TakeU8() & 1) {
            stack->ClearTemporaryHandles();
            firstHandle = stack->CreateTemporaryHandle(AIStack::kHandleObject, object, false);
            stack->CreateTemporaryHandle(AIStack::kHandleScene, scene, false);
            stack->CreateTemporaryHandle(AIStack::kHandleUser, game->GetPlayer(userID), false);
            stack->CreateTemporaryHandle(AIStack::kHandleTable, &scriptTable, false);
            stack->CreateTemporaryHandle(AIStack::kHandleHashtable, &scriptHashtable, false);
            stack->CreateTemporaryHandle(AIStack::kHandleXMLObject, &scriptXML, false);
            stack->CreateTemporaryHandle(AIStack::kHandleObject, lamp, false);
            stack->CreateTemporaryHandle(AIStack::kHandleObject, Velmora::Fuzz::FindCallTargetWalker(scene), false);
            if (GamePlayer* user = game->GetPlayer(userID)) Velmora::Fuzz::MakeHUDHandles(*stack, *user);
            stack->CreateTemporaryHandle(AIStack::kHandleMesh, mesh, false);
            stack->CreateTemporaryHandle(AIStack::kHandlePixelMap, canvas, false);
            if (GamePlayer* user = game->GetPlayer(userID)) {
                Velmora::Fuzz::MakeHUDListHandles(*stack, *user);
                Velmora::Fuzz::MakeHUDMediaHandles(*stack, *user);
            }
        }
        const u32 slot = input.TakeU16() % AINativeAPI::kSlotCount;
        const KVEX::AINativeFunction native = table->GetSlot(slot);
        const int argc = input.TakeU8() % (kMaxArguments + 1);
        // Exactly argc entries: a read past them is one past the block.
        std::vector<KVEX::AIVariable> args(static_cast<size_t>(argc), Poison());
        for (int i = 0; i < argc; ++i) {
            const u8 tag = input.TakeU8();
            const u32 bits = input.TakeU32();
            KVEX::AIVariable& value = args[i];
            switch (tag % 6) {
                case 0:
                    value.SetNilValue();
                    break;
                case 1:
                    std::memcpy(&value.fNumber, &bits, sizeof(bits));
                    value.iTag = KVEX::AIVariable::kTagNumber;
                    break;
                case 2: {
                    value.SetNilValue();
                    value.iTag = KVEX::AIVariable::kTagString;
                    const size_t length = bits % 700;
                    const size_t taken = length < input.GetRestSize() ? length : input.GetRestSize();
                    texts.emplace_back(reinterpret_cast<const char*>(input.GetRest()), taken);
                    for (size_t skip = 0; skip < taken; ++skip) input.TakeU8();
                    value.szString = bits & 0x80000000u ? nullptr : texts.back().c_str();
                    break;
                }
                case 3:
                    value.SetNilValue();
                    value.iTag = KVEX::AIVariable::kTagBoolean;
                    value.iHandle = bits;
                    break;
                case 4:
                    // Mostly values near the live entries (the mesh is entry 13, the pixel map 14, the
                    // list 15, the movie, progress, slider and pixel-map components 17 to 20), the value
                    // before them (0 or a stale one) and entries just past the table.
                    value.SetHandleValue(bits & 0x100 ? bits : firstHandle - 1 + bits % 24);
                    break;
                default:
                    // Any tag over raw bits, but for a string: its pointer is the caller's memory.
                    value.SetNilValue();
                    value.iTag = static_cast<u8>(bits) == KVEX::AIVariable::kTagString ? 0x55 : static_cast<u8>(bits);
                    value.iBits = bits;
                    break;
            }
        }
        if (!native) continue;
        if (const PointerRow* pointer = FindPointerRow(slot)) GuardPointer(*pointer, args, guarded);
        if (IsRangeRow(slot)) {
            // The caller asks for as many results as its array holds, which is on the heap, where
            // a write past it is seen.
            u32 room = 0;
            if (argc > 2) {
                room = args[2].GetIntegerValue() % 64;
                args[2].SetNumberValue(static_cast<float>(room));
            }
            std::vector<KVEX::AIVariable> range(room, Poison());
            const int count = native(argc, args.data(), range.data());
            if (count < 0 || static_cast<u32>(count) > room) __builtin_trap();
            continue;
        }
        KVEX::AIVariable results[kResultRoom];
        for (KVEX::AIVariable& value : results) value = Poison();
        const int count = native(argc, args.data(), results);
        if (count < 0 || count > kResultRoom) __builtin_trap();
        if (count != 0 || !MayGiveNone(slot)) {
            if (gResultCounts[slot] < 0) gResultCounts[slot] = count;
            if (gResultCounts[slot] != count) __builtin_trap();
        }
        const KVEX::AIVariable poison = Poison();
        for (int i = count; i < kResultRoom; ++i)
            if (std::memcmp(&results[i], &poison, sizeof(poison)) != 0) __builtin_trap();
        // Log bindings may switch the log off; the next call finds it on again.
        Log::Enable(true);
    }

    ReleaseStaticHandles({object, lamp, Velmora::Fuzz::FindCallTargetWalker(scene)});
    k->SetCurrentGame(nullptr);
    if (scene) scene->Release();
    if (object) object->Release();
    if (lamp) lamp->Release();
    if (mesh) mesh->Release();
    if (canvas) canvas->Release();
    return 0;
}
