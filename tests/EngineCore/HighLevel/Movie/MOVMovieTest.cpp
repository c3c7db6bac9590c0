// The movie resource on files ffmpeg made: texture and picture sizes, the first frame against the
// conversion formula over ffmpeg's own planes, the sound against ffmpeg's decode, commands, colour
// keys, the end of a movie, outside paths and bad files.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/Movie/MovieTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Runs ffmpeg and returns what it wrote to standard output, so the arguments must name "-" as the
// output. A failed run is recorded but does not stop the test, because a function that returns a
// value cannot use ASSERT; callers compare the size of the result.
std::vector<unsigned char> FFmpegOutput(const std::string& arguments) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(Velmora::Test::RunTool("ffmpeg -nostdin -v error " + arguments, {}, bytes));
    return bytes;
}

int ClampToByte(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

class MOVMovieTest : public MovieTestBase {};

struct FrameCase {
    const char* szName;
    // A pointer to member, so the table only names the field, and the path is read from
    // MovieFiles::Get() inside the loop.
    std::string MovieFiles::*pFile;
    // The expected texture sides are the picture's rounded up to powers of two: 320 to 512, 180
    // and 240 to 256.
    u16 iWidth, iHeight, iTextureWidth, iTextureHeight;
};

TEST_F(MOVMovieTest, FirstFrameIsThePictureConvertedBottomUp) {
    const FrameCase cases[] = {
        {"320x240", &MovieFiles::sAudioVideo, 320, 240, 512, 256},
        {"320x180 coded 320x192", &MovieFiles::sVideo180, 320, 180, 512, 256},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const std::string& file = MovieFiles::Get().*(c.pFile);
        MovieHolder movie = OpenFile(file);
        ASSERT_TRUE(movie);
        // From here on the test steps the movie thread itself through RunOneFrame, so the state it
        // checks depends on its own calls.
        HoldThread();
        EXPECT_EQ(movie->GetFrameWidth(), c.iWidth);
        EXPECT_EQ(movie->GetFrameHeight(), c.iHeight);
        EXPECT_EQ(movie->GetTextureWidth(), c.iTextureWidth);
        EXPECT_EQ(movie->GetTextureHeight(), c.iTextureHeight);
        ASSERT_NE(movie->GetTexture(), nullptr);
        EXPECT_EQ(movie->GetTexture()->GetWidth(), c.iTextureWidth);
        ASSERT_EQ(movie->GetPixelBufferSize(), 4u * c.iTextureWidth * c.iTextureHeight);
        // One pass buffers and converts the first frame; no texture request takes it yet.
        Player().GetThread().RunOneFrame(0.001f);
        ASSERT_TRUE(movie->IsFrameDecoded());

        const std::vector<unsigned char> planes =
            FFmpegOutput("-i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt yuv420p -");
        const u32 w = c.iWidth, h = c.iHeight;
        // Two bytes of chroma accompany every four of luma: 320x180 gives 57600 + 14400 + 14400 =
        // 86400 bytes, with no padding between rows or planes.
        ASSERT_EQ(planes.size(), w * h * 3 / 2);
        const unsigned char* Y = planes.data();
        const unsigned char* U = Y + w * h;
        const unsigned char* V = U + (w / 2) * (h / 2);
        const u8* pixels = movie->GetPixelBuffer();
        u32 mismatches = 0;
        int largest = 0;
        for (u32 r = 0; r < h; ++r) {
            // Texture rows run from the bottom of the picture upwards, while ffmpeg's planes start
            // at the top.
            const u32 y = h - 1 - r;
            for (u32 x = 0; x < w; ++x) {
                const int luma = Y[y * w + x];
                // Each chroma sample covers a 2x2 block: pixel (5, 3) uses column 2 of row 1,
                // index 1 * 160 + 2 = 162.
                const int cb = U[(y / 2) * (w / 2) + x / 2] - 128;
                const int cr = V[(y / 2) * (w / 2) + x / 2] - 128;
                // Texture rows are 512 texels apart although only 320 of them hold the picture.
                const u8* texel = pixels + (r * c.iTextureWidth + x) * 4;
                const int expected[4] = {ClampToByte(luma + ((cr * 91881) >> 16)),
                                         ClampToByte(luma - (((cb * 22553) >> 16) + ((cr * 46801) >> 16))),
                                         ClampToByte(luma + ((cb * 116129) >> 16)), 255};
                for (int k = 0; k < 4; ++k) {
                    const int diff = texel[k] > expected[k] ? texel[k] - expected[k] : expected[k] - texel[k];
                    // Counts channel bytes, not texels, so the limit of w * h * 4 / 100 below is
                    // one percent of the bytes compared: 3072 for 320x240.
                    mismatches += diff != 0;
                    if (diff > largest) largest = diff;
                }
            }
        }
        // The decoder post-processes the first frame at its highest level, which ffmpeg's decoder
        // does not do: at this quality it moves a few samples by one step.
        EXPECT_LE(mismatches, w * h * 4 / 100) << "largest difference " << largest;
        EXPECT_LE(largest, 8);
        // Outside the picture the frame stays black and opaque.
        const u8* outside = pixels + ((h - 1) * c.iTextureWidth + w) * 4;
        // The texel just right of the picture in its top row. The OR is zero only when all three
        // colours are.
        EXPECT_EQ(outside[0] | outside[1] | outside[2], 0);
        EXPECT_EQ(outside[3], 255);
    }
}

// Plays the movie to its end on the test's clock, taking the sound as the back end would.
std::vector<s16> PlayToTheEnd(MOVMovie& movie, float& cursor) {
    std::vector<s16> samples;
    cursor = 0.0f;
    // A movie opens paused, and this first request for its texture starts it. Without the call the
    // loop below would end before its first pass.
    movie.GetTexture();
    // The movie pauses itself at its end, which ends the loop. The limit of 2000 steps of 5 ms, 10
    // s in all, stops a movie that never gets there from hanging the test.
    for (u32 i = 0; i < 2000 && !(movie.GetFlags() & MOVMovie::kFlagPaused); ++i) {
        const std::vector<s16> more = MovieTestBase::Drive(movie, 0.005f, 1);
        samples.insert(samples.end(), more.begin(), more.end());
        // The position may stand still between two passes but must not go back.
        EXPECT_GE(movie.GetPlaybackCursorInSeconds(), cursor);
        cursor = movie.GetPlaybackCursorInSeconds();
        // The flag is read again because the last pass may have ended the movie. Until then
        // progress stays at 0.99 or below, so that 1.0 marks a finished movie.
        if (!(movie.GetFlags() & MOVMovie::kFlagPaused)) {
            EXPECT_LE(movie.GetPlaybackProgress(), 0.99f);
        }
    }
    return samples;
}

TEST_F(MOVMovieTest, AMoviePlaysItsSoundAndEndsPausedAtFullProgress) {
    MovieHolder movie = OpenFile(MovieFiles::Get().sAudioVideo);
    ASSERT_TRUE(movie);
    HoldThread();
    EXPECT_TRUE(movie->HasAudio());
    EXPECT_EQ(movie->GetAudioChannelCount(), 1u);
    EXPECT_EQ(movie->GetAudioFrequency(), 44100u);
    EXPECT_GT(movie->GetAudioNominalBitRate(), 0u);
    float cursor = 0.0f;
    const std::vector<s16> samples = PlayToTheEnd(*movie, cursor);
    EXPECT_TRUE(movie->GetFlags() & MOVMovie::kFlagPaused);
    EXPECT_EQ(movie->GetPlaybackProgress(), 1.0f);
    // The last frame shows at 2 s, after both streams have played their last packets.
    EXPECT_NEAR(cursor, 2.0f, 0.05f);
    // A 440 Hz sine at 0.125 of full scale.
    ASSERT_GT(samples.size(), 44100u);
    s16 peak = 0;
    for (s16 sample : samples) peak = sample > peak ? sample : peak;
    // 0.125 * 32768 is 4096, and the margin of 300 allows about 7 percent either way.
    EXPECT_NEAR(peak, 4096, 300);
}

// Every sample comes out, those of the file's last pages included, which the sound reads itself
// rather than waiting for the video to reach them (and then dropping them as late).
TEST_F(MOVMovieTest, SoundSampleCountMatchesAnS16Decode) {
    MovieHolder movie = OpenFile(MovieFiles::Get().sAudioVideo);
    ASSERT_TRUE(movie);
    HoldThread();
    float cursor = 0.0f;
    const std::vector<s16> samples = PlayToTheEnd(*movie, cursor);
    // Decodes only the sound, to raw 16-bit samples of two bytes each, hence the division by 2
    // below. Just the counts are compared, not the sample values.
    const std::vector<unsigned char> reference =
        FFmpegOutput("-i '" + MovieFiles::Get().sAudioVideo + "' -vn -f s16le -acodec pcm_s16le -");
    EXPECT_EQ(samples.size(), reference.size() / 2);
}

TEST_F(MOVMovieTest, AVideoOnlyMoviePlaysSilent) {
    MovieHolder movie = OpenFile(MovieFiles::Get().sVideoOnly);
    ASSERT_TRUE(movie);
    HoldThread();
    EXPECT_FALSE(movie->HasAudio());
    EXPECT_EQ(movie->GetAudioChannelCount(), 0u);
    EXPECT_EQ(movie->GetAudioFrequency(), 0u);
    EXPECT_EQ(movie->GetAudioNominalBitRate(), 0u);
    movie->GetTexture();
    // Up to 1000 steps of 10 ms, ten times the movie's length of 1 s. If the limit is what ends
    // the loop, the progress check after it fails.
    u32 passes = 0;
    while (passes < 1000 && !(movie->GetFlags() & MOVMovie::kFlagPaused)) {
        // Checked on every pass, since a movie without sound must not offer a buffer at any point,
        // its end included.
        EXPECT_TRUE(Drive(*movie, 0.01f, 1).empty());
        EXPECT_FALSE(movie->IsDecodedAudioBufferReady());
        ++passes;
    }
    EXPECT_EQ(movie->GetPlaybackProgress(), 1.0f);
    EXPECT_NEAR(movie->GetPlaybackCursorInSeconds(), 1.0f, 0.05f);
}

TEST_F(MOVMovieTest, FirstUseStartsAMovieUnlessItWasPaused) {
    MovieHolder started = OpenFile(MovieFiles::Get().sVideoOnly);
    MovieHolder paused = OpenFile(MovieFiles::Get().sVideoOnly);
    ASSERT_TRUE(started && paused);
    HoldThread();
    // A newly opened movie carries both flags: it is paused, but waits for its first use to start.
    EXPECT_EQ(started->GetFlags(), MOVMovie::kFlagPaused | MOVMovie::kFlagStartOnFirstUse);
    // The movie is already paused, yet the explicit call matters: it must cancel the pending
    // start, so that the texture request below leaves the movie where it is.
    paused->Pause();
    started->GetTexture();
    paused->GetTexture();
    EXPECT_FALSE(started->GetFlags() & MOVMovie::kFlagPaused);
    EXPECT_TRUE(paused->GetFlags() & MOVMovie::kFlagPaused);
    // One pass of half a second covers both movies, and only the cursor of the started one may
    // move.
    Player().GetThread().RunOneFrame(0.5f);
    EXPECT_GT(started->GetPlaybackCursorInSeconds(), 0.0f);
    EXPECT_EQ(paused->GetPlaybackCursorInSeconds(), 0.0f);
}

TEST_F(MOVMovieTest, StopRewindsToABlackPausedStartAndPlayRestarts) {
    MovieHolder movie = OpenFile(MovieFiles::Get().sAudioVideo);
    ASSERT_TRUE(movie);
    HoldThread();
    movie->GetTexture();
    // 40 steps of 20 ms make 0.8 s, which leaves a margin over the 0.5 s asserted next.
    Drive(*movie, 0.02f, 40);
    ASSERT_GT(movie->GetPlaybackCursorInSeconds(), 0.5f);
    movie->Stop();
    // Stop only leaves a request. The rewind happens in the next GetTexture, so the cursor and
    // pixels are checked after that call.
    EXPECT_TRUE(movie->GetFlags() & MOVMovie::kFlagStopRequested);
    ASSERT_NE(movie->GetTexture(), nullptr);
    // Masking with both flags checks two things at once: the movie is paused and the stop request
    // is gone.
    EXPECT_EQ(movie->GetFlags() & (MOVMovie::kFlagPaused | MOVMovie::kFlagStopRequested), MOVMovie::kFlagPaused);
    EXPECT_EQ(movie->GetPlaybackCursorInSeconds(), 0.0f);
    // Stopping does not take the movie off the thread, so Play below can resume it without opening
    // it again.
    EXPECT_TRUE(Player().GetThread().IsMovieRegistered(movie.get()));
    const u8* pixels = movie->GetPixelBuffer();
    // Goes through the whole texture, including the part outside the picture.
    for (u32 i = 0; i < movie->GetPixelBufferSize(); i += 4) {
        ASSERT_EQ(pixels[i] | pixels[i + 1] | pixels[i + 2], 0) << i;
        ASSERT_EQ(pixels[i + 3], 255) << i;
    }
    // Stopped, it stays at the start.
    Drive(*movie, 0.02f, 5);
    EXPECT_EQ(movie->GetPlaybackCursorInSeconds(), 0.0f);
    movie->Play();
    Drive(*movie, 0.02f, 10);
    EXPECT_GT(movie->GetPlaybackCursorInSeconds(), 0.0f);
}

TEST_F(MOVMovieTest, ColorKeyToleranceDecidesTheAlpha) {
    MovieHolder movie = OpenFile(MovieFiles::Get().sVideoOnly);
    ASSERT_TRUE(movie);
    HoldThread();
    movie->GetTexture();
    const u32 pitch = movie->GetTextureWidth() * 4u;
    // The colour of the picture's first texel, bottom-left of the image.
    Player().GetThread().RunOneFrame(0.001f);
    ASSERT_TRUE(movie->IsFrameDecoded());
    const u8* first = movie->GetPixelBuffer();
    // The key's fourth component is its tolerance, not an alpha: 0 matches this exact colour only.
    const GFXColor exact(first[0], first[1], first[2], 0);
    // An alpha other than 0 or 255 is counted on neither side, so the two counts add up to the
    // picture's area only if every texel was decided.
    auto alphas = [&] {
        u32 transparent = 0, opaque = 0;
        for (u32 r = 0; r < movie->GetFrameHeight(); ++r)
            for (u32 x = 0; x < movie->GetFrameWidth(); ++x) {
                const u8 alpha = movie->GetPixelBuffer()[r * pitch + x * 4 + 3];
                transparent += alpha == 0;
                opaque += alpha == 255;
            }
        return std::make_pair(transparent, opaque);
    };
    // A frame converted with the key on: the last one is uploaded a frame's time later, then the
    // next one is converted.
    auto nextFrame = [&] {
        Player().GetThread().RunOneFrame(0.05f);
        // Takes the waiting frame, which was converted under the previous key setting, and so
        // frees the buffer. Without it the pass below would have no room for a frame converted
        // with the new key.
        movie->GetTexture();
        // A failed ASSERT in here leaves only the lambda; the test itself carries on.
        ASSERT_FALSE(movie->IsFrameDecoded());
        Player().GetThread().RunOneFrame(0.05f);
        ASSERT_TRUE(movie->IsFrameDecoded());
    };
    const u32 area = movie->GetFrameWidth() * movie->GetFrameHeight();
    movie->EnableTransparentColorKey(exact);
    nextFrame();
    std::pair<u32, u32> counts = alphas();
    // The key colour comes from an earlier frame, so this one may hold no match at all. The count
    // therefore has an upper limit but no lower one.
    EXPECT_LT(counts.first, area / 2);
    EXPECT_EQ(counts.first + counts.second, area);
    for (u32 r = 0; r < movie->GetFrameHeight(); ++r)
        for (u32 x = 0; x < movie->GetFrameWidth(); ++x) {
            const u8* texel = movie->GetPixelBuffer() + r * pitch + x * 4;
            // All three channels have to match; a texel that differs in just one stays opaque.
            const bool match = texel[0] == exact.GetRed() && texel[1] == exact.GetGreen() && texel[2] == exact.GetBlue();
            ASSERT_EQ(texel[3], match ? 0 : 255) << r << " " << x;
        }
    // Grey with a tolerance of 255: 128 - 255 and 128 + 255 both pass the ends of the byte range,
    // so every colour matches.
    movie->EnableTransparentColorKey(GFXColor(0x808080FFu));
    nextFrame();
    EXPECT_EQ(alphas().first, area);
    movie->DisableTransparentColorKey();
    // No new frame is converted in between: switching the key off must itself make the buffer
    // opaque, outside the picture as well.
    for (u32 i = 3; i < movie->GetPixelBufferSize(); i += 4) ASSERT_EQ(movie->GetPixelBuffer()[i], 255) << i;
}

TEST_F(MOVMovieTest, OutsidePathsNeedAnOggExtension) {
    const std::string av = MovieFiles::Get().sAudioVideo;
    std::ifstream in(av, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same valid movie is written under each name, so a refusal can only come from the path.
    oFolder.WriteFile("a.ogg", bytes);
    oFolder.WriteFile("Clips/UPPER.OGG", bytes);
    oFolder.WriteFile("clip.ogv", bytes);
    struct Case {
        const char* szPath;
        bool bOpens;
        const char* szWarning;
    };
    // The names without a dot before the last letters are refused silently, "og" being shorter
    // than the extension itself. A different extension and a missing file each give a warning.
    const Case cases[] = {
        {"a.ogg", true, nullptr},
        {"Clips/UPPER.OGG", true, nullptr},
        {"og", false, nullptr},
        {"aogg", false, nullptr},
        {"a_ogg", false, nullptr},
        {"clip.ogv", false, "Error while opening movie 'clip.ogv' : unsupported file extension."},
        {"missing.ogg", false, "Error while opening movie 'missing.ogg'"},
    };
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szPath);
        // Cleared for each case, so that front() below is this case's own first warning.
        Warnings().clear();
        // A failed open must not leave its temporary resource behind, so the count has to return
        // to this value.
        const u32 before = factory->GetLoadedTemporaryResourceCount();
        MovieHolder movie(Player().OpenExternalMovie(String(c.szPath)));
        EXPECT_EQ(movie != nullptr, c.bOpens);
        if (movie) {
            EXPECT_EQ(movie->GetFrameWidth(), 320);
        } else {
            EXPECT_EQ(factory->GetLoadedTemporaryResourceCount(), before);
        }
        if (c.szWarning) {
            ASSERT_FALSE(Warnings().empty());
            // Only the first warning is compared; later ones in the same case are allowed.
            EXPECT_EQ(Warnings().front(), c.szWarning);
        } else if (!c.bOpens) {
            EXPECT_TRUE(Warnings().empty());
        }
    }
}

