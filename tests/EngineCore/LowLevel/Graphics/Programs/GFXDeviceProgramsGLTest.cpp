// The device's programs on llvmpipe: compilation and its log lines, the caches and what the
// current context binds, failed-program memory, destruction, the reload budget, context loss and
// the dumps; the native-limit checks through the recording driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXDeviceProgramTexts.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/RecordingGLDriver.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::MatchesWithNumbers;

// Checks how a device turns assembly program texts into driver programs and keeps them. The
// fixture gives the device a text source that counts its requests; set-up calls ask it for a text
// by identifier, compile it, keep the result in a cache per program kind and put a pointer to its
// name into the current context. The tests then read the caches, the log, the statistics, the
// device memory count and the driver's own state. Counters run on within a test, so several checks
// compare with a value taken just before, and the order of calls inside a test matters.
const char* const kVertexText =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";
const char* const kFragmentText =
    "!!ARBfp1.0\n"
    "TEMP r0;\n"
    "MUL r0, fragment.color, {0.5, 0.5, 0.5, 1.0};\n"
    "MOV result.color, r0;\n"
    "END\n";
// The planted errors: attribute and texture coordinate indices beyond the driver's.
const char* const kBadVertexText =
    "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, vertex.attrib[99];\nEND\n";
const char* const kBadFragmentText = "!!ARBfp1.0\nMOV result.color, fragment.texcoord[99];\nEND\n";

// Program texts by identifier, counting the requests; identifiers without a text give none.
class ProgramTexts : public GFXDeviceProgramTexts {
public:
    // The matrix count is set to 2 before the lookup, so it is given for unknown identifiers too.
    // The same 2 comes back as nSkinMatrices and as Mat:2 in the log line.
    const char* GetGenericVertexProgramText(u64 id, u16& skinMatrices) override {
        skinMatrices = 2;
        return Get(oGenericVertex, id);
    }
    const char* GetGenericFragmentProgramText(u64 id) override { return Get(oGenericFragment, id); }
    const char* GetSpecialVertexProgramText(u64 id) override { return Get(oSpecialVertex, id); }
    const char* GetSpecialFragmentProgramText(u64 id) override { return Get(oSpecialFragment, id); }

    // The maps hold bare pointers, so a text must outlive its entry; the string constants do. An
    // entry with an empty text differs from a missing entry: the first gives a pointer to "", the
    // second gives null.
    std::map<u64, const char*> oGenericVertex, oGenericFragment, oSpecialVertex, oSpecialFragment;
    int iRequests = 0;
    // Slept in each request.
    int iDelayMilliseconds = 0;

private:
    // Requests are counted before the lookup, so misses count as well. The sleep happens inside
    // the request, which makes it part of the time the device spends on making a program; the
    // reload budget test depends on that.
    const char* Get(const std::map<u64, const char*>& texts, u64 id) {
        ++iRequests;
        if (iDelayMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(iDelayMilliseconds));
        const auto found = texts.find(id);
        return found == texts.end() ? nullptr : found->second;
    }
};

