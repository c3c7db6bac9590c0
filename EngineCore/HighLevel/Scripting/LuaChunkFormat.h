// Instruction sets of the two precompiled Lua chunk formats the script loader deals with: the Lua 5.0
// chunks that game packs carry and the Lua 5.1 chunks the runtime loads. Opcode numbers, instruction
// fields and the limits both versions share.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
namespace LuaChunkFormat {

// Registers a function may use, in both versions.
constexpr u32 kMaxStack = 250;
// Upvalues a Lua 5.0 function may have.
constexpr u32 kMaxUpvalues50 = 32;
// Items a Lua 5.0 table constructor flushes at once, and a Lua 5.1 SETLIST block.
constexpr u32 kFieldsPerFlush50 = 32;
constexpr u32 kFieldsPerFlush51 = 50;
// Largest C operand of a Lua 5.1 SETLIST (9 bits).
constexpr u32 kMaxSetListBlock51 = 511;
// Bx is 18 bits in both versions; sBx = Bx - kMaxSignedBx.
constexpr u32 kMaxBx = (1u << 18) - 1;
constexpr s32 kMaxSignedBx = static_cast<s32>(kMaxBx >> 1);
// In Lua 5.0 an RK operand from 250 up names constant x - 250; in Lua 5.1 bit 8 marks a constant.
constexpr u32 kConstantBase50 = 250;
constexpr u32 kConstantBit51 = 256;
constexpr u32 kMaxRKConstant51 = 255;
// Deepest nested function prototype accepted (the main function is depth 0): the 5.0 parser counts
// one level per function body and stops at 200, and the 5.1 loader reads 200 levels when a chunk
// is loaded outside any Lua call (each enclosing call takes one level from it).
constexpr u32 kMaxNesting = 199;

enum Op50 : u8 {
    kOp50Move,
    kOp50LoadK,
    kOp50LoadBool,
    kOp50LoadNil,
    kOp50GetUpval,
    kOp50GetGlobal,
    kOp50GetTable,
    kOp50SetGlobal,
    kOp50SetUpval,
    kOp50SetTable,
    kOp50NewTable,
    kOp50Self,
    kOp50Add,
    kOp50Sub,
    kOp50Mul,
    kOp50Div,
    kOp50Pow,
    kOp50Unm,
    kOp50Not,
    kOp50Concat,
    kOp50Jmp,
    kOp50Eq,
    kOp50Lt,
    kOp50Le,
    kOp50Test,
    kOp50Call,
    kOp50TailCall,
    kOp50Return,
    kOp50ForLoop,
    kOp50TForLoop,
    kOp50TForPrep,
    kOp50SetList,
    kOp50SetListO,
    kOp50Close,
    kOp50Closure,
    kOp50Count
};

enum Op51 : u8 {
    kOp51Move,
    kOp51LoadK,
    kOp51LoadBool,
    kOp51LoadNil,
    kOp51GetUpval,
    kOp51GetGlobal,
    kOp51GetTable,
    kOp51SetGlobal,
    kOp51SetUpval,
    kOp51SetTable,
    kOp51NewTable,
    kOp51Self,
    kOp51Add,
    kOp51Sub,
    kOp51Mul,
    kOp51Div,
    kOp51Mod,
    kOp51Pow,
    kOp51Unm,
    kOp51Not,
    kOp51Len,
    kOp51Concat,
    kOp51Jmp,
    kOp51Eq,
    kOp51Lt,
    kOp51Le,
    kOp51Test,
    kOp51TestSet,
    kOp51Call,
    kOp51TailCall,
    kOp51Return,
    kOp51ForLoop,
    kOp51ForPrep,
    kOp51TForLoop,
    kOp51SetList,
    kOp51Close,
    kOp51Closure,
    kOp51VarArg
};

// Lua 5.0 fields: OP bits 0-5, C bits 6-14, B bits 15-23, A bits 24-31, Bx bits 6-23.
inline u32 Op50Of(u32 i) { return i & 0x3F; }
inline u32 A50(u32 i) { return i >> 24; }
inline u32 B50(u32 i) { return (i >> 15) & 0x1FF; }
inline u32 C50(u32 i) { return (i >> 6) & 0x1FF; }
inline u32 Bx50(u32 i) { return (i >> 6) & kMaxBx; }
inline s32 SBx50(u32 i) { return static_cast<s32>(Bx50(i)) - kMaxSignedBx; }

// Lua 5.1 fields: OP bits 0-5, A bits 6-13, C bits 14-22, B bits 23-31, Bx bits 14-31.
inline u32 MakeABC51(u32 op, u32 a, u32 b, u32 c) { return op | (a << 6) | (c << 14) | (b << 23); }
inline u32 MakeABx51(u32 op, u32 a, u32 bx) { return op | (a << 6) | (bx << 14); }
inline u32 MakeAsBx51(u32 op, u32 a, s32 sbx) { return MakeABx51(op, a, static_cast<u32>(sbx + kMaxSignedBx)); }

}  // namespace LuaChunkFormat
}  // namespace EngineCore
}  // namespace Velmora
