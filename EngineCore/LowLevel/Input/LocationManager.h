// The device's last known geographic location and compass heading, for scripts. It reads no
// sensor: a host that has one reports support, installs the callbacks that switch it on and off
// and pushes new values. The desktop player has none, so nothing is ever supported here.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class LocationManager {
public:
    typedef bool (*EnableCallback)(bool enable, void* userData);

    LocationManager() = default;
    ~LocationManager() { Shutdown(); }
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    void Init() { bInitialized = true; }
    void Shutdown() { bInitialized = false; }
    bool IsInitialized() const { return bInitialized; }
    // Values arrive from the host; nothing to do each frame.
    void Update() {}

    bool IsLocationSupported();
    bool IsHeadingSupported();
    // The host's answer when the feature is supported and a callback is installed; else the
    // previous answer.
    bool EnableLocation(bool enable);
    bool EnableHeading(bool enable);
    bool IsLocationEnabled() const { return bLocationEnabled; }
    bool IsHeadingEnabled() const { return bHeadingEnabled; }

    float GetLatitude() const { return fLatitude; }
    float GetLongitude() const { return fLongitude; }
    float GetAltitude() const { return fAltitude; }
    // -1 until the host gives one.
    float GetHeading() const { return fHeading; }
    float GetTrueHeading() const { return fTrueHeading; }

    void ExternalSetLocationSupported(bool supported) { bLocationSupported = supported; }
    void ExternalSetHeadingSupported(bool supported) { bHeadingSupported = supported; }
    void ExternalSetEnableLocationCallback(EnableCallback callback, void* userData) {
        pEnableLocationCallback = callback;
        pEnableLocationUserData = userData;
    }
    void ExternalSetEnableHeadingCallback(EnableCallback callback, void* userData) {
        pEnableHeadingCallback = callback;
        pEnableHeadingUserData = userData;
    }
    void ExternalUpdateLocation(float latitude, float longitude, float altitude) {
        fLatitude = latitude;
        fLongitude = longitude;
        fAltitude = altitude;
    }
    void ExternalUpdateHeading(float heading, float trueHeading) {
        fHeading = heading;
        fTrueHeading = trueHeading;
    }

private:
    float fLatitude = 0.0f;
    float fLongitude = 0.0f;
    float fAltitude = 0.0f;
    float fHeading = -1.0f;
    float fTrueHeading = -1.0f;
    bool bInitialized = false;
    bool bLocationSupported = false;
    bool bHeadingSupported = false;
    bool bLocationEnabled = false;
    bool bHeadingEnabled = false;
    EnableCallback pEnableLocationCallback = nullptr;
    void* pEnableLocationUserData = nullptr;
    EnableCallback pEnableHeadingCallback = nullptr;
    void* pEnableHeadingUserData = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
