// The "projector" package: its rows and constants, the edge cases of colour and opacity, angles,
// distances and clip-mask bits through both twins, the projection the angle and distance setters
// rebuild, maps chosen by kind and name, the movie commands that act only on a movie map, and the
// defaults that a bad handle or an object without a projector gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPIProjector.h"
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ProjectorPackageTest {

TEST(AIScriptAPI_ProjectorShapeTest, RowsAndConstantsInTheirOrder) {
    ExpectPackageShape(AIScriptAPI_Projector::oInstance, "projector",
                       {{"setColor", "", "hObject, nRed, nGreen, nBlue", 0},
                        {"getColor", "r, g, b", "hObject", 0},
                        {"setOpacity", "", "hObject, nOpacity", 0},
                        {"getOpacity", "nOpacity", "hObject", 0},
                        {"setFieldOfView", "", "hObject, nAngle", 0},
                        {"getFieldOfView", "nAngle", "hObject", 0},
                        {"setMinClipDistance", "", "hObject, nDistance", 0},
                        {"getMinClipDistance", "nDistance", "hObject", 0},
                        {"setMaxClipDistance", "", "hObject, nDistance", 0},
                        {"getMaxClipDistance", "nDistance", "hObject", 0},
                        {"setMap", "", "hObject, kMapName, sMapType", 0},
                        {"playMapMovie", "", "hObject", 0},
                        {"pauseMapMovie", "", "hObject", 0},
                        {"stopMapMovie", "", "hObject", 0},
                        {"setClipMaskBit", "", "hObject, nBit, bValue", 0},
                        {"getClipMaskBit", "bValue", "hObject, nBit", 0}},
                       {{"kMapTypeTexture", 1.0f, 0},
                        {"kMapTypeTextureClip", 2.0f, 0},
                        {"kMapTypeRenderMap", 3.0f, 0},
                        {"kMapTypePixelMap", 5.0f, 0},
                        {"kMapTypeMovie", 4.0f, 0}});
}

class AIScriptAPI_ProjectorTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Projector::oInstance);
        Add("box");
        Add("lamp", Object::kTypeLight);
        NewProjector();
        // By kind: texture, texture clip, render map, movie, pixel map.
        const struct {
            Resource::Type iType;
            const char* szName;
        } maps[] = {{Resource::kTypeTexture, "Slide"},
                    {Resource::kTypeTextureClip, "Strip"},
                    {Resource::kTypeRenderMap, "Feed"},
                    {Resource::kTypeMovie, "Film"},
                    {Resource::kTypePixelMap, "Canvas"}};
        ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
        for (u32 kind = 1; kind <= 5; ++kind) {
            pMaps[kind] = factory->CreatePersistantResource(maps[kind - 1].iType, String(maps[kind - 1].szName));
            ASSERT_NE(pMaps[kind], nullptr) << maps[kind - 1].szName;
        }
    }
    void TearDown() override {
        for (Resource*& map : pMaps) {
            if (map) map->Release();
            map = nullptr;
        }
        ObjectScriptFixture::TearDown();
    }
    // A fresh projector under the name "beam".
    void NewProjector() {
        pProjector = AIScriptAPIProjector::GetProjector(Add("beam", Object::kTypeProjector));
        ASSERT_NE(pProjector, nullptr);
    }

    ObjectProjectorAttributes* pProjector = nullptr;
    // The maps by kind 1 to 5.
    Resource* pMaps[6] = {};
};

