// An OpenGL context for tests without a display: an off-screen 8-bit RGBA surface on Mesa's
// surfaceless EGL platform, current on the calling thread and with the GL driver table bound
// while the object lives.
#pragma once

#include <string>

#include "EngineCore/LowLevel/Core/Types.h"
#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace Test {

class HeadlessGL {
public:
    HeadlessGL(unsigned width = 64, unsigned height = 64);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // False (with the reason in GetError) when the machine offers no such context.
    bool IsReady() const { return pContext != nullptr; }
    const std::string& GetError() const { return sError; }
    // The RGBA bytes of one pixel of the surface, (0, 0) the bottom left, packed red high.
    EngineCore::u32 ReadPixel(int x, int y) const;

private:
    Platform::Linux::GLContext* pContext;
    std::string sError;
};

}  // namespace Test
}  // namespace Velmora
