// The "animation" package: its table, and one table of edge cases run through both twins on an
// object whose controller plays a bank built in memory (clip 0 "Stride" over key frames 2 to 12
// with the channels "Hips" and "Arm", clip 3 "Wave" over 0 to 4): layers out of range, clip changes,
// clamped levels, key-frame ranges moving the cursor, stored modes, the object channel's track
// flags, the clip queries and the defaults of handles that name no animated object.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/Animation/AnimControllerTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace AnimationPackageTest {

// Runs Lua statements against an animation controller and compares the text they leave in trace
// with literals, then reads the controller itself for what the getters do not show. SetUp builds
// two clips and their bank for each test, while ResetWalker gives the walker a fresh controller on
// that bank whenever a run needs the starting state. RunThrough selects a twin, names the objects
// for the statements and returns the trace. No frames are run here, so cursors and levels change
// only when a setter changes them.
class AIScriptAPI_AnimationTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Animation::oInstance);
        // The outermost keys of these channels give the clip its range, 2 to 12; a begin other
        // than 0 lets the cases tell a range taken from the clip from a layer's default of 0 to 1.
        ChannelKeys hips;
        hips.aTranslations = {{2, Vector3()}, {12, Vector3(0.0f, 0.0f, 1.0f)}};
        hips.aRotations = {{2, Quaternion()}, {12, Quaternion()}};
        ChannelKeys arm;
        arm.aRotations = {{2, Quaternion()}, {12, Quaternion()}};
        // Only a scale track, on a channel also called Arm: queries on clip 3 answer true for
        // track type 3 and false for type 2.
        ChannelKeys wave;
        wave.aScales = {{0, Vector3(1.0f, 1.0f, 1.0f)}, {4, Vector3(2.0f, 2.0f, 2.0f)}};
        AnimClip* stride = MakeClip(ClipChannels{{"Hips", hips}, {"Arm", arm}});
        AnimClip* waving = MakeClip("Arm", wave);
        // A fatal failure here skips the test body but TearDown still runs, which is why the
        // latter checks its pointers.
        ASSERT_TRUE(stride && waving);
        stride->SetName(String("Stride"));
        waving->SetName(String("Wave"));
        // The indices leave a gap, so 1, 5, 7 and 9 can serve as clips the bank does not have.
        pBank = MakeBank({{0, stride}, {3, waving}});
        // The bank keeps the clips alive from here on, so the creating references can go.
        stride->Release();
        waving->Release();
        ASSERT_NE(pBank, nullptr);
        pWalker = Add("walker");
        // No controller is made for this one: it is the N of the cases, an object that exists but
        // has nothing to animate it.
        Add("plain");
        ResetWalker();
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"animation"})));
        // The eight layers' values of a getter, separated by spaces.
        ASSERT_TRUE(
            RunCommand("function each ( f, h ) local s = '' for l = 0, 7 do "
                       "s = s .. ( l > 0 and ' ' or '' ) .. tostring ( f ( h, l ) ) end return s end"));
    }
    // The controller goes first because it plays the bank, then the test's reference to the bank,
    // and last what the base fixture set up. Either pointer may still be null when SetUp stopped
    // early.
    void TearDown() override {
        if (pWalker) pWalker->DestroyAnimController();
        if (pBank) pBank->Release();
        ObjectScriptFixture::TearDown();
    }
    // A new controller playing the bank: layer 0 on clip 0's range with its cursor at 2.
    void ResetWalker() {
        // Dropping the old controller is what clears the state: levels, modes, flags and clips set
        // by an earlier case go with it. Pointers taken from GetAnimController before this call
        // are stale afterwards.
        pWalker->DestroyAnimController();
        ASSERT_TRUE(pWalker->CreateAnimController());
        // Setting the bank gives layer 0 the range 2 to 12 and the cursor 2. The expected traces
        // count on the rest of the starting state too: layers 1 to 7 with clip 0, range 0 to 1 and
        // cursor 1, level 1 on layer 0 and 0 on the others, and speed 60, skeleton scale 1 and
        // mode 2 on all eight.
        pWalker->GetAnimController()->SetAnimBank(pBank);
    }
    // Statements run with A the package through one twin, W the walker and N an object without
    // controller; the trace they leave.
    std::string RunThrough(const char* twins, const std::string& statements) {
        // The global twins outlives a run, so it is assigned each time. This is EXPECT rather than
        // ASSERT because a function that returns a string cannot use the ASSERT macros.
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        // The locals and the statements form one chunk; a local does not reach another chunk, so
        // A, W and N have to be declared in front of each.
        return Run("local A, W, N = twins.animation, obj ( 'walker' ), obj ( 'plain' ) " + statements);
    }
    // The channel names of clip 0 in the order of their keys.
    static std::string StrideChannels() {
        // Keys are computed from the names and need not follow the alphabet, so the order is
        // worked out here with the same function instead of being written down.
        return AnimClip::ComputeChannelKey(String("Arm")) < AnimClip::ComputeChannelKey(String("Hips")) ? "Arm,Hips"
                                                                                                        : "Hips,Arm";
    }

    // Owned by the fixture: the reference from MakeBank is given back in TearDown.
    AnimBank* pBank = nullptr;
    Object* pWalker = nullptr;
};

