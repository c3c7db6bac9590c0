// Game construction and destruction: the defaults, the script runtime and the release of what the
// game holds.
#include "EngineCore/HighLevel/Game/Game.h"

#include <cmath>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/GameEditionData.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Passed with __LINE__ to each Alloc in this file, to mark where the allocation was made.
const char* const kGameSourcePath = "EngineCore/HighLevel/Game/Game";

// One row of the defaults table: an option's index and the raw 32-bit value the constructor passes
// to SetOption.
struct OptionDefault {
    u32 iIndex;
    u32 iValue;
};
// Applied in this order: option 1 stores into option 23, which is applied after it.
const OptionDefault kOptionDefaults[] = {
    {1, 1},           {5, 1},          {4, 0},          {9, 0},          {10, 1},         {11, 2},
    {12, 0},          {13, 0},         {16, 4},         {17, 1024},      {18, 1},         {19, 0},
    {20, 0},          {37, 1},         {38, 1},         {39, 1},         {21, 1},         {25, 1},
    {27, 512},        {33, 4096},      {50, 4096},      {34, 0},         {45, 0},         {23, 1},
    {40, 1},          {41, 1},         {43, 6},         {44, 12},        {71, 128},       {60, 1},
    {51, 1},          {52, 1},         {53, 8},         {54, 0x100000},  {55, 1},         {56, 5},
    {57, 1},          {59, 4},         {61, 1},         {62, 8192},      {31, 0x3D83126F}, {32, 0},
    {63, 0},          {64, 0},         {65, 0},         {66, 0},         {67, 0x3F800000}, {68, 0x3F800000},
    {69, 0},          {70, 0},
};
}  // namespace

// Alloc's result is not tested here: the caller gets whatever Alloc leaves in the pointer, which
// starts as null, and should check it.
Game* Game::Create() {
    Game* game = nullptr;
    Alloc(game, true, kGameSourcePath, __LINE__, Memory::kCategoryDefault);
    return game;
}

// The kernel must exist before a game is built, since both the initialisers and the body use it
// without a check. The body then sets up the message manager, the AI stack, the option defaults
// and the folders.
Game::Game()
    : pGlobalAudioListener(nullptr),
      bRunning(0),
      bPaused(0),
      pMessageManager(nullptr),
      pAIStack(nullptr),
      iDefaultPlayerID(0),
      iNextRuntimeObjectID(kFirstAutomaticRuntimeObjectID),
      pDefaultPlayerMainObjectModel(nullptr),
      pDefaultPlayerMainCameraModel(nullptr),
      pEditionData(nullptr),
      fFrameTime(0.03f),
      fAverageFrameTime(0.03f),
      fTotalFrameTime(0.0f),
      fMinFrameTime(0.0001f),
      fMaxFrameTime(0.1f),
      fFrameTimeFactor(1.0f),
      iFrameCount(0),
      aOptions(),
      iID(0),
      iFileHeaderVariant(static_cast<u8>(Kernel::GetInstance()->GetDefaultHeaderVariant())),
      iGameFileFlags(0),
      pOptionCallback(nullptr),
      pOptionCallbackOwner(nullptr) {
    Kernel* kernel = Kernel::GetInstance();
    sPluginsFolder = kernel->GetWorkPath();
    // Appended as is, so the work path has to end with a separator: "work/" gives "work/Plugins/".
    sPluginsFolder += "Plugins/";
    CreateMessageManager();
    // If the allocation fails, the API loading is skipped and construction carries on without an
    // AI stack.
    if (Alloc(pAIStack, true, kGameSourcePath, __LINE__, Memory::kCategoryAI)) {
        // The script API is optional and loaded only when the kernel has one; the native API is
        // loaded after it in either case.
        if (kernel->GetScriptAPI()) pAIStack->LoadScriptAPI(kernel->GetScriptAPI());
        pAIStack->LoadNativeAPI(kernel->GetNativeAPI());
    }
    // pOptionCallback is still null from the initialisers while the defaults are applied.
    for (const OptionDefault& option : kOptionDefaults) SetOption(option.iIndex, option.iValue, true);
    // In the editor the work path serves as pack folder until SetPackPath replaces it.
    if (kernel->GetMode() == Kernel::kModeEditor) sPackFolder = kernel->GetWorkPath();
}

// Loaded content and shader references are released first, while the AI stack and the message
// manager still exist; those two are freed last.
Game::~Game() {
    // Turns the average frame time into a rate: 0.03 gives about 33.3. A time below 1e-6 is
    // reported as 0, which avoids dividing by zero.
    const float average = std::fabs(fAverageFrameTime) < 1e-6f ? 0.0f : 1.0f / fAverageFrameTime;
    Log::MessageF(Log::kCategoryNone, "Average FPS : %f", static_cast<double>(average));
    ReleaseLoadedContent();
    RemoveAllReferencedShaders();
    DestroyEditionData();
    // The factory may already be missing, so it is checked before the game is taken off it.
    if (GameFactory* factory = GetFactory()) factory->RemoveGame(this);
    Free(pAIStack);
    DestroyMessageManager();
}

// Can be called again: an existing manager is kept, and the result tells whether there is one at
// all.
bool Game::CreateMessageManager() {
    if (!pMessageManager) Alloc(pMessageManager, true, kGameSourcePath, __LINE__, Memory::kCategoryMessages);
    return pMessageManager != nullptr;
}

void Game::DestroyMessageManager() { Free(pMessageManager); }

GameFactory* Game::GetFactory() { return Kernel::GetInstance()->GetGameFactory(); }

void Game::DestroyEditionData() { Free(pEditionData); }

// Stores the path with forward slashes and derives the folder from it, final slash included.
// "packs\demo\a.bin" becomes "packs/demo/a.bin" with the folder "packs/demo/"; a bare "a.bin" gets
// "./".
void Game::SetPackPath(const String& path) {
    sPackPath = path;
    // Must come before the search below, which looks for forward slashes only.
    sPackPath.Replace('\\', '/');
    const u32 slash = sPackPath.FindLastOf("/");
    sPackFolder = slash == kInvalidIndex ? String("./") : sPackPath.Left(slash + 1);
}

}  // namespace EngineCore
}  // namespace Velmora
