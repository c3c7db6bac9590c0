// Shared pieces of the fuzz targets: a cursor over the input bytes, a scratch folder of the
// process, an in-memory engine file holding given bytes, a started kernel that must get back every
// object, model and scene an input made by the end of that input, and the second round trip of a
// loaded buffer record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
class AIStack;
class GFXMesh;
class Game;
class GamePlayer;
class Kernel;
class Object;
class Resource;
class Scene;
}  // namespace EngineCore
namespace Fuzz {

using EngineCore::u16;
using EngineCore::u32;
using EngineCore::u8;

// Takes fixed-size values from the front of the input; missing bytes read as zeros.
class InputCursor {
public:
    InputCursor(const uint8_t* data, size_t size) : pData(data), iSize(size) {}
    u8 TakeU8();
    u16 TakeU16();
    u32 TakeU32();
    const u8* GetRest() const { return pData; }
    size_t GetRestSize() const { return iSize; }

private:
    const uint8_t* pData;
    size_t iSize;
};

// A folder of this process under /dev/shm (or /tmp), made on first use and removed with its contents at exit.
const std::string& ScratchFolder();
// Writes the bytes to ScratchFolder()/relative (its folders made as needed); the full path, or an
// empty string when the write failed.
std::string WriteScratchFile(const std::string& relative, const void* data, size_t size);

// The process-wide tables a kernel start-up prepares; call once from LLVMFuzzerInitialize.
void InitialiseProcess();
// Drops every log line (messages, warnings and errors): for targets whose inputs make the engine
// report on every call.
void SilenceLog();
// A new game made the kernel's current game, which then holds it alone; null when none can be
// made.
EngineCore::Game* StartCurrentGame();
// New live entries on objects of the user's HUD: a container holding a button, an action and a
// timer, made in its tree.
void MakeHUDHandles(EngineCore::AIStack& stack, EngineCore::GamePlayer& user);
// Two more, made after every other entry so that the seeds' entry numbers stay put: a list of two
// rows and the label held in the second row's cell.
void MakeHUDListHandles(EngineCore::AIStack& stack, EngineCore::GamePlayer& user);
// Four more, made after those: a movie component, a progress bar, a slider and a pixel-map
// component.
void MakeHUDMediaHandles(EngineCore::AIStack& stack, EngineCore::GamePlayer& user);

// The process's kernel, started on first use (runtime mode, work path the scratch folder, the host
// function "h" registered); what a target keeps for the whole process (a started device and its
// renderer) is made on it from LLVMFuzzerInitialize.
EngineCore::Kernel* StartKernel();

// The process's kernel for one input. On destruction every object, object model and scene the
// input made must have gone back to its factory: the counts must be those the kernel had when the
// scope began (else the process aborts: a leak the sanitizer cannot see, the factories holding the
// blocks). The resources the input registered are then released, the kernel's own temporary
// resources (those listed when the scope began) kept and still listed.
class KernelScope {
public:
    struct Counts {
        u32 iObjects = 0;
        u32 iModels = 0;
        u32 iScenes = 0;
    };

    KernelScope();
    ~KernelScope();
    KernelScope(const KernelScope&) = delete;
    KernelScope& operator=(const KernelScope&) = delete;

private:
    Counts oBefore;
    EngineCore::Array<EngineCore::Resource*, EngineCore::Memory::kCategoryResources> aKept;
};

// Gives the call fuzzers' object an animation controller playing a bank of one clip (index 0,
// key frames 0 to 4, a channel "Hips" with a rotation track), so that the animation rows act on
// it; false when any part cannot be made.
bool AnimateCallTarget(EngineCore::Object* object);

// Registers, in the current kernel, what the seeds' mesh instances name: the mesh "Rock" (two
// triangle subsets of 3 and 4 vertices) and the material "Stone".
void RegisterShapeResources();

// The object the call fuzzers' object handles designate: a camera, sfx and shape object (id 0x1234)
// with one particle emitter of a new particle system, one polygon trail of a new trail, one force
// field of each kind, a sound controller with a bank of one silent sound, playing an animation bank
// (AnimateCallTarget), and a mesh instance showing a mesh of two subsets, so that the camera rows
// act on it and the sfx, sound, animation and shape rows reach an emitter, a trail, the fields, the
// controller's channel slots, a clip and the instance's overrides; null when it cannot be made.
// The caller releases it.
EngineCore::Object* CreateCallTargetObject();
// An object of the scene with a navigation controller, standing on a 4 x 4 navigation grid that
// the scene gets (spacing 1, linked by the load of an old section version); null when one of them
// cannot be made.
EngineCore::Object* CreateCallTargetWalker(EngineCore::Scene* scene);
// The scene's first object with a navigation controller, found again for each call since a
// binding may have destroyed it; null when there is none.
EngineCore::Object* FindCallTargetWalker(EngineCore::Scene* scene);

// The mesh the call fuzzers' mesh handles designate: one subset with 4 vertices of format 1, 6
// indices and one further level of detail of 3, so that the mesh rows reach buffers, levels, locks
// and accessors; null when it cannot be made. The caller releases it.
EngineCore::GFXMesh* CreateCallTargetMesh();

// Room a save into memory reserves up front, as the engine's own saves do; the stream grows past
// it as the writes need.
constexpr u32 kSaveReserve = 1u << 20;

// An engine file whose stream holds the bytes, cursor at 0, as a record loader is handed it; or
// an empty one with room reserved, for a record to be saved into.
class MemoryFile {
public:
    MemoryFile(const void* data, size_t size);
    explicit MemoryFile(u32 reserve);
    EngineCore::File& Get() { return oFile; }
    bool IsOpened() const { return oFile.IsOpened(); }

private:
    EngineCore::File oFile;
};

// Saves a loaded buffer (vertex or index) into memory and loads the saved record into a new one.
template <typename Buffer>
void SaveAndLoadAgain(Buffer* loaded) {
    MemoryFile saved(kSaveReserve);
    if (!saved.IsOpened() || !loaded->Save(saved.Get())) return;
    saved.Get().SetPosition(0);
    Buffer* again = nullptr;
    if (!Buffer::CreateEmpty(&again)) return;
    again->Load(saved.Get());
    again->Release();
}

}  // namespace Fuzz
}  // namespace Velmora
