// The particle and trail queues on llvmpipe: the runs of a particle queue with soft and
// low-resolution particles (where each is drawn and how each off-screen run is composited), the
// screen rectangle of the composite, unrotated systems and the opacities of trails.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// One glDrawArrays as GL saw it: into the frame or elsewhere, and with which blending.
struct QueueDraw {
    GLint iFramebuffer;
    GLint bBlend;
    GLint iSource;
    GLint iDestination;
};

// Records the GL state of every glDrawArrays while it lives, then passes the call on.
class QueueDrawSpy {
public:
    QueueDrawSpy() {
        pCurrent = this;
        pDrawArrays = glDriver.glDrawArrays;
        glDriver.glDrawArrays = &DrawArrays;
    }
    ~QueueDrawSpy() {
        glDriver.glDrawArrays = pDrawArrays;
        pCurrent = nullptr;
    }
    QueueDrawSpy(const QueueDrawSpy&) = delete;
    QueueDrawSpy& operator=(const QueueDrawSpy&) = delete;

    static GLint Framebuffer() {
        GLint name = 0;
        glDriver.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
        return name;
    }

    std::vector<QueueDraw> aDraws;

private:
    static void DrawArrays(GLenum mode, GLint first, GLsizei count) {
        QueueDraw draw = {Framebuffer(), 0, 0, 0};
        glDriver.glGetIntegerv(GL_BLEND, &draw.bBlend);
        glDriver.glGetIntegerv(GL_BLEND_SRC_RGB, &draw.iSource);
        glDriver.glGetIntegerv(GL_BLEND_DST_RGB, &draw.iDestination);
        pCurrent->aDraws.push_back(draw);
        pCurrent->pDrawArrays(mode, first, count);
    }

    static inline QueueDrawSpy* pCurrent = nullptr;
    decltype(glDriver.glDrawArrays) pDrawArrays;
};

class RendererParticleQueues : public RendererSceneFixture {
protected:
    void SetUp() override {
        RendererSceneFixture::SetUp();
        GFXParticleSystemInstance::bParticlesEnabled = 1;
        GFXParticleSystemInstance::bRotationsEnabled = 1;
        ASSERT_TRUE(pDevice->BeginScene(true, true, true));
    }
    void TearDown() override {
        if (pDevice && pDevice->oInput.bInScene) pDevice->EndScene();
        aEmitters.clear();
        aTrails.clear();
        GFXParticleSystemInstance::bRotationsEnabled = 1;
        if (pRenderer) {
            pRenderer->SetUseSoftParticles(false);
            pRenderer->SetUseLowResolutionParticles(false);
        }
        RendererSceneFixture::TearDown();
    }

