// What the end of a frame leaves on Mesa's llvmpipe: after a frame that draws a lit, textured box
// through the device's programs (and after the antialiasing filter over it), the driver holds no
// program, array or element buffer and no enabled client array, and a plain fixed-function draw
// from client memory lands where and in the colour it means to.
#include <gtest/gtest.h>

#include <ios>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const u32 kEndBackground = 0x3366CCFFu;
const u32 kPlainGreen = 0x00FF00FFu;
// The filter keeps the colours of a flat area and writes its luma into alpha.
const u32 kColourBits = 0xFFFFFF00u;

class RendererFrameEnd : public RendererSceneFixture {
protected:
    // A lit box of a grey checker texture in front of the camera, filling the middle of the view.
    void AddLitBox() {
        GFXTexture* texture = NewResource<GFXTexture>(Resource::kTypeTexture);
        std::vector<u8> texels(8 * 8 * 3);
        for (u32 i = 0; i < 8 * 8; ++i) texels[i * 3] = texels[i * 3 + 1] = texels[i * 3 + 2] = (i % 2) ? 0xC0 : 0x80;
        ASSERT_TRUE(texture->CreateFromMemory(GFXTexture::kFormatR8G8B8, GFXTexture::kUsageStatic, 0, 8, 8, 1,
                                              texels.data(), 0, 0));
        GFXMaterial* material = NewMaterial();
        material->SetEffectMap0Texture(texture);
        material->SetDynLightingReceiver(true);
        material->SetDiffuseColor(GFXColor(0xC0C0C0FFu));
        GFXMesh* box = NewResource<GFXMesh>(Resource::kTypeMesh);
        ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(box->CreateSubset(), Vector3(1.5f, 1.5f, 1.5f),
                                                                 Vector3(0.0f, 0.0f, 0.0f)));
        box->ComputeBoundingVolumes();
        AddShape(Vector3(0.0f, 0.0f, -3.0f), box, material);
        AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 0.0f, 0.0f));
        pScene->oBackgroundColor = GFXColor(kEndBackground);
    }

    // Plain GL over the left half of the target, as code that knows nothing of the device draws:
    // the state it relies on set, a quad from client memory, and its array turned off again.
    static void DrawPlainQuad() {
        static const GLfloat kLeftHalf[] = {-1.0f, -1.0f, 0.0f, -1.0f, 0.0f, 1.0f, -1.0f, 1.0f};
        glDriver.glMatrixMode(GL_PROJECTION);
        glDriver.glLoadIdentity();
        glDriver.glMatrixMode(GL_MODELVIEW);
        glDriver.glLoadIdentity();
        glDriver.glDisable(GL_DEPTH_TEST);
        glDriver.glDisable(GL_LIGHTING);
        glDriver.glDisable(GL_BLEND);
        glDriver.glDisable(GL_CULL_FACE);
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        glDriver.glDisable(GL_TEXTURE_2D);
        glDriver.glColor4ub(0x00, 0xFF, 0x00, 0xFF);
        glDriver.glEnableClientState(GL_VERTEX_ARRAY);
        glDriver.glVertexPointer(2, GL_FLOAT, 0, kLeftHalf);
        glDriver.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glDriver.glDisableClientState(GL_VERTEX_ARRAY);
    }

    static GLint Integer(GLenum name) {
        GLint value = -1;
        glDriver.glGetIntegerv(name, &value);
        return value;
    }
};

TEST_F(RendererFrameEnd, PlainGLAfterAFrameDrawsWhatItMeans) {
    AddLitBox();
    ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    for (const bool filter : {false, true}) {
        SCOPED_TRACE(filter ? "a frame and the antialiasing filter" : "a frame");
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        if (filter) ASSERT_TRUE(pTarget->PerformFSAA());
        const u32 box = ReadPixel(kWidth / 2 + 2, kHeight / 2);
        EXPECT_NE(box & kColourBits, kEndBackground & kColourBits);
        EXPECT_EQ(ReadPixel(kWidth - 2, 2) & kColourBits, kEndBackground & kColourBits);

        // Checked before the draw: a client address read from a bound buffer reads out of it.
        ASSERT_FALSE(glDriver.glIsEnabled(GL_VERTEX_PROGRAM_ARB));
        ASSERT_FALSE(glDriver.glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
        ASSERT_EQ(Integer(GL_ARRAY_BUFFER_BINDING_ARB), 0);
        ASSERT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), 0);
        ASSERT_EQ(Integer(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE0);
        for (const GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
            ASSERT_FALSE(glDriver.glIsEnabled(array)) << "array 0x" << std::hex << array;

        DrawPlainQuad();
        EXPECT_EQ(ReadPixel(2, 2), kPlainGreen);
        EXPECT_EQ(ReadPixel(kWidth / 2 - 2, kHeight / 2), kPlainGreen);
        EXPECT_EQ(ReadPixel(kWidth / 2 + 2, kHeight / 2), box);
        EXPECT_EQ(ReadPixel(kWidth - 2, 2) & kColourBits, kEndBackground & kColourBits);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
