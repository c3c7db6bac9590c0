// The C interface's life cycle: the engine's start and shutdown, what it loads, its frame, pause
// and stop, and the windows it draws into and takes input from.
#include <cstring>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::ClientEngine;
using Velmora::ClientCore::KVEClientInstance;

namespace {

// Handed to Alloc with the line number, to name the place of the allocation.
const char kKVEClientLifeSourcePath[] = "ClientCore/API/KVEClient_Life.cpp";

// The settings file beside a pack URL: its folder without the scheme, else "./".
String ConfigBeside(const String& url) {
    const char* path = std::strstr(url.GetText(), "://");
    path = path ? path + 3 : url.GetText();
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    String config;
    // The + 1 keeps the separator, so the file name can be appended directly: in "/games/demo.pak"
    // the last slash has index 6 and 7 characters are copied.
    if (last)
        config.AddData(static_cast<u32>(last + 1 - path), path);
    else
        config = "./";
    config += "KVEClient.cfg";
    return config;
}

// The environment document's URL; "none" for none.
String EnvironmentURL(const char* environment) {
    return environment ? KVEClientInstance::ToURL(environment) : String("none");
}

// A play client without a loading pack asks for the data pack at once.
void LaunchDataPack(ClientEngine* engine, const char* dataPack, const char* environment) {
    String dataPackURL;
    // The caller has ruled out null. An empty text skips the settings file, and the launch below
    // then gets an empty URL.
    if (*dataPack) {
        dataPackURL = KVEClientInstance::ToURL(dataPack);
        if (engine->GetOptionsManager()) engine->GetOptionsManager()->SetSpecifigConfig(ConfigBeside(dataPackURL));
    }
    // Clears a loading pack that an earlier call may have set, as this launch goes without one.
    engine->SetLoadingData(String());
    ClientEngine::KernelPackLaunch(dataPackURL, EnvironmentURL(environment), engine);
}

void DisplayOptionsPack(int clientType, const char* optionsPack) {
    ClientEngine* engine = KVEClientInstance::GetEngine();
    if (!engine) return;
    engine->SetClientType(clientType);
    engine->SetLoadingData(String(KVEClientInstance::Text(optionsPack)));
}

}  // namespace