// The device, the log and the GL context come from the base fixture. The text source is a member
// of this class and so is destroyed before the base's members, which is why TearDown takes it away
// from the device first.
class DevicePrograms : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        oDevice.SetProgramTexts(&oTexts);
        oTexts.oGenericVertex = {{kVertexId, kVertexText}, {kBadId, kBadVertexText}};
        oTexts.oGenericFragment = {{kFragmentId, kFragmentText}, {kBadId, kBadFragmentText}};
        // Special identifier 7 has a good text in both stages, 1 has an empty vertex text and 8 a
        // fragment text that fails. The pair 7, 7 therefore succeeds and 7, 8 fails in the
        // fragment stage alone.
        oTexts.oSpecialVertex = {{7, kVertexText}, {1, ""}};
        oTexts.oSpecialFragment = {{7, kFragmentText}, {8, kBadFragmentText}};
    }
    void TearDown() override { oDevice.SetProgramTexts(nullptr); }

    GFXDeviceContext& Context() { return *GFXDeviceContext::GetCurrent(); }
    static u32 NameOf(GFXHardwareHandle handle) { return GFXDeviceGL_GetGLName(handle); }
    // Counts the lines that begin with start. A line shorter than start compares unequal and is
    // not counted, and each match adds the comparison's true as 1.
    u32 CountLines(const std::string& start) const {
        u32 count = 0;
        for (const std::string& line : oLog.Get()) count += line.compare(0, start.size(), start) == 0;
        return count;
    }

    // Bits 3 and 4 hold the directional light count, here 0x18 >> 3 = 3, and bit 32 adds one point
    // light. The high word is not zero, so a key cut to 32 bits would show in the printed names.
    static constexpr u64 kVertexId = 0x0000000100000018ull;
    static constexpr u64 kFragmentId = 0x0000000000000101ull;
    static constexpr u64 kBadId = 0x42ull;
    ProgramTexts oTexts;
};

// Compiles straight into local structures, past the caches, so the test has to destroy both
// handles itself.
TEST_F(DevicePrograms, AGoodProgramCompilesWithoutErrorPositionAndWithItsStatistics) {
    GFXDevice::VertexProgram vertex = {};
    ASSERT_TRUE(oDevice.CompileVertexProgram(vertex, kVertexText, nullptr));
    GLint position = 0;
    // The ARB program extensions report -1 as the error position after a load that succeeded.
    glDriver.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    EXPECT_EQ(position, -1);
    ASSERT_NE(vertex.hHandle, 0u);
    EXPECT_NE(NameOf(vertex.hHandle), 0u);
    // Four DP4 and two MOV make 6 instructions; vertex.position and vertex.color are the 2
    // attributes.
    EXPECT_EQ(vertex.nInstructions, 6);
    EXPECT_EQ(vertex.nAttributes, 2);
    EXPECT_EQ(vertex.iLength, std::strlen(kVertexText));

    GFXDevice::FragmentProgram fragment = {};
    ASSERT_TRUE(oDevice.CompileFragmentProgram(fragment, kFragmentText, nullptr));
    // MUL and MOV are the 2 ALU instructions, r0 is the one temporary, and no texture is sampled.
    EXPECT_EQ(fragment.nALUInstructions, 2);
    EXPECT_EQ(fragment.nTexInstructions, 0);
    EXPECT_EQ(fragment.nTemporaries, 1);
    EXPECT_EQ(fragment.iLength, std::strlen(kFragmentText));
    EXPECT_TRUE(oLog.Get().empty());
    // Nothing stays bound, and both compilations are counted.
    GLint bound = -1;
    // The variable starts at -1, so a query that wrote nothing would fail the check instead of
    // passing as unbound.
    glDriver.glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(oDevice.oStatistics.iCompiledPrograms, 2u);
    EXPECT_GT(oDevice.oStatistics.fCompileSeconds, 0.0f);
    EXPECT_TRUE(oDevice.DestroyVertexProgram(vertex.hHandle));
    EXPECT_TRUE(oDevice.DestroyFragmentProgram(fragment.hHandle));
    // Handle 0 stands for no program, and destroying it reports false.
    EXPECT_FALSE(oDevice.DestroyVertexProgram(0));
}

