// The "system" package: its rows, the edge cases through both twins (capabilities over device
// flags set here, display modes, location defaults, the host's type, storage, clipboard and free
// space), the graphics device's texts on llvmpipe, the local clock against python3's under a far
// time zone, host functions with their argument and result blocks, file searches into a table,
// the pack services and URLs through the kernel.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPI_System.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/support/NativeTwinHarness.h"
#include "tests/support/ScopedEnvironment.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SystemTest {

// The host function "echo": keeps the arguments it was given and answers with the reply set by
// the test (its count may say more than it wrote).
struct Echo {
    // The members are static because a host function is a plain function pointer with no object
    // behind it. They outlive each test, which is why SetUp clears them.
    static inline std::vector<KVEX::AIVariable> aArguments;
    static inline std::vector<KVEX::AIVariable> aReply;
    // Kept apart from the size of aReply, so that a test can return a count that does not match
    // what was written, such as -3 or 40.
    static inline int iReplyCount = 0;
    // Writes the whole of aReply whatever iReplyCount says, so the caller's block needs room for
    // that many results. The tests here put in 32 at most.
    static int Call(int argc, const KVEX::AIVariable* args, KVEX::AIVariable* results) {
        aArguments.assign(args, args + argc);
        for (size_t i = 0; i < aReply.size(); ++i) results[i] = aReply[i];
        return iReplyCount;
    }
};
// Registered by address, so it lives at namespace scope, longer than any test's registration.
const KVEX::AIFunction kEcho = {"echo", &Echo::Call};

KVEX::AIVariable Number(float value) {
    KVEX::AIVariable variable = {};
    variable.SetNumberValue(value);
    return variable;
}
// Sets the raw tag and bits, which allows values to be made that a proper caller would hardly
// send: the tag 4, a boolean holding 3, a string whose pointer is null.
KVEX::AIVariable Tagged(u8 tag, u64 bits) {
    KVEX::AIVariable variable = {};
    variable.iTag = tag;
    variable.iBits = bits;
    return variable;
}

int NewTable(lua_State* state) { return PushNewTableResult(state); }
// Gives scripts a handle that was never obtained from a table, for calls that must refuse it and
// for checking that the index 7 passes through unchanged.
int HandleSeven(lua_State* state) {
    AIStack::PushTemporaryHandle(state, 7);
    return 1;
}

// The first line a shell command prints, without its line end.
std::string CommandLine(const char* command) {
    // A command that cannot be started or prints nothing gives an empty text. The clock test then
    // ends up with no parsed moment and fails its size checks instead of comparing wrong times.
    FILE* pipe = popen(command, "r");
    if (!pipe) return "";
    char line[128] = {};
    const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
    pclose(pipe);
    std::string text = read ? line : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// What python3 says the local time is: year, month (0-11), day, weekday (Sunday 0), seconds of the day.
std::string PythonLocalTime() {
    // Python counts months from 1 and weekdays from Monday as 0, so both are shifted to the
    // engine's counting: Sunday is (6 + 1) % 7 = 0 and Monday 1. The last number is the second of
    // the day: 13:05:09 gives 46800 + 300 + 9 = 47109.
    return CommandLine("python3 -c \"import time; t = time.localtime(); "
                       "print(t.tm_year, t.tm_mon - 1, t.tm_mday, (t.tm_wday + 1) % 7, "
                       "t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec)\"");
}

class AIScriptAPI_SystemTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_System::oInstance);
        Expose(AIScriptAPI_Table::oInstance);
        SetGlobalFunction("newTable", NewTable);
        SetGlobalFunction("handleSeven", HandleSeven);
        // The name must be free at this point, so TearDown unregisters it after each test.
        ASSERT_TRUE(Kernel::GetInstance()->RegisterClientFunction("echo", &kEcho));
        Echo::aArguments.clear();
        Echo::aReply.clear();
        Echo::iReplyCount = 0;
    }
    // The kernel is reached through GetInstance and not owned by the fixture, so what a test
    // registers there has to be taken back. The callbacks are cleared after each test, though only
    // one sets them; this also covers a test that an assertion ended early. It happens before the
    // base class's own teardown.
    void TearDown() override {
        Kernel* kernel = Kernel::GetInstance();
        kernel->UnregisterClientFunction("echo");
        kernel->SetOpenURLCallback(nullptr, nullptr);
        kernel->SetPackLaunchCallback(nullptr, nullptr);
        kernel->SetCacheAddFileCallback(nullptr, nullptr);
        kernel->SetCacheGetFileStatusCallback(nullptr, nullptr);
        NativeTwinHarness::TearDown();
    }
    // The tests write straight into the fields of the kernel's own device, and the system
    // functions are then expected to answer from them.
    static GFXDevice& Device() { return *Kernel::GetInstance()->GetGFXDevice(); }
    // Every flag a capability reads, on; the window not multisampled.
    static void SetAllCapabilities() {
        // Flags are gathered by address so that one loop can set them. With all of them on, a
        // capability reported as missing can be blamed on the one flag a test then changes.
        GFXDevice::Caps& caps = Device().oCaps;
        for (u8* flag : {&caps.bHardwareRendering, &caps.bVertexPrograms, &caps.bFragmentPrograms,
                         &caps.bFrameBufferObjects, &caps.bShadowComparison, &caps.bOcclusionQueries,
                         &caps.bDepthTextures, &caps.bFlag70, &caps.bRectangleTextures,
                         &caps.bNonPowerOfTwoTextures, &caps.bAnisotropicFiltering, &caps.bMultipleDrawBuffers,
                         &caps.bVolumeTextures})
            *flag = 1;
        // Off is the state that gives the most: turning multisampling on takes away capabilities
        // 7, 11 and 13, as the last row of the flag test shows.
        Device().oInput.bMultisamplingActive = 0;
    }
    // The 21 capabilities through both twins, '1' for each supported.
    std::string Capabilities() {
        std::string shown;
        // The position in the text is the capability's code, so the character at index 5 answers
        // for kGPUCapabilityDynamicShadowsSupport.
        for (int code = 0; code <= 20; ++code) {
            const std::string results = RunTwins("system.getGPUCapability", std::to_string(code)).sResults;
            // Anything but a single boolean becomes '?', which no expected text contains, so a
            // wrong type or count of results fails the comparison too.
            shown += results == "1: boolean=true" ? '1' : results == "1: boolean=false" ? '0' : '?';
        }
        return shown;
    }
};

