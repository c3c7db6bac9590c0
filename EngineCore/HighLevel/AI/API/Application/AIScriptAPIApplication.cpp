// The "application" package's operations on the kernel's current game, its users, the graphics
// device's main view and the factories.
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIApplication.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Answers script and native requests about the running application by fetching the game from the
// kernel in the call itself and passing the request on. Nothing is cached between calls, so a
// change of game or of default user takes effect at the next call. User operations go through
// GetCurrentUser, viewport figures through GetMainView, and file lookups through SplitName and
// IsInPack. Where a call may free an object, the script handles on it are forgotten first, and
// that order must be kept. Options pass through a pair of conversions that must stay inverse to
// each other.
const u32 kNetworkStreamsOption = 10;

// Both OptionWord and OptionValue decide by this list, so a code added here changes writing and
// reading together. The range includes both ends: 63 and 70 hold float bits, 62 and 71 hold
// integers.
bool IsFloatOption(u32 code) {
    return code == 24 || code == 31 || code == 32 || code == 36 || (code >= 63 && code <= 70);
}

// The device's main view: its viewport shares, its surface in pixels (the off-screen buffers
// when drawing goes there), whether a quarter turn stands it on end.
struct MainView {
    // The zeros are what callers see when there is no device or target: width and height come out
    // as 0, while the aspect ratio tests the surface and answers 1.
    float fWidthShare = 0.0f;
    float fHeightShare = 0.0f;
    float fSurfaceWidth = 0.0f;
    float fSurfaceHeight = 0.0f;
    // One is the neutral factor, so the ratio is left as it is when no device supplies a pixel
    // aspect.
    float fPixelAspect = 1.0f;
    bool bQuarterTurn = false;
};

// Shares and surface are kept apart, so callers multiply them: a width share of 0.5 on a 1280
// pixel surface gives 640. With neither off-screen drawing nor a context, the shares are filled in
// but the surface stays 0.
MainView GetMainView() {
    MainView view;
    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    const GFXRenderTarget* target = device ? device->GetMainRenderTarget() : nullptr;
    if (!device || !target) return view;
    view.fWidthShare = target->aViewport[2];
    view.fHeightShare = target->aViewport[3];
    if (target->bOffscreenActive) {
        view.fSurfaceWidth = target->iOffscreenEffectiveWidth;
        view.fSurfaceHeight = target->iOffscreenEffectiveHeight;
    } else if (const GFXDeviceContext* context = target->pMainContext) {
        view.fSurfaceWidth = context->iWidth;
        view.fSurfaceHeight = context->iHeight;
    }
    view.fPixelAspect = device->oInternal.fPixelAspectRatio;
    // Only 90 and -90 exchange the sides; a rotation of 180 leaves width and height as they are.
    view.bQuarterTurn = device->oInput.iViewportRotation == 90 || device->oInput.iViewportRotation == -90;
    return view;
}

// The folder part of name with its '/', and its last part (the whole name without a '/').
void SplitName(const String& name, String& folder, String& file) {
    // "a/b/c" gives "a/b/" and "c". A name ending in '/' has an empty last part and is taken whole
    // as the file, as is a name without a slash. Both outputs are set again then, so callers need
    // no check of their own.
    if (!name.SplitAfterLastSlash(folder, file, false) || file.IsEmpty()) {
        folder = String();
        file = name;
    }
}

bool IsInPack(const String& path) {
    FileManager* files = Kernel::GetInstance()->GetFileManager();
    // Only the packs are asked, and a CRC of 0 counts as not found.
    return files && files->GetCRCInPackFile(path) != 0;
}

// Type 0 and numbers past the last type are refused, so that callers can test a script's number
// before using it as a Resource::Type.
bool IsResourceType(u32 type) { return type >= 1 && type <= Resource::kTypeLast; }