TEST_F(DevicePrograms, APlantedErrorIsReportedAtItsPosition) {
    struct Case {
        bool bFragment;
        const char* szText;
        // Where the driver's message puts the error: the planted line.
        const char* szWhere;
        const char* szPrefix;
    };
    const Case cases[] = {
        {false, kBadVertexText, "\"line 3, char ", "1:Vertex Program Compilation error (00000000) : \""},
        {true, kBadFragmentText, "\"line 2, char ", "2:Fragment Program Compilation error (00000000) : \""},
    };
    for (const Case& c : cases) {
        oLog.Clear();
        GFXDevice::VertexProgram vertex = {};
        GFXDevice::FragmentProgram fragment = {};
        const bool compiled = c.bFragment ? oDevice.CompileFragmentProgram(fragment, c.szText, nullptr)
                                          : oDevice.CompileVertexProgram(vertex, c.szText, nullptr);
        EXPECT_FALSE(compiled);
        EXPECT_EQ(vertex.hHandle, 0u);
        EXPECT_EQ(fragment.hHandle, 0u);
        GLint position = -1;
        glDriver.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        // The error position is an offset into the text, so it has to lie after the first
        // character and before the end.
        EXPECT_GT(position, 0);
        EXPECT_LT(position, static_cast<GLint>(std::strlen(c.szText)));
        ASSERT_EQ(oLog.Get().size(), 1u) << c.szText;
        const std::string line = oLog.Get()[0];
        EXPECT_EQ(line.compare(0, std::strlen(c.szPrefix), c.szPrefix), 0) << line;
        // The prefix ends with the quote that opens the driver's message and szWhere begins with
        // that same quote. The two overlap by one character, hence the length minus 1.
        EXPECT_EQ(line.find(c.szWhere), std::strlen(c.szPrefix) - 1) << line;
        // The number in the closing part is the driver's error position, the offset read above,
        // and not the line number that the driver's message itself gives.
        const std::string end = "\" (line " + std::to_string(position) + ")";
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    }
    // Failed compilations count as well: one vertex and one fragment attempt give 2.
    EXPECT_EQ(oDevice.oStatistics.iCompiledPrograms, 2u);
}

TEST_F(DevicePrograms, GenericProgramsAreMadeOnceAndBoundToTheContext) {
    // Taken before any program exists. Each cached program adds the length of its text to this
    // figure, and destroying the programs has to bring it back exactly.
    const u32 deviceBytes = Memory::GetDeviceAllocSize();
    ASSERT_TRUE(oDevice.oInput.bProgrammableVertex && oDevice.oInput.bProgrammableFragment);
    ASSERT_TRUE(oDevice.SetupGenericLinkedProgram(kVertexId, kFragmentId));
    ASSERT_EQ(oDevice.oGenericVertexPrograms.GetCount(), 1u);
    ASSERT_EQ(oDevice.oGenericFragmentPrograms.GetCount(), 1u);
    const GFXDevice::VertexProgram& vertex = oDevice.oGenericVertexPrograms.GetValueAt(0);
    const GFXDevice::FragmentProgram& fragment = oDevice.oGenericFragmentPrograms.GetValueAt(0);
    // The context holds the address of the name inside the hardware object, not a copy of the
    // name, so the pointer is tied to the life of that object.
    EXPECT_EQ(Context().pVertexProgram, &GFXDeviceGL_GetHardwareObject(vertex.hHandle)->aGLNames[0]);
    EXPECT_EQ(Context().pFragmentProgram, &GFXDeviceGL_GetHardwareObject(fragment.hHandle)->aGLNames[0]);
    EXPECT_EQ(vertex.nSkinMatrices, 2);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), deviceBytes + vertex.iLength + fragment.iLength);
    ASSERT_EQ(oLog.Get().size(), 2u);
    // Par:4 comes from the four rows of mvp. In the fragment line below, the indirection and
    // parameter counts are left open with # and the other counts are fixed.
    EXPECT_EQ(oLog.Get()[0], "2:Created generic vertex program " + std::to_string(NameOf(vertex.hHandle)) +
                                 " : 0x0000000100000018 (Ins:6, Par:4, Tmp:0, Mat:2)");
    EXPECT_TRUE(MatchesWithNumbers(oLog.Get()[1],
                                   "2:Created generic fragment program : 0x0000000000000101 "
                                   "(ALUIns:2, TEXIns:0, TEXInd:#, Par:#, Att:1, Tmp:1)"))
        << oLog.Get()[1];

    // Hits: nothing is asked again.
    Context().pVertexProgram = Context().pFragmentProgram = nullptr;
    // The context pointers were just cleared, so the non-null check below proves that a cache hit
    // still binds. Unchanged request and compile counts prove that it does nothing more.
    const int requests = oTexts.iRequests;
    EXPECT_TRUE(oDevice.SetupGenericLinkedProgram(kVertexId, kFragmentId));
    EXPECT_TRUE(oDevice.CompileShader(0, 0, kVertexId));
    EXPECT_EQ(oTexts.iRequests, requests);
    EXPECT_NE(Context().pVertexProgram, nullptr);
    EXPECT_EQ(oDevice.oStatistics.iCompiledPrograms, 2u);

    // Only the programmable types are set up; a device that would link needs a pair it never gets.
    oDevice.oInput.bProgrammableVertex = 0;
    // kBadId has a vertex text that cannot compile, so success here shows that the vertex side was
    // skipped altogether.
    EXPECT_TRUE(oDevice.SetupGenericLinkedProgram(kBadId, kFragmentId));
    oDevice.oCaps.bLinkedProgramsSupported = 1;
    EXPECT_FALSE(oDevice.SetupGenericLinkedProgram(kVertexId, kFragmentId));
    // The 128-bit key is the two identifiers as 32-bit words, low word first: 0x0000000100000018
    // gives 0x18 and 1, and 0x101 gives 0x101 and 0. Linking is refused whether or not the
    // capability is set.
    EXPECT_FALSE(oDevice.LinkShaders(0, uint128{{0x18, 1, 0x101, 0}}));
    oDevice.oCaps.bLinkedProgramsSupported = 0;
    EXPECT_FALSE(oDevice.LinkShaders(0, uint128{{0x18, 1, 0x101, 0}}));

    oDevice.DestroyVertexPrograms();
    oDevice.DestroyFragmentPrograms();
    EXPECT_EQ(oDevice.oGenericVertexPrograms.GetCount() + oDevice.oGenericFragmentPrograms.GetCount(), 0u);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), deviceBytes);
}

