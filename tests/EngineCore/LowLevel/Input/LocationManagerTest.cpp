// The location feed without a host and with one.
#include <gtest/gtest.h>

#include "EngineCore/LowLevel/Input/LocationManager.h"

namespace Velmora {
namespace EngineCore {
namespace {

TEST(LocationManager, WithoutAHostNothingIsSupported) {
    LocationManager manager;
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_FALSE(manager.IsLocationSupported());
    EXPECT_TRUE(manager.IsInitialized());  // the question starts it
    EXPECT_FALSE(manager.IsHeadingSupported());
    EXPECT_FALSE(manager.EnableLocation(true));
    EXPECT_FALSE(manager.EnableHeading(true));
    EXPECT_EQ(manager.GetHeading(), -1.0f);
    EXPECT_EQ(manager.GetTrueHeading(), -1.0f);
    EXPECT_EQ(manager.GetLatitude(), 0.0f);
}

TEST(LocationManager, EnablingAsksTheHostEachTime) {
    struct Host {
        int iCalls = 0;
        bool bAnswer = false;
        static bool Enable(bool, void* user) {
            Host* host = static_cast<Host*>(user);
            ++host->iCalls;
            return host->bAnswer;
        }
    } host;
    LocationManager manager;
    manager.ExternalSetEnableLocationCallback(&Host::Enable, &host);
    // Not supported: the callback is not asked and the last answer stays.
    EXPECT_FALSE(manager.EnableLocation(true));
    EXPECT_EQ(host.iCalls, 0);
    manager.ExternalSetLocationSupported(true);
    EXPECT_FALSE(manager.EnableLocation(true));
    EXPECT_FALSE(manager.IsLocationEnabled());
    host.bAnswer = true;
    EXPECT_TRUE(manager.EnableLocation(true));
    EXPECT_EQ(host.iCalls, 2);
    manager.ExternalSetLocationSupported(false);
    EXPECT_TRUE(manager.EnableLocation(false));  // the previous answer
    EXPECT_EQ(host.iCalls, 2);
    // The heading has its own switch, callback and values.
    EXPECT_FALSE(manager.EnableHeading(true));
    manager.ExternalSetHeadingSupported(true);
    manager.ExternalSetEnableHeadingCallback(&Host::Enable, &host);
    EXPECT_TRUE(manager.EnableHeading(true));
    manager.ExternalUpdateLocation(48.85f, 2.35f, 35.0f);
    manager.ExternalUpdateHeading(90.0f, 91.5f);
    EXPECT_EQ(manager.GetLongitude(), 2.35f);
    EXPECT_EQ(manager.GetAltitude(), 35.0f);
    EXPECT_EQ(manager.GetTrueHeading(), 91.5f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
