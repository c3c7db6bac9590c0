// The game options: the defaults a new game starts with, what storing and applying an option does,
// option 2's presets, the warnings of options 16 and 17, the graphics device and render target
// effects and the refusal of slots past the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Drives the game's table of u32 option slots through SetOption and reads the outcome back from
// the slot itself, from the warnings the fixture gathers, and from the state of the device, input
// device, render target, renderer and shadow manager. The fixture makes a fresh game for each
// test. Graphics effects need InitialiseDevice first, because device options applied earlier are
// only stored until ApplyGraphicsDeviceOptions pushes them out. Float options travel through the
// u32 slots as bit patterns, which Bits and FromBits convert. RecordCall stands in for the host
// and appends what it hears to a vector passed as the owner pointer.
u32 Bits(float value) {
    u32 word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// The inverse of Bits. The bytes are copied because reading a u32 through a float pointer would
// break the aliasing rules.
float FromBits(u32 word) {
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// One record per call of the option callback. The owner is kept too, so that a test can check that
// the registered pointer comes back unchanged.
struct CallbackCall {
    Game* pGame;
    u32 iIndex;
    u32 iValue;
    void* pOwner;
};

// The cast is unchecked: the owner given to SetOptionCallback must be the address of a
// std::vector<CallbackCall> that is still alive whenever an option is applied.
void RecordCall(Game* game, u32 index, u32 value, void* owner) {
    static_cast<std::vector<CallbackCall>*>(owner)->push_back({game, index, value, owner});
}

class GameOptionsTest : public KernelTestFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the game is created and released
        // while the kernel exists.
        KernelTestFixture::SetUp();
        pGame = Game::Create();
        ASSERT_NE(pGame, nullptr);
    }
    void TearDown() override {
        pGame->Release();
        KernelTestFixture::TearDown();
    }
    // The kernel's device on the null driver, with the capabilities the tests choose.
    GFXDevice* InitialiseDevice() {
        GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
        // Written after Init, so these values replace whatever Init left there. Tests derive their
        // expected numbers from them: a maximum of 4 turns a requested anisotropy of 16 into 4,
        // and a bias limit of 2.0 gives the range -2.0 to 2.0.
        device->oCaps.iMaxAnisotropy = 4;
        device->oCaps.fMaxMipmapBias = 2.0f;
        device->oCaps.bVertexPrograms = 1;
        device->oCaps.bFragmentPrograms = 1;
        return device;
    }

    // Held by the fixture from SetUp to TearDown; tests use it without taking a reference.
    Game* pGame = nullptr;
};