TEST_F(AIScriptAPI_ProjectorTest, EdgeCasesThroughBothTwins) {
    struct Case {
        const char* szReset;
        const char* szSetter;
        const char* szArguments;
        const char* szGetter;
        const char* szExpected;
    };
    const Case cases[] = {
        // The opacity is the alpha byte: the colour stays; the colour setter keeps it.
        {"", "projector.setOpacity", "obj ( 'beam' ), 0.5", "projector.getOpacity ( obj ( 'beam' ) )",
         "1: number=0.49803924560547"},
        {"", "projector.setOpacity", "obj ( 'beam' ), 0.5", "projector.getColor ( obj ( 'beam' ) )",
         "3: number=0.49803924560547 number=0.49803924560547 number=0.49803924560547"},
        {"projector.setOpacity ( obj ( 'beam' ), 0.5 )", "projector.setColor", "obj ( 'beam' ), 1, 0.25, 2",
         "projector.getOpacity ( obj ( 'beam' ) )", "1: number=0.49803924560547"},
        {"projector.setOpacity ( obj ( 'beam' ), 0.5 )", "projector.setColor", "obj ( 'beam' ), 200, -0.2, 1",
         "projector.getColor ( obj ( 'beam' ) )", "3: number=0 number=0 number=1"},
        {"", "projector.setOpacity", "obj ( 'beam' ), 3", "projector.getOpacity ( obj ( 'beam' ) )", "1: number=1"},
        // Degrees in and out: 720 is held at 2 pi radians, 0 raised to 0.001.
        {"", "projector.setFieldOfView", "obj ( 'beam' ), 720", "projector.getFieldOfView ( obj ( 'beam' ) )",
         "1: number=360"},
        {"", "projector.setFieldOfView", "obj ( 'beam' ), 0", "projector.getFieldOfView ( obj ( 'beam' ) )",
         "1: number=0.05729578435421"},
        {"", "projector.setFieldOfView", "obj ( 'beam' ), -30", "projector.getFieldOfView ( obj ( 'beam' ) )",
         "1: number=0.05729578435421"},
        // The near distance is at least 0.001; the far one is taken as it is.
        {"", "projector.setMinClipDistance", "obj ( 'beam' ), 0", "projector.getMinClipDistance ( obj ( 'beam' ) )",
         "1: number=0.0010000000474975"},
        {"", "projector.setMinClipDistance", "obj ( 'beam' ), 2.5", "projector.getMinClipDistance ( obj ( 'beam' ) )",
         "1: number=2.5"},
        {"", "projector.setMaxClipDistance", "obj ( 'beam' ), -2", "projector.getMaxClipDistance ( obj ( 'beam' ) )",
         "1: number=-2"},
        // Bits by their low five bits; 16 to 31 are no mask bits.
        {"", "projector.setClipMaskBit", "obj ( 'beam' ), 33, true", "projector.getClipMaskBit ( obj ( 'beam' ), 1 )",
         "1: boolean=true"},
        {"", "projector.setClipMaskBit", "obj ( 'beam' ), 20, true", "projector.getClipMaskBit ( obj ( 'beam' ), 20 )",
         "1: boolean=false"},
        {"", "projector.setClipMaskBit", "obj ( 'beam' ), 0, false", "projector.getClipMaskBit ( obj ( 'beam' ), 32 )",
         "1: boolean=false"},
        // Not a projector: nothing stored, the defaults read.
        {"", "projector.setFieldOfView", "obj ( 'lamp' ), 45", "projector.getFieldOfView ( obj ( 'lamp' ) )",
         "1: number=0"},
    };
    for (const Case& c : cases) {
        for (const bool native : {false, true}) {
            NewProjector();
            EXPECT_EQ(After(native, c.szSetter, c.szArguments, c.szReset, c.szGetter), c.szExpected)
                << c.szReset << " " << c.szSetter << " ( " << c.szArguments << " )" << (native ? " native" : "");
        }
    }
    // A new projector: grey 127 at full opacity, 30 degrees, 0.1 to 50, clip bit 0.
    NewProjector();
    EXPECT_EQ(pProjector->GetColor().iRGBA, 0x7F7F7FFFu);
    EXPECT_EQ(RunTwins("projector.getFieldOfView", "obj ( 'beam' )").sResults, "1: number=30.000001907349");
    EXPECT_EQ(RunTwins("projector.getMaxClipDistance", "obj ( 'beam' )").sResults, "1: number=50");
    Run("projector.setOpacity ( obj ( 'beam' ), 0.5 ) native ( 'projector.setColor', obj ( 'beam' ), 1, 0, 0.25 )");
    EXPECT_EQ(pProjector->GetColor().iRGBA, 0xFF003F7Fu);
}

