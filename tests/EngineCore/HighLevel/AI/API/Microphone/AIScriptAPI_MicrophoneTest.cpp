// The "microphone" package through both twins on the kernel's sound device over a back end with a
// fake capture: capture rates, spectrum widths and levels, the current user's diffusion list, and
// a sox-made 1 kHz tone captured, analysed and recorded into the cache (ogginfo and oggdec check
// the file).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPIMicrophone.h"
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPI_Microphone.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/XML/XMLRecordingCache.h"
#include "tests/EngineCore/LowLevel/Sound/SNDStreamTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/EngineCore/LowLevel/Sound/StreamAudioBackend.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace MicrophoneTest {

// One script run and the trace it must leave. The statements run behind the line that RunThrough
// puts in front, so they can use M for the twin under test.
struct Case {
    std::string sStatements;
    std::string sTrace;
};

// The device belongs to the kernel and outlives a script run, while the back end and the cache
// belong to the fixture. A test can therefore start something in one script, feed a block from C++
// and look at the result in a second script.
class AIScriptAPI_MicrophoneTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Microphone::oInstance);
        // The spectrum tests build and read their tables in the script itself, so the table
        // package must be there besides the one under test.
        Expose(AIScriptAPI_Table::oInstance);
        pDevice = Kernel::GetInstance()->GetSNDDevice();
        // The tests use pDevice without a check of their own; a fatal failure here keeps their
        // bodies from running.
        ASSERT_NE(pDevice, nullptr);
        // The fake back end goes in before Init, so the device starts on it; CaptureFrame later
        // feeds this same object.
        ASSERT_TRUE(pDevice->SetBackend(&oBackend));
        ASSERT_TRUE(pDevice->Init());
        oCache.Install(oFolder.GetPath());
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"microphone"})));
        ResetUser();
    }
    void TearDown() override {
        oCache.Uninstall();
        // TearDown also runs when SetUp stopped at a failed assertion, hence the test for a game
        // before its players are dropped.
        if (Game* game = Kernel::GetInstance()->GetCurrentGame()) game->DestroyAllPlayers();
        NativeTwinHarness::TearDown();
    }
    // The diffusion list is held by the player, so replacing the default player by a new one is
    // what empties it between cases.
    static void ResetUser() {
        Game* game = Kernel::GetInstance()->GetCurrentGame();
        game->DestroyAllPlayers();
        ASSERT_NE(game->CreatePlayer(game->GetDefaultPlayerID(), Object::kRuntimeIDFlag, Object::kRuntimeIDFlag),
                  nullptr);
    }
    // The device back to its start: no recording, no analyser, capture off, default settings.
    void ResetDevice() {
        // A recording still running is ended first, which can store a file in the cache. Tests
        // that look at the cache therefore clear aFiles after calling this, not before.
        pDevice->StopRecording();
        pDevice->EnableAudioCaptureSpectrumAnalyzer(false);
        pDevice->EnableAudioCapture(false);
        // The tone test sets no rate of its own and relies on this default for its 11025 Hz
        // samples.
        pDevice->SetAudioCaptureFrequency(SNDDevice::kDefaultCaptureFrequency);
        pDevice->SetAudioCaptureSpectrumLevelCount(256);
    }
    // The twin is chosen by name through the global twins, set in a command of its own; M is local
    // to the one run that follows. Settings of the device and entries in the list stay from one
    // call to the next unless the test resets them.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local M = twins.microphone " + statements);
    }
    // Each case through each twin, from a fresh device and user.
    void ExpectCases(const std::vector<Case>& cases) {
        for (const char* twins : PackageTwins::kTwins) {
            for (const Case& c : cases) {
                // Both resets come before each case, because a width, an analyser or a list entry
                // left by the previous case would change the next trace.
                ResetDevice();
                ResetUser();
                EXPECT_EQ(RunThrough(twins, c.sStatements), c.sTrace) << twins << ": " << c.sStatements;
            }
        }
    }
    // One captured block, taken by the device's next frame.
    void CaptureFrame(const std::string& bytes) {
        // Queued bytes reach the analyser and the recording only through the device's Update, so
        // each call makes exactly one block and one frame.
        oBackend.QueueCapture(bytes);
        pDevice->Update(Vector3(), Vector3(0, 0, -1), Vector3(0, 1, 0));
    }

    // The cache's name of a recording: the file name with the music extension, in the cache's
    // folder of musics.
    static std::string CacheName(const char* file) {
        // The caller adds the extension: a script that records 'take' is looked up here as
        // take.mus.
        return Kernel::BuildCompleteFileNameForCaching(String(file)).GetText();
    }

    StreamAudioBackend oBackend;
    SNDDevice* pDevice = nullptr;
    XMLRecordingCache oCache;
};