TEST_F(GameOptionsTest, NewGameHoldsTheDefaults) {
    // Starts at zero throughout, so a slot missing from the list below is also checked: it must
    // read 0.
    u32 expected[Game::kOptionSlotCount] = {};
    // Pairs of slot and default value. A new option with a non-zero default needs a pair here, or
    // the loop over the slots fails at its index.
    const u32 defaults[][2] = {
        {1, 1},     {4, 0},          {5, 1},    {9, 0},    {10, 1},         {11, 2},         {12, 0},
        {13, 0},    {16, 4},         {17, 1024}, {18, 1},  {19, 0},         {20, 0},         {21, 1},
        {23, 1},    {25, 1},         {27, 512}, {31, 0x3D83126F}, {32, 0},  {33, 4096},      {34, 0},
        {37, 1},    {38, 1},         {39, 1},   {40, 1},   {41, 1},         {43, 6},         {44, 12},
        {45, 0},    {50, 4096},      {51, 1},   {52, 1},   {53, 8},         {54, 0x100000},  {55, 1},
        {56, 5},    {57, 1},         {59, 4},   {60, 1},   {61, 1},         {62, 8192},      {63, 0},
        {67, 0x3F800000}, {68, 0x3F800000}, {71, 128},
    };
    for (const auto& option : defaults) expected[option[0]] = option[1];
    for (u32 index = 0; index < Game::kOptionSlotCount; ++index)
        EXPECT_EQ(pGame->GetOption(index), expected[index]) << "option " << index;
    // The slot holds the float's bits, not a converted number, so it is decoded before comparing.
    // Exact equality works because no arithmetic has touched the value.
    EXPECT_EQ(FromBits(pGame->GetOption(Game::kOptionStereoscopic3DSeparation)), 0.064f);
    // Option 1 stores 2 into option 23 first; option 23 = 1 comes later in the order.
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(GameOptionsTest, StoringWithoutApplyNeitherCallsTheHostNorActs) {
    std::vector<CallbackCall> calls;
    pGame->SetOptionCallback(RecordCall, &calls);
    // Applied, quality 4 would write 4 into the PCF sample count; with the last argument false
    // only the quality's own slot changes.
    pGame->SetOption(Game::kOptionDynamicShadowsQuality, 4, false);
    // 300 is not an accepted size and would warn if applied, so the silence checked below shows
    // that the check belongs to applying, not to storing.
    pGame->SetOption(Game::kOptionDynamicShadowsBufferSize, 300, false);
    EXPECT_EQ(pGame->GetOption(Game::kOptionDynamicShadowsQuality), 4u);
    // No preset and no warning.
    EXPECT_EQ(pGame->GetOption(Game::kOptionDynamicShadowsPCFSampleCount), 0u);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(GameOptionsTest, HostCallbackHearsAppliedOptions) {
    std::vector<CallbackCall> calls;
    pGame->SetOptionCallback(RecordCall, &calls);
    pGame->SetOption(Game::kOptionNetworkStreams, 7, true);
    pGame->SetOption(80, 9, true);
    // Fatal on purpose: with fewer records the indexing below would read past the end of the
    // vector.
    ASSERT_EQ(calls.size(), 2u);
    // The callback gets the game, the raw slot number, the new value and the owner pointer exactly
    // as it was registered.
    EXPECT_EQ(calls[0].pGame, pGame);
    EXPECT_EQ(calls[0].iIndex, 10u);
    EXPECT_EQ(calls[0].iValue, 7u);
    EXPECT_EQ(calls[0].pOwner, &calls);
    // Slots past the options are stored and read back.
    EXPECT_EQ(calls[1].iIndex, 80u);
    EXPECT_EQ(pGame->GetOption(80), 9u);
}

// A preset writes up to four other slots. Quality 1, for example, turns the starting 2, 7, 9, 256
// into 3, 0, 0, 1024, while quality 0 and the unknown values 6 and 0xFFFFFFFF leave all four as
// they were.
TEST_F(GameOptionsTest, ShadowQualityPresetsWriteTheShadowOptions) {
    struct Case {
        u32 iQuality;
        u32 iCascades, iSoftShadows, iPCFSamples, iMapSize;
    };
    // Each case starts from values no preset writes, so that "unchanged" shows.
    const Case cases[] = {
        {0, 2, 7, 9, 256},    {1, 3, 0, 0, 1024}, {2, 3, 1, 0, 1024}, {3, 4, 1, 0, 1024},
        {4, 4, 1, 4, 1024},   {5, 4, 1, 8, 1024}, {6, 2, 7, 9, 256},  {0xFFFFFFFF, 2, 7, 9, 256},
    };
    for (const Case& c : cases) {
        // Seeded again on every pass, since the previous preset has overwritten the slots, and
        // without applying, so that only the quality set below can have an effect.
        pGame->SetOption(Game::kOptionDynamicShadowsBufferCount, 2, false);
        pGame->SetOption(Game::kOptionDynamicShadowsScreenSpaceBlur, 7, false);
        pGame->SetOption(Game::kOptionDynamicShadowsPCFSampleCount, 9, false);
        pGame->SetOption(Game::kOptionDynamicShadowsBufferSize, 256, false);
        pGame->SetOption(Game::kOptionDynamicShadowsQuality, c.iQuality, true);
        // An unknown quality is still stored in its own slot; it just selects no preset.
        EXPECT_EQ(pGame->GetOption(Game::kOptionDynamicShadowsQuality), c.iQuality);
        EXPECT_EQ(pGame->GetOption(Game::kOptionDynamicShadowsBufferCount), c.iCascades) << c.iQuality;
        EXPECT_EQ(pGame->GetOption(Game::kOptionDynamicShadowsScreenSpaceBlur), c.iSoftShadows) << c.iQuality;
        EXPECT_EQ(pGame->GetOption(Game::kOptionDynamicShadowsPCFSampleCount), c.iPCFSamples) << c.iQuality;
        EXPECT_EQ(pGame->GetOption(Game::kOptionDynamicShadowsBufferSize), c.iMapSize) << c.iQuality;
    }
    // Covers the whole loop: neither the values the presets write nor the unknown qualities give a
    // warning.
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(GameOptionsTest, ShadowBufferOptionsWarnOfInvalidValuesAndKeepThem) {
    const char* const kCountWarning = "kOptionDynamicShadowsBufferCount : invalid parameter (use 0, 1, 2, 3 or 4)";
    const char* const kSizeWarning =
        "kOptionDynamicShadowsBufferSize : invalid parameter (use 128, 256, 512, 1024, 2048 or 4096)";
    // A null szWarning marks a value that must be accepted silently.
    struct Case {
        u32 iIndex;
        u32 iValue;
        const char* szWarning;
    };
    const Case cases[] = {
        {16, 0, nullptr},          {16, 4, nullptr},          {16, 5, kCountWarning}, {16, 0xFFFFFFFF, kCountWarning},
        {17, 128, nullptr},        {17, 4096, nullptr},       {17, 300, kSizeWarning}, {17, 0, kSizeWarning},
        {17, 8192, kSizeWarning},
    };
    for (const Case& c : cases) {
        // Warnings pile up across calls, so they are cleared for each case; otherwise the count of
        // one below would include earlier cases.
        Warnings().clear();
        pGame->SetOption(c.iIndex, c.iValue, true);
        // Checked for both kinds of case: a warning does not stop the value from being stored, so
        // readers of these slots can meet 5 or 300.
        EXPECT_EQ(pGame->GetOption(c.iIndex), c.iValue);
        if (c.szWarning) {
            ASSERT_EQ(Warnings().size(), 1u) << c.iIndex << "=" << c.iValue;
            EXPECT_EQ(Warnings()[0], c.szWarning);
        } else {
            EXPECT_TRUE(Warnings().empty()) << c.iIndex << "=" << c.iValue;
        }
    }
}

TEST_F(GameOptionsTest, SlotsPastTheTableAreRefused) {
    std::vector<CallbackCall> calls;
    pGame->SetOptionCallback(RecordCall, &calls);
    // The first index is the one just past the last slot, 95. The other three are negative when
    // read as signed, -96 being 0xFFFFFFA0, so a signed test against the upper bound alone would
    // let them through.
    const u32 indexes[] = {96, 0x80000000u, static_cast<u32>(-1), static_cast<u32>(-96)};
    for (const u32 index : indexes) {
        Warnings().clear();
        pGame->SetOption(index, 5, true);
        ASSERT_EQ(Warnings().size(), 1u) << index;
        // Reading a refused slot gives 0 rather than the 5 just passed in, so the read is bounded
        // as well as the write.
        EXPECT_EQ(pGame->GetOption(index), 0u);
    }
    // The calls asked for applying, yet the host hears nothing: the refusal comes before the
    // callback.
    EXPECT_TRUE(calls.empty());
    // The last slot still works.
    pGame->SetOption(95, 5, true);
    EXPECT_EQ(pGame->GetOption(95), 5u);
}

TEST_F(GameOptionsTest, TextureQualitySetsTheAnisotropyLevelWithinTheDevicesMaximum) {
    GFXDevice* device = InitialiseDevice();
    struct Case {
        u32 iQuality;
        u32 iLevel;
        u32 iOption23;
    };
    // Each quality step doubles the level it asks for: 1, 2, 4, 8, 16. Option 23 keeps the level
    // asked for, while the device gets it capped at its maximum of 4, so quality 3 stores 8 and
    // sets 4.
    const Case cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 4, 4}, {3, 4, 8}, {4, 4, 16}};
    for (const Case& c : cases) {
        pGame->SetOption(Game::kOptionTexturesQuality, c.iQuality, true);
        EXPECT_EQ(device->oInput.aTextureQuality[0], c.iLevel) << c.iQuality;
        EXPECT_EQ(pGame->GetOption(Game::kOptionTexturesAnisotropyLevel), c.iOption23) << c.iQuality;
    }
    // An unknown quality changes nothing but its own slot.
    pGame->SetOption(Game::kOptionTexturesQuality, 5, true);
    // Both values are left over from quality 4, the last case of the loop.
    EXPECT_EQ(pGame->GetOption(Game::kOptionTexturesAnisotropyLevel), 16u);
    EXPECT_EQ(device->oInput.aTextureQuality[0], 4u);
}

TEST_F(GameOptionsTest, AnisotropyLevelAcceptsPowersOfTwoUpToSixteen) {
    GFXDevice* device = InitialiseDevice();
    // Raised from the 4 that InitialiseDevice sets, so that 8 passes whole and 16 is cut to 8. The
    // maximum is read when the option is applied, so changing it here is enough.
    device->oCaps.iMaxAnisotropy = 8;
    const u32 accepted[][2] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {16, 8}};
    for (const auto& c : accepted) {
        pGame->SetOption(Game::kOptionTexturesAnisotropyLevel, c[0], true);
        EXPECT_EQ(device->oInput.aTextureQuality[0], c[1]) << c[0];
    }
    // Gives the device a known level, so that a refused value shows as a level still at 2.
    pGame->SetOption(Game::kOptionTexturesAnisotropyLevel, 2, true);
    // 0 and 3 are not powers of two, 32 is one but above sixteen, and 0xFFFFFFFF is both too large
    // and not a power. The slot takes each of them; the device does not.
    for (const u32 rejected : {0u, 3u, 32u, 0xFFFFFFFFu}) {
        pGame->SetOption(Game::kOptionTexturesAnisotropyLevel, rejected, true);
        EXPECT_EQ(pGame->GetOption(Game::kOptionTexturesAnisotropyLevel), rejected);
        EXPECT_EQ(device->oInput.aTextureQuality[0], 2u) << rejected;
    }
    // A device without anisotropic filtering still filters at level 1.
    device->oCaps.iMaxAnisotropy = 0;
    pGame->SetOption(Game::kOptionTexturesAnisotropyLevel, 16, true);
    EXPECT_EQ(device->oInput.aTextureQuality[0], 1u);
}