TEST_F(AIScriptAPI_AnimationTest, PublishesItsRowsAndConstants) {
    // Track types run from 1 to 3, unlike the two mode groups, which start at 0; the edge cases
    // therefore use 0 and 4 as the nearest types outside the range.
    ExpectPackageShape(AIScriptAPI_Animation::oInstance, "animation",
                       {{"changeClip", "", "hObject, nBlendLayer, nClipIndex", 1},
                        {"setCurrentClip", "", "hObject, nBlendLayer, nClipIndex", 0, 0},
                        {"getCurrentClip", "nClipIndex", "hObject, nBlendLayer", 0},
                        {"setPlaybackSpeed", "", "hObject, nBlendLayer, nSpeed", 0},
                        {"getPlaybackSpeed", "nSpeed", "hObject, nBlendLayer", 0},
                        {"setPlaybackLevel", "", "hObject, nBlendLayer, nLevel, nFadeTime = 0.0", 0},
                        {"getPlaybackLevel", "nLevel", "hObject, nBlendLayer", 0},
                        {"setPlaybackKeyFrameBegin", "", "hObject, nBlendLayer, nKeyFrame", 0},
                        {"getPlaybackKeyFrameBegin", "nKeyFrame", "hObject, nBlendLayer", 0},
                        {"setPlaybackKeyFrameEnd", "", "hObject, nBlendLayer, nKeyFrame", 0},
                        {"getPlaybackKeyFrameEnd", "nKeyFrame", "hObject, nBlendLayer", 0},
                        {"setPlaybackMode", "", "hObject, nBlendLayer, kMode", 0},
                        {"getPlaybackMode", "kMode", "hObject, nBlendLayer", 0},
                        {"setPlaybackBlendMode", "", "hObject, nBlendLayer, kBlendMode", 0},
                        {"getPlaybackBlendMode", "kBlendMode", "hObject, nBlendLayer", 0},
                        {"setPlaybackCursor", "", "hObject, nBlendLayer, nCursor", 0},
                        {"getPlaybackCursor", "nValue", "hObject, nBlendLayer", 0},
                        {"matchPlaybackCursor", "", "hObject, nBlendLayer, nOtherBlendLayer", 0},
                        {"setSkeletonScale", "", "hObject, nBlendLayer, nScale", 0},
                        {"getSkeletonScale", "nScale", "hObject, nBlendLayer", 0},
                        {"setObjectChannel", "", "hObject, sChannel", 0},
                        {"setObjectChannelUseTrack", "", "hObject, kTrackType, bUse", 0},
                        {"getObjectChannelUseTrack", "bUse", "hObject, kTrackType", 0},
                        {"setObjectChannelUseTrackIncrementalUpdates", "", "hObject, kTrackType, bUse", 0},
                        {"getObjectChannelUseTrackIncrementalUpdates", "bUse", "hObject, kTrackType", 0},
                        {"setObjectChannelUseTrackFullPlaybackLevels", "", "hObject, kTrackType, bUse", 0},
                        {"getObjectChannelUseTrackFullPlaybackLevels", "bUse", "hObject, kTrackType", 0},
                        {"getClipKeyFrameRangeMin", "nKeyFrame", "hObject, nClipIndex", 0},
                        {"getClipKeyFrameRangeMax", "nKeyFrame", "hObject, nClipIndex", 0},
                        {"getClipChannelCount", "nClipCount", "hObject, nClipIndex", 0},
                        {"getClipChannelName", "sName", "hObject, nClipIndex, nChannelIndex", 0},
                        {"getClipChannelHasTrack", "bYes", "hObject, nClipIndex, nChannelIndex, kTrackType", 0},
                        {"getClipName", "sName", "hObject, nClipIndex", 0},
                        {"setPlaybackIgnoreNotAnimatedChannels", "", "hObject, nBlendLayer, bIgnore", 0},
                        {"getPlaybackIgnoreNotAnimatedChannels", "bIgnore", "hObject, nBlendLayer", 0},
                        {"setPlaybackIgnoreIfCursorOutOfRange", "", "hObject, nBlendLayer, bIgnore", 0},
                        {"getPlaybackIgnoreIfCursorOutOfRange", "bIgnore", "hObject, nBlendLayer", 0},
                        {"setPlaybackIgnoreJointsScaleTracks", "", "hObject, bIgnore", 0},
                        {"getPlaybackIgnoreJointsScaleTracks", "bIgnore", "hObject", 0},
                        {"enablePlayback", "", "hObject, bEnable", 0}},
                       {{"kPlaybackModeOnce", 0.0f, 0},
                        {"kPlaybackModeOnceReversed", 1.0f, 0},
                        {"kPlaybackModeLoop", 2.0f, 0},
                        {"kPlaybackModeLoopReversed", 3.0f, 0},
                        {"kPlaybackModeLoopMirrored", 4.0f, 0},
                        {"kPlaybackBlendModeDefault", 0.0f, 0},
                        {"kPlaybackBlendModeAdditive", 1.0f, 0},
                        {"kTrackTypeTranslation", 1.0f, 0},
                        {"kTrackTypeRotation", 2.0f, 0},
                        {"kTrackTypeScale", 3.0f, 0}});
    // The older name reaches scripts only: the native table has setCurrentClip alone.
    EXPECT_EQ(NativeTwinHarness::FindNative("animation.changeClip"), nullptr);
    // Finding this one shows that the null above comes from the missing name and not from a lookup
    // that finds nothing at all.
    EXPECT_NE(NativeTwinHarness::FindNative("animation.setCurrentClip"), nullptr);
}