// A plain TEST, since comparing the table needs neither a device nor a player. The empty last list
// says that the package publishes no constants.
TEST(AIScriptAPI_MicrophoneShapeTest, RowsInTheirOrder) {
    // stopDiffusion shares stopRecording's operation, not its binding.
    ExpectPackageShape(AIScriptAPI_Microphone::oInstance, "microphone",
                       {{"setRate", "", "nRate", 0},
                        {"enable", "bOK", "bEnable", 0},
                        {"getActivityLevel", "nLevel", "", 0},
                        {"enableSpectrumAnalyzer", "bOK", "bEnable", 0},
                        {"setSpectrumWidth", "", "nWidth", 0},
                        {"getSpectrumWidth", "nWidth", "", 0},
                        {"getSpectrumLevels", "bOK", "tSpectrum", 0},
                        {"setRecordingQuality", "", "nQuality", 0},
                        {"startRecordingAsMusic", "bOK", "sMusicName", 0},
                        {"stopRecording", "", "", 0},
                        {"startDiffusion", "bOK", "", 0},
                        {"stopDiffusion", "", "", 0},
                        {"addUserToDiffusionList", "bOK", "nUserID", 0},
                        {"removeUserFromDiffusionList", "", "nUserID", 0},
                        {"isUserInDiffusionList", "bYes", "nUserID", 0},
                        {"emptyDiffusionList", "", "", 0},
                        {"getDiffusionListUserCount", "nCount", "", 0},
                        {"getDiffusionListUserIDAt", "nUserID", "nIndex", 0}},
                       {});
}

TEST_F(AIScriptAPI_MicrophoneTest, RatesGoToTheLadderOfSupportedOnes) {
    // 30000 lies between 22050 and 44100 and gives 22050; 16000 gives 11025 in the same way. 4000
    // and 100 are raised to 5000, and 100000 is cut to 44100. -1 ends at the top like a huge
    // number, and the quoted rate is a Lua string that must work as a number.
    const struct {
        const char* szRate;
        u32 iRate;
    } cases[] = {{"30000", 22050}, {"16000", 11025}, {"4000", 5000},     {"100", 5000},
                 {"100000", 44100}, {"8000", 8000},  {"-1", 44100},     {"'22050'", 22050}};
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& c : cases) {
            ResetDevice();
            RunThrough(twins, std::string("M.setRate ( ") + c.szRate + " )");
            // The package has no row that reads the rate back, so it is checked on the device.
            EXPECT_EQ(pDevice->GetAudioCaptureFrequency(), c.iRate) << twins << ": " << c.szRate;
        }
    }
}

TEST_F(AIScriptAPI_MicrophoneTest, WidthsRoundToTheNearerPowerOfTwoUpTo256) {
    std::vector<Case> cases;
    // A width exactly halfway goes down: 3 gives 2, 6 gives 4, 12 gives 8. Past halfway it goes
    // up: 7 gives 8, 13 gives 16, and 100, above 96, gives 128. 400 is nearer to 512 but stops at
    // the cap of 256, where -1 and 2147483648 end too. 0 gives 2, although 1 stays 1.
    const char* widths[][2] = {{"0", "2"},    {"1", "1"},     {"3", "2"},      {"6", "4"},   {"7", "8"},
                               {"12", "8"},   {"13", "16"},   {"100", "128"},  {"64", "64"}, {"300", "256"},
                               {"400", "256"}, {"1000", "256"}, {"-1", "256"}, {"2147483648", "256"}};
    for (const auto& w : widths)
        cases.push_back({std::string("M.setSpectrumWidth ( ") + w[0] + " ) trace = M.getSpectrumWidth ( )", w[1]});
    ExpectCases(cases);
}

