// The operations of the "network" package, free of Lua so that its native bindings call them too.
// They read and write the kernel's network information and call the kernel's network operations,
// which hand the work to the callbacks the client's network manager installed; the manager writes
// its results back into the record, where scripts poll them. Without the record the getters give
// their defaults and the setters do nothing.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPINetwork {
public:
    // The identifier of a server or session name: the CRC-32 of its characters up to the first
    // zero byte, as the record stores names; 0 for the empty name.
    static u32 NameID(StringView name);

    // Asks the network manager to log in; the password goes to it and nowhere else.
    static void Authenticate(StringView url, StringView login, StringView password);
    static void Disconnect();
    static u32 GetStatus();
    static u32 GetServerCount();
    // The name of the known server at that position; "" out of range.
    static const char* GetServerNameAt(u32 index);
    // Makes the named server the current one (known from now on), its status pending; the empty
    // name leaves the current server, also pending.
    static void SetCurrentServer(StringView name);
    // A server handle carrying the current server's identifier; nil when none is current.
    static AIScriptAPIHandleResult GetCurrentServer();
    // Ports keep the low 16 bits of the number.
    static void CreateServer(u32 port);
    static void SearchForServers(u32 port);
};

}  // namespace EngineCore
}  // namespace Velmora
