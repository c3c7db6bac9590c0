// Chunks the translator must refuse (cleanly, with a log line, never reaching Lua) and mutated
// fixture chunks that must either be refused or run without harm.
#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Scripting/LuaChunk.h"
#include "EngineCore/HighLevel/Scripting/LuaChunkFormat.h"
#include "tests/EngineCore/HighLevel/Scripting/Lua50Assembler.h"
#include "tests/EngineCore/HighLevel/Scripting/LuaChunkTestSupport.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::EngineCore::LuaChunkFormat;
using namespace Velmora::Test;

namespace {

// Reports only whether Translate takes the bytes; the output goes to a throwaway buffer. The
// warnings counter is raised for this one call and lowered again, so later logging is unaffected.
bool Accepted(const std::string& bytes) {
    Buffer out;
    Log::iDisableWarningsCounter++;
    const bool accepted = LuaChunk::Translate(bytes.data(), static_cast<u32>(bytes.size()), out);
    Log::iDisableWarningsCounter--;
    return accepted;
}

// print(40 + 2) in four registers.
LuaChunkFunction PrintSum() {
    // The hostile cases edit this function by index, so the order matters: 0 GETGLOBAL, 1 LOADK, 2
    // ADD, 3 CALL, 4 RETURN. Changing it changes what those cases break.
    LuaChunkFunction f;
    f.bHasSource = true;
    f.sSource = "@sum.lua";
    f.iMaxStackSize = 4;
    f.aConstants = {StringConstant("print"), NumberConstant(40), NumberConstant(2)};
    // In 5.0 an RK operand of 250 or more names a constant, so 252 is constant 2, the number 2.
    // CALL with B = 2 passes one argument, and C = 1 keeps no results.
    f.aCode = {Ins50Bx(kOp50GetGlobal, 0, 0), Ins50Bx(kOp50LoadK, 1, 1), Ins50(kOp50Add, 1, 1, 252),
               Ins50(kOp50Call, 0, 2, 1), Ins50(kOp50Return, 0, 1, 0)};
    return f;
}

// A numeric loop in registers a..a+2 with an empty body: SUB, JMP, FORLOOP, RETURN.
LuaChunkFunction EmptyLoop(u32 a, u32 stack) {
    // Start, limit and step are all 1. SUB takes the step off first because FORLOOP adds it before
    // comparing: R(a) goes 1, 0, 1, 2 and the loop ends. Jumps count from the next instruction, so
    // FORLOOP at index 5 with -1 lands on itself, which is what makes the body empty.
    LuaChunkFunction f;
    f.iMaxStackSize = static_cast<u8>(stack);
    f.aConstants = {NumberConstant(1)};
    f.aCode = {Ins50Bx(kOp50LoadK, a, 0),    Ins50Bx(kOp50LoadK, a + 1, 0), Ins50Bx(kOp50LoadK, a + 2, 0),
               Ins50(kOp50Sub, a, a, a + 2), Ins50Jump(kOp50Jmp, 0, 0),     Ins50Jump(kOp50ForLoop, a, -1),
               Ins50(kOp50Return, 0, 1, 0)};
    return f;
}

// Shows that PrintSum itself is accepted and runs, so a refusal in the hostile cases below comes
// from the edit and not from the base program.
TEST(LuaChunkRefusal, TheBaseProgramRunsInEveryLayout) {
    const Lua50Layout layouts[] = {{false, 4, 4, 4}, {true, 4, 4, 4},  {false, 4, 4, 8},
                                   {true, 8, 8, 8},  {false, 8, 4, 4}, {true, 4, 8, 8}};
    for (const Lua50Layout& layout : layouts) {
        LuaTestState state;
        EXPECT_TRUE(RunLua50Chunk(state, AssembleLua50(PrintSum(), layout))) << state.GetOutput();
        EXPECT_EQ(state.GetOutput(), "42\n");
    }
}

// One way to spoil a chunk. fBreak receives a fresh PrintSum and may change a field or replace the
// whole function; sName only labels a failure.
struct Hostile {
    const char* sName;
    std::function<void(LuaChunkFunction&)> fBreak;
};

// PrintSum has registers R0 to R3, constants 0 to 2, five instructions, no upvalues and no nested
// functions, and the edits step just outside these bounds. For example, RK 253 is constant 3, a
// jump of 5 at index 0 lands on 6, and a jump of -3 at index 1 lands on -1.
const Hostile kHostile[] = {
    {"register at the stack size", [](LuaChunkFunction& f) { f.aCode[1] = Ins50Bx(kOp50LoadK, 4, 1); }},
    {"constant index", [](LuaChunkFunction& f) { f.aCode[1] = Ins50Bx(kOp50LoadK, 1, 3); }},
    {"RK constant index", [](LuaChunkFunction& f) { f.aCode[2] = Ins50(kOp50Add, 1, 1, 253); }},
    {"RK register index", [](LuaChunkFunction& f) { f.aCode[2] = Ins50(kOp50Add, 1, 1, 4); }},
    {"upvalue index", [](LuaChunkFunction& f) { f.aCode[1] = Ins50(kOp50GetUpval, 1, 0, 0); }},
    {"function index", [](LuaChunkFunction& f) { f.aCode[1] = Ins50Bx(kOp50Closure, 1, 0); }},
    {"jump past the end", [](LuaChunkFunction& f) { f.aCode[0] = Ins50Jump(kOp50Jmp, 0, 5); }},
    {"jump before the start", [](LuaChunkFunction& f) { f.aCode[1] = Ins50Jump(kOp50Jmp, 0, -3); }},
    {"no final RETURN", [](LuaChunkFunction& f) { f.aCode.back() = Ins50Jump(kOp50Jmp, 0, -1); }},
    {"empty code", [](LuaChunkFunction& f) { f.aCode.clear(); }},
    {"open results not consumed", [](LuaChunkFunction& f) { f.aCode[3] = Ins50(kOp50Call, 0, 2, 0); }},
    {"open results consumed without a call", [](LuaChunkFunction& f) { f.aCode[4] = Ins50(kOp50Return, 0, 0, 0); }},
    {"open results below their consumer",
     [](LuaChunkFunction& f) {
         // C = 0 leaves the results open from R0 upwards, while the RETURN with B = 0 starts
         // reading at R1, above where they begin.
         f.aCode[3] = Ins50(kOp50Call, 0, 2, 0);
         f.aCode[4] = Ins50(kOp50Return, 1, 0, 0);
     }},
    {"jump onto an open consumer",
     [](LuaChunkFunction& f) {
         // The jump goes from index 0 to 3, the open RETURN, and so passes the CALL that would
         // have set the top it depends on.
         f.aCode = {Ins50Jump(kOp50Jmp, 0, 2), Ins50Bx(kOp50GetGlobal, 0, 0), Ins50(kOp50Call, 0, 1, 0),
                    Ins50(kOp50Return, 0, 0, 0)};
     }},
    {"global name not a string", [](LuaChunkFunction& f) { f.aCode[0] = Ins50Bx(kOp50GetGlobal, 0, 1); }},
    {"main function with an upvalue", [](LuaChunkFunction& f) { f.iUpvalueCount = 1; }},
    {"stack size above 250", [](LuaChunkFunction& f) { f.iMaxStackSize = 251; }},
    {"parameters above the stack size", [](LuaChunkFunction& f) { f.iParameterCount = 5; }},
    {"vararg flag", [](LuaChunkFunction& f) { f.iVarargFlags = 2; }},
    {"test without its jump", [](LuaChunkFunction& f) { f.aCode[2] = Ins50(kOp50Eq, 0, 1, 1); }},
    {"unknown opcode", [](LuaChunkFunction& f) { f.aCode[2] = Ins50(35, 0, 0, 0); }},
    {"line count",
     [](LuaChunkFunction& f) {
         // Line information needs one entry for each instruction or none; here there are two for
         // five.
         f.aLines = {1, 2};
     }},
    {"local range past the code",
     [](LuaChunkFunction& f) {
         // The range ends at 6, but the code has only five instructions.
         f.aLocals = {{"x", 0, 6}};
     }},
    {"constant type", [](LuaChunkFunction& f) { f.aConstants[1].iType = 1; }},
    {"LOADNIL range", [](LuaChunkFunction& f) { f.aCode[1] = Ins50(kOp50LoadNil, 2, 1, 0); }},
    {"CONCAT range", [](LuaChunkFunction& f) { f.aCode[1] = Ins50(kOp50Concat, 1, 2, 4); }},
    {"call arguments past the stack", [](LuaChunkFunction& f) { f.aCode[3] = Ins50(kOp50Call, 0, 5, 1); }},
    {"call results past the stack", [](LuaChunkFunction& f) { f.aCode[3] = Ins50(kOp50Call, 0, 2, 6); }},
    {"closure upvalue not a capture",
     [](LuaChunkFunction& f) {
         LuaChunkFunction nested = PrintSum();
         nested.iUpvalueCount = 1;
         f.aFunctions = {nested};
         // A CLOSURE is followed by one pseudo-instruction per upvalue, which must be a MOVE or a
         // GETUPVAL. The ADD stands where the capture is expected.
         f.aCode.insert(f.aCode.begin(), {Ins50Bx(kOp50Closure, 1, 0), Ins50(kOp50Add, 0, 1, 1)});
     }},
    {"closure capturing past the stack",
     [](LuaChunkFunction& f) {
         LuaChunkFunction nested = PrintSum();
         nested.iUpvalueCount = 1;
         f.aFunctions = {nested};
         // The capture has the right form but names R4, one past the last register of a
         // four-register function.
         f.aCode.insert(f.aCode.begin(), {Ins50Bx(kOp50Closure, 1, 0), Ins50(kOp50Move, 0, 4, 0)});
     }},
    {"jump into a closure's captures",
     [](LuaChunkFunction& f) {
         LuaChunkFunction nested = PrintSum();
         nested.iUpvalueCount = 1;
         f.aFunctions = {nested};
         // The jump goes to index 2, the MOVE that only describes the capture and is not meant to
         // be executed by itself.
         f.aCode.insert(f.aCode.begin(),
                        {Ins50Jump(kOp50Jmp, 0, 1), Ins50Bx(kOp50Closure, 1, 0), Ins50(kOp50Move, 0, 1, 0)});
     }},
    {"nested function fault",
     [](LuaChunkFunction& f) {
         LuaChunkFunction nested = PrintSum();
         // Constant 9 of three. The main function never creates this closure, so the fault is
         // found only if nested functions are checked whether or not they are used.
         nested.aCode[1] = Ins50Bx(kOp50LoadK, 1, 9);
         f.aFunctions = {nested};
     }},
    {"loop prologue without SUB",
     [](LuaChunkFunction& f) {
         f = EmptyLoop(0, 10);
         // Index 3 is the SUB that takes the step off the start value. In 5.1 FORPREP does that
         // subtraction, so the prologue has to be recognised exactly.
         f.aCode[3] = Ins50(kOp50Add, 0, 0, 2);
     }},
    {"loop prologue jumping elsewhere",
     [](LuaChunkFunction& f) {
         f = EmptyLoop(0, 10);
         // The jump now lands on index 6, the RETURN, instead of the FORLOOP at 5.
         f.aCode[4] = Ins50Jump(kOp50Jmp, 0, 1);
     }},
    {"loop jumping forwards",
     [](LuaChunkFunction& f) {
         f = EmptyLoop(0, 10);
         // An offset of 0 leads to index 6, out of the loop, where a FORLOOP has to go back to its
         // body.
         f.aCode[5] = Ins50Jump(kOp50ForLoop, 0, 0);
     }},
    {"numeric loop registers past 250", [](LuaChunkFunction& f) { f = EmptyLoop(244, 250); }},
    {"generic loop registers past the stack",
     [](LuaChunkFunction& f) {
         f.iMaxStackSize = 8;
         // C = 3 means four loop variables, R2 to R5. The iterator call is set up above them in
         // R6, R7 and R8, and the last register is R7.
         f.aCode = {Ins50Jump(kOp50TForPrep, 0, 0), Ins50(kOp50TForLoop, 0, 0, 3), Ins50Jump(kOp50Jmp, 0, -2),
                    Ins50(kOp50Return, 0, 1, 0)};
     }},
    {"generic loop results past 250",
     [](LuaChunkFunction& f) {
         f.iMaxStackSize = 250;
         // C = 30 gives 31 variables in R202 to R232. The call base is R233, so the call itself
         // fits but its 31 results would reach R263.
         f.aCode = {Ins50Jump(kOp50TForPrep, 200, 0), Ins50(kOp50TForLoop, 200, 0, 30), Ins50Jump(kOp50Jmp, 0, -2),
                    Ins50(kOp50Return, 0, 1, 0)};
     }},
    {"generic loop prologue not reaching its loop",
     [](LuaChunkFunction& f) {
         f.iMaxStackSize = 8;
         // TFORPREP has to land on its TFORLOOP at index 1; the offset of 1 takes it to the JMP at
         // 2.
         f.aCode = {Ins50Jump(kOp50TForPrep, 0, 1), Ins50(kOp50TForLoop, 0, 0, 0), Ins50Jump(kOp50Jmp, 0, -2),
                    Ins50(kOp50Return, 0, 1, 0)};
     }},
    {"generic loop without its jump",
     [](LuaChunkFunction& f) {
         f.iMaxStackSize = 8;
         // TFORLOOP relies on the next instruction being the JMP back to the body, and here a
         // RETURN follows it.
         f.aCode = {Ins50(kOp50TForLoop, 0, 0, 0), Ins50(kOp50Return, 0, 1, 0)};
     }},
    {"list items past the stack", [](LuaChunkFunction& f) { f.aCode[1] = Ins50Bx(kOp50SetList, 1, 2); }},
    {"open list flush without a call", [](LuaChunkFunction& f) { f.aCode[1] = Ins50Bx(kOp50SetListO, 1, 0); }},
    {"tail call keeping results", [](LuaChunkFunction& f) { f.aCode[3] = Ins50(kOp50TailCall, 0, 2, 1); }},
};

// Checks both entry points: Translate must fail with exactly one log line, and Load must report
// the same chunk as a syntax error to its caller.
TEST(LuaChunkRefusal, RefusesEveryHostileChunkWithALogLine) {
    for (const Hostile& hostile : kHostile) {
        LuaChunkFunction f = PrintSum();
        hostile.fBreak(f);
        const std::string bytes = AssembleLua50(f);
        LogRecorder log;
        Buffer out;
        EXPECT_FALSE(LuaChunk::Translate(bytes.data(), static_cast<u32>(bytes.size()), out)) << hostile.sName;
        // Counted before Load runs, so that nothing Load logs is included. It is an ASSERT because
        // the next check reads entry 0.
        ASSERT_EQ(log.Get().size(), 1u) << hostile.sName;
        // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
        // reason after it free to differ.
        EXPECT_EQ(log.Get()[0].rfind("5:Refused Lua chunk: ", 0), 0u) << log.Get()[0];
        LuaTestState state;
        EXPECT_EQ(LuaChunk::Load(state.Get(), bytes.data(), static_cast<u32>(bytes.size()), nullptr), LUA_ERRSYNTAX)
            << hostile.sName;
    }
}

// Spoils one header byte at a time. Offsets 0 to 3 hold the signature, 4 the version, 5 the byte
// order, 6 to 8 the sizes of int, size_t and instruction, 9 to 12 the opcode and operand widths,
// 13 the number size, and 17 lies inside the test number.
TEST(LuaChunkRefusal, RefusesHeaderFieldsItCannotRead) {
    const std::string good = AssembleLua50(PrintSum());
    // The unchanged bytes must pass first; otherwise the refusals below would prove nothing about
    // the changed byte.
    ASSERT_TRUE(Accepted(good));
    // Offset and a value the reader must refuse there.
    const std::pair<size_t, char> faults[] = {{0, 0x1C}, {1, 'l'}, {3, 'A'}, {4, 0x51}, {4, 0x40},
                                              {5, 2},    {6, 2},   {7, 16},  {8, 8},    {9, 7},
                                              {10, 9},   {11, 8},  {12, 10}, {13, 16},  {17, 0x40}};
    for (const auto& fault : faults) {
        std::string bytes = good;
        bytes[fault.first] = fault.second;
        EXPECT_FALSE(Accepted(bytes)) << "offset " << fault.first;
    }
    // A chunk has to end where its main function ends, so even one extra byte is refused.
    EXPECT_FALSE(Accepted(good + std::string(1, '\0')));
}

TEST(LuaChunkRefusal, RefusesTruncatedChunksAtEveryLength) {
    for (const char* name : {"misc.lub", "stripped/loops.lub", "double/basics.lub"}) {
        const std::string bytes = ReadLua50Fixture(name);
        // A missing fixture reads as empty, which would skip the loop below and pass unnoticed;
        // this stops it.
        ASSERT_TRUE(Accepted(bytes)) << name;
        // Runs from the empty string to one byte short of the whole, so a cut falls inside every
        // field of the chunk.
        for (size_t length = 0; length < bytes.size(); ++length) {
            EXPECT_FALSE(Accepted(bytes.substr(0, length))) << name << " cut at " << length;
        }
    }
}

// Constants 256 and above, which 5.1 operands cannot name, are loaded into a register first: one
// above the function's own while any is left below 250, then the one the instruction writes after
// reading its operands. R0 holds print, R1 what it prints ("" below: refused).
struct HighConstantCase {
    const char* sName;
    // Registers from iStack up to 249 are free as work registers: 248 leaves two, 249 leaves one
    // and 250 none.
    u32 iStack;
    // Placed between loading print into R0 and the call that prints R1. Jumps are relative, so the
    // instruction put in front does not disturb them.
    std::vector<u32> aCode;
    const char* sPrinted;
};

// An operand of 250 + 256 is constant 256. ADD of constants 256 and 257 gives 500 + 17 = 517, and
// SUB from constant 256 with 40 in R1 gives 460. The destination can hold a constant only when the
// instruction does not also read it, hence the refusal of SUB at stack size 250. SETTABLE and EQ
// write no register, so with two high constants they need two work registers and fail at 249.
const HighConstantCase kHighConstantCases[] = {
    {"arithmetic, two work registers", 4, {Ins50(kOp50Add, 1, 250 + 256, 250 + 257)}, "517"},
    {"arithmetic, the last work registers", 248, {Ins50(kOp50Add, 1, 250 + 256, 250 + 257)}, "517"},
    {"arithmetic, a work register and the destination", 249, {Ins50(kOp50Add, 1, 250 + 256, 250 + 257)}, "517"},
    {"arithmetic, the destination alone", 250, {Ins50Bx(kOp50LoadK, 2, 1), Ins50(kOp50Add, 1, 2, 250 + 256)}, "540"},
    {"arithmetic, two constants and the destination alone", 250, {Ins50(kOp50Add, 1, 250 + 256, 250 + 257)}, ""},
    {"arithmetic, the destination an operand",
     249,
     {Ins50Bx(kOp50LoadK, 1, 1), Ins50(kOp50Sub, 1, 250 + 256, 1)},
     "460"},
    {"arithmetic, the destination an operand and no work register",
     250,
     {Ins50Bx(kOp50LoadK, 1, 1), Ins50(kOp50Sub, 1, 250 + 256, 1)},
     ""},
    {"index, the destination",
     250,
     {Ins50Bx(kOp50GetGlobal, 2, 2), Ins50(kOp50GetTable, 1, 2, 250 + 258)},
     "3.1415926535898"},
    {"index, the destination the table",
     250,
     {Ins50Bx(kOp50GetGlobal, 1, 2), Ins50(kOp50GetTable, 1, 1, 250 + 258)},
     ""},
    {"index, the destination the table and a work register",
     249,
     {Ins50Bx(kOp50GetGlobal, 1, 2), Ins50(kOp50GetTable, 1, 1, 250 + 258)},
     "3.1415926535898"},
    {"method, the destination",
     250,
     {Ins50Bx(kOp50LoadK, 2, 260), Ins50(kOp50Self, 1, 2, 250 + 259), Ins50Bx(kOp50LoadK, 3, 3),
      Ins50(kOp50Call, 1, 3, 2)},
     "ababab"},
    {"store of two constants, two work registers",
     248,
     {Ins50(kOp50NewTable, 1, 0, 0), Ins50(kOp50SetTable, 1, 250 + 258, 250 + 256),
      Ins50(kOp50GetTable, 1, 1, 250 + 258)},
     "500"},
    {"store of two constants, one work register",
     249,
     {Ins50(kOp50NewTable, 1, 0, 0), Ins50(kOp50SetTable, 1, 250 + 258, 250 + 256),
      Ins50(kOp50GetTable, 1, 1, 250 + 258)},
     ""},
    {"comparison of two constants, two work registers",
     248,
     {Ins50(kOp50LoadBool, 1, 1, 0), Ins50(kOp50Eq, 0, 250 + 256, 250 + 257), Ins50Jump(kOp50Jmp, 0, 1),
      Ins50(kOp50LoadBool, 1, 0, 0)},
     "true"},
    {"comparison of two constants, one work register",
     249,
     {Ins50(kOp50LoadBool, 1, 1, 0), Ins50(kOp50Eq, 0, 250 + 256, 250 + 257), Ins50Jump(kOp50Jmp, 0, 1),
      Ins50(kOp50LoadBool, 1, 0, 0)},
     ""},
};

TEST(LuaChunkRefusal, HighConstantsFindARegisterOrAreRefused) {
    for (const HighConstantCase& test : kHighConstantCases) {
        LuaChunkFunction f;
        f.iMaxStackSize = static_cast<u8>(test.iStack);
        // Everything not set below is a filler zero. Indexes 0 to 3 stay within reach of 5.1
        // operands, while 256 to 260 are the ones that must be loaded first.
        f.aConstants.assign(262, NumberConstant(0));
        f.aConstants[0] = StringConstant("print");
        f.aConstants[1] = NumberConstant(40);
        f.aConstants[2] = StringConstant("math");
        f.aConstants[3] = NumberConstant(3);
        f.aConstants[256] = NumberConstant(500);
        f.aConstants[257] = NumberConstant(17);
        f.aConstants[258] = StringConstant("pi");
        f.aConstants[259] = StringConstant("rep");
        f.aConstants[260] = StringConstant("ab");
        f.aCode = {Ins50Bx(kOp50GetGlobal, 0, 0)};
        f.aCode.insert(f.aCode.end(), test.aCode.begin(), test.aCode.end());
        f.aCode.insert(f.aCode.end(), {Ins50(kOp50Call, 0, 2, 1), Ins50(kOp50Return, 0, 1, 0)});
        const std::string bytes = AssembleLua50(f);
        if (*test.sPrinted == '\0') {
            EXPECT_FALSE(Accepted(bytes)) << test.sName;
            continue;
        }
        LuaTestState state;
        EXPECT_TRUE(RunLua50Chunk(state, bytes)) << test.sName << ": " << state.GetOutput();
        EXPECT_EQ(state.GetOutput(), std::string(test.sPrinted) + "\n") << test.sName;
    }
}

// Nested functions as deep as the 5.0 compiler nests them (199 levels below the main function) are
// accepted and run; one level more is refused, counting the function the translation adds for a
// list flush at a base 5.1 cannot address.
TEST(LuaChunkRefusal, NestingUpToWhatTheCompilerProduces) {
    struct Case {
        u32 iDepth;
        bool bFlush;
        bool bAccepted;
    };
    // With a flush the added function takes up one level, so 198 counts as 199 and is accepted,
    // while 199 counts as 200 and is refused.
    const Case kCases[] = {{199, false, true}, {200, false, false}, {198, true, true}, {199, true, false}};
    for (const Case& test : kCases) {
        LuaChunkFunction f;
        // R0 holds the table and R1 to R33 have room for its items.
        f.iMaxStackSize = 34;
        f.aConstants = {StringConstant("print"), StringConstant("deepest")};
        if (test.bFlush) {
            // t = {"deepest" x 32, print("deepest")}: the open flush starts at item 33.
            f.aCode = {Ins50(kOp50NewTable, 0, 0, 0)};
            for (u32 r = 1; r < 33; ++r) f.aCode.push_back(Ins50Bx(kOp50LoadK, r, 1));
            // SETLIST with 31 stores R1 to R32 as items 1 to 32. The registers are then reused for
            // a call with open results, which SETLISTO with 32 stores from item 33 on. 5.1 flushes
            // in blocks of 50, so its own list instruction can start at 1 or 51 but not at 33.
            f.aCode.insert(f.aCode.end(),
                           {Ins50Bx(kOp50SetList, 0, 31), Ins50Bx(kOp50GetGlobal, 1, 0), Ins50Bx(kOp50LoadK, 2, 1),
                            Ins50(kOp50Call, 1, 2, 0), Ins50Bx(kOp50SetListO, 0, 32)});
        } else {
            f.aCode = {Ins50Bx(kOp50GetGlobal, 0, 0), Ins50Bx(kOp50LoadK, 1, 1), Ins50(kOp50Call, 0, 2, 1)};
        }
        f.aCode.push_back(Ins50(kOp50Return, 0, 1, 0));
        // Wraps from the inside out: each round makes the current function the only child of a new
        // one that creates and calls it. After iDepth rounds the printing function lies iDepth
        // levels below the main function.
        for (u32 level = 0; level < test.iDepth; ++level) {
            LuaChunkFunction outer;
            outer.iMaxStackSize = 2;
            outer.aFunctions.push_back(std::move(f));
            outer.aCode = {Ins50Bx(kOp50Closure, 0, 0), Ins50(kOp50Call, 0, 1, 1), Ins50(kOp50Return, 0, 1, 0)};
            f = std::move(outer);
        }
        const std::string bytes = AssembleLua50(f);
        if (!test.bAccepted) {
            EXPECT_FALSE(Accepted(bytes)) << test.iDepth;
            continue;
        }
        LuaTestState state;
        EXPECT_TRUE(RunLua50Chunk(state, bytes)) << test.iDepth << ": " << state.GetOutput();
        EXPECT_EQ(state.GetOutput(), "deepest\n") << test.iDepth;
    }
}

// Mutated fixture chunks: refused, or loaded by Lua 5.1's own checks and run without harm.
TEST(LuaChunkRefusal, MutatedFixturesAreRefusedOrRunSafely) {
    const char* const kChunks[] = {"basics.lub",   "forloops.lub",  "setlist.lub",        "varargs.lub",
                                   "closures.lub", "constants.lub", "stripped/loops.lub", "double/tables.lub"};
    // A fixed seed makes a failure repeatable. The raw generator is reduced with %, as the
    // standard fixes the output of mt19937 but not that of its distributions.
    std::mt19937 random(20261214);
    u32 accepted = 0;
    for (const char* name : kChunks) {
        const std::string original = ReadLua50Fixture(name);
        for (int round = 0; round < 150; ++round) {
            std::string bytes = original;
            // One to four edits. They may hit the same byte or leave its value unchanged, so a
            // mutated chunk can still equal the original.
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = random() % bytes.size();
                switch (random() % 3) {
                    case 0:
                        bytes[at] = static_cast<char>(bytes[at] ^ (1u << (random() % 8)));
                        break;
                    case 1:
                        bytes[at] = static_cast<char>(random());
                        break;
                    default:
                        // Copies the byte four places ahead, or 0 near the end, which puts values
                        // that occur in real chunks in the wrong place.
                        bytes[at] = static_cast<char>(at + 4 < bytes.size() ? bytes[at + 4] : 0);
                        break;
                }
            }
            Buffer translated;
            bool helper = false;
            Log::iDisableWarningsCounter++;
            const bool ok = LuaChunk::Translate(bytes.data(), static_cast<u32>(bytes.size()), translated, &helper);
            Log::iDisableWarningsCounter--;
            // A refusal is a valid outcome; only accepted chunks have more to prove.
            if (!ok) continue;
            ++accepted;
            LuaTestState state;
            // A changed jump or operand can make an endless loop or a huge value, so both the
            // instructions and the memory are bounded.
            state.SetInstructionLimit(20000);
            state.SetMemoryLimit(32u << 20);
            // Load gets the mutated 5.0 bytes, not the translated buffer, and goes through the
            // whole path again. What Translate accepted must also load in 5.1, so a failure here
            // is an error in the test's terms.
            ASSERT_EQ(LuaChunk::Load(state.Get(), bytes.data(), static_cast<u32>(bytes.size()), name), 0)
                << name << ": " << lua_tostring(state.Get(), -1);
            // The result is ignored, since a mutated script may well raise a Lua error; what
            // counts is that the process survives it.
            state.CallTop();
        }
    }
    // If every mutation were refused, the loading and running above would never have been
    // exercised.
    EXPECT_GT(accepted, 0u);
}

}  // namespace
