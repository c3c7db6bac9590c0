// The packages' constant objects, each filled from its package's constant rows by a static
// initialiser.
#include "EngineCore/KVEX/KVEXAIConstants.h"

namespace KVEX {

namespace {

// The row list is included twice. This first pass turns each package into a Make_ function that
// zeroes an object and sets its members as numbers; hidden is ignored.
#define KVEX_CONSTANTS_BEGIN(package)        \
    AIConstants_##package Make_##package() { \
        AIConstants_##package object = {};
#define KVEX_CONSTANT_MEMBER(name, value, hidden) object.name.SetNumberValue(value);
#define KVEX_CONSTANTS_END(package) \
    return object;                  \
    }
#include "EngineCore/KVEX/KVEXAIConstants.def"
#undef KVEX_CONSTANTS_BEGIN
#undef KVEX_CONSTANT_MEMBER
#undef KVEX_CONSTANTS_END

}  // namespace

// The second pass defines the objects: for math, const AIConstants_math math = Make_math(). The
// header's extern declaration gives these const objects external linkage.
#define KVEX_CONSTANTS_BEGIN(package) const AIConstants_##package package = Make_##package();
#define KVEX_CONSTANT_MEMBER(name, value, hidden)
#define KVEX_CONSTANTS_END(package)
#include "EngineCore/KVEX/KVEXAIConstants.def"
#undef KVEX_CONSTANTS_BEGIN
#undef KVEX_CONSTANT_MEMBER
#undef KVEX_CONSTANTS_END

AIVariable __lua_and_helper = {};
AIVariable __lua_or_helper = {};

}  // namespace KVEX
