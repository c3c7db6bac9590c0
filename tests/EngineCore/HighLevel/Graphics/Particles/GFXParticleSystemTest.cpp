// Particle system resources: the byte encodings and ranges of the setters, the par files of every
// version with the flags older versions force, the version 17 round trip, the texture a file names,
// and files cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/ParticleFileWriter.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::ParticleFile;
using Velmora::Test::RecordBytes;
// These tests fill a Settings by hand, turn it into file bytes with ParticleFile, and compare what
// a system makes of them after Load or writes back with Save. Load finds its file by the system's
// name, so the name and the file written in the temporary folder have to agree. Whole sets of
// settings are compared as bytes through Fields, which covers every field the writer puts out.
// Within a test the loads share one pSystem, so what one leaves behind is the starting point of
// the next.
typedef GFXParticleSystem::Settings Settings;

// Built from a range and not from a C string, since the bytes may contain zeros, which would end
// the text early.
std::string AsString(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }

// Gives each test a temporary folder as work path and one system named Smoke, whose single
// reference the fixture holds from SetUp to TearDown.
class ParticleSystemTest : public KernelTestFixture {
protected:
    void SetUp() override {
        // The base comes first, as the steps below already use the kernel. In TearDown the system
        // is released before the base takes its own down.
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(GFXParticleSystem::Create(&pSystem));
        pSystem->SetName(String("Smoke"));
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when there may be no system to
        // release.
        if (pSystem) pSystem->Release();
        KernelTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    void WriteSystem(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Resources/Particles/" + name + ".par", AsString(bytes));
    }
    // Every setting as a version 17 file writes it: two systems are alike when these match.
    static std::string Fields(const Settings& settings) {
        // The texture name is left empty, so two systems with different textures still compare as
        // alike here.
        return AsString(ParticleFile(GFXParticleSystem::kVersion, settings, ""));
    }
    // The caller owns the returned reference and has to release it.
    static GFXTexture* TemporaryTexture() {
        return static_cast<GFXTexture*>(
            Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeTexture));
    }

    Velmora::Test::TemporaryFolder oFolder;
    GFXParticleSystem* pSystem = nullptr;
};

