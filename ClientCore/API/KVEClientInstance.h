// The process-wide client engine behind the C interface, and what its entries look up on it.
#pragma once

namespace Velmora {
namespace EngineCore {
class Game;
class Kernel;
class String;
}  // namespace EngineCore

namespace ClientCore {

class ClientEngine;

class KVEClientInstance {
public:
    // Null before KVEClient_Init and after KVEClient_Shutdown.
    static ClientEngine* GetEngine() { return pClientEngine; }
    static void SetEngine(ClientEngine* engine) { pClientEngine = engine; }
    // The engine's kernel when it exists and is initialised, else null.
    static EngineCore::Kernel* GetInitializedKernel();
    // The first game of the kernel's game factory, when the kernel is initialised; else null.
    static EngineCore::Game* GetFirstGame();
    // A null text as "".
    static const char* Text(const char* text) { return text ? text : ""; }
    // The start-up document handed to a loading pack: the data pack's and the environment
    // document's URLs, XML-escaped, in one "VE" element of user 0.
    static EngineCore::String BuildStartUpDocument(const EngineCore::String& dataPackURL,
                                                   const EngineCore::String& environmentURL);
    // The argument as a URL: as given when it holds "://", else with "file://" in front.
    static EngineCore::String ToURL(const char* pathOrURL);

private:
    static ClientEngine* pClientEngine;
};

}  // namespace ClientCore
}  // namespace Velmora
