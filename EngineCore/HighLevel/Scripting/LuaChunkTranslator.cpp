#include "EngineCore/HighLevel/Scripting/LuaChunkTranslator.h"

#include <cstring>
#include <unordered_map>

#include "EngineCore/HighLevel/Scripting/LuaChunkFormat.h"

namespace Velmora {
namespace EngineCore {

using namespace LuaChunkFormat;

namespace {

constexpr u8 kVarargWithArg51 = 7;
constexpr s32 kNoTarget = -1;
constexpr u32 kNoRegister = ~0u;
// Name of the generic-for helper's upvalue.
const char* const kHelperUpvalueName = "(for generator)";

// A translated instruction; a jump whose target is an instruction of the 5.0 code keeps that target
// until every instruction has its final place.
struct Emitted {
    u32 iWord;
    s32 iOldTarget;
};

bool UsesGenericFor(const LuaChunkFunction& f) {
    for (const u32 word : f.aCode) {
        if (Op50Of(word) == kOp50TForPrep) return true;
    }
    for (const LuaChunkFunction& nested : f.aFunctions) {
        if (UsesGenericFor(nested)) return true;
    }
    return false;
}

// Table size hints: 5.0 stores the array size as (x & 7) << (x >> 3) and the hash size as its
// log2 plus one; 5.1 stores both as "eeeeexxx" floating bytes. Only hints, so they are capped.
constexpr u32 kMaxSizeHint = 1u << 16;

u32 ArrayHint50(u32 b) {
    const u32 shift = b >> 3;
    return shift > 13 ? kMaxSizeHint : ((b & 7u) << shift);
}

u32 HashHint50(u32 c) { return c == 0 ? 0 : (c - 1 > 16 ? kMaxSizeHint : 1u << (c - 1)); }

u32 FloatingByte51(u32 x) {
    if (x > kMaxSizeHint) x = kMaxSizeHint;
    u32 e = 0;
    while (x >= 16) {
        x = (x + 1) >> 1;
        ++e;
    }
    return x < 8 ? x : ((e + 1) << 3) | (x - 8);
}

// The function that stores the values of an open list flush at keys base+1, base+2, ... of the
// table it holds as upvalue, then returns the table: a vararg function receiving the values in
// `arg` (with their count in arg.n).
LuaChunkFunction MakeOpenFlushFunction(double base) {
    LuaChunkFunction f;
    f.iUpvalueCount = 1;
    f.iParameterCount = 0;
    f.iVarargFlags = kVarargWithArg51;
    f.iMaxStackSize = 8;
    f.aConstants.resize(3);
    f.aConstants[0].iType = LuaChunkConstant::kNumber;
    f.aConstants[0].fNumber = 1.0;
    f.aConstants[1].iType = LuaChunkConstant::kString;
    f.aConstants[1].sString = "n";
    f.aConstants[2].iType = LuaChunkConstant::kNumber;
    f.aConstants[2].fNumber = base;
    // R0 arg, R1 table, R2..R5 loop (R5 the index), R6 key, R7 value.
    f.aCode = {
        MakeABC51(kOp51GetUpval, 1, 0, 0),
        MakeABx51(kOp51LoadK, 2, 0),
        MakeABC51(kOp51GetTable, 3, 0, kConstantBit51 + 1),
        MakeABx51(kOp51LoadK, 4, 0),
        MakeAsBx51(kOp51ForPrep, 2, 3),
        MakeABC51(kOp51GetTable, 7, 0, 5),
        MakeABC51(kOp51Add, 6, 5, kConstantBit51 + 2),
        MakeABC51(kOp51SetTable, 1, 6, 7),
        MakeAsBx51(kOp51ForLoop, 2, -4),
        MakeABC51(kOp51Return, 1, 2, 0),
    };
    return f;
}

class FunctionTranslation {
public:
    FunctionTranslation(const LuaChunkFunction& in, LuaChunkFunction& out, bool helper)
        : oIn(in),
          oOut(out),
          bHelper(helper),
          iStack(in.iMaxStackSize),
          iHelperUpvalue(in.iUpvalueCount),
          aExpansions(in.aCode.size()) {}

