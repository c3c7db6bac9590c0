// Occlusion queries of the OpenGL back end: the number of samples that passed the depth test
// between a query's begin and end, read without waiting once the driver has it.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace EngineCore {

bool GFXDevice::CreateOcclusionQuery_GL(HardwareHandle& query) {
    GLuint name = 0;
    glDriver.glGenQueriesARB(1, &name);
    query = name;
    return name != 0;
}

void GFXDevice::DestroyOcclusionQuery_GL(HardwareHandle query) {
    const GLuint name = static_cast<GLuint>(query);
    glDriver.glDeleteQueriesARB(1, &name);
}

bool GFXDevice::BeginOcclusionQuery_GL(HardwareHandle query) {
    glDriver.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, static_cast<GLuint>(query));
    return true;
}

void GFXDevice::EndOcclusionQuery_GL() { glDriver.glEndQueryARB(GL_SAMPLES_PASSED_ARB); }

bool GFXDevice::CheckOcclusionQuery_GL(HardwareHandle query, u32& sampleCount) {
    GLuint available = 0;
    glDriver.glGetQueryObjectuivARB(static_cast<GLuint>(query), GL_QUERY_RESULT_AVAILABLE_ARB, &available);
    if (!available) return false;
    GLuint samples = 0;
    glDriver.glGetQueryObjectuivARB(static_cast<GLuint>(query), GL_QUERY_RESULT_ARB, &samples);
    sampleCount = samples;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