TEST_F(AIScriptAPI_MicrophoneTest, SpectrumLevelsAreAppendedOnlyWithTheAnalyserAndATable) {
    // In the second case the table grows from 3 to 3 + 8 = 11 and then to 19. Index 2 still holds
    // 'c' and index 3 is the first level, 0 because nothing was captured. The last case shows that
    // enableSpectrumAnalyzer returns success and not the new state: switching off gives true as
    // well.
    ExpectCases({
        // The analyser off: the table is left alone.
        {"local t = table.newInstance ( ) table.add ( t, 1 )\n"
         "trace = showAll ( M.getSpectrumLevels ( t ), table.getSize ( t ) )",
         "false,1"},
        // Appended after what the table holds, twice the width after two reads.
        {"M.enableSpectrumAnalyzer ( true ) M.setSpectrumWidth ( 8 )\n"
         "local t = table.newInstance ( ) table.add ( t, 'a' ) table.add ( t, 'b' ) table.add ( t, 'c' )\n"
         "local a = M.getSpectrumLevels ( t ) local n = table.getSize ( t )\n"
         "local b = M.getSpectrumLevels ( t )\n"
         "trace = showAll ( a, n, b, table.getSize ( t ), table.getAt ( t, 2 ), table.getAt ( t, 3 ) )",
         "true,11,true,19,c,0"},
        // No table: nil, a number, a handle of another kind.
        {"M.enableSpectrumAnalyzer ( true )\n"
         "trace = showAll ( M.getSpectrumLevels ( ), M.getSpectrumLevels ( 3 ), M.getSpectrumLevels ( application ) )",
         "false,false,false"},
        {"trace = showAll ( M.enableSpectrumAnalyzer ( true ), M.enableSpectrumAnalyzer ( false ),\n"
         " M.getSpectrumLevels ( table.newInstance ( ) ), M.getActivityLevel ( ) )",
         "true,true,false,0"},
    });
}

TEST_F(AIScriptAPI_MicrophoneTest, TheDiffusionListIsTheCurrentUsers) {
    // Adding 7 a second time returns true but makes no second entry, so the count is 2. Entries
    // keep their order, and removing 7 moves 9 down to index 0. An index at the count or below
    // zero gives nil.
    ExpectCases({
        {"trace = showAll ( M.addUserToDiffusionList ( 7 ), M.addUserToDiffusionList ( 7 ),\n"
         " M.addUserToDiffusionList ( 9 ), M.getDiffusionListUserCount ( ) )",
         "true,true,true,2"},
        {"M.addUserToDiffusionList ( 7 ) M.addUserToDiffusionList ( 9 )\n"
         "trace = showAll ( M.getDiffusionListUserIDAt ( 0 ), M.getDiffusionListUserIDAt ( 1 ),\n"
         " M.getDiffusionListUserIDAt ( 2 ), M.getDiffusionListUserIDAt ( -1 ),\n"
         " M.isUserInDiffusionList ( 9 ), M.isUserInDiffusionList ( 8 ) )",
         "7,9,nil,nil,true,false"},
        {"M.addUserToDiffusionList ( 7 ) M.addUserToDiffusionList ( 9 ) M.removeUserFromDiffusionList ( 7 )\n"
         "local a = showAll ( M.getDiffusionListUserCount ( ), M.getDiffusionListUserIDAt ( 0 ) )\n"
         "M.emptyDiffusionList ( ) trace = a .. ';' .. M.getDiffusionListUserCount ( )",
         "1,9;0"},
    });
    // The list is the current user's own.
    ASSERT_EQ(RunThrough("scriptTwins", "M.addUserToDiffusionList ( 16777215 )"), "");
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    const GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
    // The last case emptied its list and no reset followed, so the one entry is the ID just added.
    // 16777215 is 2^24 - 1, which even a single-precision number holds exactly, so it must arrive
    // unchanged.
    ASSERT_EQ(user->GetSoundDiffusionList().GetCount(), 1u);
    EXPECT_EQ(user->GetSoundDiffusionList()[0], 16777215u);

    // Without a current user every call gives its default.
    for (const char* twins : PackageTwins::kTwins) {
        // No ResetUser follows, so the script runs with no player at all; the remove and empty
        // calls come first to show that they do no harm then.
        game->DestroyAllPlayers();
        EXPECT_EQ(RunThrough(twins, "M.removeUserFromDiffusionList ( 1 ) M.emptyDiffusionList ( )\n"
                                    "trace = showAll ( M.addUserToDiffusionList ( 1 ), M.isUserInDiffusionList ( 1 ),\n"
                                    " M.getDiffusionListUserCount ( ), M.getDiffusionListUserIDAt ( 0 ) )"),
                  "false,false,0,nil")
            << twins;
    }
}

