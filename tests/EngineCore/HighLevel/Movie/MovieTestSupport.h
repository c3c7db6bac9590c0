// The movie tests' bench: Theora and Vorbis files that ffmpeg makes once per test program from its
// test pattern and a sine, a started kernel with the null graphics device and a work folder, and
// a way to drive a movie pass by pass on the test's own clock (the player's thread is held).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

// Files made by ffmpeg, kept for the whole test program.
class MovieFiles {
public:
    static MovieFiles& Get() {
        static MovieFiles files;
        return files;
    }
    // 320 x 240 test pattern at 25 fps for 2 s with a 440 Hz sine at 44.1 kHz (mono).
    std::string sAudioVideo;
    // The pattern and the sine for 5 s, at a lower quality.
    std::string sLongAudioVideo;
    // The pattern at 320 x 180 (coded 320 x 192), video only, 1 s.
    std::string sVideo180;
    // 320 x 240 video only, 1 s.
    std::string sVideoOnly;
    // The sine alone, as Ogg Vorbis.
    std::string sVorbisOnly;
    // The pattern at 320 x 240 and 20 fps, video only, 5 s: a frame every 50 ms.
    std::string sVideo20;
    bool bMade = false;

private:
    MovieFiles() {
        const std::string pattern = "-f lavfi -i testsrc=size=320x240:rate=25:duration=";
        const std::string sine = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=";
        // 4:2:0 at the best quality, where the decoder's post-processing changes next to nothing.
        const std::string theora = "-pix_fmt yuv420p -c:v libtheora -q:v 10 ";
        sAudioVideo = Make("av.ogg", pattern + "2 " + sine + "2 " + theora + "-c:a libvorbis -q:a 3");
        sLongAudioVideo = Make("long.ogg", "-f lavfi -i testsrc=size=320x240:rate=25:duration=5 " + sine + "5 " +
                                               "-pix_fmt yuv420p -c:v libtheora -q:v 5 -c:a libvorbis -shortest");
        sVideo180 = Make("v180.ogg", "-f lavfi -i testsrc=size=320x180:rate=25:duration=1 " + theora);
        sVideoOnly = Make("video.ogg", pattern + "1 " + theora);
        sVorbisOnly = Make("sine.ogg", sine + "2 -c:a libvorbis");
        sVideo20 = Make("video20.ogg", "-f lavfi -i testsrc=size=320x240:rate=20:duration=5 " + theora);
        bMade = !sAudioVideo.empty() && !sLongAudioVideo.empty() && !sVideo180.empty() && !sVideoOnly.empty() &&
                !sVorbisOnly.empty() && !sVideo20.empty();
    }
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = oFolder / name;
        std::string output;
        if (!Velmora::Test::RunToolText("ffmpeg -nostdin -v error " + arguments + " -y '" + path + "' && echo ok", output))
            return std::string();
        return output == "ok" ? path : std::string();
    }
    Velmora::Test::TemporaryFolder oFolder;
};

struct MovieReleaser {
    void operator()(MOVMovie* movie) const { movie->Release(); }
};
typedef std::unique_ptr<MOVMovie, MovieReleaser> MovieHolder;

class MovieTestBase : public GFXTextureTestBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(MovieFiles::Get().bMade) << "ffmpeg could not make the movie files";
        GFXTextureTestBase::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(StartDevice(true));
    }
    void TearDown() override {
        Kernel::GetInstance()->SetWorkPath(String(""));
        GFXTextureTestBase::TearDown();
    }

public:
    static MOVPlayer& Player() { return *Kernel::GetInstance()->GetMOVPlayer(); }
    static MovieHolder OpenFile(const std::string& path) {
        return MovieHolder(Player().OpenExternalMovie(String(("file://" + path).c_str())));
    }
    // Holds the player's thread so that the test runs its passes; false when it was not running.
    static bool HoldThread() {
        MOVPlayerThread& thread = Player().GetThread();
        thread.SetWantPause();
        while (thread.IsRunning() && !thread.IsPaused()) usleep(500);
        return thread.IsPaused();
    }
    // Passes of dt seconds with a texture request after each, the decoded sound taken as the
    // back end would; returns the samples taken.
    static std::vector<s16> Drive(MOVMovie& movie, float dt, u32 passes) {
        std::vector<s16> samples;
        for (u32 i = 0; i < passes; ++i) {
            Player().GetThread().RunOneFrame(dt);
            TakeSound(movie, samples);
            movie.GetTexture();
        }
        return samples;
    }
    static void TakeSound(MOVMovie& movie, std::vector<s16>& samples) {
        if (!movie.IsDecodedAudioBufferReady()) return;
        movie.LockDecodedAudioBuffer();
        samples.insert(samples.end(), movie.GetDecodedAudioSamples(),
                       movie.GetDecodedAudioSamples() + movie.GetDecodedAudioSampleCount());
        movie.ClearDecodedAudioBuffer();
        movie.UnlockDecodedAudioBuffer();
    }

protected:
    Velmora::Test::TemporaryFolder oFolder;
};

}  // namespace EngineCore
}  // namespace Velmora
