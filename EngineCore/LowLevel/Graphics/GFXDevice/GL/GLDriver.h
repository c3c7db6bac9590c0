// The GL driver table: one process-wide record of GL entry points through which every GL call of
// the engine goes, so that tests can put recording functions in place of the driver's.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriverSlots.h"

namespace Velmora {
namespace EngineCore {

// A slot that is not bound is null; callers of extension slots test the capability first.
struct GLDriverTable {
#define VELMORA_GL_CORE(slot, name) decltype(&::name) name;
#define VELMORA_GL_EXTENSION(slot, name, extension) decltype(&::name) name;
#define VELMORA_GL_UNUSED(slot) void* pUnused##slot;
    VELMORA_GL_DRIVER_SLOTS
#undef VELMORA_GL_CORE
#undef VELMORA_GL_EXTENSION
#undef VELMORA_GL_UNUSED
};

extern GLDriverTable glDriver;

// Where the table's functions come from: by default the platform's lookup (EGL). Tests may give
// their own, null restoring the default.
typedef void* (*GLProcAddressLoader)(const char* name);
void GFXDeviceDriverGL_SetProcAddressLoader(GLProcAddressLoader loader);

// Clears slots 1 to 84 and binds the core functions; the argument is not used. Returns true.
bool GFXDeviceDriverGL_InitCore(bool);
// Clears slots 85 to 134 and, when glGetString is bound, binds the functions of every extension
// that the current context lists, then glTexImage3D. Returns true.
bool GFXDeviceDriverGL_InitExtensions(bool);

}  // namespace EngineCore
}  // namespace Velmora
