/*
 * Checks how the global table of GL functions, glDriver, is filled, with a fake loader in place of
 * a GL library. The loader records the names asked for, so tests can count lookups as well as look
 * at the table. InitCore has to run before InitExtensions, because the extension list is read
 * through the glGetString that the core step binds. The fixture saves the table before each test
 * and puts it back afterwards, together with the loader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Every lookup answers with a distinct non-null address and is remembered; glGetString answers
// with the extension list of the test.
const char* szExtensions = "";
// A set, so its size counts distinct names and a function looked up twice counts once.
std::set<std::string>& LookedUp() {
    static std::set<std::string> names;
    return names;
}
const GLubyte* FakeGetString(GLenum) { return reinterpret_cast<const GLubyte*>(szExtensions); }
void* FakeLoader(const char* name) {
    LookedUp().insert(name);
    if (std::strcmp(name, "glGetString") == 0) return reinterpret_cast<void*>(&FakeGetString);
    // The name's own address stands for the function. It can be compared with null but must not be
    // called; glGetString alone gets a real function.
    return const_cast<char*>(name);
}

class GLDriverBinding : public ::testing::Test {
protected:
    void SetUp() override {
        oSaved = glDriver;
        LookedUp().clear();
        GFXDeviceDriverGL_SetProcAddressLoader(FakeLoader);
    }
    void TearDown() override {
        GFXDeviceDriverGL_SetProcAddressLoader(nullptr);
        glDriver = oSaved;
    }
    GLDriverTable oSaved;
    Velmora::Test::LogRecorder oLog;
};

TEST_F(GLDriverBinding, CoreBindsTheEightyFourCoreFunctionsOnly) {
    // Starting from an empty table, a pointer that is still null afterwards was left alone by the
    // core step.
    std::memset(&glDriver, 0, sizeof(glDriver));
    EXPECT_TRUE(GFXDeviceDriverGL_InitCore(true));
    EXPECT_EQ(LookedUp().size(), 84u);
    EXPECT_NE(glDriver.glAlphaFunc, nullptr);
    EXPECT_NE(glDriver.glScissor, nullptr);
    EXPECT_EQ(glDriver.glActiveTextureARB, nullptr);
    EXPECT_EQ(glDriver.glTexImage3D, nullptr);
}

TEST_F(GLDriverBinding, ExtensionsBindOnlyTheListedGroupsAndLogSomeOfThem) {
    ASSERT_TRUE(GFXDeviceDriverGL_InitCore(true));
    // The third entry merely begins with GL_EXT_framebuffer_object, and that group is bound all
    // the same: the list is searched as text, not split into whole names.
    szExtensions = "GL_ARB_multitexture GL_ARB_occlusion_query GL_EXT_framebuffer_object_extra";
    LookedUp().clear();
    EXPECT_TRUE(GFXDeviceDriverGL_InitExtensions(true));
    EXPECT_NE(glDriver.glActiveTextureARB, nullptr);
    EXPECT_NE(glDriver.glClientActiveTextureARB, nullptr);
    EXPECT_NE(glDriver.glGetQueryObjectuivARB, nullptr);
    EXPECT_NE(glDriver.glRenderbufferStorageEXT, nullptr);
    EXPECT_NE(glDriver.glTexImage3D, nullptr);
    EXPECT_EQ(glDriver.glBindBufferARB, nullptr);
    EXPECT_EQ(glDriver.glProgramStringARB, nullptr);
    EXPECT_EQ(glDriver.glDrawBuffersARB, nullptr);
    EXPECT_EQ(glDriver.pUnused118, nullptr);
    // 2 for multitexture, 8 for occlusion queries, 10 for framebuffer objects and 1 for
    // glTexImage3D, which is looked up without being listed.
    EXPECT_EQ(LookedUp().size(), 2u + 8u + 10u + 1u);
    // The occlusion query group is bound as well but gets no line of its own.
    const std::vector<std::string> expected = {
        "2:--------------------------------------------",
        "2:Binding GL functions for extension : GL_ARB_multitexture",
        "2:Binding GL functions for extension : GL_EXT_framebuffer_object",
    };
    EXPECT_EQ(oLog.Get(), expected);

    // A context that lists nothing clears what an earlier one bound.
    szExtensions = "";
    oLog.Clear();
    EXPECT_TRUE(GFXDeviceDriverGL_InitExtensions(true));
    EXPECT_EQ(glDriver.glActiveTextureARB, nullptr);
    EXPECT_NE(glDriver.glTexImage3D, nullptr);
}

TEST_F(GLDriverBinding, WithoutGlGetStringExtensionsAreOnlyCleared) {
    ASSERT_TRUE(GFXDeviceDriverGL_InitCore(true));
    szExtensions = "GL_ARB_multitexture";
    ASSERT_TRUE(GFXDeviceDriverGL_InitExtensions(true));
    // The earlier call has filled the table, so the nulls below come from clearing. Here
    // glTexImage3D goes too, and not even the separator is logged.
    glDriver.glGetString = nullptr;
    oLog.Clear();
    EXPECT_TRUE(GFXDeviceDriverGL_InitExtensions(true));
    EXPECT_EQ(glDriver.glActiveTextureARB, nullptr);
    EXPECT_EQ(glDriver.glTexImage3D, nullptr);
    EXPECT_TRUE(oLog.Get().empty());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