bool TakeScreenshot(StringView name, u32 width, u32 height, bool toCache) {
    Game* game = AIScriptAPIApplication::GetGame();
    if (!game) return false;
    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    const s16 rotation = device ? device->oInput.iViewportRotation : 0;
    const u16 w = static_cast<u16>(width), h = static_cast<u16>(height);
    const bool quarterTurn = rotation == 90 || rotation == -90;
    // The size is given as the user sees the screen, so a quarter turn exchanges the sides: 800 x
    // 600 at 90 degrees asks the game for 600 x 800.
    return game->TakeScreenshot(String(name.GetText()), toCache, quarterTurn ? h : w, quarterTurn ? w : h);
}
}  // namespace

Game* AIScriptAPIApplication::GetGame() { return Kernel::GetInstance()->GetCurrentGame(); }

// The current user is found anew from the game's default player ID, and null covers both a missing
// game and an ID without a player. Callers must test the result before using it.
GamePlayer* AIScriptAPIApplication::GetCurrentUser() {
    const Game* game = GetGame();
    return game ? game->GetPlayer(game->GetDefaultPlayerID()) : nullptr;
}

String AIScriptAPIApplication::GetName() {
    const Game* game = GetGame();
    return game ? game->GetName() : String();
}

String AIScriptAPIApplication::GetUniqueIdentifier() {
    const Game* game = GetGame();
    return game ? game->GetGUID() : String();
}

String AIScriptAPIApplication::GetPackDirectory() {
    const Game* game = GetGame();
    if (!game) return String();
    String path(game->GetPackPath());
    // The separators are unified before trimming because TrimRight is given only '/':
    // "packs\main\" becomes "packs/main/" and then "packs/main". In the other order the last
    // separator would stay.
    path.Replace('\\', '/');
    path.TrimRight("/");
    return path;
}

void AIScriptAPIApplication::FlushAIEvents() {
    const Game* game = GetGame();
    if (MessageManager* messages = game ? game->GetMessageManager() : nullptr) messages->FlushAIMessages();
}

String AIScriptAPIApplication::GetDataProfileName() { return Kernel::GetInstance()->GetDataProfileName(); }

u32 AIScriptAPIApplication::GetUserCount() {
    const Game* game = GetGame();
    return game ? game->GetPlayerCount() : 0;
}

GamePlayer* AIScriptAPIApplication::GetUserAt(u32 index) {
    const Game* game = GetGame();
    // The index is a position and not an ID: with two users, 0 and 1 are valid and 2 gives null.
    // GetUser is the lookup by ID.
    return game && index < game->GetPlayerCount() ? game->GetPlayerAt(index) : nullptr;
}

GamePlayer* AIScriptAPIApplication::GetUser(u32 id) {
    const Game* game = GetGame();
    return game ? game->GetPlayer(id) : nullptr;
}

GamePlayer* AIScriptAPIApplication::CreateUser() {
    Game* game = GetGame();
    return game ? game->CreatePlayer(Game::kChoosePlayerID, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag) : nullptr;
}

void AIScriptAPIApplication::DestroyUser(GamePlayer* user) {
    Game* game = GetGame();
    if (!game || !user || !user->IsLocal() || user->GetID() == game->GetDefaultPlayerID()) return;
    // A user whose script is running would be freed under it.
    if (const AIController* controller = user->GetAIController()) {
        // One running instance among the user's AI instances is enough to give up, and this
        // happens before any handle is forgotten, so a refused call leaves everything as it was.
        for (u32 i = 0; i < controller->GetAIInstanceCount(); ++i)
            if (AIInstance::IsInstanceRunning(controller->GetAIInstanceAt(i))) return;
    }
    // Handles on what the user takes with it read as invalid from now on.
    if (AIStack* stack = game->GetAIStack()) {
        // The user, its main object and its main camera are forgotten one by one while the user
        // can still be asked for them.
        stack->ForgetTemporaryHandleObject(user);
        stack->ForgetTemporaryHandleObject(user->GetMainObject());
        stack->ForgetTemporaryHandleObject(user->GetMainCamera());
    }
    if (const HUDTree* hud = user->GetHUDTree()) AIScriptAPIHUD::ForgetHandles(*hud);
    // This stays last, because every step above reads from the user, which must not be touched
    // after this call.
    game->DestroyPlayer(user->GetID());
}

Scene* AIScriptAPIApplication::GetCurrentUserScene() {
    const GamePlayer* user = GetCurrentUser();
    return user ? user->GetScene() : nullptr;
}

