// A graphics device running on Mesa's llvmpipe for the tests of its GPU objects, with helpers
// that read textures and buffers back through GL functions the engine itself does not use.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/support/GLBindingsCheck.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceGLTest : public ::testing::Test {
protected:
    typedef GFXDevice::HardwareHandle Handle;

    void SetUp() override {
        // Occlusion queries are offered on the vendors that the device trusts with them.
        GFXDeviceGL_SetVendorGateOverride(GFXDeviceCaps::kVendorNVIDIA);
        const bool ready = oDevice.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, false);
        GFXDeviceGL_SetVendorGateOverride(0);
        ASSERT_TRUE(ready);
        oLog.Clear();
    }
    // Checked as the last step of every derived fixture's tear-down, while the device still runs.
    ~GFXDeviceGLTest() override { Velmora::Test::ExpectDriverHoldsCurrentContextBindings(); }

    // The pixels of one level of a texture bound to target under the GL name, tightly packed.
    static std::vector<u8> ReadTexture(GLenum target, GLenum bindTarget, u32 name, u32 level, GLenum format,
                                       GLenum type, size_t bytes) {
        typedef void (*GetTexImage)(GLenum, GLint, GLenum, GLenum, void*);
        const GetTexImage getTexImage =
            reinterpret_cast<GetTexImage>(Platform::Linux::GetGLProcAddress("glGetTexImage"));
        std::vector<u8> pixels(bytes, 0xCD);
        glDriver.glBindTexture(bindTarget, name);
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        getTexImage(target, static_cast<GLint>(level), format, type, pixels.data());
        return pixels;
    }
    static GLint LevelParameter(GLenum target, GLenum bindTarget, u32 name, u32 level, GLenum parameter) {
        GLint value = 0;
        glDriver.glBindTexture(bindTarget, name);
        glDriver.glGetTexLevelParameteriv(target, static_cast<GLint>(level), parameter, &value);
        return value;
    }
    // A byte pattern that differs from position to position and from seed to seed.
    static std::vector<u8> Pattern(size_t bytes, u8 seed) {
        std::vector<u8> data(bytes);
        for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<u8>(seed + i * 7);
        return data;
    }
    bool Warned(const std::string& start) const {
        for (const std::string& line : oLog.Get()) {
            if (line.compare(0, start.size() + 2, "2:" + start) == 0) return true;
        }
        return false;
    }

    Velmora::Test::LogRecorder oLog;
    GFXDevice oDevice;
};

}  // namespace EngineCore
}  // namespace Velmora