// Needs no fixture, as it only looks at the package's description. The constants' values do not
// follow their order and have gaps: the languages skip 3 and 24, and Simplified Chinese is 6. A
// new constant therefore needs its value written out and cannot take it from its place. Other
// tests rely on these numbers, such as 4 from getOSType on Linux.
TEST(AIScriptAPI_SystemRowsTest, FiftyFunctionsAndEightyConstants) {
    ExpectPackageShape(AIScriptAPI_System::oInstance, "system",
                       {{"getOSType", "kType", "", 0},
                        {"getOSVersion", "nMajor, nMinor, nBugfix", "", 0},
                        {"getOSVersionString", "sVersion", "", 0},
                        {"getOSLanguage", "kLanguage", "", 0},
                        {"getGPUModelDescription", "sModelDescription", "", 0},
                        {"getGPUDriverDescription", "sDriverDescription", "", 0},
                        {"getGPUCapability", "bSupport", "kCapability", 0},
                        {"getDeviceUniqueIdentifier", "sIdentifier", "", 0},
                        {"getDeviceModel", "sModel", "", 0},
                        {"getDeviceName", "sName", "", 0},
                        {"getSupportedScreenResolutionCount", "nCount", "", 0},
                        {"getSupportedScreenResolutionAt", "nWidth, nHeight", "nIndex", 0},
                        {"getCurrentScreenResolution", "nWidth, nHeight", "", 0},
                        {"getCurrentScreenPixelAspectRatio", "nRatio", "", 0},
                        {"getCurrentScreenPixelDensity", "nDensity", "", 0},
                        {"getClientType", "kType", "", 0},
                        {"getClientConfigString", "sValue", "sName", 1},
                        {"callClientFunction", "...", "sName, ...", 0},
                        {"setWakeLock", "", "bSet", 0},
                        {"getClipboardText", "sText", "", 0},
                        {"setClipboardText", "", "sText", 0},
                        {"getYear", "nYear", "", 0},
                        {"getMonth", "nMonth", "", 0},
                        {"getDayOfMonth", "nDayOfMonth", "", 0},
                        {"getDayOfWeek", "nDayOfWeek", "", 0},
                        {"getTimeOfDay", "nTimeOfDay", "", 0},
                        {"getUnixTimestampString", "sUnixTimestamp", "", 0},
                        {"areLocationUpdatesSupported", "bYes", "", 0},
                        {"areLocationUpdatesEnabled", "bYes", "", 0},
                        {"enableLocationUpdates", "bOK", "bEnable", 0},
                        {"getLastKnownLocation", "nLatitude, nLongitude, nAltitude", "", 0},
                        {"areHeadingUpdatesSupported", "bYes", "", 0},
                        {"areHeadingUpdatesEnabled", "bYes", "", 0},
                        {"enableHeadingUpdates", "bOK", "bEnable", 0},
                        {"getLastKnownHeading", "nHeading", "", 0},
                        {"getLastKnownTrueHeading", "nHeading", "", 0},
                        {"hasPersistentStorageManager", "bYes", "", 0},
                        {"openPersistentStorageManager", "bOK", "nUserID, nTrackingID, bFlag", 0},
                        {"openURL", "", "sURL, sTarget", 0, -1, "Call this function to open an URL."},
                        {"getHomeDirectory", "sPath", "", 0},
                        {"getDocumentsDirectory", "sPath", "", 0},
                        {"getPicturesDirectory", "sPath", "", 0},
                        {"findFiles", "bFound", "tResult, sDirectory, sFilter", 0},
                        {"findDirectories", "bFound", "tResult, sDirectory", 0},
                        {"getDirectoryFreeSpace", "nSizeInKb", "sDirectory", 0},
                        {"install", "", "sPackURI", 0},
                        {"isInstalled", "bYes", "sPackURI", 0},
                        {"getInstallationStatus", "nStatus", "sPackURI", 0},
                        {"launch", "bOK", "sPackURI, sConfURI", 0},
                        {"getLanguage", "kLanguage", "", 1, 3}},
                       {{"kOSTypeLinux", 4.0f, 0},
                        {"kOSTypeMac", 3.0f, 0},
                        {"kOSTypeSymbian", 6.0f, 0},
                        {"kOSTypeWindows", 1.0f, 0},
                        {"kOSTypeWindowsCE", 2.0f, 0},
                        {"kOSTypeIPhone", 7.0f, 0},
                        {"kOSTypeWii", 8.0f, 0},
                        {"kOSTypeAngstrom", 9.0f, 0},
                        {"kOSTypeAndroid", 10.0f, 0},
                        {"kOSTypePSP", 11.0f, 0},
                        {"kOSTypePalm", 12.0f, 0},
                        {"kOSTypePS3", 13.0f, 0},
                        {"kOSTypeXbox360", 5.0f, 0},
                        {"kOSType3DS", 16.0f, 0},
                        {"kOSTypeBada", 17.0f, 0},
                        {"kOSTypeBrew", 18.0f, 0},
                        {"kOSTypeBlackBerry", 23.0f, 0},
                        {"kOSTypePSVita", 22.0f, 0},
                        {"kOSTypeNaCl", 14.0f, 0},
                        {"kOSTypeFlash", 21.0f, 0},
                        {"kOSTypeWinRT", 24.0f, 0},
                        {"kClientTypeStandalone", 0.0f, 0},
                        {"kClientTypeEmbedded", 1.0f, 0},
                        {"kClientTypeEditor", 2.0f, 0},
                        {"kLanguageUnknown", 0.0f, 0},
                        {"kLanguageAlbanian", 1.0f, 0},
                        {"kLanguageArabic", 2.0f, 0},
                        {"kLanguageBulgarian", 4.0f, 0},
                        {"kLanguageCatalan", 5.0f, 0},
                        {"kLanguageCzech", 7.0f, 0},
                        {"kLanguageDanish", 8.0f, 0},
                        {"kLanguageDutch", 9.0f, 0},
                        {"kLanguageEnglish", 10.0f, 0},
                        {"kLanguageFinnish", 11.0f, 0},
                        {"kLanguageFrench", 12.0f, 0},
                        {"kLanguageGerman", 13.0f, 0},
                        {"kLanguageGreek", 14.0f, 0},
                        {"kLanguageHebrew", 15.0f, 0},
                        {"kLanguageHungarian", 16.0f, 0},
                        {"kLanguageIcelandic", 17.0f, 0},
                        {"kLanguageItalian", 18.0f, 0},
                        {"kLanguageJapanese", 19.0f, 0},
                        {"kLanguageKorean", 20.0f, 0},
                        {"kLanguageNorwegian", 21.0f, 0},
                        {"kLanguagePolish", 22.0f, 0},
                        {"kLanguagePortuguese", 23.0f, 0},
                        {"kLanguageRomanian", 25.0f, 0},
                        {"kLanguageRussian", 26.0f, 0},
                        {"kLanguageSerboCroatian", 27.0f, 0},
                        {"kLanguageSlovak", 28.0f, 0},
                        {"kLanguageSpanish", 29.0f, 0},
                        {"kLanguageSwedish", 30.0f, 0},
                        {"kLanguageThai", 31.0f, 0},
                        {"kLanguageTurkish", 32.0f, 0},
                        {"kLanguageUrdu", 33.0f, 0},
                        {"kLanguageSimplifiedChinese", 6.0f, 0},
                        {"kLanguageTraditionalChinese", 34.0f, 0},
                        {"kLanguageBrazilianPortuguese", 35.0f, 0},
                        {"kLanguageBritishEnglish", 36.0f, 0},
                        {"kGPUCapabilityHardwareRenderingSupport", 0.0f, 0},
                        {"kGPUCapabilityVertexShaderSupport", 1.0f, 0},
                        {"kGPUCapabilityPixelShaderSupport", 2.0f, 0},
                        {"kGPUCapabilityBloomFilterSupport", 3.0f, 0},
                        {"kGPUCapabilityMonochromeFilterSupport", 4.0f, 0},
                        {"kGPUCapabilityDynamicShadowsSupport", 5.0f, 0},
                        {"kGPUCapabilityMotionBlurFilterSupport", 6.0f, 0},
                        {"kGPUCapabilityDepthBlurFilterSupport", 7.0f, 0},
                        {"kGPUCapabilityDistortionFilterSupport", 8.0f, 0},
                        {"kGPUCapabilityHardwareOcclusionSupport", 9.0f, 0},
                        {"kGPUCapabilityContrastFilterSupport", 10.0f, 0},
                        {"kGPUCapabilityVelocityBlurFilterSupport", 11.0f, 0},
                        {"kGPUCapabilityDistortionMapFilterSupport", 12.0f, 0},
                        {"kGPUCapabilitySoftParticlesSupport", 13.0f, 0},
                        {"kGPUCapabilityAntialiasingFilterSupport", 14.0f, 0},
                        {"kGPUCapabilityDistortionMeshFilterSupport", 15.0f, 0},
                        {"kGPUCapabilityAnisotropicTextureFilteringSupport", 16.0f, 0},
                        {"kGPUCapabilityOffscreenRenderingSupport", 17.0f, 0},
                        {"kGPUCapabilityAmbientOcclusionFilterSupport", 18.0f, 0},
                        {"kGPUCapabilityGammaFilterSupport", 19.0f, 0},
                        {"kGPUCapabilityColorGradingFilterSupport", 20.0f, 0}});
}

