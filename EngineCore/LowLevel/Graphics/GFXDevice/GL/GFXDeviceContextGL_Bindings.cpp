// The OpenGL bindings a context keeps a record of: the array and element buffers, the programs of
// the two stages, the matrix mode and the client texture unit, each sent only when it differs
// from what the driver was last given.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace EngineCore {

void GFXDeviceContext::BindBuffer_GL(u32 target, u32 name) {
    if (!glDriver.glBindBufferARB) return;
    GFXSentBindings& sent = oSent.oBindings;
    u32& bound = target == GL_ELEMENT_ARRAY_BUFFER_ARB ? sent.iElementBuffer : sent.iArrayBuffer;
    if (bound == name) return;
    glDriver.glBindBufferARB(target, name);
    bound = name;
}

void GFXDeviceContext::BindProgram_GL(u32 target, u32 name) {
    const GFXSentBindings::ProgramStage stage =
        target == GL_FRAGMENT_PROGRAM_ARB ? GFXSentBindings::kFragmentStage : GFXSentBindings::kVertexStage;
    u32& bound = oSent.oBindings.aPrograms[stage].iName;
    if (bound == name) return;
    glDriver.glBindProgramARB(target, name);
    bound = name;
}

void GFXDeviceContext::SetMatrixMode_GL(u32 mode) {
    if (oSent.eMatrixMode == mode) return;
    glDriver.glMatrixMode(mode);
    oSent.eMatrixMode = mode;
}

void GFXDeviceContext::SetClientUnit_GL(u32 unit) {
    if (oSent.oBindings.iClientUnit == unit) return;
    glDriver.glClientActiveTextureARB(GL_TEXTURE0 + unit);
    oSent.oBindings.iClientUnit = unit;
}

}  // namespace EngineCore
}  // namespace Velmora