TEST_F(DevicePrograms, FailedGenericAndSpecialVertexProgramsAreTriedAgainEachTime) {
    struct Case {
        bool bSpecial;
        u64 iVertexId;
        const char* szWarning;
    };
    const Case cases[] = {
        {false, kBadId, "1:Vertex Program Compilation error"},
        // An identifier whose text is empty reaches the driver, which refuses it.
        {true, 1, "1:Vertex Program Compilation error"},
    };
    for (const Case& c : cases) {
        oLog.Clear();
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // Any non-null address will do here; it is never used as a program name. Without it,
            // the null check after the call could pass on a pointer that had been null all along.
            Context().pVertexProgram = reinterpret_cast<const u32*>(&oTexts);
            const bool set = c.bSpecial ? oDevice.SetupSpecialLinkedProgram(c.iVertexId, 7)
                                        : oDevice.SetupGenericLinkedProgram(c.iVertexId, kFragmentId);
            EXPECT_FALSE(set);
            EXPECT_EQ(Context().pVertexProgram, nullptr);
            // The warning count has to follow the attempt number, 1 and then 2. A remembered
            // failure would leave it at 1.
            EXPECT_EQ(CountLines(c.szWarning), static_cast<u32>(attempt));
        }
        EXPECT_EQ(oDevice.oGenericVertexPrograms.GetCount() + oDevice.oSpecialVertexPrograms.GetCount(), 0u);
    }
    // An unknown generic identifier has no text: nothing reaches the driver.
    const u32 compiled = oDevice.oStatistics.iCompiledPrograms;
    // The request returns null for 0x77, so the call fails before a compilation is counted. An
    // empty text, by contrast, does get as far as the driver.
    EXPECT_FALSE(oDevice.CompileShader(0, 0, 0x77));
    EXPECT_EQ(oDevice.oStatistics.iCompiledPrograms, compiled);
}