TEST_F(AIScriptAPI_SystemTest, CapabilitiesFollowTheDeviceFlags) {
    // Init runs before the flags are set, so whatever it writes to them is replaced by the test's
    // own values.
    ASSERT_TRUE(Device().Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, false));
    SetAllCapabilities();
    // The starting point for the rows: with everything on, all 21 codes are supported, so each '0'
    // further down comes from the one changed flag.
    EXPECT_EQ(Capabilities(), "111111111111111111111");
    GFXDevice::Caps& caps = Device().oCaps;
    // Read a row as what is left once its flag is changed. Without fragment programs only codes 0,
    // 1, 5, 9 and 16 remain; without frame buffer objects 0, 1, 2, 9, 14 and 16. Code 14 thus
    // needs fragment programs and rectangle textures but no frame buffer objects, while code 5,
    // the shadows, needs frame buffer objects and shadow comparison.
    const struct {
        // A pointer, because the multisampling flag lives in oInput and not among the caps; it is
        // also the one flag a row turns on instead of off.
        u8* pFlag;
        const char* szCapabilities;
    } cases[] = {
        {&caps.bHardwareRendering, "011111111111111111111"},
        {&caps.bVertexPrograms, "101111111111111111111"},
        {&caps.bFragmentPrograms, "110001000100000010000"},
        {&caps.bFrameBufferObjects, "111000000100001010000"},
        {&caps.bShadowComparison, "111110111111111111111"},
        {&caps.bOcclusionQueries, "111111111011111111111"},
        {&caps.bDepthTextures, "111111101110101111111"},
        {&caps.bFlag70, "111111101110101111111"},
        // Rectangle textures alone: non-power-of-two textures keep the effects.
        {&caps.bRectangleTextures, "111111111111110111111"},
        {&caps.bNonPowerOfTwoTextures, "111111111111111111111"},
        {&caps.bAnisotropicFiltering, "111111111111111101111"},
        {&caps.bMultipleDrawBuffers, "111111111111111111011"},
        {&caps.bVolumeTextures, "111111111111111111110"},
        {&Device().oInput.bMultisamplingActive, "111111101110101111111"},
    };
    for (const auto& c : cases) {
        // Sets everything back before each row, otherwise the flags cleared by earlier rows would
        // add up.
        SetAllCapabilities();
        *c.pFlag = c.pFlag == &Device().oInput.bMultisamplingActive ? 1 : 0;
        EXPECT_EQ(Capabilities(), c.szCapabilities) << c.pFlag - &caps.bBaseDrawing;
    }
    // With everything on again, a false can only come from the code passed in. 'x' and nil must
    // not turn into 0, since code 0 is supported at this point and would answer true.
    SetAllCapabilities();
    for (const char* code : {"21", "-1", "'x'", "nil"})
        EXPECT_EQ(RunTwins("system.getGPUCapability", code).sResults, "1: boolean=false") << code;
    // A text that holds a number counts as that number, spaces around it included.
    EXPECT_EQ(RunTwins("system.getGPUCapability", "' 3 '").sResults, "1: boolean=true");
}

