// The download cache's settings of the client.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace ClientCore {

struct CacheOptions {
    EngineCore::u8 bEmptyCacheOnQuit = 0;
    EngineCore::u16 iCacheSizeInMB = 100;
    EngineCore::u16 iDownloadChannel = 1;
};

}  // namespace ClientCore
}  // namespace Velmora
