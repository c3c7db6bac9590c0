// The client's server settings, and the authorities its https servers may be signed by.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

struct ServerOptions {
    int iServerPort = 5354;
    int iServerIdleTime = 5;
    int iUserServerLimit = 0;
    int iUserSessionLimit = 0;
    // A PEM file trusted beside the system's authorities; empty for none.
    EngineCore::String sTrustedCAFile;
};

}  // namespace ClientCore
}  // namespace Velmora