// A case sets values, reads them back through the same twin and joins the answers with commas in
// trace. The case for layers out of range reads all eight layers with each, so a write that landed
// on a valid layer would show.
TEST_F(AIScriptAPI_AnimationTest, EdgeCasesThroughBothTwins) {
    // One run with its expected outcome. The trace is null where it depends on the order of the
    // channel keys and has to be put together at run time.
    struct Case {
        const char* szStatements;
        const char* szTrace;
        // The controller's flags afterwards.
        u32 iFlags;
    };
    const std::string channels = StrideChannels();
    // A layer number loses its fraction and keeps its low 8 bits, so 256.9 reads layer 0 and its
    // cursor 2. In the level case the fade over 2 seconds still reads 0 because no frame passes,
    // while 0.0000005 and -1 seconds give 0.25 and 0.75 at once. In the range case the cursor goes
    // from 5 to 8 with the begin and down to 6 with the end; on layer 1 a begin of 0 lies below
    // the cursor, which stays at 1.
    const Case cases[] = {
        // Layers 8 and -1 (255): no setter changes a layer; getters give the defaults, 256 is layer 0.
        {"for _, l in ipairs ( { 8, -1, 255 } ) do A.setPlaybackSpeed ( W, l, 5 ) A.setCurrentClip ( W, l, 3 ) "
         "A.setPlaybackLevel ( W, l, 0.5 ) A.setPlaybackCursor ( W, l, 7 ) A.setSkeletonScale ( W, l, 3 ) "
         "A.setPlaybackMode ( W, l, 0 ) A.setPlaybackKeyFrameBegin ( W, l, 9 ) A.matchPlaybackCursor ( W, l, 0 ) "
         "A.setPlaybackIgnoreNotAnimatedChannels ( W, l, false ) end "
         "trace = showAll ( each ( A.getPlaybackSpeed, W ), each ( A.getCurrentClip, W ), each ( A.getPlaybackLevel, W "
         "), "
         "each ( A.getPlaybackCursor, W ), each ( A.getSkeletonScale, W ), each ( A.getPlaybackMode, W ), "
         "each ( A.getPlaybackKeyFrameBegin, W ), each ( A.getPlaybackIgnoreNotAnimatedChannels, W ) )",
         "60 60 60 60 60 60 60 60,0 0 0 0 0 0 0 0,1 0 0 0 0 0 0 0,2 1 1 1 1 1 1 1,1 1 1 1 1 1 1 1,2 2 2 2 2 2 2 2,"
         "2 0 0 0 0 0 0 0,true true true true true true true true",
         0x04},
        {"trace = showAll ( A.getPlaybackSpeed ( W, 8 ), A.getSkeletonScale ( W, -1 ), A.getPlaybackCursor ( W, 8 ), "
         "A.getPlaybackKeyFrameEnd ( W, 255 ), A.getPlaybackIgnoreIfCursorOutOfRange ( W, 8 ), "
         "A.getPlaybackSpeed ( W, 256 ), A.getPlaybackCursor ( W, 256.9 ) )",
         "0,1,0,0,false,60,2", 0x04},
        // matchPlaybackCursor: nothing from a ninth layer, layer 0's cursor onto layer 1.
        {"A.matchPlaybackCursor ( W, 1, 8 ) local a = A.getPlaybackCursor ( W, 1 ) "
         "A.matchPlaybackCursor ( W, 1, 0 ) trace = showAll ( a, A.getPlaybackCursor ( W, 1 ) )",
         "1,2", 0x04},
        // The same clip again keeps the cursor and range; another one takes its range from its start.
        {"A.setPlaybackCursor ( W, 0, 7 ) A.setCurrentClip ( W, 0, 0 ) "
         "local a = showAll ( A.getPlaybackCursor ( W, 0 ), A.getPlaybackKeyFrameBegin ( W, 0 ), "
         "A.getPlaybackKeyFrameEnd ( W, 0 ) ) "
         "A.setCurrentClip ( W, 0, 3 ) trace = a .. ';' .. showAll ( A.getCurrentClip ( W, 0 ), A.getPlaybackCursor ( "
         "W, 0 ), "
         "A.getPlaybackKeyFrameBegin ( W, 0 ), A.getPlaybackKeyFrameEnd ( W, 0 ) )",
         "7,2,12;3,0,0,4", 0x04},
        // A clip the bank lacks is stored, the range and cursor kept; the setter takes all 32 bits.
        {"A.setPlaybackCursor ( W, 0, 7 ) A.setCurrentClip ( W, 0, 9 ) A.setCurrentClip ( W, 1, 259 ) "
         "trace = showAll ( A.getCurrentClip ( W, 0 ), A.getPlaybackCursor ( W, 0 ), A.getPlaybackKeyFrameBegin ( W, 0 "
         "), "
         "A.getPlaybackKeyFrameEnd ( W, 0 ), A.getCurrentClip ( W, 1 ), A.getPlaybackKeyFrameEnd ( W, 1 ) )",
         "9,7,2,12,259,1", 0x04},
        // Levels clamp to 0-1 (NaN 0); three arguments or a fade below a microsecond set at once; a
        // fade starts from the current level.
        {"local t = '' for _, v in ipairs ( { 2, -1, 3, 0 / 0 } ) do A.setPlaybackLevel ( W, 0, v ) "
         "t = t .. A.getPlaybackLevel ( W, 0 ) .. ',' end "
         "A.setPlaybackLevel ( W, 1, 0.5 ) A.setPlaybackLevel ( W, 2, 0.5, 2 ) A.setPlaybackLevel ( W, 3, 0.25, "
         "0.0000005 ) "
         "A.setPlaybackLevel ( W, 4, 0.75, -1 ) "
         "trace = t .. showAll ( A.getPlaybackLevel ( W, 1 ), A.getPlaybackLevel ( W, 2 ), "
         "A.getPlaybackLevel ( W, 3 ), A.getPlaybackLevel ( W, 4 ) )",
         "1,0,1,0,0.5,0,0.25,0.75", 0x04},
        // A begin above the cursor moves it up, an end below moves it down.
        {"A.setPlaybackCursor ( W, 0, 5 ) A.setPlaybackKeyFrameBegin ( W, 0, 8 ) local a = A.getPlaybackCursor ( W, 0 "
         ") "
         "A.setPlaybackKeyFrameEnd ( W, 0, 6 ) A.setPlaybackKeyFrameBegin ( W, 1, 0 ) "
         "trace = showAll ( a, A.getPlaybackCursor ( W, 0 ), A.getPlaybackKeyFrameBegin ( W, 0 ), "
         "A.getPlaybackKeyFrameEnd ( W, 0 ), A.getPlaybackCursor ( W, 1 ) )",
         "8,6,8,6,1", 0x04},
        // Modes keep the low 8 bits, unchecked; speeds and scales any value.
        {"A.setPlaybackMode ( W, 0, 9 ) A.setPlaybackMode ( W, 1, 258 ) A.setPlaybackBlendMode ( W, 0, -1 ) "
         "A.setPlaybackSpeed ( W, 0, -30 ) A.setSkeletonScale ( W, 0, -2 ) "
         "trace = showAll ( A.getPlaybackMode ( W, 0 ), A.getPlaybackMode ( W, 1 ), A.getPlaybackBlendMode ( W, 0 ), "
         "A.getPlaybackSpeed ( W, 0 ), A.getSkeletonScale ( W, 0 ) )",
         "9,2,255,-30,-2", 0x04},
        {"A.setPlaybackIgnoreNotAnimatedChannels ( W, 0, false ) A.setPlaybackIgnoreIfCursorOutOfRange ( W, 1, false ) "
         "trace = showAll ( A.getPlaybackIgnoreNotAnimatedChannels ( W, 0 ), A.getPlaybackIgnoreIfCursorOutOfRange ( "
         "W, 0 ), "
         "A.getPlaybackIgnoreIfCursorOutOfRange ( W, 1 ) )",
         "false,true,false", 0x04},
        // Track types: rotation unused sets flag 16; types 0 and 4 change nothing and read false.
        {"A.setObjectChannelUseTrack ( W, 2, false ) A.setObjectChannelUseTrack ( W, 4, false ) "
         "A.setObjectChannelUseTrack ( W, 0, false ) "
         "trace = showAll ( A.getObjectChannelUseTrack ( W, 1 ), A.getObjectChannelUseTrack ( W, 2 ), "
         "A.getObjectChannelUseTrack ( W, 3 ), A.getObjectChannelUseTrack ( W, 4 ), A.getObjectChannelUseTrack ( W, 0 "
         "), "
         "A.getObjectChannelUseTrack ( W, 258 ) )",
         "true,false,true,false,false,false", 0x14},
        {"A.setObjectChannelUseTrack ( W, 1, false ) A.setObjectChannelUseTrack ( W, 3, false ) "
         "A.setObjectChannelUseTrack ( W, 1, true ) trace = showAll ( A.getObjectChannelUseTrack ( W, 3 ) )",
         "false", 0x24},
        // Incremental updates and full levels are the translation track's alone.
        {"A.setObjectChannelUseTrackIncrementalUpdates ( W, 2, true ) A.setObjectChannelUseTrackFullPlaybackLevels ( "
         "W, 3, true ) "
         "trace = showAll ( A.getObjectChannelUseTrackIncrementalUpdates ( W, 2 ), "
         "A.getObjectChannelUseTrackFullPlaybackLevels ( W, 1 ) )",
         "false,false", 0x04},
        {"A.setObjectChannelUseTrackIncrementalUpdates ( W, 1, true ) A.setObjectChannelUseTrackFullPlaybackLevels ( "
         "W, 257, true ) "
         "trace = showAll ( A.getObjectChannelUseTrackIncrementalUpdates ( W, 1 ), "
         "A.getObjectChannelUseTrackFullPlaybackLevels ( W, 1 ), A.getObjectChannelUseTrackIncrementalUpdates ( W, 2 ) "
         ")",
         "true,true,false", 0xC4},
        {"A.setPlaybackIgnoreJointsScaleTracks ( W, true ) A.enablePlayback ( W, false ) "
         "trace = showAll ( A.getPlaybackIgnoreJointsScaleTracks ( W ) )",
         "true", 0x02},
        // Clips by the low 8 bits of the index (-253 is 3); channels in the order of their keys; bit
        // kTrackType modulo 32 of the mask (Hips has translation and rotation).
        {"trace = showAll ( A.getClipName ( W, 256 ), A.getClipName ( W, 259 ), A.getClipName ( W, -253 ), "
         "A.getClipName ( W, 5 ), A.getClipKeyFrameRangeMin ( W, 0 ), A.getClipKeyFrameRangeMax ( W, 0 ), "
         "A.getClipKeyFrameRangeMax ( W, 3 ), A.getClipChannelCount ( W, 0 ), A.getClipChannelCount ( W, 3 ), "
         "A.getClipChannelCount ( W, 1 ) )",
         "Stride,Wave,Wave,,2,12,4,2,1,0", 0x04},
        {"trace = showAll ( A.getClipChannelName ( W, 0, 0 ), A.getClipChannelName ( W, 0, 1 ), "
         "A.getClipChannelName ( W, 0, 2 ), A.getClipChannelName ( W, 5, 0 ), A.getClipChannelName ( W, 3, 0 ) )",
         nullptr, 0x04},
        {"local i = A.getClipChannelName ( W, 0, 0 ) == 'Hips' and 0 or 1 local t = '' "
         "for _, k in ipairs ( { 0, 1, 2, 3, 33, 17 } ) do t = t .. tostring ( A.getClipChannelHasTrack ( W, 0, i, k ) "
         ") .. ' ' end "
         "trace = t .. ',' .. showAll ( A.getClipChannelHasTrack ( W, 3, 0, 3 ), "
         "A.getClipChannelHasTrack ( W, 3, 0, 2 ), A.getClipChannelHasTrack ( W, 0, 2, 1 ), "
         "A.getClipChannelHasTrack ( W, 7, 0, 1 ) )",
         "false true true false true false ,true,false,false,false", 0x04},
        // No animated object: the defaults, nothing changed.
        {"for _, h in ipairs ( { N, handle ( 12345 ), scene ( ) } ) do A.setPlaybackSpeed ( h, 0, 5 ) A.enablePlayback "
         "( h, false ) end "
         "A.setPlaybackSpeed ( nil, 0, 5 ) A.enablePlayback ( nil, false ) "
         "trace = showAll ( A.getCurrentClip ( N, 0 ), A.getPlaybackSpeed ( nil, 0 ), A.getPlaybackLevel ( N, 0 ), "
         "A.getPlaybackKeyFrameBegin ( N, 0 ), A.getPlaybackMode ( scene ( ), 0 ), A.getPlaybackCursor ( N, 0 ), "
         "A.getSkeletonScale ( N, 0 ), A.getSkeletonScale ( handle ( 12345 ), 0 ), A.getObjectChannelUseTrack ( N, 1 "
         "), "
         "A.getObjectChannelUseTrackIncrementalUpdates ( N, 1 ), A.getPlaybackIgnoreJointsScaleTracks ( N ), "
         "A.getPlaybackIgnoreNotAnimatedChannels ( N, 0 ), A.getClipName ( N, 0 ), A.getClipChannelName ( N, 0, 0 ), "
         "A.getClipChannelCount ( nil, 0 ), A.getClipChannelHasTrack ( N, 0, 0, 1 ), A.getPlaybackSpeed ( W, 0 ) )",
         "0,0,0,0,0,0,1,1,false,false,false,false,,,0,false,60", 0x04},
    };
    // The five answers of the case without a literal: the two channels of clip 0, then two empty
    // names, for channel 2 and for the absent clip 5, and Arm from clip 3. With Hips first this
    // reads Hips,Arm,,,Arm.
    const std::string names = channels + ",,,Arm";
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            // Needed before each case and each twin: a speed of -30 or a begin of 8 left on layer
            // 0 would spoil later traces that expect 60 and 2.
            ResetWalker();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace ? c.szTrace : names)
                << twins << ": " << c.szStatements;
            // The flags catch side effects the trace does not report. A fresh controller has 0x04.
            // Turning rotation off adds 0x10 and gives 0x14; turning scale off adds 0x20 and gives
            // 0x24, while translation, turned off and on again, leaves nothing behind. Incremental
            // updates and full levels add 0xC0 between them, hence 0xC4. Ignoring joint scales and
            // disabling playback together turn 0x04 into 0x02.
            EXPECT_EQ(pWalker->GetAnimController()->GetFlags(), c.iFlags) << twins << ": " << c.szStatements;
        }
    }
}