String AIScriptAPIApplication::GetCurrentUserSceneName() {
    const Scene* scene = GetCurrentUserScene();
    return scene ? scene->GetName() : String();
}

bool AIScriptAPIApplication::SetCurrentUserScene(StringView name, const StringView* terrainURL) {
    GamePlayer* user = GetCurrentUser();
    // The test of user comes first so that the reference is never formed from null; without a user
    // the answer is simply false.
    return user && AIScriptAPIUsers::SetScene(*user, name, AIScriptAPIUsers::kLogCurrentUser, terrainURL);
}

Object* AIScriptAPIApplication::GetCurrentUserSceneTaggedObject(StringView tag) {
    const Scene* scene = GetCurrentUserScene();
    return scene ? scene->GetTaggedObject(String(tag.GetText())) : nullptr;
}

bool AIScriptAPIApplication::StartCurrentUserScenePreloading(StringView name, const AIVariable::Table* models,
                                                             u8 maxFilesPerFrame) {
    GamePlayer* user = GetCurrentUser();
    return user && AIScriptAPIUsers::StartScenePreloading(*user, name, models, maxFilesPerFrame);
}

float AIScriptAPIApplication::GetCurrentUserScenePreloadingStatus() {
    const GamePlayer* user = GetCurrentUser();
    // No user gives the same -1 as nothing being preloaded; 0 would read as a preload that has
    // just begun.
    return user ? user->GetScenePreloadingStatus() : -1.0f;
}

AIVariable* AIScriptAPIApplication::FindCurrentUserAIVariable(StringView model, StringView variable) {
    const GamePlayer* user = GetCurrentUser();
    return user ? AIScriptAPIUsers::FindAIVariable(*user, model, variable) : nullptr;
}

const char* AIScriptAPIApplication::GetCurrentUserAIState(StringView model) {
    const GamePlayer* user = GetCurrentUser();
    return user ? AIScriptAPIUsers::GetAIState(*user, model) : nullptr;
}

bool AIScriptAPIApplication::PlayOverlayExternalMovie(StringView path) {
    Game* game = GetGame();
    return game && game->PlayOverlayExternalMovie(String(path.GetText()));
}

bool AIScriptAPIApplication::PlayOverlayMovie(StringView name) {
    Game* game = GetGame();
    return game && game->PlayOverlayMovie(String(name.GetText()));
}

void AIScriptAPIApplication::StopOverlayMovie() {
    if (Game* game = GetGame()) game->StopOverlayMovie();
}

bool AIScriptAPIApplication::IsOverlayMoviePlaying() {
    const Game* game = GetGame();
    // Playing is judged by the overlay movie's path alone: a path that is not empty counts as a
    // movie that is playing.
    return game && !game->GetOverlayMoviePath().IsEmpty();
}

bool AIScriptAPIApplication::SetAudioListenerObject(Object* object) {
    Game* game = GetGame();
    if (game) game->SetGlobalAudioListenerObject(object);
    // The answer is true with or without a game, so it does not tell a caller whether the listener
    // was set.
    return true;
}

Object* AIScriptAPIApplication::GetAudioListenerObject() {
    const Game* game = GetGame();
    return game ? game->GetGlobalAudioListenerObject() : nullptr;
}

void AIScriptAPIApplication::ForceModelToStayLoaded(StringView name, bool force) {
    if (Game* game = GetGame()) game->ForceObjectModelToBeLoaded(String(name.GetText()), force);
}