extern "C" {

KVEClient_Bool KVEClient_Init(const char* workPath) {
    // Refusing the second call keeps the running engine; replacing the pointer would lose the only
    // reference through which KVEClient_Shutdown can free it.
    if (KVEClientInstance::GetEngine()) {
        Log::Warning(Log::kCategoryDebug, "KVEClient_Init: the client is already started");
        return false;
    }
    ClientEngine* engine = nullptr;
    if (!Alloc(engine, true, kKVEClientLifeSourcePath, __LINE__, 0)) return false;
    // Stored before Init runs, so the engine can be reached during its own start and after a
    // failed one. After a failure KVEClient_Shutdown has to come before the next KVEClient_Init,
    // which is refused until then.
    KVEClientInstance::SetEngine(engine);
    engine->SetWorkPath(workPath);
    return engine->Init();
}

void KVEClient_Shutdown(void) {
    ClientEngine* engine = KVEClientInstance::GetEngine();
    if (!engine) return;
    // Comes before Stop so that messages logged during the shutdown are not suppressed.
    Log::Enable(true);
    // Cleared before the engine is stopped and freed: a host callback that enters the C interface
    // meanwhile finds no engine instead of one being torn down.
    KVEClientInstance::SetEngine(nullptr);
    engine->Stop();
    Free(engine);
}

void KVEClient_SetClientType(int type) {
    if (ClientEngine* engine = KVEClientInstance::GetEngine()) engine->SetClientType(type);
}

void KVEClient_LoadPack(const char* loadingPack, const char* dataPack, const char* environment) {
    ClientEngine* engine = KVEClientInstance::GetEngine();
    if (!engine) return;
    // Null and "" both mean no loading pack. The data pack is then launched directly, but only for
    // a play client; for the other types, or with a null data pack, the call changes nothing.
    if (!loadingPack || !*loadingPack) {
        if (engine->GetClientType() == ClientEngine::kClientTypePlay && dataPack)
            LaunchDataPack(engine, dataPack, environment);
        return;
    }
    engine->SetLoadingData(String(loadingPack));
    // Without a data pack the loading pack is still set, but no start-up document is built and one
    // set earlier is left as it was.
    if (!dataPack || !*dataPack) return;
    engine->SetStartUpEnv(
        KVEClientInstance::BuildStartUpDocument(KVEClientInstance::ToURL(dataPack), EnvironmentURL(environment)));
}

void KVEClient_DisplayOption(const char* optionsPack) {
    DisplayOptionsPack(ClientEngine::kClientTypeOptions, optionsPack);
}

void KVEClient_DisplayAbout(const char* optionsPack) {
    DisplayOptionsPack(ClientEngine::kClientTypeAbout, optionsPack);
}

KVEClient_Bool KVEClient_RunOneFrame(void) {
    ClientEngine* engine = KVEClientInstance::GetEngine();
    return engine && engine->RunOneFrame();
}

void KVEClient_Pause(int pause) {
    Game* game = KVEClientInstance::GetFirstGame();
    if (!game) return;
    // Only the value 1 pauses; 0, 2 and -1 all resume.
    if (pause == 1)
        game->Pause();
    else
        game->Resume();
}

void KVEClient_Stop(void) {
    if (ClientEngine* engine = KVEClientInstance::GetEngine()) engine->Stop();
}

KVEClient_Bool KVEClient_Stopped(void) {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    if (!engine) return false;
    // Tested before the game, so a requested stop is reported even when no game exists.
    if (engine->WantStop()) return true;
    const Game* game = KVEClientInstance::GetFirstGame();
    // Without a game the answer is false, so a host polling this while a pack is still loading
    // does not take the client for stopped. A paused game does not count as stopped either.
    return game && !game->IsRunning() && !game->IsPaused();
}

KVEClient_Bool KVEClient_IsFullScreen(void) {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    const Velmora::ClientCore::OptionsManager* options = engine ? engine->GetOptionsManager() : nullptr;
    return options && options->GetFullScreenState();
}

KVEClient_Bool KVEClient_GetWakeLock(void) { return SystemUtils::GetWakeLock(); }

unsigned int KVEClient_GetCurrentFrame(void) {
    const Game* game = KVEClientInstance::GetFirstGame();
    // 0 may also mean that there is no game yet.
    return game ? game->GetFrameCount() : 0;
}

void KVEClient_SetGraphicContainer(void* container, int left, int top, int right, int bottom) {
    // The engine takes the rectangle in another order: left 0, top 10, right 640, bottom 490 is
    // passed on as 10, 0, 490, 640. All four are plain integers, so the compiler would not notice
    // a mix-up.
    if (ClientEngine* engine = KVEClientInstance::GetEngine())
        engine->SetGraphicContainer(static_cast<Velmora::Platform::Linux::GLWindowSource*>(container), top, left,
                                    bottom, right);
}

void KVEClient_SetInputContainer(void* container, int left, int top, int right, int bottom) {
    // Reorders the rectangle as KVEClient_SetGraphicContainer does. The cast relies on the host
    // passing exactly an InputSource pointer, since a void pointer carries no type to check.
    if (ClientEngine* engine = KVEClientInstance::GetEngine())
        engine->SetInputContainer(static_cast<Velmora::Platform::Linux::InputSource*>(container), top, left, bottom,
                                  right);
}

void KVEClient_SetFullscreen(KVEClient_Bool state) {
    if (ClientEngine* engine = KVEClientInstance::GetEngine()) engine->SetFullScreenState(state != 0);
}

}  // extern "C"