// The older name changes the clip as setCurrentClip does (scripts alone have it).
TEST_F(AIScriptAPI_AnimationTest, ChangeClipIsSetCurrentClip) {
    std::string outcomes[2];
    const char* const names[2] = {"changeClip", "setCurrentClip"};
    for (int i = 0; i < 2; ++i) {
        ResetWalker();
        // The clip changes go through the global animation table; A serves only for the cursor and
        // the getters.
        const std::string call = std::string("animation.") + names[i];
        // Layer 0 gets the clip it already has, so its cursor stays at 7 and its end at 12. Layer
        // 1 takes clip 3 and its end of 4. Layer 2 stores clip 9, which the bank lacks, and keeps
        // the default end of 1. The call on layer 8 leaves all eight layers as they were.
        outcomes[i] = RunThrough(
            "scriptTwins", "A.setPlaybackCursor ( W, 0, 7 ) " + call + " ( W, 0, 0 ) " + call + " ( W, 1, 3 ) " + call +
                               " ( W, 2, 9 ) " + call + " ( W, 8, 3 ) " +
                               "trace = showAll ( A.getPlaybackCursor ( W, 0 ), each ( A.getCurrentClip, W ), "
                               "each ( A.getPlaybackKeyFrameEnd, W ) )");
    }
    // The literal guards against both names failing alike, which the comparison below would let
    // through on its own.
    EXPECT_EQ(outcomes[0], "7,0 3 9 0 0 0 0 0,12 4 1 1 1 1 1 1");
    EXPECT_EQ(outcomes[1], outcomes[0]);
}