// Releasing the forced reference may free the resource in this call: the call's handles on it
// (pixel maps, meshes) are forgotten first, so that they read as invalid rather than as freed memory.
void AIScriptAPIApplication::ForceResourceToStayLoaded(StringView name, u32 type, bool force) {
    Game* game = GetGame();
    if (!game) return;
    const String resourceName(name.GetText());
    // The resource is looked up only when the force is being released. When forcing, it stays null
    // and the function ends right after the game's call.
    const ResourceFactory* factory = force ? nullptr : Kernel::GetInstance()->GetResourceFactory();
    Resource* resource =
        factory ? factory->SearchResource(static_cast<Resource::Type>(type), resourceName, String()) : nullptr;
    // This reference keeps the resource alive through the game's call, so that its count can still
    // be read afterwards.
    if (resource) resource->AddRef();
    game->ForceResourceToBeLoaded(static_cast<Resource::Type>(type), resourceName, force);
    if (!resource) return;
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    // A count of 1 means that only the reference taken above is left and the Release below will
    // free the resource. If the game held the sole reference, the count goes 1, 2, 1 and the
    // handles are forgotten; with another holder it goes 2, 3, 2 and they stay valid.
    if (resource->GetRefCount() == 1 && stack) stack->ForgetTemporaryHandleObject(resource);
    resource->Release();
}

bool AIScriptAPIApplication::IsModelLoaded(StringView name) {
    const ObjectModelFactory* factory = Kernel::GetInstance()->GetObjectModelFactory();
    return factory && factory->SearchObjectModel(String(name.GetText()), String()) != nullptr;
}

bool AIScriptAPIApplication::IsResourceLoaded(StringView name, u32 type) {
    const ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    return factory && IsResourceType(type) &&
           factory->IsResourceLoaded(static_cast<Resource::Type>(type), String(name.GetText()),
                                     Kernel::GetInstance()->GetDataProfileName());
}

// The game's own references are asked first and the packs only after that. For the model
// "Chars/Hero" the path is the work path, "Chars/", the factory's model folder and "Hero.mdo", so
// the model folder lies inside the named folder and not above it.
bool AIScriptAPIApplication::IsModelReferenced(StringView name) {
    const String model(name.GetText());
    const Game* game = GetGame();
    if (game && game->HasAdditionalObjectModelReference(model)) return true;
    const ObjectModelFactory* factory = Kernel::GetInstance()->GetObjectModelFactory();
    if (!factory) return false;
    String folder, file;
    SplitName(model, folder, file);
    String path(Kernel::GetInstance()->GetWorkPath());
    path += folder;
    path += factory->GetModelFolder();
    path += file;
    path += ".mdo";
    return IsInPack(path);
}

bool AIScriptAPIApplication::IsResourceReferenced(StringView name, u32 type) {
    const String resource(name.GetText());
    const Game* game = GetGame();
    if (game && game->HasAdditionalResourceReference(static_cast<Resource::Type>(type), resource, true)) return true;
    // The check comes before the folder and extension lookups, which need a real type; the game's
    // references above are asked with the number as given.
    if (!IsResourceType(type)) return false;
    const Resource::Type resourceType = static_cast<Resource::Type>(type);
    String folder, file;
    SplitName(resource, folder, file);
    String stem(Kernel::GetInstance()->GetWorkPath());
    stem += folder;
    stem += "Resources/";
    stem += ResourceFactory::GetResourceTypeFolder(resourceType);
    stem += file;
    stem += '.';
    // A type can have several file extensions, and the first one found in a pack settles the
    // answer. The stem already ends in '.', so "UI/Button" is tried as "Button." plus each
    // extension in turn.
    for (u32 i = 0; i < ResourceFactory::GetResourceTypeExtensionCount(resourceType); ++i) {
        String path(stem);
        path += ResourceFactory::GetResourceTypeExtension(resourceType, i);
        if (IsInPack(path)) return true;
    }
    return false;
}

void AIScriptAPIApplication::GetResourceProperty(StringView name, u32 type, u32) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    if (!factory || type != Resource::kTypeTexture) return;
    // The Release pairs with the reference obtained from GetResource; without it each call would
    // leave the texture held once more.
    if (Resource* texture = factory->GetResource(Resource::kTypeTexture, String(name.GetText()), String(), false))
        texture->Release();
}

u32 AIScriptAPIApplication::GetLoadedResourceCount(u32 type) {
    const ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    return factory && IsResourceType(type) ? factory->GetLoadedResourceCount(static_cast<Resource::Type>(type)) : 0;
}

u32 AIScriptAPIApplication::GetLoadedModelCount() {
    const ObjectModelFactory* factory = Kernel::GetInstance()->GetObjectModelFactory();
    return factory ? factory->GetObjectModelCount() : 0;
}