// The angle and distance setters rebuild the projection at once; the colour and mask do not
// touch it.
TEST_F(AIScriptAPI_ProjectorTest, AnglesAndDistancesRebuildTheProjection) {
    const std::pair<const char*, const char*> setters[] = {{"projector.setFieldOfView", "obj ( 'beam' ), 60"},
                                                           {"projector.setMinClipDistance", "obj ( 'beam' ), 1"},
                                                           {"projector.setMaxClipDistance", "obj ( 'beam' ), 10"}};
    for (const auto& [setter, arguments] : setters) {
        for (const bool native : {false, true}) {
            NewProjector();
            const Matrix44 before = pProjector->GetProjection();
            After(native, setter, arguments, "", "nil");
            EXPECT_NE(std::memcmp(&before, &pProjector->GetProjection(), sizeof(Matrix44)), 0)
                << setter << (native ? " native" : "");
        }
    }
    const Matrix44 before = pProjector->GetProjection();
    Run("projector.setColor ( obj ( 'beam' ), 1, 0, 0 ) projector.setClipMaskBit ( obj ( 'beam' ), 3, true )");
    EXPECT_EQ(std::memcmp(&before, &pProjector->GetProjection(), sizeof(Matrix44)), 0);
}

TEST_F(AIScriptAPI_ProjectorTest, MapsByKindAndName) {
    struct Case {
        u8 iKindBefore;  // the map set first, by kind (0 none)
        const char* szArguments;
        u8 iKindAfter;
        const char* szMapAfter;  // the name of the map held after, "" for none
    };
    const Case cases[] = {
        {0, "'Slide', projector.kMapTypeTexture", 1, "Slide"},
        {0, "'Strip', projector.kMapTypeTextureClip", 2, "Strip"},
        {0, "'Feed', projector.kMapTypeRenderMap", 3, "Feed"},
        {0, "'Film', projector.kMapTypeMovie", 4, "Film"},
        {0, "'Canvas', projector.kMapTypePixelMap", 5, "Canvas"},
        // Only the low 8 bits of the kind count.
        {0, "'Canvas', 261", 5, "Canvas"},
        {0, "'Slide', 257.9", 1, "Slide"},
        // An empty name drops the map whatever the kind; nil and a table read as empty.
        {1, "'', projector.kMapTypeTexture", 0, ""},
        {4, "'', 99", 0, ""},
        {5, "nil, projector.kMapTypePixelMap", 0, ""},
        {1, "{ }, 1", 0, ""},
        // A name that finds nothing of the kind keeps the map; so does a kind without a map.
        {1, "'NoSuchFilm', projector.kMapTypeMovie", 1, "Slide"},
        {4, "'Slide', projector.kMapTypeMovie", 4, "Film"},
        {1, "'Slide', 0", 1, "Slide"},
        {1, "'Canvas', 6", 1, "Slide"},
        // A texture is never missing: one whose file is nowhere loads empty, and is the map.
        {5, "'NoSuchSlide', projector.kMapTypeTexture", 1, "NoSuchSlide"},
        // Another map of another kind replaces the held one.
        {5, "'Slide', 1", 1, "Slide"},
    };
    for (const Case& c : cases) {
        for (const bool native : {false, true}) {
            const std::string label = std::string(c.szArguments) + (native ? " native" : "");
            NewProjector();
            if (c.iKindBefore)
                pProjector->SetMap(static_cast<ObjectProjectorAttributes::MapKind>(c.iKindBefore),
                                   pMaps[c.iKindBefore]);
            const u32 held = c.iKindBefore ? pMaps[c.iKindBefore]->GetRefCount() : 0;
            After(native, "projector.setMap", "obj ( 'beam' ), " + std::string(c.szArguments), "", "nil");
            EXPECT_EQ(pProjector->GetMapKind(), c.iKindAfter) << label;
            const Resource* map = pProjector->GetMap();
            EXPECT_STREQ(map ? map->GetName().GetText() : "", c.szMapAfter) << label;
            // The projector holds one reference to its map, and the lookup's own is given back.
            if (map) EXPECT_EQ(map->GetRefCount(), map == pMaps[c.iKindAfter] ? 2u : 1u) << label;
            if (c.iKindBefore && map != pMaps[c.iKindBefore])
                EXPECT_EQ(pMaps[c.iKindBefore]->GetRefCount(), held - 1) << label;
            pProjector->SetMapAsUnknown();
        }
    }
}