// The object channel keeps the name and its CRC-32; nil and "" clear both.
TEST_F(AIScriptAPI_AnimationTest, TheObjectChannelKeepsItsNameAndKey) {
    for (const char* twins : PackageTwins::kTwins) {
        ResetWalker();
        // Taken after the reset, which replaces the controller; a pointer from the pass before
        // would dangle.
        const AnimController* controller = pWalker->GetAnimController();
        // The trace is not used: the published rows have no getter for the object channel's name,
        // so the controller is read directly.
        RunThrough(twins, "A.setObjectChannel ( W, 'Hips' )");
        EXPECT_STREQ(controller->GetObjectChannelName().GetText(), "Hips") << twins;
        EXPECT_EQ(controller->GetObjectChannelKey(), Crc32::Compute(4, reinterpret_cast<const u8*>("Hips"), 0))
            << twins;
        // Hips is still set at this point, so the empty name and the zero key come from this call
        // and not from the reset.
        RunThrough(twins, "A.setObjectChannel ( W, nil )");
        EXPECT_STREQ(controller->GetObjectChannelName().GetText(), "") << twins;
        EXPECT_EQ(controller->GetObjectChannelKey(), 0u) << twins;
        // A number is taken as its text. The second call names an object without a controller and
        // must not touch the walker's channel.
        RunThrough(twins, "A.setObjectChannel ( W, 12 ) A.setObjectChannel ( N, 'Arm' )");
        EXPECT_STREQ(controller->GetObjectChannelName().GetText(), "12") << twins;
        RunThrough(twins, "A.setObjectChannel ( W, '' )");
        EXPECT_EQ(controller->GetObjectChannelKey(), 0u) << twins;
    }
}

}  // namespace AnimationPackageTest