Object* AIScriptAPIApplication::GetCurrentUserMainCamera() {
    const GamePlayer* user = GetCurrentUser();
    return user ? user->GetMainCamera() : nullptr;
}

Object* AIScriptAPIApplication::GetCurrentUserActiveCamera() {
    const GamePlayer* user = GetCurrentUser();
    if (!user) return nullptr;
    return user->GetActiveCamera() ? user->GetActiveCamera() : user->GetMainCamera();
}

Object* AIScriptAPIApplication::GetCurrentUserMainObject() {
    const GamePlayer* user = GetCurrentUser();
    return user ? user->GetMainObject() : nullptr;
}

void AIScriptAPIApplication::SetCurrentUserActiveCamera(Object* camera) {
    GamePlayer* user = GetCurrentUser();
    // The type is tested as a bit, so an object with further type bits still passes. Null or an
    // object that is no camera leaves the active camera unchanged; clearing it is the work of
    // ResetCurrentUserActiveCamera.
    if (user && camera && (camera->GetType() & Object::kTypeCamera)) user->SetActiveCamera(camera);
}

void AIScriptAPIApplication::ResetCurrentUserActiveCamera() {
    // With null stored here, GetCurrentUserActiveCamera answers with the main camera again.
    if (GamePlayer* user = GetCurrentUser()) user->SetActiveCamera(nullptr);
}

float AIScriptAPIApplication::GetCurrentUserViewportAspectRatio() {
    const MainView view = GetMainView();
    // An unknown surface gives a square ratio, which also keeps a zero height out of the division
    // below.
    if (view.fSurfaceWidth == 0.0f || view.fSurfaceHeight == 0.0f) return 1.0f;
    float ratio = view.fHeightShare > 0.0f
                      ? (view.fWidthShare * view.fSurfaceWidth) / (view.fHeightShare * view.fSurfaceHeight)
                      : 1.0f;
    // The pixel aspect goes in before the inversion, so a turned view inverts it too. A full 1920
    // x 1080 view with square pixels gives about 1.778, and 0.5625 after a quarter turn.
    ratio *= view.fPixelAspect;
    if (!view.bQuarterTurn) return ratio;
    // A ratio close to zero gives 0, as its inverse would be huge or infinite.
    return (ratio < 0.0f ? -ratio : ratio) < 0.000001f ? 0.0f : 1.0f / ratio;
}

float AIScriptAPIApplication::GetCurrentUserViewportWidth() {
    const MainView view = GetMainView();
    // On a full 1920 x 1080 surface a quarter turn makes the width 1080, and
    // GetCurrentUserViewportHeight then gives 1920. Each share stays with its own side of the
    // surface; only the products are exchanged.
    return view.bQuarterTurn ? view.fHeightShare * view.fSurfaceHeight : view.fWidthShare * view.fSurfaceWidth;
}

float AIScriptAPIApplication::GetCurrentUserViewportHeight() {
    const MainView view = GetMainView();
    return view.bQuarterTurn ? view.fWidthShare * view.fSurfaceWidth : view.fHeightShare * view.fSurfaceHeight;
}

bool AIScriptAPIApplication::SaveCurrentUserViewportToTexture(StringView name, u32 width, u32 height) {
    return TakeScreenshot(name, width, height, true);
}

void AIScriptAPIApplication::SaveCurrentUserScreen(StringView name, u32 width, u32 height) {
    // The result is dropped, so unlike the texture variant a caller does not learn whether the
    // picture was taken.
    TakeScreenshot(name, width, height, false);
}

float AIScriptAPIApplication::GetLastFrameTime() {
    const Game* game = GetGame();
    return game ? game->GetFrameTime() : 0.0f;
}

float AIScriptAPIApplication::GetAverageFrameTime() {
    const Game* game = GetGame();
    return game ? game->GetAverageFrameTime() : 0.0f;
}

float AIScriptAPIApplication::GetTotalFrameTime() {
    const Game* game = GetGame();
    return game ? game->GetTotalFrameTime() : 0.0f;
}

void AIScriptAPIApplication::SetMinFrameTime(float seconds) {
    if (Game* game = GetGame()) game->SetMinFrameTime(seconds);
}

