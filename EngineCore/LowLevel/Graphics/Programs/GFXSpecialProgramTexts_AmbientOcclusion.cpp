// The ambient occlusion fragment programs: one text per kernel size (8, 16, 24 or 32 samples),
// assembled from a head with the first sample, one block per further sample and a tail, made on
// first use and kept for the process.
#include <string>

#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramTextWriter.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPieces.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The identifiers by kernel size: 8, 16, 24 and 32 samples, all reading rectangle textures.
constexpr u32 kKernelSizeCount = 4;
constexpr u32 kSamplesPerStep = 8;
const u32 kIdentifiers[kKernelSizeCount] = {0x10023, 0x10049, 0x1004A, 0x1004B};
// The kernel vectors follow the other parameters in the locals.
constexpr u32 kFirstKernelLocal = 9;

// Locals: c0 = (depth width, height, 0, radius), c1 = (depth scale, 1 / radius, 0.5, strength /
// samples), c2 = (1, |bias|, 2, 0), c3 to c5 the projection's x, y and w rows, c6 = (fade start,
// 1 / fade length, 0, 0), c7 the unpacking weights, c8 the occlusion colour. Textures: 0 the packed
// depth, 1 the normals (both rectangles), 2 the noise. The head finds the pixel's view position
// (the view ray times its depth), its distance fade, and the normal, tangent and bitangent.
void WriteHead(GFXProgramTextWriter& write, u32 samples) {
    write("!!ARBfp1.0");
    write("OPTION ARB_precision_hint_fastest;");
    for (u32 i = 0; i < kFirstKernelLocal; ++i) write("PARAM uFPCustom%u = program.local[%u];", i, i);
    write("PARAM uFPKernel[%u] = { program.local[%u..%u] };", samples, kFirstKernelLocal,
          kFirstKernelLocal + samples - 1);
    write("ATTRIB vDepthUVs = fragment.texcoord[0];");
    write("ATTRIB vNormalUVs = fragment.texcoord[1];");
    write("ATTRIB vNoiseUVs = fragment.texcoord[2];");
    write("ATTRIB vViewRay = fragment.texcoord[3];");
    write("TEMP rOrigin;\nTEMP rDepth;\nTEMP rNormal;\nTEMP rTangent;\nTEMP rBitangent;");
    write("TEMP rSample;\nTEMP rProj;\nTEMP rSum;\nTEMP t0;");
    write("TEX t0, vDepthUVs, texture[0], RECT;");
    write("DP4 t0.x, t0, uFPCustom7;");
    write("MUL rDepth.x, t0.x, uFPCustom1.x;");
    write("MUL rOrigin.xyz, vViewRay, rDepth.x;");
    write("SUB t0.x, rDepth.x, uFPCustom6.x;");
    write("MUL_SAT t0.x, t0.x, uFPCustom6.y;");
    write("SUB rDepth.y, uFPCustom2.x, t0.x;");
    write("TEX t0, vNormalUVs, texture[1], RECT;");
    write("MAD t0.xyz, t0, uFPCustom2.z, -uFPCustom2.x;");
    write("DP3 t0.w, t0, t0;");
    write("RSQ t0.w, t0.w;");
    write("MUL rNormal.xyz, t0, t0.w;");
    write("TEX t0, vNoiseUVs, texture[2], 2D;");
    write("MAD t0.xyz, t0, uFPCustom2.z, -uFPCustom2.x;");
    write("DP3 t0.w, rNormal, t0;");
    write("MAD t0.xyz, -rNormal, t0.w, t0;");
    write("DP3 t0.w, t0, t0;");
    write("RSQ t0.w, t0.w;");
    write("MUL rTangent.xyz, t0, t0.w;");
    write("XPD rBitangent.xyz, rTangent, rNormal;");
    write("MOV rSample.w, uFPCustom2.x;");
}

// Sample i: the kernel vector turned into view space around the origin, projected to the packed
// depth's texels; it counts where the depth there (plus the bias) is nearer than the sample,
// weighted down as that depth leaves the origin's by up to the radius.
void WriteSample(GFXProgramTextWriter& write, u32 i) {
    write("MUL t0.xyz, rTangent, uFPKernel[%u].x;", i);
    write("MAD t0.xyz, rBitangent, uFPKernel[%u].y, t0;", i);
    write("MAD t0.xyz, rNormal, uFPKernel[%u].z, t0;", i);
    write("MAD rSample.xyz, t0, uFPCustom0.w, rOrigin;");
    write("DP4 rProj.x, uFPCustom3, rSample;");
    write("DP4 rProj.y, uFPCustom4, rSample;");
    write("DP4 rProj.w, uFPCustom5, rSample;");
    write("RCP rProj.w, rProj.w;");
    write("MUL rProj.xy, rProj, rProj.w;");
    write("MAD rProj.xy, rProj, uFPCustom1.z, uFPCustom1.z;");
    write("MUL rProj.xy, rProj, uFPCustom0;");
    write("TEX t0, rProj, texture[0], RECT;");
    write("DP4 t0.x, t0, uFPCustom7;");
    write("MAD t0.x, t0.x, uFPCustom1.x, uFPCustom2.y;");
    write("SLT t0.y, t0.x, -rSample.z;");
    write("SUB t0.z, t0.x, rDepth.x;");
    write("ABS t0.z, t0.z;");
    write("MUL_SAT t0.z, t0.z, uFPCustom1.y;");
    if (i == 0) {
        write("MAD rSum.x, -t0.y, t0.z, t0.y;");
    } else {
        write("MAD t0.z, -t0.y, t0.z, t0.y;");
        write("ADD rSum.x, rSum.x, t0.z;");
    }
}

// The tail: the occlusion scaled by the strength, faded, and the colour from white to the
// occlusion colour by it; alpha 1.
void WriteTail(GFXProgramTextWriter& write) {
    write("MUL_SAT rSum.x, rSum.x, uFPCustom1.w;");
    write("MUL rSum.x, rSum.x, rDepth.y;");
    write("LRP result.color.xyz, rSum.x, uFPCustom8, uFPCustom2.x;");
    write("MOV result.color.w, uFPCustom2.x;");
    write("END");
}

}  // namespace

const GFXSpecialProgramEntry* FindAmbientOcclusionFragmentProgram(u64 id) {
    static std::string texts[kKernelSizeCount];
    static GFXSpecialProgramEntry entries[kKernelSizeCount];
    for (u32 k = 0; k < kKernelSizeCount; ++k) {
        if (kIdentifiers[k] != id) continue;
        if (texts[k].empty()) {
            const u32 samples = (k + 1) * kSamplesPerStep;
            String text;
            GFXProgramTextWriter write(text);
            WriteHead(write, samples);
            for (u32 i = 0; i < samples; ++i) WriteSample(write, i);
            WriteTail(write);
            texts[k] = text.GetText();
            entries[k] = {kIdentifiers[k], texts[k].c_str(), GFXSpecialProgramTexts::kNeedsLargeFragmentLimits};
        }
        return &entries[k];
    }
    return nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