TEST_F(GameOptionsTest, SkinningJointsPerVertexLimitLoadedVertexBuffersToOneToFour) {
    // Pairs of option value and resulting limit. 0 is raised to 1, and anything above 4 comes down
    // to 4, including 0xFFFFFFFF, which must be compared as unsigned to end up at the top. No
    // device is initialised, so this option does not wait for one.
    const u32 cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 4}, {0xFFFFFFFFu, 4}};
    for (const auto& c : cases) {
        pGame->SetOption(Game::kOptionMeshSkinningMaxJointsPerVertex, c[0], true);
        EXPECT_EQ(GFXVertexBuffer::GetSkinningMaxWeightsLimit(), c[1]) << c[0];
    }
    pGame->SetOption(Game::kOptionMeshSkinningMaxJointsPerVertex, 2, false);
    // Still the 4 from the last case of the loop, as the 2 was stored without applying.
    EXPECT_EQ(GFXVertexBuffer::GetSkinningMaxWeightsLimit(), 4u);
}

TEST_F(GameOptionsTest, MipmapBiasIsClampedToTheDevicesRange) {
    GFXDevice* device = InitialiseDevice();
    // Pairs of requested and resulting bias. Infinity clamps like any large number, but a NaN
    // fails every comparison and would slip through an ordinary clamp, so it has to become 0 by a
    // check of its own.
    const float cases[][2] = {{0.5f, 0.5f},
                              {5.0f, 2.0f},
                              {-5.0f, -2.0f},
                              {std::numeric_limits<float>::infinity(), 2.0f},
                              {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        pGame->SetOption(Game::kOptionTexturesMipmapBias, Bits(c[0]), true);
        // The device keeps the bias as float bits in the second word of aTextureQuality, beside
        // the anisotropy level in the first.
        EXPECT_EQ(FromBits(device->oInput.aTextureQuality[1]), c[1]) << c[0];
    }
}

TEST_F(GameOptionsTest, ShadersQualitySelectsTheProgrammableStages) {
    GFXDevice* device = InitialiseDevice();
    // Without fragment programs the vertex and fragment flags come apart: qualities 1 to 3 switch
    // the vertex stage on but leave the fragment stage off.
    device->oCaps.bFragmentPrograms = 0;
    struct Case {
        u32 iQuality;
        u8 bVertex, bFragment;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}};
    for (const Case& c : cases) {
        pGame->SetOption(Game::kOptionShadersQuality, c.iQuality, true);
        EXPECT_EQ(device->oInput.bProgrammableVertex, c.bVertex) << c.iQuality;
        EXPECT_EQ(device->oInput.bProgrammableFragment, c.bFragment) << c.iQuality;
    }
    device->oCaps.bFragmentPrograms = 1;
    // The option is applied again because changing the capability does not itself update the
    // flags; quality 2 gave 0 above and gives 1 now.
    pGame->SetOption(Game::kOptionShadersQuality, 2, true);
    EXPECT_EQ(device->oInput.bProgrammableFragment, 1);
    // Out of range: the flags stay.
    pGame->SetOption(Game::kOptionShadersQuality, 7, true);
    EXPECT_EQ(device->oInput.bProgrammableVertex, 1);
    EXPECT_EQ(device->oInput.bProgrammableFragment, 1);
}