TEST_F(DevicePrograms, AFailedSpecialFragmentProgramIsRememberedAndListed) {
    ASSERT_TRUE(oDevice.SetupSpecialLinkedProgram(7, 7));
    EXPECT_FALSE(oDevice.SetupSpecialLinkedProgram(7, 8));
    // The first call had bound fragment program 7, so null here means that the failing call
    // cleared the old binding and did not leave it in use.
    EXPECT_EQ(Context().pFragmentProgram, nullptr);
    ASSERT_EQ(oDevice.oSpecialFragmentPrograms.GetCount(), 2u);
    // A failure is kept as a cache entry whose handle is the kFailedProgram marker. Code that
    // walks this cache must tell the marker from a real handle.
    EXPECT_EQ(oDevice.oSpecialFragmentPrograms.GetValueAt(1).hHandle, GFXDevice::kFailedProgram);
    EXPECT_EQ(CountLines("2:Fragment Program Compilation error"), 1u);

    // Neither compiled again nor bound.
    const u32 compiled = oDevice.oStatistics.iCompiledPrograms;
    const int requests = oTexts.iRequests;
    EXPECT_FALSE(oDevice.SetupSpecialLinkedProgram(7, 8));
    EXPECT_FALSE(oDevice.CreateSpecialFragmentProgram(8, nullptr));
    EXPECT_TRUE(oDevice.CreateSpecialFragmentProgram(7, nullptr));
    // CompileShader answers true for the remembered failure, while CreateSpecialFragmentProgram
    // answers false for the same identifier. The unchanged counters show that neither of them
    // compiled anything.
    EXPECT_TRUE(oDevice.CompileShader(1, 1, 8));
    EXPECT_EQ(oDevice.oStatistics.iCompiledPrograms, compiled);
    EXPECT_EQ(oTexts.iRequests, requests);
    EXPECT_EQ(CountLines("2:Fragment Program Compilation error"), 1u);

    // Special fragment identifiers without a text are neither compiled nor remembered.
    EXPECT_FALSE(oDevice.CreateSpecialFragmentProgram(9, nullptr));
    EXPECT_EQ(oDevice.oSpecialFragmentPrograms.GetCount(), 2u);

    // An item is G or S for generic or special, 16 hexadecimal digits, and .vps or .fps for the
    // stage. The failed program appears in this list and is left out of the compiled one.
    EXPECT_EQ(oDevice.GetShadersThatFailedToCompileAsString(), String("S0000000000000008.fps"));
    EXPECT_EQ(oDevice.GetShadersThatDidCompileAsString(false), String("S0000000000000007.vps S0000000000000007.fps"));
}

TEST_F(DevicePrograms, ListsCompileTheirItemsAndReportThemInCacheOrder) {
    oTexts.oGenericVertex[0x0000000000000008ull] = kVertexText;
    oTexts.oGenericVertex[0x0000000000000010ull] = kVertexText;
    // The list mixes a double space, a word that is no item, a V.F pair that yields one vertex and
    // one fragment program, and a repeat of the first item. Five programs result, reported by kind
    // and not in list order.
    oDevice.CompileShadersList(
        String("G0000000000000008.vps  G0000000000000010.vps junk S0000000000000007.fps "
               "G0000000100000018V.G0000000000000101F G0000000000000008.vps"));
    EXPECT_EQ(oDevice.GetShadersThatDidCompileAsString(false),
              String("G0000000000000008.vps G0000000000000010.vps G0000000100000018.vps G0000000000000101.fps "
                     "S0000000000000007.fps"));
    // One directional light and two reduce to the same item.
    EXPECT_EQ(oDevice.GetShadersThatDidCompileAsString(true),
              String("G0000000000000008.vps G0000000100000008.vps G0000000000000101.fps S0000000000000007.fps"));
    // The word that did not parse is not listed as a failure either; it was dropped before any
    // compilation.
    EXPECT_EQ(oDevice.GetShadersThatFailedToCompileAsString(), String());
    // An item already in the cache and an empty list must both leave this count alone.
    const u32 compiled = oDevice.oStatistics.iCompiledPrograms;
    oDevice.CompileShadersList(String("G0000000000000010.vps"));
    oDevice.CompileShadersList(String());
    EXPECT_EQ(oDevice.oStatistics.iCompiledPrograms, compiled);
}

