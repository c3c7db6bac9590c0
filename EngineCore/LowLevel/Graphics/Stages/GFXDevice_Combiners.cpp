// The fixed-function fragment stage: the texture combiner stages of each texture effect type,
// with the fall-back to the base map alone where the hardware cannot build a mode.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Programs the fixed-function texture units for a draw by turning the texture effect type into a
// chain of combiner stages. SetupFPU_FFP first settles on a mode the hardware can build, then adds
// stages one unit after another, each usually reading the result of the one before. It records the
// map each unit needs in aStageMaps while SetStage writes the operations, and finally passes the
// stage count on for texture setup and for clearing the remaining units. Pass opacity travels in
// the alpha of the texture constant.
typedef GFXDeviceContext Context;
typedef Context::TextureUnit Unit;

// The bump environment operation; its 2 x 2 matrix goes into the unit's constant colour.
const u32 kOpBumpEnvironment = 5;
const u32 kNoArg = 0xFFFFFFFF;

// One combiner: an operation and the arguments it reads (kNoArg past the last).
struct Combine {
    u32 eOp;
    u32 aArgs[3];
};

Combine Op(u32 op, u32 a0, u32 a1 = kNoArg, u32 a2 = kNoArg) { return Combine{op, {a0, a1, a2}}; }

// Whether the hardware can build the mode; a mode it cannot build falls back to the base map alone.
bool IsModeBuildable(const GFXDeviceCaps& caps, const GFXFPUConfig& config, u8 mode, bool lightMapStage) {
    // The unit tests follow the number of stages a mode takes. Modes 2, 8 and 9 take two, plus one
    // for a light map; modes 3, 4, 6 and 7 take two with the crossbar and three without; mode 5
    // takes three.
    const u32 units = caps.iMaxTextureUnits;
    const bool preLit = config.bLightMapPreLit;
    const bool crossbar = caps.bTextureEnvCrossbar;
    switch (mode) {
        case 2:
        case 8:
        case 9:
            return !(lightMapStage && units <= 2);
        case 3:
        case 4:
            return !(preLit || (!crossbar && units <= 2));
        case 5:
            return caps.bBumpEnvironment && units > 2;
        case 6:
        case 7:
            return !(preLit || !caps.bTextureEnvAdd || (!crossbar && units <= 2));
        case 10:
            return false;
        default:
            return true;
    }
}

// Writes the combiners of a unit; only the arguments the operations read are written.
void SetStage(Context* context, u32 unit, const Combine& color, const Combine& alpha) {
    // The field and bit tables are parallel, so entry i of each pair must name the same argument.
    static u32 Unit::*const kColorArgs[3] = {&Unit::eColorArg0, &Unit::eColorArg1, &Unit::eColorArg2};
    static const Unit::Bit kColorBits[3] = {Unit::kBitColorArg0, Unit::kBitColorArg1, Unit::kBitColorArg2};
    static u32 Unit::*const kAlphaArgs[3] = {&Unit::eAlphaArg0, &Unit::eAlphaArg1, &Unit::eAlphaArg2};
    static const Unit::Bit kAlphaBits[3] = {Unit::kBitAlphaArg0, Unit::kBitAlphaArg1, Unit::kBitAlphaArg2};
    context->SetUnitState(unit, Unit::kBitColorOp, &Unit::eColorOp, color.eOp);
    context->SetUnitState(unit, Unit::kBitAlphaOp, &Unit::eAlphaOp, alpha.eOp);
    for (u32 i = 0; i < 3; ++i) {
        if (color.aArgs[i] != kNoArg) context->SetUnitState(unit, kColorBits[i], kColorArgs[i], color.aArgs[i]);
        if (alpha.aArgs[i] != kNoArg) context->SetUnitState(unit, kAlphaBits[i], kAlphaArgs[i], alpha.aArgs[i]);
    }
}

}  // namespace

