// The C interface's host callbacks: opening URLs, waking the connection, the host's overlay
// movies, the log, display binding, the lost graphics context and the host's script functions.
#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::ClientEngine;
using Velmora::ClientCore::KVEClientInstance;
using Velmora::ClientCore::NetworkManager;

namespace {

// Asks for the engine only, not for an initialised kernel, so the network callbacks do not depend
// on the kernel's state.
NetworkManager* EngineNetwork() {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    return engine ? engine->GetNetworkManager() : nullptr;
}

}  // namespace

extern "C" {

void KVEClient_SetOpenURLCallback(KVEClient_OpenURLCallback callback, void* userData) {
    NetworkManager* network = EngineNetwork();
    // The connection manager is a further object that may be absent. The callback is then dropped,
    // not kept for later, so the host has to set it again once the manager exists.
    if (network && network->GetHTTPConnectionManager())
        network->GetHTTPConnectionManager()->SetHTTPOpenUrlTargetCallbackEx(callback, userData);
}

void KVEClient_SetWakeUpConnectionCallback(KVEClient_WakeUpConnectionCallback callback, void* userData) {
    if (NetworkManager* network = EngineNetwork()) network->SetNetwork_WakeUpConnectionCallback(callback, userData);
}

void KVEClient_SetPlayOverlayMovieCallback(KVEClient_PlayOverlayMovieCallback callback, void* userData) {
    // The engine takes this callback itself, so the host can set it before any game exists.
    if (ClientEngine* engine = KVEClientInstance::GetEngine())
        engine->SetClientPlayOverlayMovieCallback(callback, userData);
}

void KVEClient_SetStopOverlayMovieCallback(KVEClient_StopOverlayMovieCallback callback, void* userData) {
    if (ClientEngine* engine = KVEClientInstance::GetEngine())
        engine->SetClientStopOverlayMovieCallback(callback, userData);
}

void KVEClient_OnOverlayMovieStopped(void) {
    if (Game* game = KVEClientInstance::GetFirstGame()) game->StopOverlayMovie();
}

void KVEClient_SetLogCallbacks(KVEClient_LogCallback message, KVEClient_LogCallback warning,
                               KVEClient_LogCallback error) {
    // These are static calls that need no engine, so a host can set them before KVEClient_Init and
    // receive the log lines of the start too. All three are replaced together: to change one, pass
    // the other two again.
    Log::SetMessageCallback(message);
    Log::SetWarningCallback(warning);
    Log::SetErrorCallback(error);
}

void KVEClient_SetDisplayBindCallback(KVEClient_DisplayBindCallback callback, void* userData) {
    // Needs an initialised kernel, unlike the movie callbacks above; a call made too early has no
    // effect and has to be repeated.
    if (Kernel* kernel = KVEClientInstance::GetInitializedKernel()) kernel->SetDisplayBindCallback(callback, userData);
}

void KVEClient_OnGraphicContextLost(void) {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    // Takes the kernel straight from the engine, without the IsInitialized test that
    // GetInitializedKernel makes.
    if (engine && engine->GetCoreKernel()) engine->GetCoreKernel()->HandleGraphicContextLoss();
}

KVEClient_Bool KVEClient_RegisterFunction(const char* name, const void* function) {
    Kernel* kernel = KVEClientInstance::GetInitializedKernel();
    // Bad arguments and a kernel that is not ready give the same false as a refusal by the kernel,
    // so the host cannot tell these cases apart by the result.
    if (!name || !*name || !function || !kernel) return false;
    return kernel->RegisterClientFunction(String(name), static_cast<const KVEX::AIFunction*>(function));
}

void KVEClient_UnregisterFunction(const char* name) {
    Kernel* kernel = KVEClientInstance::GetInitializedKernel();
    // Makes the same name test as the registration, so a name that could not be registered is not
    // looked up either.
    if (name && *name && kernel) kernel->UnregisterClientFunction(String(name));
}

}  // extern "C"