TEST_F(GameOptionsTest, ViewportRotationAndLightsPerPassReachTheDevice) {
    GFXDevice* device = InitialiseDevice();
    // Indexed by option value, in signed degrees: 1 is -90 and 3 is 90, not 90 and 270.
    const s16 rotations[] = {0, -90, 180, 90};
    for (u32 value = 0; value < 4; ++value) {
        pGame->SetOption(Game::kOptionViewportRotation, value, true);
        EXPECT_EQ(device->oInput.iViewportRotation, rotations[value]);
    }
    pGame->SetOption(Game::kOptionViewportRotation, 4, true);
    // 4 is out of range, so the angle from value 3 stays.
    EXPECT_EQ(device->oInput.iViewportRotation, 90);

    // The low byte counts, bounded by 6 vertex-lit and 12 pixel-lit lights.
    const u32 cases[][4] = {{2, 3, 2, 3}, {7, 13, 6, 12}, {0x103, 0x205, 3, 5}, {0x1FF, 0, 6, 0}};
    // The byte is taken before the bound: 0x103 becomes 3, whereas bounding the whole number first
    // would give 6. 0x1FF keeps 0xFF, which is then cut to 6.
    for (const auto& c : cases) {
        pGame->SetOption(Game::kOptionDynamicLightingMaxVertexLightsPerPass, c[0], true);
        pGame->SetOption(Game::kOptionDynamicLightingMaxPixelLightsPerPass, c[1], true);
        // Entry 3 of aLightsPerPass holds the vertex-lit limit and entry 7 the pixel-lit one.
        EXPECT_EQ(device->oInternal.aLightsPerPass[3], c[2]) << c[0];
        EXPECT_EQ(device->oInternal.aLightsPerPass[7], c[3]) << c[1];
    }
}