    // Fills the output but its nested functions; false with the reason in sError.
    bool Run();
    std::string sError;

private:
    bool Fail(const char* reason) {
        if (sError.empty()) sError = reason;
        return false;
    }
    void Need(u32 reg) {
        if (reg + 1 > iNeeded) iNeeded = reg + 1;
    }
    void Emit(u32 word) { pCurrent->push_back({word, kNoTarget}); }
    void EmitJump(u32 op, u32 a, u32 oldTarget) {
        pCurrent->push_back({MakeAsBx51(op, a, 0), static_cast<s32>(oldTarget)});
    }
    bool AddNumber(double value, u32& index);
    // A constant past 255 is loaded before the instruction naming it: into a work register above
    // the function's own while one is left below 250, else into spare, the register the
    // instruction writes once it has read every operand (kNoRegister: none may serve).
    void BeginOperands(u32 spare) {
        iNextWork = iStack;
        iSpare = spare;
    }
    // A 5.0 RK operand as a 5.1 one; false when its constant finds no register.
    bool Operand(u32 x, u32& out);
    // Constant k of the translation as a 5.1 RK operand.
    bool ConstantOperand(u32 k, u32& out);
    bool TranslateInstruction(u32 pc);
    void TranslateForLoop(u32 a, u32 body);
    void TranslateForPrologue(u32 a, u32 loop);
    void TranslateGenericForLoop(u32 a, u32 c);
    bool TranslateSetList(u32 a, u32 bx, bool open);
    bool Assemble();

