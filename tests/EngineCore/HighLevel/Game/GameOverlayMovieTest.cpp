// The game's overlay movie: played from a file, kept when asked again by name, stopped by hand,
// at its end by the frame, by a reset, and handed to the host when it plays outside movies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"
#include "tests/EngineCore/HighLevel/Movie/MovieTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

class GameOverlayMovieTest : public GameFrameFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(MovieFiles::Get().bMade);
        GameFrameFixture::SetUp();
        ASSERT_TRUE(Kernel::GetInstance()->GetGFXDevice()->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false,
                                                                false, false, true));
        sName = String(("file://" + MovieFiles::Get().sVideoOnly).c_str());
        ASSERT_TRUE(pGame->Run());
    }
    static void StopHost(Game*, void* calls) { ++*static_cast<int*>(calls); }
    static bool PlayHost(Game*, const String&, void* calls) {
        ++*static_cast<int*>(calls);
        return true;
    }

    String sName;
    // The game keeps calling its host until it is released in TearDown, so the counts live as long
    // as the fixture.
    int iStops = 0;
    int iPlays = 0;
};

TEST_F(GameOverlayMovieTest, PlaysKeepsTheSameNameAndStops) {
    pGame->SetStopOverlayExternalMovieCallback(StopHost, &iStops);
    ASSERT_TRUE(pGame->PlayOverlayExternalMovie(sName));
    MOVMovie* movie = pGame->GetOverlayMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(pGame->GetOverlayMoviePath() == sName);
    EXPECT_FALSE(movie->GetFlags() & MOVMovie::kFlagPaused);
    // The same name neither restarts nor stops it.
    EXPECT_TRUE(pGame->PlayOverlayExternalMovie(sName));
    EXPECT_EQ(pGame->GetOverlayMovie(), movie);
    EXPECT_EQ(iStops, 1);
    pGame->StopOverlayMovie();
    EXPECT_EQ(iStops, 2);
    EXPECT_EQ(pGame->GetOverlayMovie(), nullptr);
    EXPECT_TRUE(pGame->GetOverlayMoviePath().IsEmpty());
    // A movie that does not open plays nothing.
    EXPECT_FALSE(pGame->PlayOverlayExternalMovie(String("missing.ogv")));
    EXPECT_FALSE(pGame->PlayOverlayMovie(String("Missing")));
    EXPECT_EQ(pGame->GetOverlayMovie(), nullptr);
}

TEST_F(GameOverlayMovieTest, TheFrameStopsTheMovieAtItsEnd) {
    ASSERT_TRUE(pGame->PlayOverlayExternalMovie(sName));
    MOVMovie* movie = pGame->GetOverlayMovie();
    ASSERT_NE(movie, nullptr);
    movie->AddRef();
    pGame->RunOneFrame();
    EXPECT_EQ(pGame->GetOverlayMovie(), movie);
    // The movie's thread plays it to its end, however long that takes here (up to a minute).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && movie->GetPlaybackProgress() < 1.0f) {
        movie->GetTexture();
        usleep(1000);
    }
    ASSERT_EQ(movie->GetPlaybackProgress(), 1.0f);
    EXPECT_EQ(pGame->GetOverlayMovie(), movie);
    pGame->RunOneFrame();
    EXPECT_EQ(pGame->GetOverlayMovie(), nullptr);
    EXPECT_TRUE(pGame->GetOverlayMoviePath().IsEmpty());
    EXPECT_TRUE(movie->GetFlags() & MOVMovie::kFlagStopRequested);
    movie->Release();
}

TEST_F(GameOverlayMovieTest, ResetStopsTheMovieAndTheHostMayPlayOutsideMovies) {
    ASSERT_TRUE(pGame->PlayOverlayExternalMovie(sName));
    pGame->Reset();
    EXPECT_EQ(pGame->GetOverlayMovie(), nullptr);
    EXPECT_TRUE(pGame->GetOverlayMoviePath().IsEmpty());

    pGame->SetPlayOverlayExternalMovieCallback(PlayHost, &iPlays);
    EXPECT_TRUE(pGame->PlayOverlayExternalMovie(String("http://host/intro.ogg")));
    EXPECT_EQ(iPlays, 1);
    EXPECT_EQ(pGame->GetOverlayMovie(), nullptr);
    EXPECT_TRUE(pGame->GetOverlayMoviePath() == String("http://host/intro.ogg"));
}

}  // namespace