TEST_F(AIScriptAPI_SystemTest, EdgeCasesAgreeThroughBothTwins) {
    // The list of modes is replaced by two known ones, so that the count and the answers by index
    // do not depend on the machine's display.
    Device().oInternal.aValidDisplayModes.RemoveAll(false);
    Device().oInternal.aValidDisplayModes.Add(GFXDevice::DisplayMode{1024, 768, 96});
    Device().oInternal.aValidDisplayModes.Add(GFXDevice::DisplayMode{1920, 1080, 96});
    // 1.25 has an exact binary form, so it prints as written after passing through a float.
    Device().oInternal.fPixelAspectRatio = 1.25f;
    Device().oInternal.iPixelDensity = 160;
    // The rows run in order, which matters for the clipboard: it is read, set and read again, and
    // without a clipboard behind it the second read is still empty. An index is cut to a whole
    // number, so 0.9 means mode 0, and the text '1' means mode 1. An index out of range still
    // gives two results, both nil. An unknown heading is -1, while an unknown location is three
    // zeros.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        {"system.getSupportedScreenResolutionCount", "", "1: number=2"},
        {"system.getSupportedScreenResolutionAt", "-1", "2: nil=nil nil=nil"},
        {"system.getSupportedScreenResolutionAt", "2", "2: nil=nil nil=nil"},
        {"system.getSupportedScreenResolutionAt", "0.9", "2: number=1024 number=768"},
        {"system.getSupportedScreenResolutionAt", "'1'", "2: number=1920 number=1080"},
        {"system.getCurrentScreenPixelAspectRatio", "", "1: number=1.25"},
        {"system.getCurrentScreenPixelDensity", "", "1: number=160"},
        {"system.getLastKnownLocation", "", "3: number=0 number=0 number=0"},
        {"system.getLastKnownHeading", "", "1: number=-1"},
        {"system.getLastKnownTrueHeading", "", "1: number=-1"},
        {"system.areLocationUpdatesSupported", "", "1: boolean=false"},
        {"system.enableHeadingUpdates", "true", "1: boolean=false"},
        {"system.areHeadingUpdatesEnabled", "", "1: boolean=false"},
        {"system.getOSType", "", "1: number=4"},
        {"system.getClientType", "", "1: number=0"},
        {"system.getClientConfigString", "'noSuchOption'", "1: nil=nil"},
        {"system.getClipboardText", "", "1: string="},
        {"system.setClipboardText", "'copied'", "0:"},
        {"system.getClipboardText", "", "1: string="},
        {"system.hasPersistentStorageManager", "", "1: boolean=false"},
        {"system.openPersistentStorageManager", "", "1: boolean=false"},
        {"system.openPersistentStorageManager", "1, 2, false", "1: boolean=false"},
        {"system.getDirectoryFreeSpace", "'.'", "1: nil=nil"},
        {"system.getGPUModelDescription", "", "1: string="},
        {"system.getGPUDriverDescription", "", "1: string="},
        {"system.setWakeLock", "true", "0:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunTwins(c.szFunction, c.szArguments).sResults, c.szResults)
            << c.szFunction << " ( " << c.szArguments << " )";
    // The version depends on the machine, so only the form is checked: the first ten characters
    // say that there are three results and that the first is a number.
    EXPECT_EQ(RunScript("system.getOSVersion", "").sResults.compare(0, 10, "3: number="), 0);
    // The alias row answers as the row it names.
    EXPECT_EQ(Run("trace = tostring ( system.getLanguage ( ) == system.getOSLanguage ( ) )"), "true");
}

TEST_F(AIScriptAPI_SystemTest, GraphicsDeviceTextsAreTheDriversCutTo63Characters) {
    // glGetString answers only while a GL context is current, so the device is set up before the
    // driver is asked.
    ASSERT_TRUE(Device().Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, false));
    typedef const unsigned char* (*GetString)(unsigned);
    // The test asks the driver directly, so the expected texts follow whatever driver the machine
    // has and are not fixed here.
    const auto getString = reinterpret_cast<GetString>(Velmora::Platform::Linux::GetGLProcAddress("glGetString"));
    ASSERT_NE(getString, nullptr);
    const unsigned kRenderer = 0x1F01, kVersion = 0x1F02;
    const std::string renderer = reinterpret_cast<const char*>(getString(kRenderer));
    const std::string version = reinterpret_cast<const char*>(getString(kVersion));
    // The model is the driver's renderer text and the driver description its version text. substr
    // takes only what is there, so a text shorter than 63 characters is expected whole.
    EXPECT_EQ(RunTwins("system.getGPUModelDescription", "").sResults, "1: string=" + renderer.substr(0, 63));
    EXPECT_EQ(RunTwins("system.getGPUDriverDescription", "").sResults, "1: string=" + version.substr(0, 63));
}

