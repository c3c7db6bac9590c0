// The constants of the script packages for native code compiled into the program: one object per
// package in namespace KVEX, named after the package (KVEX::math.kPi), whose members are native
// values named after the package's constants, in the order of its rows. A static initialiser fills
// them before the program starts; they never change afterwards. The engine reads none of them.
#pragma once

#include "EngineCore/KVEX/KVEXAIVariable.h"

namespace KVEX {

#define KVEX_CONSTANTS_BEGIN(package) struct AIConstants_##package {
#define KVEX_CONSTANT_MEMBER(name, value, hidden) AIVariable name;
#define KVEX_CONSTANTS_END(package) \
    }                               \
    ;                               \
    extern const AIConstants_##package package;
#include "EngineCore/KVEX/KVEXAIConstants.def"
#undef KVEX_CONSTANTS_BEGIN
#undef KVEX_CONSTANT_MEMBER
#undef KVEX_CONSTANTS_END

// A nil value; each unit of code that names it has its own copy.
static const AIVariable nil = {};

// Two values native code generated from scripts may name; they start as nil and the engine uses
// neither.
extern AIVariable __lua_and_helper;
extern AIVariable __lua_or_helper;

}  // namespace KVEX
