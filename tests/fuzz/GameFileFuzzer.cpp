// Fuzz target of the game file body. Input: a version byte, then the body that follows the file's
// header. The body is read into a new game, which is saved; the saved body read into another game
// must save to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;
using Velmora::Fuzz::MemoryFile;

namespace {

// The game's body in the newest layout.
bool SaveBody(Game* game, MemoryFile& out) { return out.IsOpened() && game->Save(out.Get()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    Velmora::Fuzz::InputCursor cursor(data, size);
    const u8 version = cursor.TakeU8();
    MemoryFile input(cursor.GetRest(), cursor.GetRestSize());
    if (!input.IsOpened()) return 0;
    Game* game = Game::Create();
    if (!game) return 0;
    game->Load(input.Get(), version);
    MemoryFile first(Velmora::Fuzz::kSaveReserve);
    const bool saved = SaveBody(game, first);
    game->Release();
    if (!saved) return 0;

    Game* again = Game::Create();
    if (!again) return 0;
    first.Get().SetPosition(0);
    again->Load(first.Get(), Game::kFileVersion);
    MemoryFile second(Velmora::Fuzz::kSaveReserve);
    const bool savedAgain = SaveBody(again, second);
    again->Release();
    const Buffer& a = first.Get().GetStream();
    const Buffer& b = second.Get().GetStream();
    if (!savedAgain || a.GetSize() != b.GetSize() || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) != 0) {
        std::fprintf(stderr, "a saved game body does not save again alike\n");
        std::abort();
    }
    return 0;
}