TEST_F(AIScriptAPI_ProjectorTest, MovieCommandsActOnlyOnAMovieMap) {
    auto* film = static_cast<MOVMovie*>(pMaps[4]);
    for (const bool native : {false, true}) {
        const std::string label = native ? "native" : "script";
        auto command = [&](const char* name) {
            After(native, std::string("projector.") + name, "obj ( 'beam' )", "", "nil");
        };
        NewProjector();
        // Set as the map, the movie keeps its state: paused until played.
        After(native, "projector.setMap", "obj ( 'beam' ), 'Film', projector.kMapTypeMovie", "", "nil");
        ASSERT_EQ(pProjector->GetMap(), film) << label;
        EXPECT_TRUE(film->IsPaused()) << label;
        command("playMapMovie");
        EXPECT_FALSE(film->IsPaused()) << label;
        command("pauseMapMovie");
        EXPECT_TRUE(film->IsPaused()) << label;
        command("playMapMovie");
        command("stopMapMovie");
        EXPECT_EQ(film->GetFlags() & (MOVMovie::kFlagPaused | MOVMovie::kFlagStopRequested),
                  MOVMovie::kFlagPaused | MOVMovie::kFlagStopRequested)
            << label;
        film->ReallyStop();
        // A texture map: the commands reach no movie.
        pProjector->SetMap(ObjectProjectorAttributes::kMapKindTexture, pMaps[1]);
        command("playMapMovie");
        EXPECT_TRUE(film->IsPaused()) << label;
        film->Play();
        command("pauseMapMovie");
        command("stopMapMovie");
        EXPECT_FALSE(film->IsPaused()) << label;
        EXPECT_EQ(pProjector->GetMapKind(), ObjectProjectorAttributes::kMapKindTexture) << label;
        film->Pause();
        pProjector->SetMapAsUnknown();
    }
}

TEST_F(AIScriptAPI_ProjectorTest, BadHandlesAndOtherObjectsGiveTheDefaults) {
    const char* const handles[] = {
        "nil", "12", "'beam'", "handle ( 0 )", "handle ( 4294967295 )", "scene ( )", "obj ( 'box' )", "obj ( 'lamp' )"};
    for (const char* h : handles) {
        SCOPED_TRACE(h);
        const std::string a = h;
        EXPECT_EQ(RunTwins("projector.getColor", a).sResults, "3: number=0 number=0 number=0");
        EXPECT_EQ(RunTwins("projector.getOpacity", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("projector.getFieldOfView", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("projector.getMinClipDistance", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("projector.getMaxClipDistance", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("projector.getClipMaskBit", a + ", 0").sResults, "1: boolean=false");
        EXPECT_EQ(RunTwins("projector.setMap", a + ", 'Slide', 1").sResults, "0:");
        EXPECT_EQ(RunTwins("projector.playMapMovie", a).sResults, "0:");
    }
    EXPECT_EQ(pProjector->GetMapKind(), ObjectProjectorAttributes::kMapKindNone);
}

}  // namespace ProjectorPackageTest
