// The process-wide client engine behind the C interface, the first game its entries act on, and
// the start-up document of a loading pack.
#include "ClientCore/API/KVEClientInstance.h"

#include <cstring>

#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

// The state that the C interface's entries share: KVEClient_Init sets it, and KVEClient_Shutdown
// clears it before freeing the engine, so a non-null pointer never names a freed engine. No lock
// guards it.
ClientEngine* KVEClientInstance::pClientEngine = nullptr;

Kernel* KVEClientInstance::GetInitializedKernel() {
    Kernel* kernel = pClientEngine ? pClientEngine->GetCoreKernel() : nullptr;
    // A kernel that exists but is not initialised counts as none, so callers need a single null
    // check.
    return kernel && kernel->IsInitialized() ? kernel : nullptr;
}

Game* KVEClientInstance::GetFirstGame() {
    const Kernel* kernel = GetInitializedKernel();
    const GameFactory* games = kernel ? kernel->GetGameFactory() : nullptr;
    return games && games->GetGameCount() > 0 ? games->GetGameAt(0) : nullptr;
}

String KVEClientInstance::ToURL(const char* pathOrURL) {
    String url(std::strstr(Text(pathOrURL), "://") ? "" : "file://");
    url += Text(pathOrURL);
    return url;
}

String KVEClientInstance::BuildStartUpDocument(const String& dataPackURL, const String& environmentURL) {
    Buffer document;
    const auto append = [&document](const char* text) { document.AddData(static_cast<u32>(std::strlen(text)), text); };
    append("<KVEStartUp><VE i=\"0\" n=\"Startup\"><V t=\"2\" n=\"KVEStartUpOptions.PackURI\">");
    // Only the URLs are escaped; an "&" or "<" in one would otherwise be read as markup.
    MessageBuilder::AppendEscapedText(&document, dataPackURL);
    append("</V><V t=\"2\" n=\"KVEStartUpOptions.ConfigURI\">");
    MessageBuilder::AppendEscapedText(&document, environmentURL);
    append("</V></VE></KVEStartUp>");
    String text;
    // The length is passed because the buffer holds no terminating NUL: strlen left it out of each
    // piece.
    text.AddData(document.GetSize(), reinterpret_cast<const char*>(document.GetData()));
    return text;
}

}  // namespace ClientCore
}  // namespace Velmora
