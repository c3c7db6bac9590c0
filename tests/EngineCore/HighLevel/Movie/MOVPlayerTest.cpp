// The movie player: its registry and the thread's life, the absent native player, a movie whose
// data arrives in pieces through the host cache, which starves and then resumes, and a movie that
// waits for its first data.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "tests/EngineCore/HighLevel/Movie/MovieTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

class MOVPlayerTest : public MovieTestBase {};

// Polls the condition every millisecond for up to a minute.
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        usleep(1000);
    }
    return condition();
}

TEST_F(MOVPlayerTest, NoNativeOverlayPlayerOnThisPlatform) {
    EXPECT_EQ(Player().GetCaps().bNativeOverlayPlayer, 0);
    EXPECT_EQ(Player().GetCaps().bNativeOverlayPlayerUntracked, 0);
    EXPECT_FALSE(Player().StartNativeOverlayPlayer(String("intro.ogg")));
    EXPECT_FALSE(Player().IsNativeOverlayPlayerRunning());
    EXPECT_EQ(Player().GetNativeOverlayPlayerTexture(), nullptr);
    EXPECT_TRUE(Player().IsInitialized());
}

TEST_F(MOVPlayerTest, RegistryKeepsOneEntryAndTheThreadLivesWhileItHoldsMovies) {
    MOVMovie* first = nullptr;
    MOVMovie* second = nullptr;
    ASSERT_TRUE(MOVMovie::Create(&first) && MOVMovie::Create(&second));
    MOVPlayerThread& thread = Player().GetThread();
    EXPECT_FALSE(thread.IsRunning());
    thread.RegisterMovie(first);
    thread.RegisterMovie(first);
    EXPECT_EQ(thread.GetMovieCount(), 1u);
    EXPECT_TRUE(thread.IsRunning());
    thread.UnregisterMovie(second);
    EXPECT_EQ(thread.GetMovieCount(), 1u);
    thread.UnregisterMovie(first);
    EXPECT_EQ(thread.GetMovieCount(), 0u);
    // The next pass finds nothing and ends the thread; a registration starts it again, even one
    // that comes while it is ending.
    EXPECT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    for (int round = 0; round < 20; ++round) {
        thread.RegisterMovie(second);
        EXPECT_TRUE(thread.IsRunning());
        thread.UnregisterMovie(second);
        usleep(round * 100);
    }
    thread.RegisterMovie(second);
    usleep(5000);
    EXPECT_TRUE(thread.IsRunning());
    // A movie leaves the registry when it goes.
    second->Release();
    EXPECT_EQ(thread.GetMovieCount(), 0u);
    first->Release();
}

TEST_F(MOVPlayerTest, TheThreadPlaysAMovieToItsEnd) {
    MovieHolder movie = OpenFile(MovieFiles::Get().sVideoOnly);
    ASSERT_TRUE(movie);
    movie->GetTexture();
    EXPECT_TRUE(WaitFor([&] {
        movie->GetTexture();
        return movie->GetPlaybackProgress() >= 1.0f;
    }));
    EXPECT_TRUE(movie->GetFlags() & MOVMovie::kFlagPaused);
}

// A download the cache keeps in a disk file: what has arrived so far, and its progress.
struct Download {
    std::string sPath;
    u32 iTotal = 0;
    std::atomic<float> fProgress{0.0f};
};
Download gDownload;

bool OpenDownload(String& name, Buffer*, float* progress, u32& offset, u32& size, void*) {
    if (offset == 0) name = gDownload.sPath.c_str();
    *progress = gDownload.fProgress;
    size = gDownload.iTotal;
    return true;
}

