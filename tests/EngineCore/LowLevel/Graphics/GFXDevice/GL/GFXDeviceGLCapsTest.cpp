/*
 * Runs the detection of OpenGL capabilities against a scripted driver and checks the flags, limits
 * and log lines it produces. The fixture sets up a driver that offers nearly everything; a test
 * then changes strings, limits or entry points and detects again, and each detection fills the
 * same capability structure afresh. The cases cover vendor and version parsing, extension
 * alternatives, program limits, vendor-dependent features, the low render level and the software
 * renderer. A last test runs the same detection on a real headless context. The vendor override is
 * global state, so whoever sets it has to reset it.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordingGLDriver;

// Names such as GL_APPLE_pixel_buffer and GL_EXT_framebuffer_blit are absent from the list, and
// tests below rely on that to see a "Not Found" line in the log.
const char* const kAllExtensions =
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_env_add GL_EXT_draw_range_elements "
    "GL_EXT_texture_edge_clamp GL_ARB_texture_border_clamp GL_ARB_texture_mirrored_repeat "
    "GL_ARB_texture_compression GL_EXT_texture_compression_s3tc GL_EXT_bgra GL_EXT_packed_pixels "
    "GL_ARB_texture_cube_map GL_ARB_texture_rectangle GL_EXT_texture_lod_bias GL_ARB_pixel_buffer_object "
    "GL_ARB_vertex_buffer_object GL_ARB_vertex_program GL_ARB_fragment_program GL_EXT_gpu_program_parameters "
    "GL_ARB_depth_texture GL_ARB_shadow GL_ARB_fragment_program_shadow GL_SGIS_generate_mipmap "
    "GL_EXT_framebuffer_object GL_EXT_texture_filter_anisotropic GL_ARB_occlusion_query GL_ARB_draw_buffers "
    "GL_EXT_blend_func_separate GL_ARB_multisample GL_ARB_texture_env_crossbar";

// A driver that offers everything, with workable limits; each test takes something away.
class FakeDriverCaps : public ::testing::Test {
protected:
    // Some values are deliberately above what detection keeps: 16 texture units and 32 image units
    // both end up as 8. Cube map and volume size limits are not set here.
    void SetUp() override {
        oDriver.SetString(GL_VENDOR, "NVIDIA Corporation");
        oDriver.SetString(GL_RENDERER, "Fake Renderer");
        oDriver.SetString(GL_VERSION, "2.1.2");
        oDriver.SetString(GL_EXTENSIONS, kAllExtensions);
        oDriver.SetIntegers(GL_RED_BITS, {8});
        oDriver.SetIntegers(GL_DEPTH_BITS, {24});
        oDriver.SetIntegers(GL_MAX_TEXTURE_UNITS_ARB, {16});
        oDriver.SetIntegers(GL_MAX_LIGHTS, {8});
        oDriver.SetIntegers(GL_MAX_TEXTURE_SIZE, {8192});
        oDriver.SetIntegers(GL_MAX_ELEMENTS_VERTICES, {3000});
        oDriver.SetIntegers(GL_MAX_ELEMENTS_INDICES, {3000});
        oDriver.SetIntegers(GL_MAX_DRAW_BUFFERS_ARB, {4});
        oDriver.SetIntegers(GL_MAX_TEXTURE_IMAGE_UNITS_ARB, {32});
        oDriver.SetIntegers(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, {4096});
        oDriver.SetIntegers(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, {16});
        oDriver.SetFloats(GL_MAX_TEXTURE_LOD_BIAS_EXT, {15.0f});
        oDriver.SetFloats(GL_LINE_WIDTH_RANGE, {1.0f, 10.0f});
        // Gives every program limit the same value, normal and native alike, so that a test can
        // lower a single one and see exactly which capability follows it.
        oDriver.SetAllProgramLimits(64);
        oDriver.SetQueryLimit(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, 32);
    }
    // The override outlives the fixture, so without this reset it would change the
    // vendor-dependent flags in later tests.
    void TearDown() override { GFXDeviceGL_SetVendorGateOverride(0); }

    // The argument selects the low render level. Tests may call this repeatedly after changing the
    // driver, because flags cleared by one detection can come back in the next.
    bool Detect(bool low = false) { return GFXDeviceGL_DetectCaps(&oCaps, nullptr, low); }

    RecordingGLDriver oDriver;
    Velmora::Test::LogRecorder oLog;
    GFXDeviceCaps oCaps;
};

// The baseline for the other tests: with nothing taken away, the capabilities are on and the
// driver's limits come through, apart from those that detection caps.
TEST_F(FakeDriverCaps, FullDriverKeepsEveryCapabilityWithItsLimits) {
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.iDetected, 1u);
    EXPECT_EQ(oCaps.iVendor, GFXDeviceCaps::kVendorNVIDIA);
    // Only major and minor count: "2.1.2" becomes 21.
    EXPECT_EQ(oCaps.iVersion, 21u);
    EXPECT_STREQ(oCaps.szDeviceName, "Fake Renderer");
    EXPECT_STREQ(oCaps.szDriverName, "2.1.2");
    EXPECT_EQ(oCaps.iRedBits, 8);
    EXPECT_EQ(oCaps.iDepthBits, 24);
    // The driver reports 16 units here and 32 image units below, and both are cut to 8.
    EXPECT_EQ(oCaps.iMaxTextureUnits, 8u);
    EXPECT_EQ(oCaps.iFPMaxImageUnits, 8u);
    EXPECT_EQ(oCaps.iMaxDrawBuffers, 4u);
    EXPECT_EQ(oCaps.iMaxElementsVertices, 3000u);
    EXPECT_EQ(oCaps.iMaxRectangleTextureSize, 4096u);
    EXPECT_EQ(oCaps.iMaxAnisotropy, 16u);
    EXPECT_FLOAT_EQ(oCaps.fMaxMipmapBias, 15.0f);
    EXPECT_FLOAT_EQ(oCaps.fMaxLineWidth, 10.0f);
    EXPECT_EQ(oCaps.iVPMaxInstructions, 64u);
    EXPECT_EQ(oCaps.iFPMaxALUInstructions, 64u);
    EXPECT_EQ(oCaps.iConstant16, 16u);
    EXPECT_EQ(oCaps.i24BitColorTextureFormat, 1u);
    EXPECT_EQ(oCaps.i32BitColorTextureFormat, 3u);
    // The flags are copied into a list so that one loop can check them; a failure therefore shows
    // the value but not which flag it was.
    for (const u8 flag :
         {oCaps.bMultitexturing, oCaps.bVertexPrograms, oCaps.bFragmentPrograms, oCaps.bFragmentProgramShadow,
          oCaps.bFrameBufferObjects, oCaps.bOcclusionQueries, oCaps.bRangedDrawing, oCaps.bMultipleDrawBuffers,
          oCaps.bHardwareRendering, oCaps.bDXTTextures, oCaps.bRectangleTextures, oCaps.bShadowComparison,
          oCaps.bStaticHardwareIndexBuffers, oCaps.bDynamicHardwareVertexBuffers})
        EXPECT_EQ(flag, 1);
    // Off for this vendor, but on for an unknown one, as the vendor gate test shows.
    EXPECT_EQ(oCaps.bCPUSkinning, 0);
    EXPECT_EQ(oCaps.bFlag63, 0);
    EXPECT_TRUE(oLog.Has("2:GL Vendor : NVIDIA Corporation"));
    EXPECT_TRUE(oLog.Has("1:GL Extension Found : GL_ARB_multitexture"));
    EXPECT_TRUE(oLog.Has("1:GL Extension Not Found : GL_APPLE_pixel_buffer"));
    EXPECT_TRUE(oLog.Has("2:GPU Max Query Counter Bits : 32"));
    // The two zeros are the cube map and volume limits that SetUp leaves unset. They are only
    // reported here and do not make detection fail.
    EXPECT_TRUE(oLog.Has("2:GPU Max Texture Size : 8192 ( 4096 rectangles, 0 cubemaps, 0 volumes )"));
}

// Some strings name two vendors to fix the order of the tests: "Intel and ATI" gives ATI's code 2
// and "Apple Microsoft" gives Apple's code 1. "Imagination" gives 10 although it contains "ati" in
// lower case. Names that match nothing give 0, which is not an error.
TEST_F(FakeDriverCaps, VendorStringsDecideTheVendorCodeInOrder) {
    const struct {
        const char* szVendor;
        u32 iCode;
    } cases[] = {
        {"NVIDIA Corporation", 7}, {"ATI Technologies Inc.", 2},
        {"Intel and ATI", 2},      {"Intel Inc.", 4},
        {"Matrox Graphics", 5},    {"Apple Microsoft", 1},
        {"Microsoft Corp.", 6},    {"Reference Rasterizer", 3},
        {"S3 Graphics", 8},        {"SiS", 9},
        {"Imagination", 10},       {"Mesa/X.org", 0},
        {"VMware, Inc.", 0},       {"Mesa", 0},
    };
    for (const auto& c : cases) {
        oDriver.SetString(GL_VENDOR, c.szVendor);
        ASSERT_TRUE(Detect()) << c.szVendor;
        EXPECT_EQ(oCaps.iVendor, c.iCode) << c.szVendor;
    }
    // A driver may return no vendor string at all. Detection then still succeeds, with an unknown
    // vendor that counts as hardware.
    oDriver.SetString(GL_VENDOR, nullptr);
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.iVendor, 0u);
    EXPECT_EQ(oCaps.bHardwareRendering, 1);
}

// The code is the major version times ten plus the minor, up to 3.1. Later versions share the code
// 32, so both "4.1" and "4.5" give it, and text after the number is ignored.
TEST_F(FakeDriverCaps, VersionTextsGiveTheirCodesAndOnePointZeroFails) {
    const struct {
        const char* szVersion;
        u32 iCode;
    } cases[] = {{"1.1", 11},
                 {"1.2.0", 12},
                 {"1.3", 13},
                 {"1.4", 14},
                 {"1.5", 15},
                 {"2.0", 20},
                 {"2.1", 21},
                 {"3.0", 30},
                 {"3.1", 31},
                 {"4.1", 32},
                 {"4.5 (Compatibility Profile) Mesa", 32},
                 {"", 32}};
    for (const auto& c : cases) {
        oDriver.SetString(GL_VERSION, c.szVersion);
        ASSERT_TRUE(Detect()) << c.szVersion;
        EXPECT_EQ(oCaps.iVersion, c.iCode) << c.szVersion;
    }
    // Version 1.0 is the one refused here. The driver name has already been stored by then, while
    // the version code stays 0, so a caller can still report which driver was turned down.
    oDriver.SetString(GL_VERSION, "1.0.3");
    EXPECT_FALSE(Detect());
    EXPECT_STREQ(oCaps.szDriverName, "1.0.3");
    EXPECT_EQ(oCaps.iVersion, 0u);
}

// All extensions stay listed, so a 0 in this table comes from the vendor and version alone. ATI at
// 1.3 loses hardware buffers and ranged drawing and gets both at 1.4; S3 gets DXT textures only
// from 1.2; mipmap generation is on only in the row with 1.4.
TEST_F(FakeDriverCaps, VersionAndVendorDecideTheStartingValues) {
    const struct {
        const char* szVendor;
        const char* szVersion;
        u8 bStaticBuffers, bDXT, bMipmapGeneration, bRangedDrawing;
    } cases[] = {
        {"ATI", "1.3", 0, 1, 0, 0}, {"ATI", "1.4", 1, 1, 1, 1},   {"S3", "1.1", 1, 0, 0, 1},
        {"S3", "1.2", 1, 1, 0, 1},  {"Intel", "1.3", 1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        oDriver.SetString(GL_VENDOR, c.szVendor);
        oDriver.SetString(GL_VERSION, c.szVersion);
        ASSERT_TRUE(Detect());
        // One column stands for static and dynamic buffers, checked through one vertex and one
        // index flag.
        EXPECT_EQ(oCaps.bStaticHardwareVertexBuffers, c.bStaticBuffers) << c.szVendor << c.szVersion;
        EXPECT_EQ(oCaps.bDynamicHardwareIndexBuffers, c.bStaticBuffers) << c.szVendor << c.szVersion;
        EXPECT_EQ(oCaps.bDXTTextures, c.bDXT) << c.szVendor << c.szVersion;
        EXPECT_EQ(oCaps.bMipmapGeneration, c.bMipmapGeneration) << c.szVendor << c.szVersion;
        EXPECT_EQ(oCaps.bRangedDrawing, c.bRangedDrawing) << c.szVendor << c.szVersion;
    }
}

// Each extension test against the flag it clears, alternatives included.
TEST_F(FakeDriverCaps, EachMissingExtensionClearsItsFlag) {
    // The member pointer names the flag a row is about, so one loop can check any of them. Where
    // several names serve a flag, one is enough, as with the ARB and EXT forms of
    // texture_env_combine. Where two are needed, one alone gives 0: compression needs the s3tc
    // name as well, and BGRA needs a packed pixels name.
    const struct {
        const char* szListed;
        u8 GFXDeviceCaps::*pFlag;
        u8 iExpected;
    } cases[] = {
        {"GL_ARB_texture_env_combine", &GFXDeviceCaps::bTextureEnvCombine, 1},
        {"GL_EXT_texture_env_combine", &GFXDeviceCaps::bTextureEnvCombine, 1},
        {"GL_EXT_texture_env_add", &GFXDeviceCaps::bTextureEnvAdd, 1},
        {"GL_SGIS_texture_edge_clamp", &GFXDeviceCaps::bEdgeClamping, 1},
        {"GL_SGIS_texture_border_clamp", &GFXDeviceCaps::bBorderColor, 1},
        {"GL_IBM_texture_mirrored_repeat", &GFXDeviceCaps::bMirroredRepeat, 1},
        {"GL_ARB_texture_compression", &GFXDeviceCaps::bDXTTextures, 0},
        {"GL_ARB_texture_compression GL_EXT_texture_compression_s3tc", &GFXDeviceCaps::bDXTTextures, 1},
        {"GL_EXT_bgra", &GFXDeviceCaps::bBGRAPackedPixels, 0},
        {"GL_EXT_bgra GL_APPLE_packed_pixels", &GFXDeviceCaps::bBGRAPackedPixels, 1},
        {"GL_EXT_texture_cube_map", &GFXDeviceCaps::bCubeMaps, 1},
        {"GL_NV_texture_rectangle", &GFXDeviceCaps::bRectangleTextures, 1},
        {"GL_EXT_texture_rectangle_extended", &GFXDeviceCaps::bRectangleTextures, 1},
        {"GL_EXT_pixel_buffer_object", &GFXDeviceCaps::bPixelBufferObjects, 1},
        {"GL_ARB_multisample", &GFXDeviceCaps::bMultisampling, 1},
        {"", &GFXDeviceCaps::bMultitexturing, 0},
        {"", &GFXDeviceCaps::bTextureEnvCrossbar, 0},
        {"", &GFXDeviceCaps::bMipmapBias, 0},
        {"", &GFXDeviceCaps::bAnisotropicFiltering, 0},
        {"", &GFXDeviceCaps::bFrameBufferObjects, 0},
        {"", &GFXDeviceCaps::bSeparateBlendFunctions, 0},
        {"", &GFXDeviceCaps::bProgramParameterArrays, 0},
        {"", &GFXDeviceCaps::bDepthTextures, 0},
        {"", &GFXDeviceCaps::bShadowComparison, 0},
        {"", &GFXDeviceCaps::bStaticHardwareVertexBuffers, 0},
        {"", &GFXDeviceCaps::bDynamicHardwareIndexBuffers, 0},
        {"", &GFXDeviceCaps::bBaseDrawing, 1},
        {"", &GFXDeviceCaps::bVolumeTextures, 1},
    };
    for (const auto& c : cases) {
        // Replaces the whole list, so a row's flag can depend only on the names in that row and on
        // the version and vendor from SetUp.
        oDriver.SetString(GL_EXTENSIONS, c.szListed);
        ASSERT_TRUE(Detect());
        EXPECT_EQ(oCaps.*c.pFlag, c.iExpected) << "'" << c.szListed << "'";
    }
    // These are the limits left by the last row. Units, draw buffers and anisotropy fall back to
    // 1, a count that is still usable, whereas the element limit falls to 0.
    EXPECT_EQ(oCaps.iMaxTextureUnits, 1u);
    EXPECT_EQ(oCaps.iMaxDrawBuffers, 1u);
    EXPECT_EQ(oCaps.iMaxAnisotropy, 1u);
    EXPECT_EQ(oCaps.iMaxElementsVertices, 0u);
}

// Detection tries the names of one feature in a fixed order and logs each miss, so the log shows
// the ARB name first, then EXT, then the NV name that is found.
TEST_F(FakeDriverCaps, AlternativesLogEachMissingNameBeforeTheNextIsTried) {
    oDriver.SetString(GL_EXTENSIONS, "GL_NV_texture_rectangle");
    ASSERT_TRUE(Detect());
    const std::vector<std::string>& lines = oLog.Get();
    // Gives a line's position in the log, or the number of lines if it is not there.
    const auto at = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at("1:GL Extension Not Found : GL_ARB_texture_rectangle"),
              at("1:GL Extension Not Found : GL_EXT_texture_rectangle"));
    EXPECT_LT(at("1:GL Extension Not Found : GL_EXT_texture_rectangle"),
              at("1:GL Extension Found : GL_NV_texture_rectangle"));
    EXPECT_TRUE(oLog.Has("1:GL Extension Not Found : GL_EXT_framebuffer_blit"));
}

// Walks one driver through a series of changes. Limits set in one step stay in force for the next,
// so the order of the blocks matters.
TEST_F(FakeDriverCaps, ProgramsNeedEachOtherTheirEntryPointsAndSaneNativeLimits) {
    // Vertex programs are listed but fragment programs are not, and neither is kept. The vertex
    // limits are 0 as well, so no stale numbers remain beside a cleared flag.
    oDriver.SetString(GL_EXTENSIONS, "GL_ARB_vertex_program");
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.bVertexPrograms, 0);
    EXPECT_EQ(oCaps.iVPMaxInstructions, 0u);
    EXPECT_EQ(oCaps.bFragmentPrograms, 0);
    oDriver.SetString(GL_EXTENSIONS, kAllExtensions);

    // Zero native limits: both program kinds go, the fixed-function stages stay.
    oDriver.SetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, 0);
    // The zero was set for vertex programs only, yet fragment programs go with them and the limits
    // of both are cleared.
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.bVertexPrograms, 0);
    EXPECT_EQ(oCaps.bFragmentPrograms, 0);
    EXPECT_EQ(oCaps.iVPMaxParameters, 0u);
    EXPECT_EQ(oCaps.iFPMaxInstructions, 0u);
    EXPECT_EQ(oCaps.bTextureEnvCombine, 1);

    // Absurd native limits count only before 2.0.
    oDriver.SetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, 70000);
    // The version is still 2.1.2 here, so a native limit of 70000 is accepted; the same number
    // under 1.5 removes vertex programs.
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.bVertexPrograms, 1);
    oDriver.SetString(GL_VERSION, "1.5");
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.bVertexPrograms, 0);
    oDriver.SetString(GL_VERSION, "2.1");

    // The smaller of normal and native; local and environment parameters capped by parameters.
    oDriver.SetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, 2);
    oDriver.SetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_PARAMETERS_ARB, 32);
    oDriver.SetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB, 12);
    // The other limits are still 64 from SetUp. Address registers become min(64, 2) = 2 and
    // temporaries min(64, 12) = 12. Parameters become 32, and the local and environment counts of
    // 64 are then cut to that 32.
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.iVPMaxAddressRegisters, 2u);
    EXPECT_EQ(oCaps.iVPMaxParameters, 32u);
    EXPECT_EQ(oCaps.iVPMaxLocalParameters, 32u);
    EXPECT_EQ(oCaps.iVPMaxEnvParameters, 32u);
    EXPECT_EQ(oCaps.iFPMaxTemporaries, 12u);

    // A fragment instruction limit of 0 drops fragment programs but keeps the read limits.
    oDriver.SetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_INSTRUCTIONS_ARB, 0);
    // Unlike the zero native limit above, this affects fragment programs alone: vertex programs
    // stay on, and the 12 temporaries read earlier in the same detection are kept.
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.bFragmentPrograms, 0);
    EXPECT_EQ(oCaps.bFragmentProgramShadow, 0);
    EXPECT_EQ(oCaps.iFPMaxTemporaries, 12u);
    EXPECT_EQ(oCaps.bVertexPrograms, 1);
}

// The extensions are still listed, but a null function pointer is enough to turn a feature off,
// since calling it would crash. Both program kinds share glProgramStringARB and go together.
TEST_F(FakeDriverCaps, MissingEntryPointsClearTheirCapabilities) {
    glDriver.glProgramStringARB = nullptr;
    glDriver.glGetQueryObjectuivARB = nullptr;
    glDriver.glDrawBuffersARB = nullptr;
    glDriver.glDrawRangeElementsEXT = nullptr;
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.bVertexPrograms, 0);
    EXPECT_EQ(oCaps.bFragmentPrograms, 0);
    EXPECT_EQ(oCaps.bOcclusionQueries, 0);
    EXPECT_EQ(oCaps.bMultipleDrawBuffers, 0);
    // The limits follow the flags: one draw buffer is left, and no element limit, although the
    // driver reports 4 and 3000.
    EXPECT_EQ(oCaps.iMaxDrawBuffers, 1u);
    EXPECT_EQ(oCaps.bRangedDrawing, 0);
    EXPECT_EQ(oCaps.iMaxElementsIndices, 0u);
    // The driver would answer 32, but without the query entry points 0 is reported.
    EXPECT_TRUE(oLog.Has("2:GPU Max Query Counter Bits : 0"));
}

// The features are listed and have their entry points, but a limit of 0 makes them useless. Only
// the index limit is zeroed, and the vertex limit of 3000 is cleared along with it.
TEST_F(FakeDriverCaps, ZeroLimitsDropRangedDrawingAndOcclusionQueries) {
    oDriver.SetIntegers(GL_MAX_ELEMENTS_INDICES, {0});
    oDriver.SetQueryLimit(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, 0);
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.bRangedDrawing, 0);
    EXPECT_EQ(oCaps.iMaxElementsVertices, 0u);
    EXPECT_EQ(oCaps.bOcclusionQueries, 0);
}

// Occlusion queries and CPU skinning depend on the vendor as well as on the extensions. For an
// unknown vendor the first is off and the second on; the override reverses both.
TEST_F(FakeDriverCaps, VendorGatesFollowTheOverride) {
    oDriver.SetString(GL_VENDOR, "Mesa/X.org");
    ASSERT_TRUE(Detect());
    EXPECT_EQ(oCaps.bOcclusionQueries, 0);
    EXPECT_EQ(oCaps.bCPUSkinning, 1);
    GFXDeviceGL_SetVendorGateOverride(GFXDeviceCaps::kVendorATI);
    ASSERT_TRUE(Detect());
    // The override changes only the decisions, while the reported vendor stays the one found in
    // the driver's string.
    EXPECT_EQ(oCaps.iVendor, GFXDeviceCaps::kVendorUnknown);
    EXPECT_EQ(oCaps.bOcclusionQueries, 1);
    EXPECT_EQ(oCaps.bCPUSkinning, 0);
}

// The driver still offers everything, so the requested level alone clears the first group of
// flags. Basic texturing, DXT and vertex buffers stay on.
TEST_F(FakeDriverCaps, LowRenderLevelDropsTheAdvancedCapabilitiesOnly) {
    ASSERT_TRUE(Detect(true));
    for (const u8 flag : {oCaps.bVertexPrograms, oCaps.bFragmentPrograms, oCaps.bFrameBufferObjects,
                          oCaps.bAnisotropicFiltering, oCaps.bRectangleTextures, oCaps.bDepthTextures,
                          oCaps.bOcclusionQueries, oCaps.bRangedDrawing, oCaps.bPixelBufferObjects})
        EXPECT_EQ(flag, 0);
    for (const u8 flag :
         {oCaps.bMultitexturing, oCaps.bStaticHardwareVertexBuffers, oCaps.bDXTTextures, oCaps.bHardwareRendering})
        EXPECT_EQ(flag, 1);
    // The limits are reset together with their flags, to 1 and 0, instead of keeping the driver's
    // 16 and 4096.
    EXPECT_EQ(oCaps.iMaxAnisotropy, 1u);
    EXPECT_EQ(oCaps.iMaxRectangleTextureSize, 0u);
}

// Two vendor strings are treated as a software renderer. The driver claims version 3.0, 16 units
// and every extension, but gets version 11, 2 units and no hardware buffers or programs.
TEST_F(FakeDriverCaps, SoftwareRendererGetsItsFixedValuesWithoutExtensionTests) {
    for (const char* vendor : {kGFXSoftwareRendererVendor, "Microsoft Corporation"}) {
        // Cleared for each vendor, so that the check for the missing extension line covers this
        // detection only.
        oLog.Clear();
        oDriver.SetString(GL_VENDOR, vendor);
        oDriver.SetString(GL_VERSION, "3.0");
        ASSERT_TRUE(Detect());
        EXPECT_EQ(oCaps.iVersion, 11u);
        EXPECT_EQ(oCaps.iMaxTextureUnits, 2u);
        EXPECT_EQ(oCaps.bHardwareRendering, 0);
        EXPECT_EQ(oCaps.bVertexPrograms, 0);
        EXPECT_EQ(oCaps.bStaticHardwareVertexBuffers, 0);
        EXPECT_EQ(oCaps.bDynamicHardwareVertexBuffers, 0);
        EXPECT_EQ(oCaps.bTextureEnvCombine, 1);
        EXPECT_EQ(oCaps.bEdgeClamping, 1);
        EXPECT_EQ(oCaps.bFlag56, 1);
        // The extension list is not even logged, which shows that the flags set above come from
        // fixed values and not from the driver's list.
        EXPECT_FALSE(oLog.Has("1:GL Extensions :"));
    }
}

// Compares detection with a real driver, so it checks exact values only where they are certain and
// lower bounds elsewhere, such as a version of at least 2.1.
TEST(GFXDeviceGLCaps, DetectsLlvmpipeOnTheHeadlessContext) {
    // The context has to exist before detection and stay alive to the end, because every query
    // goes to it.
    Velmora::Test::HeadlessGL gl;
    ASSERT_TRUE(gl.IsReady()) << gl.GetError();
    GFXDeviceCaps caps;
    ASSERT_TRUE(GFXDeviceGL_DetectCaps(&caps, nullptr, false));
    EXPECT_EQ(caps.iVendor, GFXDeviceCaps::kVendorUnknown);
    EXPECT_NE(std::string(caps.szDeviceName).find("llvmpipe"), std::string::npos) << caps.szDeviceName;
    EXPECT_GE(caps.iVersion, 21u);
    EXPECT_EQ(caps.bHardwareRendering, 1);
    EXPECT_EQ(caps.bMultitexturing, 1);
    EXPECT_EQ(caps.bVertexPrograms, 1);
    EXPECT_EQ(caps.bFragmentPrograms, 1);
    EXPECT_EQ(caps.bFrameBufferObjects, 1);
    // The vendor is unknown, so the gates give the same result as in the scripted test: CPU
    // skinning on and occlusion queries off.
    EXPECT_EQ(caps.bCPUSkinning, 1);
    EXPECT_EQ(caps.bOcclusionQueries, 0);
    EXPECT_EQ(caps.iMaxTextureUnits, 8u);
    EXPECT_EQ(caps.iMaxHardwareLights, 8u);
    EXPECT_EQ(caps.iRedBits, 8);
    EXPECT_EQ(caps.iAlphaBits, 8);
    EXPECT_GT(caps.iVPMaxInstructions, 0u);
    EXPECT_GT(caps.iFPMaxInstructions, 0u);
    // With another vendor assumed, the same context passes the occlusion query tests, so only the
    // gate had held them back.
    GFXDeviceGL_SetVendorGateOverride(GFXDeviceCaps::kVendorNVIDIA);
    ASSERT_TRUE(GFXDeviceGL_DetectCaps(&caps, nullptr, false));
    // Reset by hand, because this test does not use the fixture whose TearDown would do it.
    GFXDeviceGL_SetVendorGateOverride(0);
    EXPECT_EQ(caps.bOcclusionQueries, 1);
    EXPECT_EQ(caps.bCPUSkinning, 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