    // A system whose emitter holds one still particle of the given size from its first frame.
    GFXParticleSystem* OneParticleSystem(float size) {
        GFXParticleSystem* system = NewResource<GFXParticleSystem>(Resource::kTypeParticleSystem);
        system->SetSystemUseSynchronousUpdate(true);
        system->SetParticleInitialSpeed(0.0f);
        system->SetParticleInitialSpeedRandom(0.0f);
        system->SetParticleGravityRandom(0.0f);
        system->SetParticleRotationSpeedRandom(0.0f);
        system->SetParticleScaleRandom(0.0f);
        system->SetParticleLifeTime(1.0f);
        system->SetParticleGenerationRate(0.0f);
        system->SetParticleMaxCount(1);
        system->SetParticleInitialyAlive(1.0f);
        system->SetParticleScale(size / system->GetSettings().aSizes[0]);
        system->SetSystemUseDepthTest(false);
        return system;
    }
    // A queue entry of an emitter of the system at the place, with an object there for its box.
    RenderInfo Emitter(GFXParticleSystem* system, const Vector3& at) {
        aEmitters.emplace_back(new GFXParticleSystemInstance());
        GFXParticleSystemInstance& emitter = *aEmitters.back();
        emitter.SetParticleSystem(system);
        emitter.SetPosition(at);
        for (int frame = 0; frame < 3; ++frame) emitter.RunOneFrame(0.1f, true, nullptr);
        EXPECT_EQ(emitter.GetParticleCount(), 1u);
        RenderInfo entry = {};
        entry.iKey = RenderInfo::kDefaultKey;
        entry.pObject = AddShape(at);
        entry.pParticles = &emitter;
        entry.fOpacity = 1.0f;
        return entry;
    }
    static Array<RenderInfo> Queue(const std::vector<RenderInfo>& entries) {
        Array<RenderInfo> queue;
        for (const RenderInfo& entry : entries) queue.Add(entry);
        return queue;
    }
    // The frame after the queue was drawn over black, rows from the bottom.
    std::vector<u32> ParticlesImage(const Array<RenderInfo>& queue) {
        Fill(0x000000FFu);
        pRenderer->DrawParticlesRenderQueue(queue, pCamera, true);
        std::vector<u32> image;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) image.push_back(ReadPixel(x, y));
        return image;
    }

    std::vector<std::unique_ptr<GFXParticleSystemInstance>> aEmitters;
    std::vector<std::unique_ptr<GFXPolygonTrailInstance>> aTrails;
};