TEST_F(MOVPlayerTest, AStreamedMovieStarvesAndResumesWhenItsDataArrives) {
    std::ifstream in(MovieFiles::Get().sLongAudioVideo, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t part = bytes.size() / 5;
    gDownload.sPath = oFolder.WriteFile("cache/download.bin", bytes.substr(0, part));
    gDownload.iTotal = static_cast<u32>(bytes.size());
    gDownload.fProgress = 0.2f;
    File::SetOpenCacheFileCallback(OpenDownload, nullptr);

    MovieHolder movie(Player().OpenExternalMovie(String("remote/movie.ogg")));
    ASSERT_TRUE(movie);
    HoldThread();
    ASSERT_EQ(movie->GetFrameWidth(), 320);
    movie->GetTexture();
    u32 passes = 0;
    while (passes < 500 && !(movie->GetFlags() & MOVMovie::kFlagStarved)) {
        Drive(*movie, 0.02f, 1);
        ++passes;
    }
    ASSERT_TRUE(movie->GetFlags() & MOVMovie::kFlagStarved);
    EXPECT_FALSE(movie->GetFlags() & MOVMovie::kFlagPaused);
    EXPECT_LE(movie->GetPlaybackProgress(), 0.99f);
    const float held = movie->GetPlaybackCursorInSeconds();
    EXPECT_LT(held, 2.0f);
    // Starved, the clock does not move and no sound is handed over.
    EXPECT_TRUE(Drive(*movie, 0.02f, 20).empty());
    EXPECT_EQ(movie->GetPlaybackCursorInSeconds(), held);
    EXPECT_TRUE(movie->GetFlags() & MOVMovie::kFlagStarved);

    // The rest arrives and the download completes.
    {
        std::ofstream out(gDownload.sPath, std::ios::binary | std::ios::app);
        out << bytes.substr(part);
    }
    gDownload.fProgress = 1.0f;
    ASSERT_TRUE(WaitFor([&] {
        Drive(*movie, 0.0f, 1);
        return !(movie->GetFlags() & MOVMovie::kFlagStarved);
    })) << movie->GetFlags() << " " << movie->GetBufferringProgress() << " " << movie->GetPlaybackCursorInSeconds();
    // It caught up with its clock, and plays on to its end.
    EXPECT_GT(movie->GetPlaybackCursorInSeconds(), held + 1.0f);
    EXPECT_LT(movie->GetPlaybackCursorInSeconds(), 4.5f);
    for (u32 i = 0; i < 1000 && !(movie->GetFlags() & MOVMovie::kFlagPaused); ++i) Drive(*movie, 0.02f, 1);
    EXPECT_GT(movie->GetPlaybackCursorInSeconds(), held);
    EXPECT_EQ(movie->GetPlaybackProgress(), 1.0f);
    movie.reset();
    File::SetOpenCacheFileCallback(nullptr, nullptr);
}

TEST_F(MOVPlayerTest, AMovieWaitingForItsDataIsReopenedUnderItsLock) {
    std::ifstream in(MovieFiles::Get().sVideoOnly, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gDownload.sPath = oFolder.WriteFile("cache/waiting.bin", "");
    gDownload.iTotal = static_cast<u32>(bytes.size());
    gDownload.fProgress = 0.1f;
    File::SetOpenCacheFileCallback(OpenDownload, nullptr);
    MovieHolder movie(Player().OpenExternalMovie(String("remote/waiting.ogg")));
    ASSERT_TRUE(movie);
    movie->GetTexture();
    ASSERT_TRUE(movie->GetFlags() & MOVMovie::kFlagWaitingForData);

    // The movie's lock is held, as the player's thread holds it while it decodes: a texture request
    // that reopens the stream waits for it.
    movie->Lock();
    std::atomic<bool> returned{false};
    std::thread user([&] {
        movie->GetTexture();
        returned.store(true);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!returned.load() && std::chrono::steady_clock::now() < end) usleep(1000);
    EXPECT_FALSE(returned.load());
    movie->Unlock();
    user.join();

    // The data arrives: the movie opens.
    {
        std::ofstream out(gDownload.sPath, std::ios::binary | std::ios::app);
        out << bytes;
    }
    gDownload.fProgress = 1.0f;
    ASSERT_TRUE(WaitFor([&] {
        movie->GetTexture();
        return !(movie->GetFlags() & MOVMovie::kFlagWaitingForData);
    }));
    EXPECT_EQ(movie->GetFrameWidth(), 320);
    movie.reset();
    File::SetOpenCacheFileCallback(nullptr, nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