// The energy of a frequency in 16-bit samples (one DFT bin at that frequency).
double Energy(const std::vector<s16>& samples, double hertz, double rate) {
    // The samples are correlated with a cosine and a sine of the frequency; the sum of both
    // squares does not depend on the tone's phase.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        re += samples[i] * std::cos(2.0 * M_PI * hertz * i / rate);
        im += samples[i] * std::sin(2.0 * M_PI * hertz * i / rate);
    }
    // The samples must not be empty, as this divides by their count. The value still grows with
    // the length, so compare only results from the same samples.
    return (re * re + im * im) / samples.size();
}

TEST_F(AIScriptAPI_MicrophoneTest, AToneIsAnalysedAndRecordedIntoTheCache) {
    // One second of a 1 kHz tone at the capture rate, from sox, as the microphone would give it.
    std::vector<unsigned char> raw;
    ASSERT_TRUE(RunTool("sox -n -r 11025 -b 16 -c 1 -e signed-integer -L -t raw - synth 1 sine 1000 vol 0.5", {}, raw));
    // One second is 11025 samples of 2 bytes, 22050 bytes in all.
    ASSERT_EQ(raw.size(), 22050u);
    const std::string tone(raw.begin(), raw.end());

    for (const char* twins : PackageTwins::kTwins) {
        ResetDevice();
        oCache.aFiles.clear();
        // Only one recording can run: while 'take' does, a second music and a diffusion are both
        // refused.
        ASSERT_EQ(RunThrough(twins, "trace = showAll ( M.enable ( true ), M.enableSpectrumAnalyzer ( true ),\n"
                                    " M.startRecordingAsMusic ( 'take' ), M.startRecordingAsMusic ( 'again' ),\n"
                                    " M.startDiffusion ( ) ) M.setSpectrumWidth ( 64 )"),
                  "true,true,true,false,false")
            << twins;
        // Chunks of 2048 samples: each analysed over 1024 of them.
        for (size_t at = 0; at < tone.size(); at += 4096) CaptureFrame(tone.substr(at, 4096));

        // 512 values of 11025 / 1024 Hz each, in groups of 512 / 65 + 1 = 8; the first group is
        // dropped: 1 kHz is value 92.9, in group 11, level 10.
        EXPECT_EQ(RunThrough(twins, "local t = table.newInstance ( ) M.getSpectrumLevels ( t )\n"
                                    "local best = 0\n"
                                    "for i = 1, table.getSize ( t ) - 1 do\n"
                                    " if table.getAt ( t, i ) > table.getAt ( t, best ) then best = i end\n"
                                    "end\n"
                                    "trace = showAll ( table.getSize ( t ), best, M.getActivityLevel ( ) > 0.45 )"),
                  "64,10,true")
            << twins;

        // stopDiffusion ends the music recording as stopRecording does.
        EXPECT_EQ(RunThrough(twins, "M.stopDiffusion ( ) trace = showAll ( M.startRecordingAsMusic ( 'next' ) )"),
                  "true")
            << twins;
        // Ends 'next', which was started only to show that stopDiffusion had freed the recorder.
        pDevice->StopRecording();
        const std::string take = CacheName("take.mus");
        ASSERT_EQ(oCache.aFiles.count(take), 1u) << twins << ": " << take;
        // The command-line tools read a file from disk, so the cached bytes are written to the
        // test's folder first.
        const std::string path = oFolder.WriteFile("take.ogg", oCache.aFiles[take]);
        std::string info;
        ASSERT_TRUE(RunToolText("ogginfo " + path, info)) << info;
        const std::string& bytes = oCache.aFiles[take];
        const std::vector<unsigned char> pcm = DecodeWithOggdec(std::vector<unsigned char>(bytes.begin(), bytes.end()));
        const std::vector<s16> decoded = PCMSamples(pcm.data(), static_cast<u32>(pcm.size()));
        // The whole captured second must be in the file, not just its complete chunks.
        ASSERT_GE(decoded.size(), 11025u) << twins;
        const double at1k = Energy(decoded, 1000, 11025);
        // 500 and 2000 Hz are where the tone would turn up if samples had been doubled or every
        // other one dropped. A factor of 100 in energy is 20 dB, which leaves room for the loss of
        // the encoding.
        EXPECT_GT(at1k, 100 * Energy(decoded, 500, 11025)) << twins;
        EXPECT_GT(at1k, 100 * Energy(decoded, 2000, 11025)) << twins;
    }
}