void AIScriptAPIApplication::SetMaxFrameTime(float seconds) {
    if (Game* game = GetGame()) game->SetMaxFrameTime(seconds);
}

void AIScriptAPIApplication::ResetTotalFrameTime(float seconds) {
    // The total is set to the value given and not always cleared; passing 0 starts it again from
    // nothing.
    if (Game* game = GetGame()) game->SetTotalFrameTime(seconds);
}

void AIScriptAPIApplication::ResetAverageFrameTime(u32 sampleCount) {
    if (Game* game = GetGame()) game->ResetAverageFrameTimeSampleQueue(sampleCount);
}

float AIScriptAPIApplication::GetFrameTimeFactor() {
    const Game* game = GetGame();
    // Without a game the factor is 1 and not 0, so a script that multiplies by it keeps its
    // values.
    return game ? game->GetFrameTimeFactor() : 1.0f;
}

void AIScriptAPIApplication::SetFrameTimeFactor(float factor) {
    if (Game* game = GetGame()) game->SetFrameTimeFactor(factor);
}

void AIScriptAPIApplication::SetUseAverageFrameTime(bool use) {
    if (Game* game = GetGame()) game->SetUseAverageFrameTime(use);
}

bool AIScriptAPIApplication::GetUseAverageFrameTime() {
    const Game* game = GetGame();
    return game && game->GetUseAverageFrameTime();
}

u32 AIScriptAPIApplication::OptionWord(u32 code, float value) {
    if (IsFloatOption(code)) {
        u32 word = 0;
        // Copying the bytes keeps the exact bit pattern, where a cast would convert the number:
        // 1.0 is stored as 0x3F800000 and not as 1.
        std::memcpy(&word, &value, sizeof(word));
        return word;
    }
    // Option 10 is signed: the low 32 bits of the truncation are its two's complement word.
    return static_cast<u32>(static_cast<u64>(TruncateScriptNumber(value)));
}

float AIScriptAPIApplication::OptionValue(u32 code, u32 word) {
    if (IsFloatOption(code)) {
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof(value));
        return value;
    }
    // The word 0xFFFFFFFF reads as -1 for this option; for another integer option it reads as
    // about 4294967296.
    if (code == kNetworkStreamsOption) return static_cast<float>(static_cast<s32>(word));
    // A double holds every 32-bit word exactly, so rounding happens only in the step to float.
    // Above 16777216 neighbouring integers can merge: 16777217 reads back as 16777216.
    return static_cast<float>(static_cast<double>(word));
}

void AIScriptAPIApplication::SetOption(u32 code, float value) {
    Game* game = GetGame();
    // The last valid code is kOptionSlotCount - 1; the test keeps a script's number from reaching
    // past the option table.
    if (game && code < Game::kOptionSlotCount) game->SetOption(code, OptionWord(code, value), true);
}

float AIScriptAPIApplication::GetOption(u32 code) {
    const Game* game = GetGame();
    return game && code < Game::kOptionSlotCount ? OptionValue(code, game->GetOption(code)) : 0.0f;
}

void AIScriptAPIApplication::Restart(bool withProfile, StringView profile) {
    Game* game = GetGame();
    if (!game) return;
    // The profile is stored before the restart is requested, so that the restart finds it. An
    // empty name is stored too when withProfile is true, as the flag alone decides.
    if (withProfile) game->SetStartupProfileName(String(profile.GetText()));
    game->RestartNextFrame();
}

void AIScriptAPIApplication::Quit() {
    // The stop is asked for the next frame, so the calling script goes on running after this line.
    if (Game* game = GetGame()) game->StopNextFrame();
}

bool AIScriptAPIApplication::IsPluginRegistered(StringView name) {
    const Game* game = GetGame();
    return game && game->IsNativePluginRegistered(String(name.GetText()));
}

bool AIScriptAPIApplication::RegisterNativePlugin(StringView name) {
    Game* game = GetGame();
    // False stands both for a missing game and for a registration that the game refused.
    return game && game->RegisterNativePlugin(String(name.GetText()));
}

}  // namespace EngineCore
}  // namespace Velmora