    const LuaChunkFunction& oIn;
    LuaChunkFunction& oOut;
    const bool bHelper;
    // The 5.0 stack size; registers from there up are free for the translation's own use.
    const u32 iStack;
    const u32 iHelperUpvalue;
    u32 iNeeded = 2;
    u32 iZero = 0;
    u32 iNextWork = 0;
    u32 iSpare = kNoRegister;
    std::unordered_map<u64, u32> oNumbers;
    std::vector<std::vector<Emitted>> aExpansions;
    std::vector<Emitted>* pCurrent = nullptr;
    // For each 5.0 instruction: the FORLOOP it is the prologue jump of, or the open-flush function
    // to create before it (at the first call feeding a SETLISTO); -1 when none.
    std::vector<s32> aPrologueOf;
    std::vector<s32> aFlushBefore;
    std::vector<u32> aFlushTable;
};

bool FunctionTranslation::AddNumber(double value, u32& index) {
    u64 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    const auto found = oNumbers.find(bits);
    if (found != oNumbers.end()) {
        index = found->second;
        return true;
    }
    index = static_cast<u32>(oOut.aConstants.size());
    if (index > kMaxBx) return Fail("too many constants");
    LuaChunkConstant constant;
    constant.iType = LuaChunkConstant::kNumber;
    constant.fNumber = value;
    oOut.aConstants.push_back(constant);
    oNumbers.emplace(bits, index);
    return true;
}

bool FunctionTranslation::Operand(u32 x, u32& out) {
    if (x < kConstantBase50) {
        out = x;
        return true;
    }
    return ConstantOperand(x - kConstantBase50, out);
}

bool FunctionTranslation::ConstantOperand(u32 k, u32& out) {
    if (k <= kMaxRKConstant51) {
        out = kConstantBit51 + k;
        return true;
    }
    if (iNextWork < kMaxStack) {
        out = iNextWork++;
        Need(out);
    } else if (iSpare != kNoRegister) {
        out = iSpare;
        iSpare = kNoRegister;
    } else {
        return Fail("function needs more than 250 registers");
    }
    Emit(MakeABx51(kOp51LoadK, out, k));
    return true;
}

// 5.0 keeps the loop variable in R(A), which the body reads and may assign; 5.1's FORLOOP would
// write a copy into R(A+3), a register of the 5.0 body. So the step runs on a copy in R(A+3)..
// R(A+6), free at the end of the body: 5.1's FORPREP first checks that the value (which the body
// may have replaced) and the limit are numbers, with a zero step so that nothing is subtracted.
// 5.0 takes no string for the value, where FORPREP converts one: a converted value that differs
// from the value, which equals itself (a NaN does not), was a string, and a FORPREP on nil then
// raises the error 5.0 raised.
void FunctionTranslation::TranslateForLoop(u32 a, u32 body) {
    const u32 s = a + 3;
    Need(s + 3);
    Emit(MakeABC51(kOp51Move, s, a, 0));
    Emit(MakeABC51(kOp51Move, s + 1, a + 1, 0));
    Emit(MakeABx51(kOp51LoadK, s + 2, iZero));
    Emit(MakeAsBx51(kOp51ForPrep, s, 0));
    Emit(MakeABC51(kOp51Eq, 1, s, a));
    Emit(MakeAsBx51(kOp51Jmp, 0, 4));
    Emit(MakeABC51(kOp51Eq, 0, a, a));
    Emit(MakeAsBx51(kOp51Jmp, 0, 2));
    Emit(MakeABC51(kOp51LoadNil, s, s, 0));
    Emit(MakeAsBx51(kOp51ForPrep, s, 0));
    Emit(MakeABC51(kOp51Move, s + 2, a + 2, 0));
    Emit(MakeAsBx51(kOp51ForLoop, s, 1));
    Emit(MakeAsBx51(kOp51Jmp, 0, 2));
    Emit(MakeABC51(kOp51Move, a, s, 0));
    EmitJump(kOp51Jmp, 0, body);
}

// Before the first step: the limit and step must be numbers (strings convert, as 5.0's loop did,
// into the loop's own registers).
void FunctionTranslation::TranslateForPrologue(u32 a, u32 loop) {
    const u32 s = a + 3;
    Need(s + 3);
    Emit(MakeABx51(kOp51LoadK, s, iZero));
    Emit(MakeABC51(kOp51Move, s + 1, a + 1, 0));
    Emit(MakeABC51(kOp51Move, s + 2, a + 2, 0));
    Emit(MakeAsBx51(kOp51ForPrep, s, 0));
    Emit(MakeABC51(kOp51Move, a + 1, s + 1, 0));
    Emit(MakeABC51(kOp51Move, a + 2, s + 2, 0));
    EmitJump(kOp51Jmp, 0, loop);
}

// 5.0 calls the generator from R(A+C+3) and moves all C+1 results to R(A+2)..R(A+2+C), the last
// nil included, before testing it; 5.1's TFORLOOP calls from R(A+3), which holds a loop variable
// here, and keeps the last non-nil value. So the call and the test are spelt out, on 5.0's own
// registers; the 5.0 JMP back follows this expansion and is taken while R(A+2) is not nil. Being an
// ordinary call, the generator may yield the coroutine running the loop, which 5.0 refused
// ("attempt to yield across metamethod/C-call boundary"); no script can rely on that error.
void FunctionTranslation::TranslateGenericForLoop(u32 a, u32 c) {
    const u32 x = a + c + 3;
    Need(x + 2 > x + c ? x + 2 : x + c);
    Emit(MakeABC51(kOp51Move, x, a, 0));
    Emit(MakeABC51(kOp51Move, x + 1, a + 1, 0));
    Emit(MakeABC51(kOp51Move, x + 2, a + 2, 0));
    Emit(MakeABC51(kOp51Call, x, 3, c + 2));
    for (u32 j = 0; j <= c; ++j) Emit(MakeABC51(kOp51Move, a + 2 + j, x + j, 0));
    Emit(MakeABC51(kOp51LoadNil, x, x, 0));
    Emit(MakeABC51(kOp51Eq, 0, a + 2, x));
}

// 5.0 flushes list items 32 at a time from key base+1; 5.1's SETLIST addresses blocks of 50.
bool FunctionTranslation::TranslateSetList(u32 a, u32 bx, bool open) {
    const u32 count = bx % kFieldsPerFlush50 + 1;
    const u32 base = bx - bx % kFieldsPerFlush50;
    const u32 block = base / kFieldsPerFlush51 + 1;
    const bool direct = base % kFieldsPerFlush51 == 0 && block <= kMaxSetListBlock51;
    if (direct) {
        Emit(MakeABC51(kOp51SetList, a, open ? 0 : count, block));
    } else if (open) {
        // The open-flush function was put in R(A) before the calls; it returns the table.
        Emit(MakeABC51(kOp51Call, a, 0, 2));
    } else {
        for (u32 i = 1; i <= count; ++i) {
            u32 key = 0;
            u32 operand = 0;
            BeginOperands(kNoRegister);
            if (!AddNumber(static_cast<double>(base + i), key) || !ConstantOperand(key, operand)) return false;
            Emit(MakeABC51(kOp51SetTable, a, operand, a + i));
        }
    }
    return true;
}

bool FunctionTranslation::TranslateInstruction(u32 pc) {
    const u32 i = oIn.aCode[pc];
    const u32 op = Op50Of(i);
    const u32 a = A50(i), b = B50(i), c = C50(i), bx = Bx50(i);

    if (aFlushBefore[pc] >= 0) {
        // Keep the table in a closed upvalue of the flush function, which takes R(A) meanwhile.
        const u32 table = aFlushTable[pc];
        Need(iStack);
        Emit(MakeABC51(kOp51Move, iStack, table, 0));
        Emit(MakeABx51(kOp51Closure, table, static_cast<u32>(aFlushBefore[pc])));
        Emit(MakeABC51(kOp51Move, 0, iStack, 0));
        Emit(MakeABC51(kOp51Close, iStack, 0, 0));
    }

    switch (op) {
        case kOp50Move:
            Emit(MakeABC51(kOp51Move, a, b, 0));
            break;
        case kOp50LoadK:
            Emit(MakeABx51(kOp51LoadK, a, bx));
            break;
        case kOp50LoadBool:
            Emit(MakeABC51(kOp51LoadBool, a, b != 0, c != 0));
            break;
        case kOp50LoadNil:
            Emit(MakeABC51(kOp51LoadNil, a, b, 0));
            break;
        case kOp50GetUpval:
            Emit(MakeABC51(kOp51GetUpval, a, b, 0));
            break;
        case kOp50SetUpval:
            Emit(MakeABC51(kOp51SetUpval, a, b, 0));
            break;
        case kOp50GetGlobal:
            Emit(MakeABx51(kOp51GetGlobal, a, bx));
            break;
        case kOp50SetGlobal:
            Emit(MakeABx51(kOp51SetGlobal, a, bx));
            break;
        case kOp50GetTable:
        case kOp50Self: {
            // Both read R(B) and the key before writing R(A) (SELF writes R(A+1) first).
            u32 rc = 0;
            BeginOperands(b != a ? a : kNoRegister);
            if (!Operand(c, rc)) return false;
            Emit(MakeABC51(op == kOp50Self ? kOp51Self : kOp51GetTable, a, b, rc));
            break;
        }
        case kOp50SetTable:
        case kOp50Add:
        case kOp50Sub:
        case kOp50Mul:
        case kOp50Div:
        case kOp50Pow:
        case kOp50Eq:
        case kOp50Lt:
        case kOp50Le: {
            static const u8 kMap[] = {kOp51SetTable, 0, 0, kOp51Add, kOp51Sub, kOp51Mul, kOp51Div, kOp51Pow};
            // Arithmetic writes R(A) after reading both operands, so R(A) can hold a constant
            // unless it is also an operand; a store and a comparison write no register.
            const bool arithmetic = op >= kOp50Add && op <= kOp50Pow;
            BeginOperands(arithmetic && b != a && c != a ? a : kNoRegister);
            u32 rb = 0, rc = 0;
            if (!Operand(b, rb) || !Operand(c, rc)) return false;
            if (op >= kOp50Eq) {
                Emit(MakeABC51(kOp51Eq + (op - kOp50Eq), a != 0, rb, rc));
            } else {
                Emit(MakeABC51(kMap[op - kOp50SetTable], a, rb, rc));
            }
            break;
        }
        case kOp50NewTable:
            Emit(MakeABC51(kOp51NewTable, a, FloatingByte51(ArrayHint50(b)), FloatingByte51(HashHint50(c))));
            break;
        case kOp50Unm:
            Emit(MakeABC51(kOp51Unm, a, b, 0));
            break;
        case kOp50Not:
            Emit(MakeABC51(kOp51Not, a, b, 0));
            break;
        case kOp50Concat:
            Emit(MakeABC51(kOp51Concat, a, b, c));
            break;
        case kOp50Jmp:
            if (aPrologueOf[pc] >= 0) {
                TranslateForPrologue(A50(oIn.aCode[aPrologueOf[pc]]), static_cast<u32>(aPrologueOf[pc]));
            } else {
                EmitJump(kOp51Jmp, 0, static_cast<u32>(static_cast<s64>(pc) + 1 + SBx50(i)));
            }
            break;
        case kOp50Test:
            Emit(a == b ? MakeABC51(kOp51Test, a, 0, c) : MakeABC51(kOp51TestSet, a, b, c));
            break;
        case kOp50Call:
            Emit(MakeABC51(kOp51Call, a, b, c));
            break;
        case kOp50TailCall:
            Emit(MakeABC51(kOp51TailCall, a, b, 0));
            break;
        case kOp50Return:
            Emit(MakeABC51(kOp51Return, b == 1 ? 0 : a, b, 0));
            break;
        case kOp50ForLoop:
            TranslateForLoop(a, static_cast<u32>(static_cast<s64>(pc) + 1 + SBx50(i)));
            break;
        case kOp50TForLoop:
            TranslateGenericForLoop(a, c);
            break;
        case kOp50TForPrep: {
            // The helper returns (next, t) for a table t, else the generator and state unchanged.
            const u32 x = a + 3;
            Need(x + 2);
            Emit(MakeABC51(kOp51GetUpval, x, iHelperUpvalue, 0));
            Emit(MakeABC51(kOp51Move, x + 1, a, 0));
            Emit(MakeABC51(kOp51Move, x + 2, a + 1, 0));
            Emit(MakeABC51(kOp51Call, x, 3, 3));
            Emit(MakeABC51(kOp51Move, a, x, 0));
            Emit(MakeABC51(kOp51Move, a + 1, x + 1, 0));
            EmitJump(kOp51Jmp, 0, static_cast<u32>(static_cast<s64>(pc) + 1 + SBx50(i)));
            break;
        }
        case kOp50SetList:
        case kOp50SetListO:
            if (!TranslateSetList(a, bx, op == kOp50SetListO)) return false;
            break;
        case kOp50Close:
            Emit(MakeABC51(kOp51Close, a, 0, 0));
            break;
        case kOp50Closure: {
            Emit(MakeABx51(kOp51Closure, a, bx));
            const u32 nups = oIn.aFunctions[bx].iUpvalueCount;
            for (u32 j = 1; j <= nups; ++j) {
                const u32 pseudo = oIn.aCode[pc + j];
                const u32 pop = Op50Of(pseudo) == kOp50Move ? kOp51Move : kOp51GetUpval;
                Emit(MakeABC51(pop, 0, B50(pseudo), 0));
            }
            if (bHelper) Emit(MakeABC51(kOp51GetUpval, 0, iHelperUpvalue, 0));
            break;
        }
        default:
            return Fail("unknown opcode");
    }
    return true;
}

// Lays the expansions end to end, resolves the jumps to 5.0 instructions and remaps the debug
// information. A LOADBOOL that skips an instruction which grew jumps over it instead.
bool FunctionTranslation::Assemble() {
    const u32 size = static_cast<u32>(oIn.aCode.size());
    std::vector<u32> start(size + 1, 0);
    std::vector<Emitted> code;
    std::vector<s32> lines;
    const bool withLines = !oIn.aLines.empty();
    for (u32 pc = 0; pc < size; ++pc) {
        start[pc] = static_cast<u32>(code.size());
        std::vector<Emitted>& expansion = aExpansions[pc];
        const u32 i = oIn.aCode[pc];
        if (Op50Of(i) == kOp50LoadBool && C50(i) != 0 && aExpansions[pc + 1].size() != 1) {
            code.push_back({MakeABC51(kOp51LoadBool, A50(i), B50(i) != 0, 0), kNoTarget});
            code.push_back({MakeAsBx51(kOp51Jmp, 0, 0), static_cast<s32>(pc + 2)});
        } else {
            code.insert(code.end(), expansion.begin(), expansion.end());
        }
        if (withLines) lines.resize(code.size(), oIn.aLines[pc]);
    }
    start[size] = static_cast<u32>(code.size());

    oOut.aCode.resize(code.size());
    for (u32 at = 0; at < code.size(); ++at) {
        u32 word = code[at].iWord;
        if (code[at].iOldTarget != kNoTarget) {
            const s64 offset = static_cast<s64>(start[code[at].iOldTarget]) - (static_cast<s64>(at) + 1);
            if (offset > kMaxSignedBx || offset < -kMaxSignedBx) return Fail("jump too long after translation");
            word = (word & 0x3FFFu) | (static_cast<u32>(offset + kMaxSignedBx) << 14);
        }
        oOut.aCode[at] = word;
    }
    oOut.aLines = lines;
    oOut.aLocals = oIn.aLocals;
    for (LuaChunkLocal& local : oOut.aLocals) {
        local.iStartPC = static_cast<s32>(start[local.iStartPC]);
        local.iEndPC = static_cast<s32>(start[local.iEndPC]);
    }
    return true;
}

bool FunctionTranslation::Run() {
    const u32 size = static_cast<u32>(oIn.aCode.size());
    oOut.bHasSource = oIn.bHasSource;
    oOut.sSource = oIn.sSource;
    oOut.iLineDefined = oIn.iLineDefined;
    oOut.iParameterCount = oIn.iParameterCount;
    oOut.iVarargFlags = oIn.iVarargFlags ? kVarargWithArg51 : 0;
    oOut.iUpvalueCount = static_cast<u8>(oIn.iUpvalueCount + (bHelper ? 1 : 0));
    oOut.aUpvalueNames = oIn.aUpvalueNames;
    // The main function names its helper upvalue so that the loader can set it.
    if (bHelper && (!oIn.aUpvalueNames.empty() || oIn.iUpvalueCount == 0))
        oOut.aUpvalueNames.push_back(kHelperUpvalueName);
    oOut.aConstants = oIn.aConstants;
    for (u32 k = 0; k < oOut.aConstants.size(); ++k) {
        if (oOut.aConstants[k].iType != LuaChunkConstant::kNumber) continue;
        u64 bits = 0;
        std::memcpy(&bits, &oOut.aConstants[k].fNumber, sizeof(bits));
        oNumbers.emplace(bits, k);
    }
    if (!AddNumber(0.0, iZero)) return false;

    // Loop prologues, and the calls that open a SETLISTO needing the open-flush function.
    aPrologueOf.assign(size, -1);
    aFlushBefore.assign(size, -1);
    aFlushTable.assign(size, 0);
    oOut.aFunctions.resize(oIn.aFunctions.size());
    std::vector<bool> pseudo(size, false);
    for (u32 pc = 0; pc < size; ++pc) {
        if (pseudo[pc]) continue;
        const u32 i = oIn.aCode[pc];
        const u32 op = Op50Of(i);
        if (op == kOp50Closure) {
            for (u32 j = 1; j <= oIn.aFunctions[Bx50(i)].iUpvalueCount; ++j) pseudo[pc + j] = true;
        } else if (op == kOp50ForLoop) {
            aPrologueOf[static_cast<s64>(pc) + SBx50(i)] = static_cast<s32>(pc);
        } else if (op == kOp50SetListO) {
            const u32 base = Bx50(i) - Bx50(i) % kFieldsPerFlush50;
            if (base % kFieldsPerFlush51 == 0 && base / kFieldsPerFlush51 + 1 <= kMaxSetListBlock51) continue;
            u32 first = pc - 1;
            while (Op50Of(oIn.aCode[first]) == kOp50Call && B50(oIn.aCode[first]) == 0) --first;
            aFlushBefore[first] = static_cast<s32>(oOut.aFunctions.size());
            aFlushTable[first] = A50(i);
            oOut.aFunctions.push_back(MakeOpenFlushFunction(static_cast<double>(base)));
        }
    }
    if (oOut.aFunctions.size() > kMaxBx + 1) return Fail("too many functions");

    for (u32 pc = 0; pc < size; ++pc) {
        if (pseudo[pc]) continue;
        pCurrent = &aExpansions[pc];
        if (!TranslateInstruction(pc)) return false;
    }
    if (!Assemble()) return false;

    const u32 stack = iNeeded > iStack ? iNeeded : iStack;
    if (stack > kMaxStack) return Fail("function needs more than 250 registers");
    oOut.iMaxStackSize = static_cast<u8>(stack);
    return true;
}

}  // namespace

bool LuaChunkTranslator::Fail(const char* reason) {
    if (sError.empty()) sError = reason;
    return false;
}

bool LuaChunkTranslator::TranslateFunction(const LuaChunkFunction& in, LuaChunkFunction& out, u32 depth) {
    FunctionTranslation translation(in, out, bGenericForHelper);
    if (!translation.Run()) return Fail(translation.sError.c_str());
    // The open-flush functions the translation added sit one level below this one.
    if (out.aFunctions.size() > in.aFunctions.size() && depth + 1 > kMaxNesting)
        return Fail("functions nested too deeply");
    for (u32 n = 0; n < in.aFunctions.size(); ++n) {
        if (!TranslateFunction(in.aFunctions[n], out.aFunctions[n], depth + 1)) return false;
    }
    return true;
}

bool LuaChunkTranslator::Translate(const LuaChunkFunction& main50, LuaChunkFunction& main51) {
    sError.clear();
    bGenericForHelper = UsesGenericFor(main50);
    main51 = LuaChunkFunction();
    return TranslateFunction(main50, main51, 0);
}

}  // namespace EngineCore
}  // namespace Velmora