TEST_F(GameOptionsTest, InputOptionsReachTheInputDevice) {
    // The graphics device is not initialised in this test, so the input side of an option takes
    // effect without it, even for the viewport rotation that the graphics device has to wait for.
    INPDevice* input = Kernel::GetInstance()->GetINPDevice();
    ASSERT_NE(input, nullptr);
    const s16 rotations[] = {0, -90, 180, 90};
    for (u32 value = 0; value < 4; ++value) {
        pGame->SetOption(Game::kOptionViewportRotation, value, true);
        EXPECT_EQ(input->GetViewportRotation(), rotations[value]);
    }
    pGame->SetOption(Game::kOptionViewportRotation, 4, true);
    EXPECT_EQ(input->GetViewportRotation(), 90);
    pGame->SetOption(Game::kOptionHomeButtonMenuAllowed, 0, true);
    EXPECT_FALSE(input->IsHomeButtonCallbackEnabled());
    // 2 allows the button just as 1 would, so the option is not compared with 1.
    pGame->SetOption(Game::kOptionHomeButtonMenuAllowed, 2, true);
    EXPECT_TRUE(input->IsHomeButtonCallbackEnabled());
    // The low byte, at most 8.
    const u32 joypads[][2] = {{3, 3}, {0x104, 4}, {12, 8}, {0, 0}};
    // 0x104 keeps its low byte, 4, and 12 is cut to 8. 0 is let through, so there is no lower
    // bound of one joypad.
    for (const auto& c : joypads) {
        pGame->SetOption(Game::kOptionMaxJoypadsAllowed, c[0], true);
        EXPECT_EQ(input->GetMaxAllowedJoypads(), c[1]) << c[0];
    }
}