TEST_F(DevicePrograms, ReloadingRemakesTheProgramsWithinItsBudget) {
    ASSERT_TRUE(oDevice.SetupGenericLinkedProgram(kVertexId, kFragmentId));
    ASSERT_TRUE(oDevice.SetupSpecialLinkedProgram(7, 7));
    oDevice.SetupSpecialLinkedProgram(7, 8);
    // Taken with all the programs in place, so an equal figure after the reload shows that the old
    // texts were released and not counted twice.
    const u32 deviceBytes = Memory::GetDeviceAllocSize();
    const String before = oDevice.GetShadersThatDidCompileAsString(false);

    oLog.Clear();
    EXPECT_TRUE(oDevice.ReloadShaders(100.0f));
    EXPECT_EQ(oLog.Get().front(), "1:Reloading shaders...");
    EXPECT_EQ(oDevice.GetShadersThatDidCompileAsString(false), before);
    // The failed program is tried again, and fails again.
    EXPECT_EQ(oDevice.GetShadersThatFailedToCompileAsString(), String("S0000000000000008.fps"));
    EXPECT_EQ(Memory::GetDeviceAllocSize(), deviceBytes);

    // No time: everything destroyed, nothing remade; the next draw makes what it needs.
    EXPECT_FALSE(oDevice.ReloadShaders(0.0f));
    EXPECT_EQ(oDevice.GetShadersThatDidCompileAsString(false), String());
    EXPECT_EQ(oDevice.GetShadersThatFailedToCompileAsString(), String());

    // A budget shorter than one compilation: the first program only.
    ASSERT_TRUE(oDevice.SetupGenericLinkedProgram(kVertexId, kFragmentId));
    // Set after the set-up above, so the sleep slows the reload alone. The first text request
    // takes at least 0.4 s against a budget of 0.15 s. The program already begun is still finished
    // and kept, then the reload stops and returns false; the generic vertex program is the one
    // made first.
    oTexts.iDelayMilliseconds = 400;
    EXPECT_FALSE(oDevice.ReloadShaders(0.15f));
    EXPECT_EQ(oDevice.GetShadersThatDidCompileAsString(false), String("G0000000100000018.vps"));

    // Where only linked pairs run, no separate program is remade.
    oTexts.iDelayMilliseconds = 0;
    oDevice.oCaps.bLinkedProgramsRequired = 1;
    // True although nothing was remade: the return value tells that the reload was not cut short,
    // not that programs exist.
    EXPECT_TRUE(oDevice.ReloadShaders(100.0f));
    EXPECT_EQ(oDevice.GetShadersThatDidCompileAsString(false), String());
}

TEST_F(DevicePrograms, AContextLossRemakesTheProgramsAndShutdownDestroysThem) {
    const u32 deviceBytes = Memory::GetDeviceAllocSize();
    ASSERT_TRUE(oDevice.SetupGenericLinkedProgram(kVertexId, kFragmentId));
    const u32 withPrograms = Memory::GetDeviceAllocSize();
    // The log line checked next shows that context loss goes through the same reload as above.
    // Memory equal to withPrograms means that the programs from before the loss were given back.
    EXPECT_TRUE(oDevice.HandleGraphicContextLoss(0, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_TRUE(oLog.Has("1:Reloading shaders..."));
    ASSERT_EQ(oDevice.oGenericVertexPrograms.GetCount(), 1u);
    EXPECT_EQ(oDevice.GetShadersThatDidCompileAsString(false), String("G0000000100000018.vps G0000000000000101.fps"));
    EXPECT_EQ(Memory::GetDeviceAllocSize(), withPrograms);

    EXPECT_TRUE(oDevice.Shutdown());
    EXPECT_EQ(oDevice.oGenericVertexPrograms.GetCount() + oDevice.oGenericFragmentPrograms.GetCount(), 0u);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), deviceBytes);
}