bool GFXDevice::SetupFPU_FFP() {
    Context* context = Context::GetCurrent();
    if (!context) return true;
    FPUConfig& config = oFPUConfig;
    for (StageMap& map : aStageMaps) map = kStageMapNone;

    const float opacity = fPassOpacity * 255.0f;
    // The clamp comes before the cast so that an opacity outside 0 to 1 cannot wrap. The fraction
    // is dropped: 0.5 gives 127.5 and is stored as 127.
    const u8 opacityByte = opacity <= 0.0f ? 0 : opacity >= 255.0f ? 255 : u8(opacity);
    context->SetState(Context::kBitTextureConstant, &Context::State::cTextureConstant, GFXColor(0, 0, 0, opacityByte));

    const u32 unitCount = oCaps.iMaxTextureUnits < Context::kTextureUnitCount ? oCaps.iMaxTextureUnits
                                                                               : Context::kTextureUnitCount;
    u32 used = 0;
    // Without combiners there is one stage at most, the base map, and the mode in the
    // configuration is left as it was.
    if (!oCaps.bTextureEnvCombine) {
        if (config.eTextureEffect != 0) {
            aStageMaps[0] = kStageMapBase;
            used = 1;
        }
        if (oCaps.bTextureEnvModulate2x)
            context->SetUnitState(0, Unit::kBitColorOp, &Unit::eColorOp, u32(Context::kOpModulate2x));
        SetupStageTextures(used);
        ClearTextureUnitsFrom(used, unitCount);
        return true;
    }

    const u32 primary = Context::kArgPrimaryColor, previous = Context::kArgPrevious, constant = Context::kArgConstant;
    const u32 texture = Context::kArgTexture, texture0 = Context::kArgTexture0, texture1 = Context::kArgTexture1;
    const u32 modulate = Context::kOpModulate, modulate2x = Context::kOpModulate2x, add = Context::kOpAdd;
    const u32 interpolate = Context::kOpInterpolate, replace = Context::kOpReplace;

    u8 mode = config.eTextureEffect;
    bool lightMapStage = false;
    // Runs twice at most, since mode 1 can always be built. The light map choice is made again on
    // the second round: a pre-lit mode 3 has no light map stage and is refused, but the mode 1
    // that replaces it can have one.
    for (;;) {
        const bool usesLightMapStage = mode <= 2 || mode == 5 || mode == 8 || mode == 9;
        lightMapStage = usesLightMapStage && config.bLightMapPreLit && oCaps.bTextureEnvAdd;
        if (mode >= 11 || IsModeBuildable(oCaps, config, mode, lightMapStage)) break;
        mode = 1;
    }
    // Stores the mode really built, so that whatever reads the configuration after this point sees
    // the fall-back and not the request.
    config.eTextureEffect = mode;

    u32 u = 0;
    if (lightMapStage) {
        aStageMaps[u] = kStageMapLightMap;
        SetStage(context, u++, Op(add, primary, texture), Op(replace, primary));
    }
    // The first stage of an effect starts from the vertex colour, or from the light map stage's
    // result when there is one, so that the light map's contribution is not lost.
    const u32 p0 = u == 0 ? primary : previous;
    const bool crossbar = oCaps.bTextureEnvCrossbar;
    // The effect stage of modes 3, 4, 6 and 7 with the crossbar, and their last stage without it.
    const Combine finalColor = Op(modulate2x, previous, primary), finalAlpha = Op(modulate, previous, constant);
    const Combine copyColor = Op(replace, texture), copyAlpha = Op(replace, texture);
    // Takes the next unit on each call, so the order of the calls below is the order of the
    // hardware units.
    auto stage = [&](StageMap map, const Combine& color, const Combine& alpha) {
        aStageMaps[u] = map;
        SetStage(context, u++, color, alpha);
    };

    switch (mode) {
        case 0:
            stage(kStageMapDummy, Op(modulate2x, p0, texture),
                  Op(modulate, constant, config.bVertexColorOpacity ? primary : texture));
            break;
        case 1:
            if (!config.bVertexColorOpacity) {
                stage(kStageMapBase, Op(modulate2x, p0, texture), Op(modulate, constant, texture));
            } else if (bBaseTextureAlpha && fPassOpacity > 0.999999f) {
                stage(kStageMapBase, Op(modulate2x, p0, texture), Op(modulate, primary, texture));
            } else if (bBaseTextureAlpha) {
                stage(kStageMapBase, Op(modulate2x, p0, texture), Op(modulate, constant, texture));
                // Opacity, texture alpha and vertex alpha are three factors, but one modulate
                // takes two, so the last waits for another unit. With 0.5, 0.8 and 0.5 the first
                // stage gives 0.4 and this one 0.2. If no unit is left, the vertex alpha is
                // dropped.
                if (u < unitCount) stage(kStageMapDummy, Op(replace, previous), Op(modulate, previous, primary));
            } else {
                stage(kStageMapBase, Op(modulate2x, p0, texture), Op(modulate, constant, primary));
            }
            break;
        case 2:
            // Only the second stage doubles; doubling in both would make the result four times as
            // bright.
            stage(kStageMapBase, Op(modulate, p0, texture), Op(modulate, constant, texture));
            stage(kStageMapEffect, Op(modulate2x, previous, texture), Op(replace, previous));
            break;
        case 3:
        case 4:
            // With the crossbar the first unit can read both textures, leaving the second for
            // lighting and opacity. Otherwise the base is copied through, blended in the next unit
            // and lit in a third. Naming textures 0 and 1 is correct only because these modes
            // never have a light map stage, so the base is in unit 0.
            if (crossbar) {
                stage(kStageMapBase,
                      mode == 3 ? Op(interpolate, texture0, texture1, primary) : Op(interpolate, texture1, texture0, texture1),
                      Op(replace, texture0));
                stage(kStageMapEffect, finalColor, finalAlpha);
            } else {
                stage(kStageMapBase, copyColor, copyAlpha);
                stage(kStageMapEffect,
                      mode == 3 ? Op(interpolate, previous, texture, primary) : Op(interpolate, texture, previous, texture),
                      Op(replace, previous));
                stage(kStageMapDummy, finalColor, finalAlpha);
            }
            break;
        case 5: {
            // The base stage reads the previous result, so some stage must come before it. When
            // there is no light map, this one supplies the vertex colour and the pass opacity.
            if (!lightMapStage) stage(kStageMapDummy, Op(replace, primary), Op(replace, constant));
            stage(kStageMapBase, Op(modulate2x, previous, texture), Op(modulate, texture, previous));
            const u32 bumpUnit = u;
            stage(kStageMapEffect, Combine{kOpBumpEnvironment, {kNoArg, kNoArg, kNoArg}}, Op(replace, previous));
            // The material record is valid only while the draw has a material, hence the plain
            // factor of 1 without one. A factor of 0.5 gives the matrix 0.5, -0.5, -0.5, 0.5.
            const float f = oDraw.pMaterial ? oStageInput.oMaterial.fEffectMap1Factor : 1.0f;
            float* matrix = context->aTextureUnits[bumpUnit].aConstantColor;
            matrix[0] = f;
            matrix[1] = -f;
            matrix[2] = -f;
            matrix[3] = f;
            break;
        }
        case 6:
        case 7:
            // Same layout as modes 3 and 4, with the two maps added together in place of the
            // blend.
            if (crossbar) {
                stage(kStageMapBase, Op(add, texture0, texture1), Op(replace, texture0));
                stage(kStageMapEffect, finalColor, finalAlpha);
            } else {
                stage(kStageMapBase, copyColor, copyAlpha);
                stage(kStageMapEffect, Op(add, texture, previous), Op(replace, previous));
                stage(kStageMapDummy, finalColor, finalAlpha);
            }
            break;
        case 8:
        case 9:
            // The effect map's alpha scales the opacity in both modes. Its colour is ignored in
            // mode 8 and blended with the lit base in mode 9.
            stage(kStageMapBase, Op(modulate2x, p0, texture), Op(modulate, constant, texture));
            stage(kStageMapEffect, mode == 8 ? Op(replace, previous) : Op(interpolate, previous, texture, previous),
                  Op(modulate, previous, texture));
            break;
        default:
            // Reached only by modes of 11 and above, which leave the selection loop untested. Mode
            // 10 has already become mode 1 there. No stage is added, so u is still 0 below.
            Log::Warning(Log::kCategoryRendering, "FFP : Material texture combinaison not currently supported");
            break;
    }
    SetupStageTextures(u);
    ClearTextureUnitsFrom(u, unitCount);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