TEST_F(GameOptionsTest, DeviceOptionsWaitForTheDeviceToBeInitialised) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    pGame->SetOption(Game::kOptionViewportRotation, 3, true);
    pGame->SetOption(Game::kOptionShadersQuality, 0, true);
    pGame->SetOption(Game::kOptionDynamicLightingMaxPixelLightsPerPass, 4, true);
    pGame->SetOption(Game::kOptionTexturesAnisotropyLevel, 16, true);
    // The rotation of 3 is in the slot but has not reached the device, and the pixel light limit
    // still reads 12 rather than the 4 applied above.
    EXPECT_EQ(device->oInput.iViewportRotation, 0);
    EXPECT_EQ(device->oInternal.aLightsPerPass[7], 12u);

    InitialiseDevice();
    // The capabilities must be set before this call, because the stored values are checked against
    // them here: the anisotropy of 16 arrives as 4.
    pGame->ApplyGraphicsDeviceOptions();
    EXPECT_EQ(device->oInput.iViewportRotation, 90);
    EXPECT_EQ(device->oInput.bProgrammableVertex, 0);
    EXPECT_EQ(device->oInput.bProgrammableFragment, 0);
    EXPECT_EQ(device->oInternal.aLightsPerPass[7], 4u);
    EXPECT_EQ(device->oInput.aTextureQuality[0], 4u);
}

// The bloom quality and the off-screen options reach the kernel's main render target once the
// device is initialised; the null device cannot draw off screen.
TEST_F(GameOptionsTest, RenderTargetOptionsReachTheMainRenderTarget) {
    pGame->SetOption(Game::kOptionBloomFilterQuality, 0, true);
    pGame->SetOption(Game::kOptionOffscreenRenderingBufferWidth, 0x10320, true);
    GFXDevice* device = InitialiseDevice();
    GFXRenderTarget* target = device->GetMainRenderTarget();
    ASSERT_NE(target, nullptr);
    // The options act on the target the kernel names as its main one, so it has to be set before
    // they are applied.
    Kernel::GetInstance()->SetMainRenderTarget(target);
    // Initialising the device and naming the target do not push the stored options; the bloom
    // quality of 0 and the width wait for ApplyGraphicsDeviceOptions.
    EXPECT_TRUE(target->bHighQualityBloom);
    EXPECT_EQ(target->iOffscreenRequestedWidth, 0);

    pGame->SetOption(Game::kOptionOffscreenRenderingBufferHeight, 240, true);
    pGame->SetOption(Game::kOptionOffscreenRenderingBlitToScreen, 1, true);
    pGame->ApplyGraphicsDeviceOptions();
    EXPECT_FALSE(target->bHighQualityBloom);
    // Only the low 16 bits of the width arrive: 0x10320 becomes 0x320, which is 800.
    EXPECT_EQ(target->iOffscreenRequestedWidth, 0x320);
    EXPECT_EQ(target->iOffscreenRequestedHeight, 240);
    EXPECT_TRUE(target->bOffscreenBlitToScreen);
    pGame->SetOption(Game::kOptionUseOffscreenRendering, 1, true);
    // With off-screen drawing unavailable the request itself is dropped too, so both flags stay
    // false.
    EXPECT_FALSE(target->bOffscreenActive);
    EXPECT_FALSE(target->bOffscreenRequested);
    // The target came from the device and no reference was taken, so the kernel's pointer to it is
    // cleared before teardown.
    Kernel::GetInstance()->SetMainRenderTarget(nullptr);
}

