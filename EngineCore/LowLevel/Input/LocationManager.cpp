/*
 * Answers whether location and heading are available and passes switch requests to the host's
 * callbacks, keeping the answer each one returns as the enabled state.
 */
#include "EngineCore/LowLevel/Input/LocationManager.h"

namespace Velmora {
namespace EngineCore {

bool LocationManager::IsLocationSupported() {
    if (!bInitialized) Init();
    return bLocationSupported;
}

bool LocationManager::IsHeadingSupported() {
    if (!bInitialized) Init();
    return bHeadingSupported;
}

bool LocationManager::EnableLocation(bool enable) {
    // The support flag and the callback decide alone; Init need not have run.
    if (bLocationSupported && pEnableLocationCallback)
        bLocationEnabled = pEnableLocationCallback(enable, pEnableLocationUserData);
    return bLocationEnabled;
}

bool LocationManager::EnableHeading(bool enable) {
    if (bHeadingSupported && pEnableHeadingCallback)
        bHeadingEnabled = pEnableHeadingCallback(enable, pEnableHeadingUserData);
    return bHeadingEnabled;
}

}  // namespace EngineCore
}  // namespace Velmora
