// The device context's state cache: GL calls per draw with the cache against setting every state
// for each draw, and draws per second on Mesa's llvmpipe against a minimal direct-GL loop drawing
// the same quads with the same state changes (wall-clock time: llvmpipe rasterises on threads).
#include <benchmark/benchmark.h>

#include <type_traits>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "Platform/Linux/LinuxGL.h"

using namespace Velmora::EngineCore;

namespace {

typedef GFXDeviceContext Context;

// Every slot of the driver table counts its calls instead of reaching a GPU.
u64 iGLCalls = 0;
template <int Slot, typename Signature>
struct Counter;
template <int Slot, typename R, typename... A>
struct Counter<Slot, R (*)(A...)> {
    static R Call(A...) {
        ++iGLCalls;
        if constexpr (!std::is_void_v<R>) return R();
    }
};

void InstallCountingDriver() {
#define VELMORA_GL_CORE(slot, name) glDriver.name = &Counter<slot, decltype(&::name)>::Call;
#define VELMORA_GL_EXTENSION(slot, name, extension) glDriver.name = &Counter<slot, decltype(&::name)>::Call;
#define VELMORA_GL_UNUSED(slot)
    VELMORA_GL_DRIVER_SLOTS
#undef VELMORA_GL_CORE
#undef VELMORA_GL_EXTENSION
#undef VELMORA_GL_UNUSED
}

// The GL name of the textured unit: 1 for the counting driver, a generated one on llvmpipe.
u32 aTextureNames[1] = {1};

// Two materials drawn in turn: opaque with depth writes, and alpha-blended with a different
// colour and filter on a textured unit.
void WriteMaterial(Context& context, bool blended) {
    context.SetState(Context::kBitBlend, &Context::State::bBlend, blended ? 1u : 0u);
    context.SetState(Context::kBitDepthTest, &Context::State::bDepthTest, 1u);
    context.SetState(Context::kBitDepthWrite, &Context::State::bDepthWrite, blended ? 0u : 1u);
    context.SetState(Context::kBitCullFace, &Context::State::bCullFace, 1u);
    context.SetState(Context::kBitShadeModel, &Context::State::eShadeModel, u32(Context::kShadeSmooth));
    // The scissor test is on once a viewport is sent: the scissor covers the surface too.
    context.SetState(Context::kBitViewportWidth, &Context::State::iViewportWidth, 64);
    context.SetState(Context::kBitViewportHeight, &Context::State::iViewportHeight, 64);
    context.SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, 64);
    context.SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, 64);
    context.SetState(Context::kBitCurrentColor, &Context::State::cCurrentColor,
                     GFXColor(blended ? 0x00FF0080u : 0xFF0000FFu));
    context.SetUnitTexture(0, aTextureNames, 0);
    context.SetUnitState(0, Context::TextureUnit::kBitMinFilter, &Context::TextureUnit::eMinFilter,
                         u32(blended ? Context::kMinLinear : Context::kMinNearest));
}

void PrepareDevice(GFXDevice& device, Context& context) {
    device.oCaps.bMultitexturing = device.oCaps.bTextureEnvCombine = 1;
    device.oCaps.iMaxTextureUnits = 4;
    device.oCaps.iMaxHardwareLights = 8;
    context.pDevice = &device;
    context.Reset();
}

void RunCountedDraws(benchmark::State& state, bool setEverything) {
    const GLDriverTable saved = glDriver;
    const u32 savedDriver = Context::eDeviceDriver;
    InstallCountingDriver();
    Context::eDeviceDriver = Context::kDriverGL;
    GFXDevice device;
    Context context;
    PrepareDevice(device, context);
    u64 draws = 0;
    iGLCalls = 0;
    for (auto _ : state) {
        if (setEverything) context.Reset();
        WriteMaterial(context, (draws & 1) != 0);
        context.ApplyChanges();
        ++draws;
    }
    state.counters["gl_calls_per_draw"] = static_cast<double>(iGLCalls) / static_cast<double>(draws);
    state.SetItemsProcessed(static_cast<int64_t>(draws));
    Context::eDeviceDriver = savedDriver;
    glDriver = saved;
}