TEST_F(AIScriptAPI_MicrophoneTest, CaptureOffDuringARecordingEndsItFirst) {
    for (const char* twins : PackageTwins::kTwins) {
        ResetDevice();
        oCache.aFiles.clear();
        ASSERT_EQ(RunThrough(twins, "trace = showAll ( M.enable ( true ), M.startRecordingAsMusic ( 'cut' ) )"),
                  "true,true");
        CaptureFrame(PCMBytes(Tone(440, 11025, 8000, 2048)));
        // startDiffusion is refused while a music is recorded, so its true here proves that
        // switching capture off had already ended 'cut'. The closing stopRecording then ends the
        // diffusion.
        EXPECT_EQ(RunThrough(twins, "trace = showAll ( M.enable ( false ), M.startDiffusion ( ) ) M.stopRecording ( )"),
                  "true,true")
            << twins;
        EXPECT_EQ(oCache.aFiles.count(CacheName("cut.mus")), 1u) << twins;
        EXPECT_FALSE(pDevice->IsRecording());
    }
}

// A recording's name is a cache file name: one that would leave the cache stores nothing.
TEST_F(AIScriptAPI_MicrophoneTest, ARecordingNameCannotLeaveTheCache) {
    // One name climbs out directly, one is an absolute path, and one enters a folder first and
    // then climbs two levels.
    for (const char* name : {"../escape", "/tmp/escape", "a/../../escape"}) {
        for (const char* twins : PackageTwins::kTwins) {
            ResetDevice();
            oCache.aFiles.clear();
            // Starting succeeds even with such a name; the refusal shows only in what is stored.
            ASSERT_EQ(RunThrough(twins, std::string("trace = showAll ( M.enable ( true ), M.startRecordingAsMusic ( '") +
                                            name + "' ) )"),
                      "true,true");
            // With a block captured, an empty cache cannot come from a recording that had nothing
            // in it.
            CaptureFrame(PCMBytes(Tone(440, 11025, 8000, 2048)));
            RunThrough(twins, "M.stopRecording ( )");
            EXPECT_TRUE(oCache.aFiles.empty()) << twins << ": " << name;
            EXPECT_FALSE(pDevice->IsRecording());
        }
    }
}

}  // namespace MicrophoneTest