// A time as the year, month, day and seconds of the day (in that order, so that later times compare
// greater) and the weekday, from "year month day weekday seconds".
struct LocalTime {
    // Vectors compare from the first element on, so the first second of a new year, {2025, 0, 1,
    // 0}, is greater than the last of the old one, {2024, 11, 31, 86399}. It stays empty when the
    // text could not be parsed.
    std::vector<long> aMoment;
    // Kept out of aMoment because it starts again at 0 each week and would spoil the ordering.
    long iWeekday = -1;
};
// The text has the weekday before the seconds, the order in which both PythonLocalTime and the
// engine's script write them. With fewer than five numbers aMoment stays empty, which the callers
// test by its size.
LocalTime ParseLocalTime(const std::string& text) {
    LocalTime time;
    long year = 0, month = 0, day = 0, seconds = 0;
    if (std::sscanf(text.c_str(), "%ld %ld %ld %ld %ld", &year, &month, &day, &time.iWeekday, &seconds) == 5)
        time.aMoment = {year, month, day, seconds};
    return time;
}

// The engine's clock is read between two readings of python3's (and of date's): it lies between
// them, with the weekday of the day it names.
TEST_F(AIScriptAPI_SystemTest, ClockIsTheLocalTimeOfTheMachine) {
    // This zone differs from UTC by more than twelve hours and by a part of an hour, so a clock
    // that gave UTC would fall outside the two readings.
    ScopedEnvironment zone("TZ", "Pacific/Chatham");
    // Makes the C library of this process read the new TZ. The python3 and date processes inherit
    // the variable and need nothing more.
    tzset();
    // The order of the readings carries the test: both "before" values are taken ahead of the
    // engine's and both "after" values behind them, or the engine's time need not lie between
    // them.
    const long stampBefore = std::atol(CommandLine("date +%s").c_str());
    const LocalTime before = ParseLocalTime(PythonLocalTime());
    const std::string shown = Run(
        "trace = system.getYear ( ) .. ' ' .. system.getMonth ( ) .. ' ' .. system.getDayOfMonth ( ) .. ' ' .. "
        "system.getDayOfWeek ( ) .. ' ' .. system.getTimeOfDay ( )");
    // The script above reads only the script twin's clock, so the native month is read on its own
    // and compared with it below.
    const std::string native = RunNative("system.getMonth", "").sResults;
    const std::string stamp = RunTwins("system.getUnixTimestampString", "").sResults;
    const LocalTime after = ParseLocalTime(PythonLocalTime());
    const long stampAfter = std::atol(CommandLine("date +%s").c_str());
    tzset();

    const LocalTime engine = ParseLocalTime(shown);
    // The comparison of days below reads three elements of these vectors, and the month check
    // reads element 1, so an empty moment, for instance where python3 is missing, must stop the
    // test here.
    ASSERT_EQ(before.aMoment.size(), 4u);
    ASSERT_EQ(after.aMoment.size(), 4u);
    ASSERT_EQ(engine.aMoment.size(), 4u) << shown;
    EXPECT_TRUE(before.aMoment <= engine.aMoment && engine.aMoment <= after.aMoment) << shown;
    // Midnight may pass between the readings. Only year, month and day are compared: if the engine
    // names the same day as the first reading, that reading's weekday applies, otherwise the
    // second one's.
    const bool dayOfBefore = std::equal(engine.aMoment.begin(), engine.aMoment.begin() + 3, before.aMoment.begin());
    EXPECT_EQ(engine.iWeekday, dayOfBefore ? before.iWeekday : after.iWeekday) << shown;
    EXPECT_EQ(native, "1: number=" + std::to_string(engine.aMoment[1]));
    ASSERT_EQ(stamp.compare(0, 10, "1: string="), 0);
    // Skips the ten characters of "1: string=" just checked. One second of slack on either side
    // allows for clocks that round differently.
    EXPECT_GE(std::atol(stamp.c_str() + 10), stampBefore - 1) << stamp;
    EXPECT_LE(std::atol(stamp.c_str() + 10), stampAfter + 1) << stamp;
}