TEST_F(MOVMovieTest, BadFilesDoNotOpen) {
    const std::string av = MovieFiles::Get().sAudioVideo;
    std::ifstream in(av, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file with sound but no video, which must be refused although its data is valid.
    std::ifstream sineIn(MovieFiles::Get().sVorbisOnly, std::ios::binary);
    const std::string sine((std::istreambuf_iterator<char>(sineIn)), std::istreambuf_iterator<char>());
    struct Case {
        const char* szName;
        std::string sBytes;
    };
    const Case cases[] = {
        {"vorbis.ogg", sine},
        // Cut inside the header pages.
        {"cut.ogg", bytes.substr(0, 3000)},
        {"noise.ogg", std::string(5000, '\x5A')},
    };
    // Two outcomes pass: the open fails at once, or it returns a movie that waits for data and
    // then turns out unusable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const std::string path = oFolder.WriteFile(c.szName, c.sBytes);
        MovieHolder movie = OpenFile(path);
        // A file still streaming when it opened waits for more data, and fails once it is whole.
        if (movie) {
            movie->GetTexture();
            // The deadline uses real time, since the file is streamed in the background rather
            // than on the test's clock. Each round asks for the texture again so that the movie
            // can look at the data that has arrived.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < end && (movie->GetFlags() & MOVMovie::kFlagWaitingForData)) {
                usleep(1000);
                movie->GetTexture();
            }
            // Separates a movie that gave up from one still waiting when the 60 s ran out.
            EXPECT_FALSE(movie->GetFlags() & MOVMovie::kFlagWaitingForData);
            // A movie that failed after opening keeps a valid object, but has no texture, no size
            // and no sound.
            EXPECT_EQ(movie->GetTexture(), nullptr);
            EXPECT_EQ(movie->GetFrameWidth(), 0);
            EXPECT_FALSE(movie->HasAudio());
        }
    }
}

