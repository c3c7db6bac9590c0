// The shader lists of a device that is not running: the light variations estimated from a list,
// what malformed lists give, and the operations that need the OpenGL back end.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {
namespace {

std::string Estimated(const char* list) {
    GFXDevice device;
    return device.GetShadersEstimatedVariationsAsString(String(list)).GetText();
}

u32 CountItems(const std::string& text) {
    if (text.empty()) return 0;
    u32 count = 1;
    for (const char c : text) count += c == ' ';
    return count;
}

TEST(GFXDeviceShaderLists, EstimatedVariationsCoverEveryLightCountUpToTheItems) {
    // Three directional lights and one point light without a diffuse term: the item, then the
    // other seven combinations, the directional count varying slowest.
    EXPECT_EQ(Estimated("G0000000100000018.vps"),
              "G0000000100000018.vps G0000000000000000.vps G0000000100000000.vps G0000000000000008.vps "
              "G0000000100000008.vps G0000000000000010.vps G0000000100000010.vps G0000000000000018.vps");
    // Fragment items vary their own light fields; special items and other bits pass unchanged.
    EXPECT_EQ(Estimated("S000000000000002a.fps G0000000900000101.fps"),
              "S000000000000002a.fps G0000000900000101.fps G0000000000000101.fps G0000000800000101.fps "
              "G0000000100000101.fps");
    // An item met again, or made by an earlier expansion, is not repeated.
    EXPECT_EQ(Estimated("G0000000000000008.vps G0000000000000000.vps G0000000000000008.vps"),
              "G0000000000000008.vps G0000000000000000.vps");
    // The largest light counts of both layouts: 4^5 and 8 x 16^4 identifiers.
    EXPECT_EQ(CountItems(Estimated("G0000003f00000078.vps")), 1024u);
    EXPECT_EQ(CountItems(Estimated("G0007ffff00000000.fps")), 8u * 16 * 16 * 16 * 16);
}

TEST(GFXDeviceShaderLists, ItemsThatDoNotParseAreIgnored) {
    const struct {
        const char* szList;
        const char* szExpected;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"junk G0000000000000000.vps", "G0000000000000000.vps"},
        {"X0000000000000000.vps", ""},
        {"G000000000000000.vps", ""},
        {"G00000000000000000.vps", ""},
        {"G000000000000000g.vps", ""},
        {"G0000000000000000.vpsx", ""},
        {"G0000000000000000.ps", ""},
        {"G0000000000000000.txt", ""},
        {"G0000000000000000", ""},
        {"G", ""},
        {"G0000000000000000V.G0000000000000000F", ""},
        {"S00000000000000AB.fps", "S00000000000000ab.fps"},
        {"  S0000000000000001.vps   S0000000000000002.vps ", "S0000000000000001.vps S0000000000000002.vps"},
    };
    for (const auto& c : cases) EXPECT_EQ(Estimated(c.szList), c.szExpected) << "'" << c.szList << "'";
}

TEST(GFXDeviceShaderLists, WithoutTheOpenGLBackEndNothingIsMade) {
    GFXDevice device;
    device.oCaps.bVertexPrograms = device.oCaps.bFragmentPrograms = 1;
    EXPECT_FALSE(device.CompileShader(0, 0, 0x18));
    EXPECT_FALSE(device.CompileShader(1, 1, 7));
    EXPECT_FALSE(device.CompileShader(2, 0, 7));
    EXPECT_FALSE(device.CompileShader(0, 2, 7));
    EXPECT_FALSE(device.CreateGenericVertexProgram(0x18, nullptr));
    EXPECT_FALSE(device.PreloadShadersFromPackFile(static_cast<const PakFile*>(nullptr)));
    device.CompileShadersList(String("G0000000000000018.vps S0000000000000007.fps"));
    EXPECT_EQ(device.oGenericVertexPrograms.GetCount() + device.oSpecialFragmentPrograms.GetCount(), 0u);
    // Without programmable stages the generic set-up has nothing to bind.
    EXPECT_TRUE(device.SetupGenericLinkedProgram(0x18, 0x101));
    device.oInput.bProgrammableVertex = 1;
    EXPECT_FALSE(device.SetupGenericLinkedProgram(0x18, 0x101));
    EXPECT_FALSE(device.SetupSpecialLinkedProgram(0, 0));
    EXPECT_TRUE(device.ReloadShaders(0.0f));
    EXPECT_EQ(device.GetShadersThatDidCompileAsString(true), String());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