TEST_F(AIScriptAPI_SystemTest, HostFunctionsGetTheirArgumentBlockAndGiveTheirResults) {
    // Forty arguments after the name: the script twin through Lua, the native one straight with a
    // block of 41 (the harness's script-to-native bridge carries 32 at most).
    std::string forty = "'echo'";
    // Element 0 is the function's name and elements 1 to 40 hold their own index as value, so a
    // received value tells which argument it was.
    KVEX::AIVariable fortyBlock[41] = {};
    fortyBlock[0].SetStringValue("echo");
    for (int i = 1; i <= 40; ++i) {
        forty += ", " + std::to_string(i);
        fortyBlock[i].SetNumberValue(static_cast<float>(i));
    }
    // The same checks run for each twin in turn; the messages carry the twin's name, since the
    // failing line is the same for both.
    for (const char* twin : {"script", "native"}) {
        if (std::string(twin) == "script") {
            EXPECT_EQ(RunScript("system.callClientFunction", forty).sResults, "0:");
        } else {
            KVEX::AIVariable none[32];
            // Echo replies with a count of 0 here, so the block for results stays unused and the
            // answer is 0.
            EXPECT_EQ(NativeTwinHarness::FindNative("system.callClientFunction")(41, fortyBlock, none), 0);
        }
        // The name is not passed on and the rest is cut to 32: the host sees the values 1 to 32,
        // and 33 to 40 are dropped.
        ASSERT_EQ(Echo::aArguments.size(), 32u) << twin;
        EXPECT_EQ(Echo::aArguments[0].fNumber, 1.0f) << twin;
        EXPECT_EQ(Echo::aArguments[31].fNumber, 32.0f) << twin;

        const std::string values = "'echo', nil, true, 2.5, 's', handleSeven ( )";
        if (std::string(twin) == "script")
            RunScript("system.callClientFunction", values);
        else
            RunNative("system.callClientFunction", values);
        ASSERT_EQ(Echo::aArguments.size(), 5u) << twin;
        // The expected tags in the order of the values: nil is 0, true is 3, 2.5 is 1, 's' is 2
        // and the handle 0x80. The nil keeps its place as an argument and is not left out.
        const u8 tags[] = {0, 3, 1, 2, 0x80};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Echo::aArguments[i].iTag, tags[i]) << twin << i;
        EXPECT_EQ(Echo::aArguments[1].iBoolean, 1) << twin;
        EXPECT_STREQ(Echo::aArguments[3].szString, "s") << twin;
        EXPECT_EQ(Echo::aArguments[4].iHandle, 7u) << twin;
    }

    KVEX::AIVariable text = {};
    text.SetStringValue("hello");
    // Results end at the first value of an unknown kind: in {7, tag 4, 8} only the 7 comes back,
    // though the count says 3. A boolean holding 3 reads as true and a string without text as the
    // empty string. The count limits what was written, so two values with a count of 1 give one,
    // and a negative count gives none.
    const struct {
        std::vector<KVEX::AIVariable> aReply;
        int iCount;
        const char* szResults;
    } cases[] = {
        {{Number(7), Tagged(4, 0), Number(8)}, 3, "1: number=7"},
        {{Number(1), Tagged(KVEX::AIVariable::kTagBoolean, 3), text, Tagged(KVEX::AIVariable::kTagString, 0)},
         4,
         "4: number=1 boolean=true string=hello string="},
        {{Number(1), Number(2)}, 1, "1: number=1"},
        {{Number(1)}, -3, "0:"},
    };
    for (const auto& c : cases) {
        Echo::aReply = c.aReply;
        Echo::iReplyCount = c.iCount;
        EXPECT_EQ(RunTwins("system.callClientFunction", "'echo'").sResults, c.szResults) << c.iCount;
    }

    // A handle result keeps its index.
    Echo::aReply = {Tagged(KVEX::AIVariable::kTagHandle, 9)};
    Echo::iReplyCount = 1;
    KVEX::AIVariable name = {};
    name.SetStringValue("echo");
    KVEX::AIVariable results[32];
    // Called straight, because the index of the handle itself is to be compared, and this also
    // stops the test before results is read if nothing was returned.
    ASSERT_EQ(NativeTwinHarness::FindNative("system.callClientFunction")(1, &name, results), 1);
    EXPECT_EQ(results[0].iTag, KVEX::AIVariable::kTagHandle);
    EXPECT_EQ(results[0].iHandle, 9u);

    // An unknown name is no error for the script: the call gives no results and logs one warning
    // with the name in it.
    const TwinOutcome unknown = RunTwins("system.callClientFunction", "'nope', 1");
    EXPECT_EQ(unknown.sResults, "0:");
    EXPECT_EQ(unknown.aLines, std::vector<std::string>{"W:5:Could not find client function 'nope'"});
}

