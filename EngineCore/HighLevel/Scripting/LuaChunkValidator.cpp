/*
 * Walks a Lua 5.0 function tree and stops at the first rule broken, leaving one message in sError.
 * For each function the header fields are checked first, then the instructions twice, then the
 * nested functions by recursion. The first pass checks operands and fills a roles array, marking
 * closure upvalue words and instructions that consume an open call's results. The second pass
 * needs that array complete, because a backward jump is first checked before all of it is known.
 * Later checks lean on earlier ones for their bounds, so their order matters.
 */
#include "EngineCore/HighLevel/Scripting/LuaChunkValidator.h"

#include <cstdio>

#include "EngineCore/HighLevel/Scripting/LuaChunkFormat.h"

namespace Velmora {
namespace EngineCore {

using namespace LuaChunkFormat;

namespace {

// What an instruction is besides its opcode.
enum Role : u8 { kRolePlain = 0, kRolePseudo = 1, kRoleOpenConsumer = 2 };

// CALL, TAILCALL and RETURN with B = 0, and SETLISTO, take the values up to the stack top that
// the instruction before them left.
bool IsOpenConsumer(u32 i) {
    // SETLISTO is tested before B because it has no closed form: its item count is always taken
    // from the stack top.
    const u32 op = Op50Of(i);
    if (op == kOp50SetListO) return true;
    return (op == kOp50Call || op == kOp50TailCall || op == kOp50Return) && B50(i) == 0;
}

// A call keeping all its results sets the stack top for the next instruction.
bool IsOpenProducer(u32 i) {
    // TAILCALL counts whatever its C holds; ValidateInstruction separately insists that C is 0.
    const u32 op = Op50Of(i);
    return (op == kOp50Call && C50(i) == 0) || op == kOp50TailCall;
}

// These opcodes either run the jump at pc + 1 or skip it and go on at pc + 2, so both places must
// exist.
bool IsTestFollowedByJump(u32 op) {
    return op == kOp50Eq || op == kOp50Lt || op == kOp50Le || op == kOp50Test || op == kOp50TForLoop;
}

}  // namespace

bool LuaChunkValidator::Fail(const char* reason, u32 pc) {
    // The first message wins: once sError is set, later calls change nothing and still return
    // false.
    if (!sError.empty()) return false;
    char text[160];
    // kInvalidIndex as pc marks a fault of the function as a whole, so no instruction number is
    // printed.
    if (pc == kInvalidIndex) {
        std::snprintf(text, sizeof(text), "%s", reason);
    } else {
        std::snprintf(text, sizeof(text), "%s (instruction %u)", reason, pc);
    }
    sError = text;
    return false;
}

bool LuaChunkValidator::Validate(const LuaChunkFunction& main) {
    // Fail keeps an existing message, so without this a second Validate would report the error of
    // the previous one.
    sError.clear();
    // The 5.0 loader gives the main function no upvalues.
    if (main.iUpvalueCount != 0) return Fail("main function with upvalues", kInvalidIndex);
    return ValidateFunction(main);
}

bool LuaChunkValidator::ValidateHeader(const LuaChunkFunction& f) {
    const u32 size = static_cast<u32>(f.aCode.size());
    if (f.iMaxStackSize > kMaxStack) return Fail("stack size above 250", kInvalidIndex);
    if (f.iVarargFlags > 1) return Fail("bad vararg flag", kInvalidIndex);
    // A vararg function needs one register beyond its parameters, for the `arg` table: 3
    // parameters and the flag need a stack of at least 4.
    if (f.iParameterCount + f.iVarargFlags > f.iMaxStackSize)
        return Fail("parameters above the stack size", kInvalidIndex);
    if (f.iUpvalueCount > kMaxUpvalues50) return Fail("too many upvalues", kInvalidIndex);
    // An empty list is accepted, since debug information may be stripped; otherwise there must be
    // one line per instruction.
    if (!f.aLines.empty() && f.aLines.size() != size)
        return Fail("line count differs from the code size", kInvalidIndex);
    // Lua 5.1 refuses negative numbers in a chunk.
    if (f.iLineDefined < 0) return Fail("negative line number", kInvalidIndex);
    for (const s32 line : f.aLines) {
        if (line < 0) return Fail("negative line number", kInvalidIndex);
    }
    if (!f.aUpvalueNames.empty() && f.aUpvalueNames.size() != f.iUpvalueCount) {
        return Fail("upvalue name count differs from the upvalue count", kInvalidIndex);
    }
    for (const LuaChunkLocal& local : f.aLocals) {
        // The cast of iEndPC is reached only when it is at least iStartPC and so not negative. An
        // end equal to the code size is allowed, for a local that lives to the last instruction.
        if (local.iStartPC < 0 || local.iStartPC > local.iEndPC || static_cast<u32>(local.iEndPC) > size) {
            return Fail("local variable range outside the code", kInvalidIndex);
        }
    }
    // With a RETURN in last place, execution cannot run off the end of the code, and the size - 1
    // in the CLOSURE check cannot wrap.
    if (size == 0 || Op50Of(f.aCode[size - 1]) != kOp50Return)
        return Fail("code does not end with RETURN", kInvalidIndex);
    return true;
}

bool LuaChunkValidator::ValidateInstruction(const LuaChunkFunction& f, u32 pc, std::vector<u8>& roles) {
    const std::vector<u32>& code = f.aCode;
    const u32 size = static_cast<u32>(code.size());
    const u32 i = code[pc];
    const u32 op = Op50Of(i);
    const u32 a = A50(i), b = B50(i), c = C50(i), bx = Bx50(i);
    const u32 m = f.iMaxStackSize;
    const u32 nk = static_cast<u32>(f.aConstants.size());
    // An RK operand below kConstantBase50 is a register, otherwise a constant index offset by that
    // base: kConstantBase50 + 2 needs at least three constants.
    const auto rk = [&](u32 x) { return x < kConstantBase50 ? x < m : x - kConstantBase50 < nk; };
    // Targets are signed 64-bit so that a jump before the code shows up as negative instead of
    // wrapping. Only upvalue words marked so far are seen here; ValidateFunction repeats the test
    // once roles is complete.
    const auto jumpTo = [&](s64 target) { return target >= 0 && target < size && roles[target] != kRolePseudo; };

    if (op >= kOp50Count) return Fail("unknown opcode", pc);
    if (IsTestFollowedByJump(op) && (pc + 1 >= size || Op50Of(code[pc + 1]) != kOp50Jmp)) {
        return Fail("test not followed by a jump", pc);
    }
    if (IsOpenProducer(i)) {
        if (pc + 1 >= size || !IsOpenConsumer(code[pc + 1])) return Fail("open call results not consumed", pc);
        const u32 next = code[pc + 1];
        const bool returns = Op50Of(next) == kOp50Return;
        // Results start at the call's A. RETURN may begin at that same register, but CALL,
        // TAILCALL and SETLISTO keep their function or table in A, below the values. After a call
        // with A = 3, a RETURN with A = 3 passes and a CALL with A = 3 fails.
        if (returns ? A50(next) > a : A50(next) >= a) return Fail("open call results below their consumer", pc + 1);
    }
    if (IsOpenConsumer(i)) {
        if (pc == 0 || roles[pc - 1] == kRolePseudo || !IsOpenProducer(code[pc - 1])) {
            return Fail("open results consumed without an open call", pc);
        }
        // Remembered so that the second pass can refuse jumps landing here, which would bypass the
        // call that sets the stack top.
        roles[pc] = kRoleOpenConsumer;
    }

    switch (op) {
        case kOp50Move:
        case kOp50Unm:
        case kOp50Not:
            if (a >= m || b >= m) return Fail("register out of range", pc);
            break;
        case kOp50LoadK:
            if (a >= m) return Fail("register out of range", pc);
            if (bx >= nk) return Fail("constant index out of range", pc);
            break;
        case kOp50LoadBool:
            if (a >= m) return Fail("register out of range", pc);
            // A nonzero C skips the next instruction, so execution goes on at pc + 2.
            if (c != 0 && !jumpTo(static_cast<s64>(pc) + 2)) return Fail("skip out of the code", pc);
            break;
        case kOp50LoadNil:
            if (a > b || b >= m) return Fail("register out of range", pc);
            break;
        case kOp50GetUpval:
        case kOp50SetUpval:
            if (a >= m) return Fail("register out of range", pc);
            if (b >= f.iUpvalueCount) return Fail("upvalue index out of range", pc);
            break;
        case kOp50GetGlobal:
        case kOp50SetGlobal:
            if (a >= m) return Fail("register out of range", pc);
            if (bx >= nk || f.aConstants[bx].iType != LuaChunkConstant::kString)
                return Fail("global name is not a string constant", pc);
            break;
        case kOp50GetTable:
            if (a >= m || b >= m) return Fail("register out of range", pc);
            if (!rk(c)) return Fail("operand out of range", pc);
            break;
        case kOp50Self:
            // SELF writes two registers, the method to A and the object to A + 1.
            if (a + 1 >= m || b >= m) return Fail("register out of range", pc);
            if (!rk(c)) return Fail("operand out of range", pc);
            break;
        case kOp50SetTable:
        case kOp50Add:
        case kOp50Sub:
        case kOp50Mul:
        case kOp50Div:
        case kOp50Pow:
            if (a >= m) return Fail("register out of range", pc);
            if (!rk(b) || !rk(c)) return Fail("operand out of range", pc);
            break;
        case kOp50Eq:
        case kOp50Lt:
        case kOp50Le:
            if (!rk(b) || !rk(c)) return Fail("operand out of range", pc);
            if (!jumpTo(static_cast<s64>(pc) + 2)) return Fail("skip out of the code", pc);
            break;
        case kOp50NewTable:
        case kOp50Close:
            if (a >= m) return Fail("register out of range", pc);
            break;
        case kOp50Concat:
            if (a >= m || b >= c || c >= m) return Fail("register out of range", pc);
            break;
        case kOp50Jmp:
            // Offsets count from the following instruction: at pc 10 an sBx of -4 lands on 7.
            if (!jumpTo(static_cast<s64>(pc) + 1 + SBx50(i))) return Fail("jump out of the code", pc);
            break;
        case kOp50Test:
            if (a >= m || b >= m) return Fail("register out of range", pc);
            if (!jumpTo(static_cast<s64>(pc) + 2)) return Fail("skip out of the code", pc);
            break;
        case kOp50Call:
        case kOp50TailCall:
            // B is the argument count plus one and C the result count plus one, 0 meaning open.
            // With a = 5, b = 3 and c = 3 the arguments end at register 7 and the results at 6;
            // open counts are left to the producer and consumer checks.
            if (a >= m || (b > 0 && a + b - 1 >= m) || (c > 1 && a + c - 2 >= m))
                return Fail("register out of range", pc);
            // Reading pc + 1 is in range because TAILCALL is an open producer, and the check above
            // already required a consumer after it. That consumer must here be a RETURN, not
            // another call.
            if (op == kOp50TailCall && (c != 0 || Op50Of(code[pc + 1]) != kOp50Return)) {
                return Fail("tail call not followed by its RETURN", pc);
            }
            break;
        case kOp50Return:
            // B = 1 returns nothing, so A is not read and goes unchecked.
            if ((b == 0 && a >= m) || (b > 1 && a + b - 2 >= m)) return Fail("register out of range", pc);
            break;
        case kOp50ForLoop: {
            if (a + 2 >= m) return Fail("register out of range", pc);
            // The loop is translated with four work registers above its own three.
            if (a + 6 >= kMaxStack) return Fail("loop registers above 250", pc);
            // The loop must have the shape SUB, JMP, body, FORLOOP. A FORLOOP at 20 with sBx -10
            // has its body at 11, so the JMP at 10 needs sBx 9 to reach 20, and the SUB at 9 must
            // take the step in A + 2 from the index in A. A body of at least 2 keeps both reads
            // inside the code.
            const s64 body = static_cast<s64>(pc) + 1 + SBx50(i);
            if (body < 2 || body > pc || !jumpTo(body)) return Fail("loop jumps out of its body", pc);
            const u32 jump = code[body - 1], prologue = code[body - 2];
            if (roles[body - 2] == kRolePseudo || Op50Of(jump) != kOp50Jmp || body + SBx50(jump) != pc ||
                Op50Of(prologue) != kOp50Sub || A50(prologue) != a || B50(prologue) != a || C50(prologue) != a + 2) {
                return Fail("malformed numeric loop prologue", pc);
            }
            break;
        }
        case kOp50TForLoop:
            // The generator, state and control value are copied to R(A+C+3) through R(A+C+5) for
            // the call.
            if (a + c + 5 >= m) return Fail("register out of range", pc);
            // The generator's C+1 results land from R(A+C+3) up.
            if (a + 2 * c + 3 >= kMaxStack) return Fail("loop registers above 250", pc);
            if (!jumpTo(static_cast<s64>(pc) + 2)) return Fail("skip out of the code", pc);
            break;
        case kOp50TForPrep: {
            if (a + 2 >= m) return Fail("register out of range", pc);
            const s64 loop = static_cast<s64>(pc) + 1 + SBx50(i);
            if (!jumpTo(loop) || Op50Of(code[loop]) != kOp50TForLoop || A50(code[loop]) != a) {
                return Fail("generic loop prologue not jumping to its loop", pc);
            }
            break;
        }
        case kOp50SetList:
            // Bx % kFieldsPerFlush50 + 1 items sit right above the table: Bx = 33 gives 2 items,
            // in A + 1 and A + 2.
            if (a + bx % kFieldsPerFlush50 + 1 >= m) return Fail("table items past the stack size", pc);
            break;
        case kOp50SetListO:
            if (a >= m) return Fail("register out of range", pc);
            break;
        case kOp50Closure: {
            if (a >= m) return Fail("register out of range", pc);
            if (bx >= f.aFunctions.size()) return Fail("function index out of range", pc);
            const u32 nups = f.aFunctions[bx].iUpvalueCount;
            // The upvalue words must end before the final RETURN, which therefore never becomes
            // one. In a code of 10 instructions, a CLOSURE at 6 may take 2 upvalues but not 3.
            if (pc + nups >= size - 1) return Fail("closure upvalues past the code", pc);
            for (u32 j = 1; j <= nups; ++j) {
                const u32 pseudo = code[pc + j];
                const u32 pop = Op50Of(pseudo);
                // MOVE captures a register of this function and GETUPVAL one of its own upvalues;
                // B alone names the source, so A is not checked.
                if (pop == kOp50Move ? B50(pseudo) >= m : pop != kOp50GetUpval || B50(pseudo) >= f.iUpvalueCount) {
                    return Fail("bad closure upvalue", pc + j);
                }
                roles[pc + j] = kRolePseudo;
            }
            break;
        }
        default:
            break;
    }
    return true;
}

bool LuaChunkValidator::ValidateFunction(const LuaChunkFunction& f) {
    if (!ValidateHeader(f)) return false;
    const u32 size = static_cast<u32>(f.aCode.size());
    std::vector<u8> roles(size, kRolePlain);
    // Pseudo-instructions follow their CLOSURE, so one forward pass marks them before they come.
    for (u32 pc = 0; pc < size; ++pc) {
        // These words describe a capture and are not executed; CLOSURE has already checked them by
        // their own rules.
        if (roles[pc] == kRolePseudo) continue;
        if (!ValidateInstruction(f, pc, roles)) return false;
    }
    // Jumps may land neither on a pseudo-instruction nor between an open call and its consumer;
    // backward jumps were checked before all roles were known, so check every target again.
    for (u32 pc = 0; pc < size; ++pc) {
        if (roles[pc] == kRolePseudo) continue;
        const u32 i = f.aCode[pc];
        const u32 op = Op50Of(i);
        // -1 stands for no jump. Real targets were proven in range by the first pass, so indexing
        // roles with them needs no further bound.
        s64 target = -1;
        if (op == kOp50Jmp || op == kOp50ForLoop || op == kOp50TForPrep) {
            target = static_cast<s64>(pc) + 1 + SBx50(i);
        } else if (IsTestFollowedByJump(op) || (op == kOp50LoadBool && C50(i) != 0)) {
            target = static_cast<s64>(pc) + 2;
        }
        if (target >= 0 && (roles[target] == kRolePseudo || roles[target] == kRoleOpenConsumer)) {
            return Fail("jump into a closure or an open call", pc);
        }
    }
    // Nested functions are checked even when no CLOSURE refers to them.
    for (const LuaChunkFunction& nested : f.aFunctions) {
        if (!ValidateFunction(nested)) return false;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