void BM_GLCallsPerDrawCached(benchmark::State& state) { RunCountedDraws(state, false); }
void BM_GLCallsPerDrawSetEverything(benchmark::State& state) { RunCountedDraws(state, true); }
BENCHMARK(BM_GLCallsPerDrawCached);
BENCHMARK(BM_GLCallsPerDrawSetEverything);

// A 64 x 64 off-screen llvmpipe surface, current while it lives, with the driver table bound.
class Llvmpipe {
public:
    Llvmpipe() : pSaved(glDriver), pContext(Velmora::Platform::Linux::CreateOffscreenGLContext(64, 64, nullptr)) {
        if (!pContext || !Velmora::Platform::Linux::MakeGLContextCurrent(pContext)) return;
        GFXDeviceDriverGL_InitCore(true);
        GFXDeviceDriverGL_InitExtensions(true);
    }
    ~Llvmpipe() {
        Velmora::Platform::Linux::DestroyGLContext(pContext);
        glDriver = pSaved;
    }
    bool IsReady() const { return pContext != nullptr; }

private:
    GLDriverTable pSaved;
    Velmora::Platform::Linux::GLContext* pContext;
};

constexpr int kDrawsPerBatch = 256;

void DrawQuad(float offset) {
    glDriver.glBegin(GL_QUADS);
    glDriver.glVertex3f(-0.5f + offset, -0.5f, 0.0f);
    glDriver.glVertex3f(0.5f + offset, -0.5f, 0.0f);
    glDriver.glVertex3f(0.5f + offset, 0.5f, 0.0f);
    glDriver.glVertex3f(-0.5f + offset, 0.5f, 0.0f);
    glDriver.glEnd();
}

void BM_LlvmpipeDrawsThroughTheCache(benchmark::State& state) {
    Llvmpipe gl;
    if (!gl.IsReady()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const u32 savedDriver = Context::eDeviceDriver;
    Context::eDeviceDriver = Context::kDriverGL;
    GFXDevice device;
    Log::Enable(false);
    GFXDeviceGL_DetectCaps(&device.oCaps, nullptr, false);
    Log::Enable(true);
    Context context;
    context.pDevice = &device;
    context.Reset();
    glDriver.glGenTextures(1, aTextureNames);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerBatch; ++i) {
            WriteMaterial(context, (i & 1) != 0);
            context.ApplyChanges();
            DrawQuad((i & 1) ? 0.25f : -0.25f);
        }
        glDriver.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
    Context::eDeviceDriver = savedDriver;
}
BENCHMARK(BM_LlvmpipeDrawsThroughTheCache)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same quads and state changes issued straight to GL, without a cache.
void BM_LlvmpipeDrawsDirect(benchmark::State& state) {
    Llvmpipe gl;
    if (!gl.IsReady()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    glDriver.glViewport(0, 0, 64, 64);
    glDriver.glEnable(GL_DEPTH_TEST);
    glDriver.glEnable(GL_CULL_FACE);
    glDriver.glShadeModel(GL_SMOOTH);
    glDriver.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLuint texture = 0;
    glDriver.glGenTextures(1, &texture);
    glDriver.glBindTexture(GL_TEXTURE_2D, texture);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerBatch; ++i) {
            const bool blended = (i & 1) != 0;
            if (blended)
                glDriver.glEnable(GL_BLEND);
            else
                glDriver.glDisable(GL_BLEND);
            glDriver.glDepthMask(blended ? GL_FALSE : GL_TRUE);
            glDriver.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, blended ? GL_LINEAR : GL_NEAREST);
            if (blended)
                glDriver.glColor4ub(0, 255, 0, 128);
            else
                glDriver.glColor4ub(255, 0, 0, 255);
            DrawQuad(blended ? 0.25f : -0.25f);
        }
        glDriver.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}
BENCHMARK(BM_LlvmpipeDrawsDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