TEST_F(DevicePrograms, CompiledTextsAreDumpedUnderTheWorkPathWhileDumpingIsOn) {
    Velmora::Test::TemporaryFolder folder;
    // The work path is shared by the whole process, so it is saved here and put back before the
    // files are read.
    const String savedWorkPath = FileContext::GetWorkPath();
    FileContext::SetWorkPath(String((folder.GetPath() + "/").c_str()));
    // Made before dumping is switched on, so its file must not appear; the last check reads it as
    // empty. The two programs made while dumping is on leave their exact texts.
    ASSERT_TRUE(oDevice.CreateGenericFragmentProgram(kFragmentId, nullptr));
    oDevice.EnableShadersDumping(true);
    ASSERT_TRUE(oDevice.CreateGenericVertexProgram(kVertexId, nullptr));
    ASSERT_TRUE(oDevice.CreateSpecialFragmentProgram(7, nullptr));
    oDevice.EnableShadersDumping(false);
    FileContext::SetWorkPath(savedWorkPath);

    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(folder / "Shaders/G0000000100000018.vps"), kVertexText);
    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(folder / "Shaders/S0000000000000007.fps"), kFragmentText);
    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(folder / "Shaders/G0000000000000101.fps"), "");
}

// The native limits, answered by the recording driver.
TEST_F(DevicePrograms, OverTheNativeLimitsAVertexProgramStaysAndAFragmentProgramFails) {
    Velmora::Test::RecordingGLDriver recording;
    // With -1 as the error position, loads count as free of syntax errors, so only the
    // native-limit answer can make a program fail. That answer is not set to 1 until further down.
    recording.SetIntegers(GL_PROGRAM_ERROR_POSITION_ARB, {-1});
    recording.SetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_INSTRUCTIONS_ARB, 9);
    recording.SetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_ALU_INSTRUCTIONS_ARB, 9);

    EXPECT_FALSE(oDevice.SetupSpecialLinkedProgram(7, 7));
    EXPECT_TRUE(oLog.Has("1:Vertex Program under native limits "));
    EXPECT_TRUE(oLog.Has("2:Fragment Program under native limits"));
    const GFXDevice::VertexProgram& vertex = oDevice.oSpecialVertexPrograms.GetValueAt(0);
    EXPECT_NE(vertex.hHandle, 0u);
    // The driver would answer 9, so 0 shows that the statistics are not read for a program over
    // the limits. The vertex program nevertheless keeps its handle and is bound, while the
    // fragment program is recorded as failed.
    EXPECT_EQ(vertex.nInstructions, 0);
    EXPECT_NE(Context().pVertexProgram, nullptr);
    EXPECT_EQ(Context().pFragmentProgram, nullptr);
    EXPECT_EQ(oDevice.GetShadersThatFailedToCompileAsString(), String("S0000000000000007.fps"));
    // 34820 is 0x8804, GL_FRAGMENT_PROGRAM_ARB: the last bind releases the fragment target even
    // though the program failed.
    EXPECT_EQ(recording.GetCalls("glBindProgramARB").back(), "glBindProgramARB(34820, 0)");

    // Within the limits the statistics are read.
    recording.SetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, 1);
    recording.SetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, 1);
    ASSERT_TRUE(oDevice.SetupGenericLinkedProgram(kVertexId, kFragmentId));
    EXPECT_EQ(oDevice.oGenericVertexPrograms.GetValueAt(0).nInstructions, 9);
    EXPECT_EQ(oDevice.oGenericFragmentPrograms.GetValueAt(0).nALUInstructions, 9);
    // The names in the caches were handed out by the recording driver, so the programs are
    // destroyed while it still exists.
    oDevice.DestroyVertexPrograms();
    oDevice.DestroyFragmentPrograms();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
