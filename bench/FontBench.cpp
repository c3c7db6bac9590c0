// Dynamic font glyphs from DejaVu Sans (fonts-dejavu-core) on the null graphics device: the 255
// glyphs that fill a page of 512 texels (cells of 32), from a fresh page each time, against
// FreeType loading and rendering the same characters at the same size alone.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// At 32 texels a cell, a page of 512 holds 16 x 16 = 256 cells. The FreeType benchmark derives its
// character size from this constant too, so both sides change together.
const u16 kPageSize = 512;

// The space, then 254 characters that DejaVu Sans draws: Latin, Latin-1 and Latin Extended-A.
std::vector<u32> PageCharacters() {
    std::vector<u32> codes = {' '};
    // The space and 0x21 to 0x7E give 95 codes. The jump from 0x7F to 0xA1 passes over the control
    // codes and the no-break space, and the soft hyphen 0xAD is left out, so the other 160 run
    // from 0xA1 to 0x141.
    for (u32 c = 0x21; codes.size() < 255; ++c) {
        if (c == 0x7F) c = 0xA1;
        if (c == 0xAD) continue;
        codes.push_back(c);
    }
    return codes;
}

}  // namespace

static void BM_FontGeneratePage(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    GFXFont* font = nullptr;
    if (!kernel->Init(Kernel::kModeRuntime) ||
        !kernel->GetGFXDevice()->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true) ||
        !GFXFont::Create(GFXFont::kFontTypeDynamic, &font)) {
        state.SkipWithError("no kernel");
        kernel->Shutdown();
        return;
    }
    kernel->GetGFXDevice()->oCaps.iMaxTextureSize = 2048;
    font->DynamicFontSetPreferredTextureSize(kPageSize);
    if (!font->DynamicFontImportData(String(kFontPath))) state.SkipWithError("DejaVu Sans is not installed");
    const std::vector<u32> codes = PageCharacters();
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the pages and reopening the face, untimed, makes each iteration generate all
        // its glyphs again instead of finding them from the iteration before.
        font->DynamicFontPageDestroyAll();
        font->DynamicFontFaceClose();
        font->DynamicFontFaceOpen();
        state.ResumeTiming();
        for (u32 code : codes) font->DynamicFontGenerateGlyph(code);
    }
    // Looks only at the page left by the last iteration: the next slot must be 256, the number of
    // cells on the page.
    if (font->DynamicFontGetNextGlyphSlot() != 256) state.SkipWithError("the page did not fill");
    state.SetItemsProcessed(state.iterations() * codes.size());
    font->Release();
    kernel->Shutdown();
}
BENCHMARK(BM_FontGeneratePage)->Unit(benchmark::kMillisecond);

static void BM_FreeTypeRenderPage(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is tried only once the library is up, so after a failure a non-null library is what
    // still needs freeing.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontPath, 0, &face) != 0) {
        state.SkipWithError("DejaVu Sans is not installed");
        if (library) FT_Done_FreeType(library);
        return;
    }
    const std::vector<u32> codes = PageCharacters();
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 512 / 16 = 32 pixels,
    // passed as 2048.
    const FT_F26Dot6 size = (kPageSize / 16) * 64;
    for (auto _ : state) {
        for (u32 code : codes) {
            FT_Set_Char_Size(face, size, size, 72, 72);
            FT_Load_Char(face, code, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * codes.size());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRenderPage)->Unit(benchmark::kMillisecond);
