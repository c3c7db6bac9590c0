// Binding the GL driver table from the current context.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace EngineCore {

// Filling the table takes two passes over the same slot list, each giving the slot macros a
// different meaning. The first looks up the core functions; the second empties the remaining
// slots, reads the context's extension string and looks up the functions of the groups found in
// it. The second depends on glGetString from the first, and both use the loader set at that
// moment.
GLDriverTable glDriver;

namespace {

// Changing the loader does not touch slots already filled; they keep their functions until the
// next binding pass.
GLProcAddressLoader pLoader = nullptr;

// The slot is overwritten with whatever the lookup gives, so a null result leaves it null.
template <typename T>
void Bind(T& slot, const char* name) {
    void* address = pLoader ? pLoader(name) : Platform::Linux::GetGLProcAddress(name);
    slot = reinterpret_cast<T>(address);
}

// bLogged affects only the log message; groups with false are bound all the same.
struct ExtensionGroup {
    const char* szName;
    bool bLogged;
};
// The extensions whose functions have slots, in slot order.
const ExtensionGroup kExtensionGroups[] = {
    {"GL_ARB_multitexture", true},         {"GL_ARB_vertex_buffer_object", true},
    {"GL_ARB_vertex_program", true},       {"GL_ARB_texture_compression", true},
    {"GL_EXT_framebuffer_object", true},   {"GL_EXT_draw_range_elements", true},
    {"GL_ARB_occlusion_query", false},     {"GL_EXT_gpu_program_parameters", false},
    {"GL_EXT_blend_func_separate", false}, {"GL_ARB_draw_buffers", false},
};

}  // namespace

void GFXDeviceDriverGL_SetProcAddressLoader(GLProcAddressLoader loader) { pLoader = loader; }

// The test on 84 leaves out slot 134, which is listed as core but belongs to the second pass.
bool GFXDeviceDriverGL_InitCore(bool) {
#define VELMORA_GL_CORE(slot, name) \
    if (slot <= 84) Bind(glDriver.name, #name);
#define VELMORA_GL_EXTENSION(slot, name, extension)
#define VELMORA_GL_UNUSED(slot)
    VELMORA_GL_DRIVER_SLOTS
#undef VELMORA_GL_CORE
#undef VELMORA_GL_EXTENSION
#undef VELMORA_GL_UNUSED
    return true;
}

bool GFXDeviceDriverGL_InitExtensions(bool) {
// Emptied first, so that a context with fewer extensions does not keep pointers bound for an
// earlier one.
#define VELMORA_GL_CORE(slot, name) \
    if (slot > 84) glDriver.name = nullptr;
#define VELMORA_GL_EXTENSION(slot, name, extension) glDriver.name = nullptr;
#define VELMORA_GL_UNUSED(slot) glDriver.pUnused##slot = nullptr;
    VELMORA_GL_DRIVER_SLOTS
#undef VELMORA_GL_CORE
#undef VELMORA_GL_EXTENSION
#undef VELMORA_GL_UNUSED
    if (!glDriver.glGetString) return true;
    Log::Message(Log::kCategoryRendering, "--------------------------------------------");
    // A null string counts as no extensions: every group is then absent and its slots stay null.
    const char* listed = reinterpret_cast<const char*>(glDriver.glGetString(GL_EXTENSIONS));
    bool present[sizeof(kExtensionGroups) / sizeof(kExtensionGroups[0])] = {};
    for (u32 i = 0; i < sizeof(kExtensionGroups) / sizeof(kExtensionGroups[0]); ++i) {
        present[i] = listed && std::strstr(listed, kExtensionGroups[i].szName);
        if (present[i] && kExtensionGroups[i].bLogged)
            Log::MessageF(Log::kCategoryRendering, "Binding GL functions for extension : %s",
                          kExtensionGroups[i].szName);
    }
    // An extension named in the slot list but missing from kExtensionGroups gives false, so its
    // functions would never be bound; new extensions need an entry in both.
    const auto isPresent = [&present](const char* extension) {
        for (u32 i = 0; i < sizeof(kExtensionGroups) / sizeof(kExtensionGroups[0]); ++i) {
            if (std::strcmp(kExtensionGroups[i].szName, extension) == 0) return present[i];
        }
        return false;
    };
#define VELMORA_GL_CORE(slot, name)
#define VELMORA_GL_EXTENSION(slot, name, extension) \
    if (isPresent(extension)) Bind(glDriver.name, #name);
#define VELMORA_GL_UNUSED(slot)
    VELMORA_GL_DRIVER_SLOTS
#undef VELMORA_GL_CORE
#undef VELMORA_GL_EXTENSION
#undef VELMORA_GL_UNUSED
    Bind(glDriver.glTexImage3D, "glTexImage3D");
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