// [A additive, B not additive, C forcing full resolution]: with soft and low-resolution particles
// in the frame's own view, A and B are drawn off screen in runs of their own, A composited by
// adding, B premultiplied, and C drawn straight into the frame. A reflection view, or soft
// particles off, neither copies the depth nor draws off screen.
TEST_F(RendererParticleQueues, SoftAndLowResolutionRuns) {
    // The soft-particle program reads a rectangle depth texture: a surface of another size than
    // powers of two, on a device that makes such textures rectangles.
    pDevice->oCaps.bNonPowerOfTwoTextures = 0;
    ASSERT_TRUE(pTarget->Resize(60, 30));
    GFXParticleSystem* additive = OneParticleSystem(0.5f);
    additive->SetParticleUseAdditiveBlending(true);
    GFXParticleSystem* plain = OneParticleSystem(0.5f);
    GFXParticleSystem* full = OneParticleSystem(0.5f);
    full->SetSystemForceFullResolutionRendering(true);
    const Array<RenderInfo> queue =
        Queue({Emitter(additive, Vector3(-1.0f, 0.0f, -5.0f)), Emitter(plain, Vector3(0.0f, 0.0f, -5.0f)),
               Emitter(full, Vector3(1.0f, 0.0f, -5.0f))});
    struct Case {
        const char* sName;
        bool bMain, bSoft, bLowResolution;
        bool bDepthCopy, bOffscreen;
    };
    const Case cases[] = {{"reflection view", false, true, true, false, false},
                          {"soft particles off", true, false, true, false, false},
                          {"soft particles", true, true, false, true, false},
                          {"soft and low-resolution particles", true, true, true, true, true}};
    const GLint frame = QueueDrawSpy::Framebuffer();
    for (const Case& c : cases) {
        pRenderer->SetUseSoftParticles(c.bSoft);
        pRenderer->SetUseLowResolutionParticles(c.bLowResolution);
        pTarget->iFSFXFlags &= ~u32(GFXRenderTarget::kFSFXFlagDepthCopyCurrent);
        QueueDrawSpy spy;
        EXPECT_TRUE(pRenderer->DrawParticlesRenderQueue(queue, pCamera, c.bMain)) << c.sName;
        EXPECT_EQ((pTarget->iFSFXFlags & GFXRenderTarget::kFSFXFlagDepthCopyCurrent) != 0, c.bDepthCopy) << c.sName;
        EXPECT_EQ(QueueDrawSpy::Framebuffer(), frame) << c.sName;
        if (!c.bOffscreen) {
            ASSERT_EQ(spy.aDraws.size(), 3u) << c.sName;
            for (const QueueDraw& draw : spy.aDraws) EXPECT_EQ(draw.iFramebuffer, frame) << c.sName;
            continue;
        }
        // A off screen, its composite, B off screen, its composite, C.
        ASSERT_EQ(spy.aDraws.size(), 5u) << c.sName;
        const std::vector<QueueDraw>& d = spy.aDraws;
        EXPECT_NE(d[0].iFramebuffer, frame);
        EXPECT_NE(d[2].iFramebuffer, frame);
        EXPECT_EQ(d[0].iFramebuffer, d[2].iFramebuffer);
        for (const int i : {1, 3, 4}) {
            EXPECT_EQ(d[i].iFramebuffer, frame) << "draw " << i;
            EXPECT_TRUE(d[i].bBlend) << "draw " << i;
        }
        EXPECT_EQ(d[1].iSource, GL_ONE);
        EXPECT_EQ(d[1].iDestination, GL_ONE);
        EXPECT_EQ(d[3].iSource, GL_ONE);
        EXPECT_EQ(d[3].iDestination, GL_SRC_ALPHA);
        EXPECT_EQ(d[4].iSource, GL_SRC_ALPHA);
        EXPECT_EQ(d[4].iDestination, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// On a surface whose sides are both powers of two the depth copy is a 2D texture, which the
// soft-particle program does not read on this device: the particles are still drawn, unsoftened.
TEST_F(RendererParticleQueues, SoftParticlesOfAPowerOfTwoFrameAreDrawnUnsoftened) {
    pDevice->oCaps.bNonPowerOfTwoTextures = 0;
    pRenderer->SetUseSoftParticles(true);
    pRenderer->SetUseLowResolutionParticles(false);
    GFXParticleSystem* system = OneParticleSystem(0.5f);
    const Array<RenderInfo> queue =
        Queue({Emitter(system, Vector3(-1.0f, 0.0f, -5.0f)), Emitter(system, Vector3(1.0f, 0.0f, -5.0f))});
    QueueDrawSpy spy;
    EXPECT_TRUE(pRenderer->DrawParticlesRenderQueue(queue, pCamera, true));
    ASSERT_NE(pTarget->GetFSFXDepthCopyTexture(false), nullptr);
    EXPECT_FALSE(pTarget->GetFSFXDepthCopyTexture(false)->bRectangle);
    EXPECT_EQ(spy.aDraws.size(), 2u);
}

// The composite covers the screen rectangle of the systems' boxes; a box reaching behind the eye
// makes it the whole screen.
TEST_F(RendererParticleQueues, CompositeRectangleOfTheBoxes) {
    const Matrix44& viewProjection = Camera(pCamera).GetViewProjection();
    Object* ahead = AddShape(Vector3(0.0f, 0.0f, -5.0f));
    Object* across = AddShape(Vector3(0.0f, 0.0f, -0.2f));

    Vector4 rect(999999.0f, 999999.0f, -999999.0f, -999999.0f);
    Renderer::GrowScreenRectangle(rect, ahead, viewProjection);
    EXPECT_GT(rect.x, -1.0f);
    EXPECT_LT(rect.x, 0.0f);
    EXPECT_GT(rect.z, 0.0f);
    EXPECT_LT(rect.z, 1.0f);
    EXPECT_NEAR(rect.x, -rect.z, 1e-5f);
    EXPECT_NEAR(rect.y, -rect.w, 1e-5f);
    // A union: the left edge stays where it was.
    Vector4 grown(-0.95f, 0.9f, 0.0f, 0.95f);
    Renderer::GrowScreenRectangle(grown, ahead, viewProjection);
    EXPECT_FLOAT_EQ(grown.x, -0.95f);
    EXPECT_FLOAT_EQ(grown.y, rect.y);
    EXPECT_FLOAT_EQ(grown.z, rect.z);
    EXPECT_FLOAT_EQ(grown.w, 0.95f);

    Renderer::GrowScreenRectangle(rect, across, viewProjection);
    EXPECT_FLOAT_EQ(rect.x, -1.0f);
    EXPECT_FLOAT_EQ(rect.y, -1.0f);
    EXPECT_FLOAT_EQ(rect.z, 1.0f);
    EXPECT_FLOAT_EQ(rect.w, 1.0f);
}

// A turned particle of a system that neither spins nor starts at random angles is drawn upright,
// as with rotations off; a system with random angles turns it.
TEST_F(RendererParticleQueues, SystemsWithoutSpinDrawUpright) {
    GFXParticleSystem* system = OneParticleSystem(2.0f);
    const Array<RenderInfo> queue = Queue({Emitter(system, Vector3(0.0f, 0.0f, -5.0f))});
    // An eighth of a turn, as a spin would have left it.
    const_cast<GFXParticle*>(aEmitters.back()->GetParticles())[0].iAngle = 8192;

    GFXParticleSystemInstance::bRotationsEnabled = 0;
    const std::vector<u32> upright = ParticlesImage(queue);
    GFXParticleSystemInstance::bRotationsEnabled = 1;
    const std::vector<u32> unspun = ParticlesImage(queue);
    system->SetSystemUseRandomInitialOrientation(true);
    const std::vector<u32> turned = ParticlesImage(queue);

    u32 lit = 0, unspunDiffers = 0, turnedDiffers = 0;
    for (size_t i = 0; i < upright.size(); ++i) {
        lit += upright[i] != 0x000000FFu;
        unspunDiffers += unspun[i] != upright[i];
        turnedDiffers += turned[i] != upright[i];
    }
    EXPECT_GT(lit, 20u);
    EXPECT_EQ(unspunDiffers, 0u);
    EXPECT_GT(turnedDiffers, 0u);
}

// A trail's opacity is its entry's times its own.
TEST_F(RendererParticleQueues, TrailOpacitiesMultiply) {
    GFXPolygonTrail* resource = NewResource<GFXPolygonTrail>(Resource::kTypeTrail);
    resource->SetUseAutoStart(true);
    resource->SetSegmentLifeTime(100.0f);
    resource->SetSegmentStartColor(GFXColor(0xFFFFFFFFu));
    resource->SetSegmentMiddleColor(GFXColor(0xFFFFFFFFu));
    resource->SetSegmentEndColor(GFXColor(0xFFFFFFFFu));
    aTrails.emplace_back(new GFXPolygonTrailInstance());
    GFXPolygonTrailInstance& trail = *aTrails.back();
    trail.SetPolygonTrail(resource);
    trail.RunOneFrame(0.0f);
    for (int step = 0; step <= 10; ++step) {
        const float x = -2.0f + 0.4f * float(step);
        trail.SetAnchor0(Vector3(x, -0.5f, -5.0f));
        trail.SetAnchor1(Vector3(x, 0.5f, -5.0f));
        trail.RunOneFrame(0.1f);
    }
    RenderInfo entry = {};
    entry.iKey = RenderInfo::kDefaultKey;
    entry.pObject = AddShape(Vector3(0.0f, 0.0f, -5.0f));
    entry.pTrail = &trail;

    const struct {
        float fEntry, fTrail;
        int iExpected;
    } cases[] = {{1.0f, 1.0f, 255}, {0.5f, 0.5f, 64}, {0.25f, 1.0f, 64}, {1.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        entry.fOpacity = c.fEntry;
        trail.SetOpacity(c.fTrail);
        Fill(0x000000FFu);
        EXPECT_TRUE(pRenderer->DrawTrailsRenderQueue(Queue({entry}), pCamera, true));
        const u32 centre = ReadPixel(kWidth / 2, kHeight / 2);
        EXPECT_NEAR(int(centre >> 24), c.iExpected, 2) << c.fEntry << " x " << c.fTrail;
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
