// 2D text on the null graphics device (the draws cost nothing): a text of 1,000 characters laid out
// and written as glyph quads into the 2D rendering buffer, against a plain loop writing the same
// number of quads into the same buffer. Items are glyphs.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

// Compares the engine's text drawing with hand-written quads for the same number of glyphs. Each
// benchmark starts its own TextBench, which brings up the kernel, device, texture and font and
// leaves 2D drawing open until its destructor closes it. Start must return true before anything is
// drawn. Both loops report this count per iteration, so their item rates compare directly.
const u32 kCharacters = 1000;

// Words of 2 to 9 letters and spaces, 1,000 characters in all.
std::string BenchText() {
    std::string text;
    for (u32 word = 0; text.size() < kCharacters; ++word) {
        // Eight words take 44 letters and 8 spaces, 52 characters. Nineteen such rounds make 988,
        // and three more words add 12, exactly 1,000; the resize below matters only if kCharacters
        // changes.
        text.append(2 + word % 8, char('a' + word % 26));
        text.push_back(' ');
    }
    text.resize(kCharacters);
    return text;
}

// A started kernel with the null device in 2D mode and a static font of 0.5-cell glyphs.
struct TextBench {
    Kernel* pKernel = Kernel::GetInstance();
    GFXDevice* pDevice = nullptr;
    GFXTexture* pTexture = nullptr;
    GFXFont* pFont = nullptr;

    // Stops at the first failure. The members stay null until their step is reached, which tells
    // the destructor what to undo.
    bool Start() {
        if (!pKernel->Init(Kernel::kModeRuntime)) return false;
        pDevice = pKernel->GetGFXDevice();
        if (!pDevice->Init(0, 0, 1024, 768, false, true, 0, false, nullptr, false, false, false, true) ||
            !pDevice->SetRenderTarget(pDevice->GetMainRenderTarget()))
            return false;
        pDevice->oCaps.bQuadPrimitives = pDevice->oCaps.bFlag53 = 1;
        pTexture = GFXTemporaryTextureMaker::GetInstance()->CreateTexture(16, 16, nullptr);
        if (!pTexture || !GFXFont::Create(GFXFont::kFontTypeStatic, &pFont)) return false;
        pFont->StaticFontSetTexture(pTexture);
        // The counter is a u32 because a u8 would wrap from 255 to 0 and never end the loop.
        for (u32 glyph = 0; glyph < 256; ++glyph) pFont->StaticFontSetGlyphWidth(u8(glyph), 0.5f);
        return pDevice->Draw2DBegin(false, 1.0f);
    }
    // Undoes Start in reverse: the font goes before the texture it was given, and the kernel that
    // supplied the device goes last.
    ~TextBench() {
        if (pDevice) pDevice->Draw2DEnd();
        if (pFont) pFont->Release();
        if (pTexture) GFXTemporaryTextureMaker::GetInstance()->ReleaseTexture(pTexture);
        pKernel->Shutdown();
    }
};

}  // namespace

static void BM_Draw2DText(benchmark::State& state) {
    TextBench bench;
    if (!bench.Start()) {
        state.SkipWithError("no device");
        return;
    }
    const std::string text = BenchText();
    for (auto _ : state) {
        // Lines of 0.02 of the screen: about 80 glyphs a line, 13 lines.
        const bool drawn =
            GFXDraw2DText::Draw(*bench.pDevice, Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, text.c_str(), false,
                                false, bench.pFont, GFXColor(0xFFFFFFFFu), 0, 0.02f, GFXDraw2DText::kAlignLeft,
                                GFXDraw2DText::kAlignTop, false, 0.0f, 0.0f, GFXDraw2DText::kNoCursor, GFXColor(), 0,
                                GFXDraw2DText::kWholeRange, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr);
        benchmark::DoNotOptimize(drawn);
    }
    // Spaces count as glyphs too.
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_Draw2DText);

static void BM_WriteGlyphQuads(benchmark::State& state) {
    TextBench bench;
    if (!bench.Start()) {
        state.SkipWithError("no device");
        return;
    }
    GFXDevice& device = *bench.pDevice;
    // Matches the font's width of half a cell, scaled by the viewport's aspect.
    const float size = 0.02f, advance = 0.5f * size * device.fViewportAspect;
    for (auto _ : state) {
        GFXVertexBuffer* buffer = device.Lock2DVertices(kCharacters * 4, false);
        if (!buffer) {
            state.SkipWithError("no lock");
            return;
        }
        // y is the lower edge of a quad, so the first line starts at 0.98 and its top touches 1.
        float x = -1.0f, y = 1.0f - size;
        for (u32 g = 0; g < kCharacters; ++g) {
            // Each corner is x, y, u, v, going round the quad from the lower left. The u span is
            // half the v span, like the half-cell glyph.
            const float corners[4][4] = {{x, y, 0.0f, 0.0f},
                                         {x, y + size, 0.0f, 0.0625f},
                                         {x + advance, y + size, 0.03125f, 0.0625f},
                                         {x + advance, y, 0.03125f, 0.0f}};
            for (u32 k = 0; k < 4; ++k) {
                // Four vertices per glyph: corner 3 of glyph 2 is vertex 11.
                float* position = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, g * 4 + k);
                float* uv = buffer->GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, g * 4 + k);
                position[0] = corners[k][0];
                position[1] = corners[k][1];
                position[2] = 0.0f;
                uv[0] = corners[k][2];
                uv[1] = corners[k][3];
            }
            x += advance;
            // Tested on the next glyph's left edge, so the last quad of a line may reach past 1.
            // Wrapping moves the position but skips no quad.
            if (x > 1.0f) {
                x = -1.0f;
                y -= size;
            }
        }
        device.Draw2DVertices(kCharacters * 4, GFXDevice::kPrimitiveQuadList);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_WriteGlyphQuads);
