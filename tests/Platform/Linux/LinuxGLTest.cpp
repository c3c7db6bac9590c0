/*
 * Draws through an off-screen OpenGL context and reads the result back, to show that the context
 * really renders. The GL functions are not linked but looked up by name, which is done after the
 * context is made current; the calls then act on that context. A second test covers the refusals:
 * a surface without width, and a null context.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace Platform {
namespace Linux {
namespace {

typedef void (*ClearColorFunction)(GLfloat, GLfloat, GLfloat, GLfloat);
typedef void (*ClearFunction)(GLbitfield);
typedef void (*ReadPixelsFunction)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);

TEST(LinuxGL, OffscreenContextClearsAndReadsBackExactBytes) {
    const char* error = "";
    GLContext* context = CreateOffscreenGLContext(8, 4, &error);
    ASSERT_NE(context, nullptr) << error;
    ASSERT_TRUE(MakeGLContextCurrent(context));
    const auto clearColor = reinterpret_cast<ClearColorFunction>(GetGLProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<ClearFunction>(GetGLProcAddress("glClear"));
    const auto readPixels = reinterpret_cast<ReadPixelsFunction>(GetGLProcAddress("glReadPixels"));
    ASSERT_TRUE(clearColor && clear && readPixels);
    // 8-bit channels keep 128/255 exactly; a 10-bit surface would round it differently.
    clearColor(1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // The surface is 8 by 4, so (7, 3) is its last pixel: the clear must have reached the far
    // corner.
    readPixels(7, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 128);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_TRUE(SwapGLContext(context));
    DestroyGLContext(context);
    // The context is already destroyed here; releasing when none is current still succeeds.
    EXPECT_TRUE(MakeGLContextCurrent(nullptr));
}

TEST(LinuxGL, EmptySurfaceIsRefusedWithAReason) {
    const char* error = nullptr;
    EXPECT_EQ(CreateOffscreenGLContext(0, 16, &error), nullptr);
    EXPECT_STREQ(error, "empty surface size");
    // Destroying null does nothing, while swapping null reports failure.
    DestroyGLContext(nullptr);
    EXPECT_FALSE(SwapGLContext(nullptr));
}

}  // namespace
}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
