// A mesh handle as an argument of the bindings of both twins: a handle of kind 16 gives its mesh;
// any other value or kind, or a handle whose entry is gone, gives null, which every operation
// refuses.
#pragma once

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"

namespace Velmora {
namespace EngineCore {

class GFXMesh;

template <>
struct AIScriptAPIArgument<GFXMesh*> {
    GFXMesh* pValue;
    AIScriptAPIArgument(lua_State* state, int index)
        : pValue(static_cast<GFXMesh*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleMesh)))) {}
    GFXMesh* Get() const { return pValue; }
};

template <>
struct AIScriptAPINativeArgument<GFXMesh*> {
    static GFXMesh* Read(int argc, const KVEX::AIVariable* args, int index) {
        return static_cast<GFXMesh*>(ReadNativeHandle(argc, args, index, HandleKindBit(AIStack::kHandleMesh)));
    }
};

}  // namespace EngineCore
}  // namespace Velmora