TEST_F(AIScriptAPI_SystemTest, AHostFunctionSayingFortyResultsGivesThirtyTwo) {
    // 32 values fill the result block below exactly. Only the count goes beyond it, so Echo itself
    // writes nothing past the end.
    Echo::aReply.assign(32, Number(5));
    Echo::iReplyCount = 40;
    // select with '#' counts the results, nils included, so the script sees exactly 32 values and
    // not 40.
    EXPECT_EQ(Run("trace = select ( '#', system.callClientFunction ( 'echo' ) )"), "32");
    KVEX::AIVariable name = {};
    name.SetStringValue("echo");
    KVEX::AIVariable results[32];
    EXPECT_EQ(NativeTwinHarness::FindNative("system.callClientFunction")(1, &name, results), 32);
    // The last slot is read as well, to show that the cut leaves all 32 values in place.
    EXPECT_EQ(results[31].fNumber, 5.0f);
}

TEST_F(AIScriptAPI_SystemTest, SearchesAppendTheListingToATable) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char folder[] = "/tmp/systemsearchXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = folder;
    // The files are created in an order that differs from that of their names. d.log is there for
    // the '*.txt' filter to leave out.
    ASSERT_EQ(std::system(("touch " + path + "/b.txt " + path + "/a.txt " + path + "/c.txt " + path + "/d.log").c_str()),
              0);
    ASSERT_EQ(std::system(("mkdir " + path + "/sub").c_str()), 0);
    // The two numbers already in the table show that a search appends: three matches must bring
    // the size to 5, with 1 and 2 still in front.
    const std::string fill = "local t = newTable ( ) table.add ( t, 1 ) table.add ( t, 2 ) ";
    // Runs in the same chunk, after the search has set trace, and adds the size and the entries to
    // it, so one text holds both the returned boolean and the state of the table.
    const std::string shown =
        "local s = table.getSize ( t ) .. ':' for i = 0, table.getSize ( t ) - 1 do s = s .. ' ' .. "
        "tostring ( table.getAt ( t, i ) ) end trace = trace .. ' ' .. s";
    for (const char* twin : {"system", "native"}) {
        // Builds the same call once as a plain script call and once through the native bridge, so
        // each expectation below holds for both twins.
        auto run = [&](const std::string& function, const std::string& arguments) {
            return std::string(twin) == "system" ? "trace = tostring ( system." + function + " ( " + arguments + " ) )"
                                                 : "trace = tostring ( native ( 'system." + function + "', " +
                                                       arguments + " ) )";
        };
        // The names come in falling order, c before b before a, whatever order they were created
        // in. The order is part of what is checked.
        EXPECT_EQ(Run(fill + run("findFiles", "t, '" + path + "', '*.txt'") + " " + shown),
                  "true 5: 1 2 c.txt b.txt a.txt")
            << twin;
        EXPECT_EQ(Run(fill + run("findFiles", "t, 'file://" + path + "/', '*.png'") + " " + shown), "false 2: 1 2")
            << twin;
        // Only the subdirectory is listed: neither the files next to it nor the entries "." and
        // "..".
        EXPECT_EQ(Run(fill + run("findDirectories", "t, '" + path + "'") + " " + shown), "true 3: 1 2 sub") << twin;
        // A value that is no table handle takes nothing.
        EXPECT_EQ(Run(run("findFiles", "handleSeven ( ), '" + path + "', '*.txt'")), "false") << twin;
    }
    // The checks in the loop are EXPECTs, so a failed search does not keep the folder from being
    // removed.
    ASSERT_EQ(std::system(("rm -r " + path).c_str()), 0);
}