TEST_F(MOVMovieTest, MaterialsShowAMoviesTexture) {
    MovieHolder movie = OpenFile(MovieFiles::Get().sVideoOnly);
    ASSERT_TRUE(movie);
    GFXMaterial* material = nullptr;
    ASSERT_TRUE(GFXMaterial::Create(&material));
    // One movie serves both slots, so each must record the source for itself.
    material->SetEffectMap0Movie(movie.get());
    material->SetEffectMap1Movie(movie.get());
    for (GFXMaterial::Slot slot : {GFXMaterial::kSlotEffectMap0, GFXMaterial::kSlotEffectMap1}) {
        EXPECT_EQ(material->GetMapSourceType(slot), GFXMaterial::kTextureMapTypeMovie);
        EXPECT_EQ(material->GetMapSource(slot), movie.get());
    }
    // Drawing the material asks for the texture, which starts the movie.
    EXPECT_EQ(material->GetEffectMap0Texture(0.0f), movie->GetTexture());
    EXPECT_NE(material->GetEffectMap1Texture(0.0f), nullptr);
    EXPECT_FALSE(movie->GetFlags() & MOVMovie::kFlagPaused);
    // The device is given the same texture, sampled without mipmaps.
    u8 withoutMipmaps = 0;
    // The cast gives both sides the same pointer type, so the comparison is between addresses of
    // the same base object.
    EXPECT_EQ(GFXMaterialDescriber::GetInstance()->DescribeMapSource(GFXMaterial::kTextureMapTypeMovie, movie.get(), 0.0f,
                                                                     withoutMipmaps),
              static_cast<GFXRenderTexture*>(movie->GetTexture()));
    // The variable started at 0, so the 1 was written by the call.
    EXPECT_EQ(withoutMipmaps, 1);
    // Null empties this slot only. The other still refers to the movie when the material is
    // released.
    material->SetEffectMap0Movie(nullptr);
    EXPECT_EQ(material->GetMapSource(GFXMaterial::kSlotEffectMap0), nullptr);
    material->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