// The renderer's options make the renderer once the device is initialised; before, they are only
// stored, and reach it when the device options are applied again.
TEST_F(GameOptionsTest, RendererOptionsReachTheRendererMadeOnDemand) {
    pGame->SetOption(Game::kOptionMaxLightsPerMaterial, 9, true);
    pGame->SetOption(Game::kOptionHardwareOcclusion, 0, true);
    // Applying the options did not create a renderer, since there is no initialised device to
    // build it on.
    EXPECT_EQ(Kernel::GetInstance()->GetRenderer(), nullptr);
    InitialiseDevice();
    pGame->ApplyGraphicsDeviceOptions();
    Renderer* renderer = Kernel::GetInstance()->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMaxLightsPerMaterial(), 9u);
    // The test has not touched batching or soft particles yet; only the light count and occlusion
    // come from the values stored above.
    EXPECT_TRUE(renderer->GetUseBatching());
    EXPECT_FALSE(renderer->GetUseSoftParticles());
    EXPECT_FALSE(renderer->GetOcclusionManager()->IsEnabled());

    pGame->SetOption(Game::kOptionUseSoftParticles, 1, true);
    pGame->SetOption(Game::kOptionUseLowResolutionParticles, 1, true);
    pGame->SetOption(Game::kOptionUseAutomaticRuntimeBatching, 0, true);
    pGame->SetOption(Game::kOptionMaxLightsPerMaterial, 3, true);
    // 2 enables occlusion just as a plain 1 would; only 0 is shown to disable it.
    pGame->SetOption(Game::kOptionHardwareOcclusion, 2, true);
    EXPECT_TRUE(renderer->GetOcclusionManager()->IsEnabled());
    EXPECT_TRUE(renderer->GetUseSoftParticles());
    EXPECT_TRUE(renderer->GetUseLowResolutionParticles());
    EXPECT_FALSE(renderer->GetUseBatching());
    EXPECT_EQ(renderer->GetMaxLightsPerMaterial(), 3u);
    // Stored without applying, the renderer keeps what it has.
    pGame->SetOption(Game::kOptionUseAutomaticRuntimeBatching, 1, false);
    EXPECT_FALSE(renderer->GetUseBatching());
}