TEST_F(AIScriptAPI_SystemTest, PackServicesAndURLsGoThroughTheKernel) {
    // Static because the callbacks below are lambdas without captures, handed over as plain
    // functions. It therefore lives on between runs and is cleared first.
    static std::vector<std::string> calls;
    calls.clear();
    Kernel* kernel = Kernel::GetInstance();
    const std::vector<std::string> warnings = {"W:0:Pack install system not available..."};
    // This first half must come before the callbacks are set: it checks the answers of a kernel
    // that has none, which are a warning for install and launch, false for isInstalled and 0 for
    // the status.
    EXPECT_EQ(RunTwins("system.install", "'http://127.0.0.1/a.ypk'").aLines, warnings);
    EXPECT_EQ(RunTwins("system.isInstalled", "'a'").sResults, "1: boolean=false");
    EXPECT_EQ(RunTwins("system.getInstallationStatus", "'a'").sResults, "1: number=0");
    const TwinOutcome launch = RunTwins("system.launch", "'a.ypk', 'a.xml'");
    EXPECT_EQ(launch.sResults, "1: boolean=false");
    EXPECT_EQ(launch.aLines, warnings);
    // Outside the three schemes nothing is opened.
    EXPECT_EQ(RunTwins("system.openURL", "'file:///etc/passwd', ''").aLines,
              std::vector<std::string>{"W:0:OpenURL system not available or did fail..."});

    kernel->SetCacheAddFileCallback(
        [](const String&, const String& uri, const String&, bool, void*) {
            calls.push_back(std::string("add ") + uri.GetText());
        },
        nullptr);
    // The status is a fraction of the work done. isInstalled is true only for the finished pack:
    // "done" gives 1 and true, "half" gives 0.5 and false. This callback records nothing, so these
    // queries leave no entry in calls.
    kernel->SetCacheGetFileStatusCallback(
        [](const String& name, void*) { return std::strcmp(name.GetText(), "done") == 0 ? 1.0f : 0.5f; }, nullptr);
    kernel->SetPackLaunchCallback(
        [](const String& pack, const String& configuration, void*) {
            calls.push_back(std::string("launch ") + pack.GetText() + " " + configuration.GetText());
            return true;
        },
        nullptr);
    kernel->SetOpenURLCallback(
        [](const String& url, const String& target, void*) {
            calls.push_back(std::string("open ") + url.GetText() + " " + target.GetText());
        },
        nullptr);
    // The URI comes back from the callback exactly as the script passed it, and install itself
    // returns nothing.
    EXPECT_EQ(RunTwins("system.install", "'p.ypk'").sResults, "0:");
    EXPECT_EQ(RunTwins("system.isInstalled", "'done'").sResults, "1: boolean=true");
    EXPECT_EQ(RunTwins("system.isInstalled", "'half'").sResults, "1: boolean=false");
    EXPECT_EQ(RunTwins("system.getInstallationStatus", "'half'").sResults, "1: number=0.5");
    EXPECT_EQ(RunTwins("system.launch", "'p.ypk', 'p.xml'").sResults, "1: boolean=true");
    RunTwins("system.openURL", "'https://127.0.0.1/', '_blank'");
    // Each entry stands twice because RunTwins makes the call once per twin. The pairs lie next to
    // each other, as both twins finish one call before the next row starts.
    EXPECT_EQ(calls, (std::vector<std::string>{"add p.ypk", "add p.ypk", "launch p.ypk p.xml", "launch p.ypk p.xml",
                                               "open https://127.0.0.1/ _blank", "open https://127.0.0.1/ _blank"}));
}

}  // namespace SystemTest