TEST_F(ParticleSystemTest, SettersEncodeAndClamp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Unsigned bytes clamp to 0..1 and scale by 255, signed ones clamp to -1..1 and scale by 127,
    // and both cut toward zero: 0.5 gives 127.5 -> 127 and 63.5 -> 63, while -0.5 gives -63. NaN
    // has to become 0, as converting it to an integer is undefined.
    const struct {
        float fValue;
        u8 iUnsigned;
        s8 iSigned;
    } bytes[] = {
        {0.5f, 127, 63}, {1.0f, 255, 127}, {2.0f, 255, 127},  {-2.0f, 0, -127},
        {0.0f, 0, 0},    {-0.5f, 0, -63},  {1.0f / 3.0f, 85, 42}, {nan, 0, 0},
    };
    for (const auto& c : bytes) {
        pSystem->SetParticleTime1(c.fValue);
        pSystem->SetParticleGravity(c.fValue);
        pSystem->SetParticleFriction(c.fValue);
        EXPECT_EQ(pSystem->GetSettings().iTime1, c.iUnsigned) << c.fValue;
        EXPECT_EQ(pSystem->GetSettings().iGravity, c.iSigned) << c.fValue;
        EXPECT_EQ(pSystem->GetSettings().iFriction, c.iSigned) << c.fValue;
    }
    pSystem->SetParticleGravity(-2.0f);
    // The lower end is -127 and not -128, so that dividing by 127 gives exactly -1.
    EXPECT_EQ(pSystem->GetSettings().iGravity / 127.0f, -1.0f);

    // Scale is held to 0.1..32, aspect ratio to 0.01..100 and softness to 0..32. Duration and
    // speed factor only have a lower end of 0, so 1000 passes unchanged.
    const struct {
        float fValue, fScale, fAspect, fSoftness, fNonNegative;
    } ranges[] = {
        {0.0f, 0.1f, 0.01f, 0.0f, 0.0f},      {1000.0f, 32.0f, 100.0f, 32.0f, 1000.0f},
        {-5.0f, 0.1f, 0.01f, 0.0f, 0.0f},     {2.0f, 2.0f, 2.0f, 2.0f, 2.0f},
    };
    for (const auto& c : ranges) {
        pSystem->SetParticleScale(c.fValue);
        pSystem->SetParticleAspectRatio(c.fValue);
        pSystem->SetParticleSoftness(c.fValue);
        pSystem->SetParticleGenerationDuration(c.fValue);
        pSystem->SetParticleInitialSpeedFactor(c.fValue);
        const Settings& s = pSystem->GetSettings();
        EXPECT_EQ(s.fScale, c.fScale) << c.fValue;
        EXPECT_EQ(s.fAspectRatio, c.fAspect) << c.fValue;
        EXPECT_EQ(s.fSoftness, c.fSoftness) << c.fValue;
        EXPECT_EQ(s.fGenerationDuration, c.fNonNegative) << c.fValue;
        EXPECT_EQ(s.fInitialSpeedFactor, c.fNonNegative) << c.fValue;
    }

    // A zero axis has no length to divide by and is kept as it is; others are brought to length 1.
    pSystem->SetSystemCustomAxis(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(pSystem->GetSettings().vCustomAxis, Vector3(0.0f, 0.0f, 0.0f));
    pSystem->SetSystemCustomAxis(Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(pSystem->GetSettings().vCustomAxis, Vector3(0.0f, 1.0f, 0.0f));

    pSystem->SetEmitterParam(2, 4.0f);
    pSystem->SetEmitterParam(3, 9.0f);  // no such parameter
    pSystem->SetEmitterParam(255, 9.0f);
    EXPECT_EQ(pSystem->GetSettings().aEmitterParams[2], 4.0f);
    // This is still the 2.0 from the last row of ranges: a write past the three parameters must
    // not land in another setting.
    EXPECT_EQ(pSystem->GetSettings().fScale, 2.0f);

    // The two blendings exclude each other only when set.
    pSystem->SetParticleUseAdditiveBlending(true);
    pSystem->SetParticleUseModulateBlending(true);
    // Bit 0x0001 is additive and 0x8000 is modulate. Setting one clears the other, but clearing
    // additive leaves modulate alone.
    EXPECT_EQ(pSystem->GetFlags() & 0x8001u, 0x8000u);
    pSystem->SetParticleUseAdditiveBlending(false);
    EXPECT_EQ(pSystem->GetFlags() & 0x8001u, 0x8000u);
    pSystem->SetParticleUseAdditiveBlending(true);
    EXPECT_EQ(pSystem->GetFlags() & 0x8001u, 0x0001u);
    EXPECT_EQ(pSystem->GetFlags() & 0x40004u, 0x40004u);  // the defaults: auto start, depth test
}

TEST_F(ParticleSystemTest, OlderVersionsGetTheirForcedFlagsAndShapes) {
    const float halfPi = 1.5707964f;
    // Version 1 adds 0x40004, the rows of versions 2 to 16 add 0x40000, and version 17 adds
    // nothing. In version 13 a rotation speed also adds 0x10000: 0x40000 + 0x10000 = 0x50000. In
    // version 16 the same speed adds nothing, so 0x2 becomes 0x40002.
    const struct {
        u32 iVersion;
        u8 iEmitterType;
        u32 iFlags;
        u8 iRotationSpeed;
        u32 iExpectedFlags;
        float fParam0, fParam1;
    } cases[] = {
        {1, 0, 0x0, 0, 0x40004, 7.0f, 8.0f},           // auto start and depth test forced
        {1, 1, 0x1, 0, 0x40005, 0.3926991f, 8.0f},
        {2, 2, 0x0, 0, 0x40000, -halfPi, 50.0f},
        {2, 3, 0x0, 0, 0x40000, -halfPi, 7.0f},
        {2, 4, 0x0, 0, 0x40000, -1.0f, 10.0f},
        {2, 5, 0x0, 0, 0x40000, 7.0f, 8.0f},           // other types keep what they had
        {13, 2, 0x0, 3, 0x50000, 7.0f, 8.0f},          // a spin gives random orientations
        {13, 2, 0x0, 0, 0x40000, 7.0f, 8.0f},
        {16, 0, 0x2, 3, 0x40002, 7.0f, 8.0f},
        {17, 0, 0x0, 3, 0x0, 7.0f, 8.0f},              // kept exactly
        {17, 0, 0x3FFFF, 3, 0x3FFFF, 7.0f, 8.0f},
    };
    for (const auto& c : cases) {
        Settings written;
        written.iFlags = c.iFlags;
        written.iEmitterType = c.iEmitterType;
        written.iRotationSpeed = c.iRotationSpeed;
        written.aEmitterParams[0] = 7.0f;
        written.aEmitterParams[1] = 8.0f;
        written.iMaxCount = 321;
        written.iTime2 = 200;
        WriteSystem("Smoke", ParticleFile(c.iVersion, written, ""));
        // Both parameters are put back before each load, since the system is shared by the rows:
        // type 4 leaves -1 and 10 behind, and the type 5 row after it must find 7 and 8.
        pSystem->SetEmitterParam(0, 7.0f);
        pSystem->SetEmitterParam(1, 8.0f);
        ASSERT_TRUE(pSystem->Load()) << c.iVersion;
        const Settings& s = pSystem->GetSettings();
        EXPECT_EQ(s.iFlags, c.iExpectedFlags) << c.iVersion << " type " << int(c.iEmitterType);
        EXPECT_FLOAT_EQ(s.aEmitterParams[0], c.fParam0) << c.iVersion << " type " << int(c.iEmitterType);
        EXPECT_FLOAT_EQ(s.aEmitterParams[1], c.fParam1) << c.iVersion << " type " << int(c.iEmitterType);
        EXPECT_EQ(s.iMaxCount, 321);
        EXPECT_EQ(s.iTime2, 200);
        // The rotation speed is expected from version 5 on; a system loaded from an older file has
        // 0.
        EXPECT_EQ(s.iRotationSpeed, c.iVersion >= 5 ? c.iRotationSpeed : 0);
    }
}

TEST_F(ParticleSystemTest, Version17RoundTripKeepsEveryField) {
    // Neighbouring fields get different values, so that two of them read in the wrong order would
    // show. The negative ones check that the sign survives, and the reserved byte has to come back
    // too.
    Settings s;
    s.iFlags = 0x2A5F3;
    s.iPriority = 9;
    s.iEmitterType = 5;
    s.iSheetColumnCount = 4;
    s.iSheetRowCount = 3;
    s.aEmitterParams[0] = 0.25f;
    s.aEmitterParams[1] = -2.0f;
    s.aEmitterParams[2] = 11.0f;
    s.iCustomForceRandom = 17;
    s.iFriction = -40;
    s.iInitiallyAlive = 19;
    s.iGenerationRate = 201;
    s.iMaxCount = 5000;
    s.iInitialSpeed = 33;
    s.iLifeTime = 44;
    s.iGravity = -90;
    s.iRotationSpeed = 55;
    s.iReserved = 0xAB;
    s.iInitialSpeedRandom = 1;
    s.iLifeTimeRandom = 2;
    s.iGravityRandom = 3;
    s.iRotationSpeedRandom = 4;
    s.iTime1 = 60;
    s.iTime2 = 61;
    s.aColors[0] = GFXColor(0x01020304u);
    s.aColors[3] = GFXColor(0xFFEEDDCCu);
    s.aSizes[2] = 7.5f;
    s.vCustomAxis = Vector3(0.6f, 0.8f, 0.0f);
    s.fSoftness = 3.0f;
    s.fSheetFrequency = 12.0f;
    s.fGenerationInitialDelay = -1.5f;
    s.fGenerationDuration = 4.0f;
    s.fInitialSpeedFactor = 2.5f;
    s.fAspectRatio = 0.5f;
    s.fScale = 6.0f;
    s.iScaleRandom = 77;
    s.fMaxVelocityScale = 3.0f;
    WriteSystem("Smoke", ParticleFile(17, s, ""));
    ASSERT_TRUE(pSystem->Load());
    // An assertion and not an expectation, because the save below is compared with s and means
    // nothing if the load already went wrong.
    ASSERT_EQ(Fields(pSystem->GetSettings()), Fields(s));

    // This differs from the 0.5 a new system starts with, so a value that slipped into the file
    // would show up in the copy.
    pSystem->SetSystemAutoIdleVisibilityDelay(9.0f);
    GFXTexture* texture = TemporaryTexture();
    ASSERT_NE(texture, nullptr);
    pSystem->SetParticleTexture(texture);
    oFolder.WriteFile("Resources/Particles/Copy.par", "");
    ASSERT_TRUE(pSystem->Save(String((oFolder.GetPath() + "/Resources/Particles/Copy.par").c_str())));
    const std::string saved = Velmora::Test::TemporaryFolder::ReadFile(oFolder / "Resources/Particles/Copy.par");
    // The expected bytes are the same settings with the texture's name added, so Save has to match
    // the writer byte for byte.
    EXPECT_EQ(saved, AsString(ParticleFile(17, s, texture->GetName().GetText())));

    GFXParticleSystem* copy = nullptr;
    ASSERT_TRUE(GFXParticleSystem::Create(&copy));
    copy->SetName(String("Copy"));
    EXPECT_TRUE(copy->Load());
    EXPECT_EQ(Fields(copy->GetSettings()), Fields(s));
    EXPECT_EQ(copy->GetSystemAutoIdleVisibilityDelay(), 0.5f);  // not part of the file
    copy->Release();
    // Gives back the test's own reference; pSystem holds another until TearDown.
    texture->Release();
}

TEST_F(ParticleSystemTest, TextureNamesKeepReplaceOrDropTheTexture) {
    GFXTexture* texture = TemporaryTexture();
    ASSERT_NE(texture, nullptr);
    // Counts are compared with this starting value, since others may already hold references to a
    // new texture.
    const u32 references = texture->GetRefCount();
    pSystem->SetParticleTexture(texture);
    pSystem->SetParticleTexture(texture);  // the same texture again: no second reference
    EXPECT_EQ(texture->GetRefCount(), references + 1);

    ResourceRefList list;
    EXPECT_FALSE(pSystem->SearchReferencedResources(Resource::kTypeMaterial, list, false, false));
    EXPECT_TRUE(pSystem->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    // A texture that is already listed is not added again and the search returns false, which
    // keeps the count at 1.
    EXPECT_FALSE(pSystem->SearchReferencedResources(Resource::kTypeTexture, list, false, false));  // listed
    ASSERT_EQ(list.GetCount(), 1u);

    Settings s;
    WriteSystem("Smoke", ParticleFile(17, s, ""));
    ASSERT_TRUE(pSystem->Load());
    EXPECT_EQ(pSystem->GetParticleTexture(), texture);  // an empty name keeps it

    WriteSystem("Smoke", ParticleFile(17, s, "Other"));
    ASSERT_TRUE(pSystem->Load());
    EXPECT_NE(pSystem->GetParticleTexture(), texture);  // another name replaces it
    // Replacing the texture gives the system's reference back, which leaves the count where it
    // started.
    EXPECT_EQ(texture->GetRefCount(), references);
    texture->Release();
}

TEST_F(ParticleSystemTest, CutAndDamagedFilesLeaveTheSystemAsItWas) {
    Settings s;
    // These values differ from those of a new system, whose maximum is 128, so even a partly
    // applied file would change the compared bytes.
    s.iMaxCount = 77;
    s.iFlags = 0x100;
    s.fMaxVelocityScale = 2.0f;
    for (const u32 version : {1u, 2u, 13u, 17u}) {
        const std::string whole = AsString(ParticleFile(version, s, "Tex"));
        const std::string before = Fields(pSystem->GetSettings());
        // Each proper prefix is tried, from the empty file up to one byte short. Even a cut inside
        // the texture name at the end must leave the settings alone, so Load may not apply
        // anything before the whole file has been read.
        for (size_t length = 0; length < whole.size(); ++length) {
            oFolder.WriteFile("Resources/Particles/Smoke.par", whole.substr(0, length));
            EXPECT_FALSE(pSystem->Load()) << "version " << version << " cut at " << length;
            ASSERT_EQ(Fields(pSystem->GetSettings()), before) << "version " << version << " cut at " << length;
        }
    }
    oFolder.WriteFile("Resources/Particles/Smoke.par", "XYZ\x11");
    EXPECT_FALSE(pSystem->Load());
    pSystem->SetName(String("Absent"));
    EXPECT_FALSE(pSystem->Load());
    // Still the value of a new system and not the 77 in the files: none of the failed loads got
    // through.
    EXPECT_EQ(pSystem->GetSettings().iMaxCount, 128);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