// The shadow options reach the renderer's shadow manager (on the null driver, at most two
// cascades); values the options refuse leave it as it was.
TEST_F(GameOptionsTest, ShadowOptionsReachTheShadowManager) {
    InitialiseDevice();
    // Once the device is initialised the renderer can be fetched straight away, without applying
    // the device options first.
    RendererShadowManager* shadows = Kernel::GetInstance()->GetRenderer()->GetShadowManager();
    ASSERT_NE(shadows, nullptr);
    pGame->SetOption(Game::kOptionDynamicShadowsBufferCount, 0, true);
    EXPECT_FALSE(shadows->IsEnabled());
    pGame->SetOption(Game::kOptionDynamicShadowsBufferCount, 1, true);
    EXPECT_TRUE(shadows->IsEnabled());
    EXPECT_EQ(shadows->GetRequestedCascadeCount(), 1);
    pGame->SetOption(Game::kOptionDynamicShadowsBufferCount, 4, true);
    // 4 is a valid option value, cut to the two cascades this driver allows.
    EXPECT_EQ(shadows->GetRequestedCascadeCount(), 2);
    pGame->SetOption(Game::kOptionDynamicShadowsBufferCount, 5, true);
    EXPECT_EQ(shadows->GetRequestedCascadeCount(), 2);

    // The same pattern is used for several options below: an accepted value, then a refused one,
    // and the manager must still hold the first.
    pGame->SetOption(Game::kOptionDynamicShadowsBufferSize, 2048, true);
    pGame->SetOption(Game::kOptionDynamicShadowsBufferSize, 300, true);
    EXPECT_EQ(shadows->GetRequestedShadowMapSize(), 2048);
    pGame->SetOption(Game::kOptionDynamicShadowsPCFSampleCount, 8, true);
    pGame->SetOption(Game::kOptionDynamicShadowsPCFSampleCount, 5, true);
    EXPECT_EQ(shadows->GetRequestedPCFSampleCount(), 8);
    pGame->SetOption(Game::kOptionDynamicShadowsScreenSpaceBlur, 0, true);
    EXPECT_FALSE(shadows->IsSoftShadowsRequested());
    pGame->SetOption(Game::kOptionDynamicShadowsConstantSampling, 1, true);
    EXPECT_TRUE(shadows->IsFixedResolution());
    const float bias = 0.125f;
    u32 word = 0;
    // The bias is passed as its bit pattern; a cast of 0.125 to u32 would give 0.
    std::memcpy(&word, &bias, sizeof(word));
    pGame->SetOption(Game::kOptionDynamicShadowsDepthBias, word, true);
    EXPECT_FLOAT_EQ(shadows->GetDepthBias(), 0.125f);
    pGame->SetOption(Game::kOptionDynamicShadowsScreenSpaceBlurPassCount, 4, true);
    pGame->SetOption(Game::kOptionDynamicShadowsScreenSpaceBlurPassCount, 5, true);
    EXPECT_EQ(shadows->GetBlurPassCount(), 4);
    pGame->SetOption(Game::kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleU, 3, true);
    // 0 is a valid down-scale and 4 is not, so V must stay at 0. U is set to 3 beforehand to show
    // that the two directions are kept apart.
    pGame->SetOption(Game::kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleV, 0, true);
    pGame->SetOption(Game::kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleV, 4, true);
    EXPECT_EQ(shadows->GetRequestedDownScaleU(), 3);
    EXPECT_EQ(shadows->GetRequestedDownScaleV(), 0);

    // Quality 0 switches shadows off, the presets on.
    pGame->SetOption(Game::kOptionDynamicShadowsQuality, 0, true);
    // Quality 0 does not write the cascade count slot, so shadows go off through the quality
    // itself and not through a count of 0.
    EXPECT_FALSE(shadows->IsEnabled());
    pGame->SetOption(Game::kOptionDynamicShadowsQuality, 6, true);
    // 6 selects no preset, so it does not switch shadows back on; quality 3 below does.
    EXPECT_FALSE(shadows->IsEnabled());
    pGame->SetOption(Game::kOptionDynamicShadowsQuality, 3, true);
    EXPECT_TRUE(shadows->IsEnabled());
}

TEST_F(GameOptionsTest, FullscreenIsLeftToAHostThatWatchesTheOptions) {
    GFXDevice* device = InitialiseDevice();
    std::vector<CallbackCall> calls;
    pGame->SetOptionCallback(RecordCall, &calls);
    pGame->SetOption(Game::kOptionFullscreen, 1, true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].iIndex, 0u);
    EXPECT_EQ(calls[0].iValue, 1u);
    // With a callback registered, applying the option only reports it. The device stays windowed,
    // and the switch is up to the host.
    EXPECT_FALSE(device->GetFullScreenState());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
