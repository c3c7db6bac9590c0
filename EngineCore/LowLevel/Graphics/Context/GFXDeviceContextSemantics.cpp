// The names of the program constants and samplers by semantic, as the generated programs name
// their parameters, and the lookups from name to semantic.
#include <cstring>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

// Maps program constants and samplers between their names and the small integers used as
// semantics. A name's position in its table is its semantic, so reordering or inserting entries
// renumbers those after it, and the tables must stay in step with the counts in the header. The
// lookups at the end share one search and differ in their table and in what an unknown name
// returns. In this table row r of TexGen u is 12 + 4r + u, row r of TexMod u is 28 + 4r + u, and
// light n starts at 40 + 4n.
const char* const GFXDeviceContext::aVertexProgramConstantNameFromSemantic[kVertexSemanticCount] = {
    "uVPModelViewRow0",     "uVPModelViewRow1",     "uVPModelViewRow2",     "uVPModelViewRow3",
    "uVPModelViewITRow0",   "uVPModelViewITRow1",   "uVPModelViewITRow2",   "uVPModelViewProjRow0",
    "uVPModelViewProjRow1", "uVPModelViewProjRow2", "uVPModelViewProjRow3", "uVPModelMatrixRow1",
    "uVPTexGen0Row0",       "uVPTexGen1Row0",       "uVPTexGen2Row0",       "uVPTexGen3Row0",
    "uVPTexGen0Row1",       "uVPTexGen1Row1",       "uVPTexGen2Row1",       "uVPTexGen3Row1",
    "uVPTexGen0Row2",       "uVPTexGen1Row2",       "uVPTexGen2Row2",       "uVPTexGen3Row2",
    "uVPTexGen0Row3",       "uVPTexGen1Row3",       "uVPTexGen2Row3",       "uVPTexGen3Row3",
    "uVPTexMod0Row0",       "uVPTexMod1Row0",       "uVPTexMod2Row0",       "uVPTexMod3Row0",
    "uVPTexMod0Row1",       "uVPTexMod1Row1",       "uVPTexMod2Row1",       "uVPTexMod3Row1",
    "uVPHeightFogParams",   "uVPEmissive",          "uVPShininess",         "uVPSpecular",
    "uVPLight0Dir",         "uVPLight0Half",        "uVPLight0Color",       "uVPLight0Pos",
    "uVPLight1Dir",         "uVPLight1Half",        "uVPLight1Color",       "uVPLight1Pos",
    "uVPLight2Dir",         "uVPLight2Half",        "uVPLight2Color",       "uVPLight2Pos",
    "uVPLight3Dir",         "uVPLight3Half",        "uVPLight3Color",       "uVPLight3Pos",
    "uVPLight4Dir",         "uVPLight4Half",        "uVPLight4Color",       "uVPLight4Pos",
    "uVPLight5Dir",         "uVPLight5Half",        "uVPLight5Color",       "uVPLight5Pos",
    "uVPCustom0",           "uVPCustom1",           "uVPCustom2",           "uVPCustom3",
    "uVPCustom4",           "uVPCustom5",           "uVPCustom6",           "uVPCustom7",
    "uVPSkinMatrices",
};

// Light n starts at semantic 15 + 4n.
const char* const GFXDeviceContext::aFragmentProgramConstantNameFromSemantic[kFragmentSemanticCount] = {
    "uFPEffectParams", "uFPFogParams",    "uFPAlphaParams", "uFPSpecular",     "uFPFresnel",     "uFPCustom0",
    "uFPCustom1",      "uFPCustom2",      "uFPCustom3",     "uFPCustom4",      "uFPCustom5",     "uFPCustom6",
    "uFPCustom7",      "uFPCustom8",      "uFPCustom9",     "uFPLight0Dir",    "uFPLight0Half",  "uFPLight0Color",
    "uFPLight0Pos",    "uFPLight1Dir",    "uFPLight1Half",  "uFPLight1Color",  "uFPLight1Pos",   "uFPLight2Dir",
    "uFPLight2Half",   "uFPLight2Color",  "uFPLight2Pos",   "uFPLight3Dir",    "uFPLight3Half",  "uFPLight3Color",
    "uFPLight3Pos",    "uFPLight4Dir",    "uFPLight4Half",  "uFPLight4Color",  "uFPLight4Pos",   "uFPLight5Dir",
    "uFPLight5Half",   "uFPLight5Color",  "uFPLight5Pos",   "uFPLight6Dir",    "uFPLight6Half",  "uFPLight6Color",
    "uFPLight6Pos",    "uFPLight7Dir",    "uFPLight7Half",  "uFPLight7Color",  "uFPLight7Pos",   "uFPLight8Dir",
    "uFPLight8Half",   "uFPLight8Color",  "uFPLight8Pos",   "uFPLight9Dir",    "uFPLight9Half",  "uFPLight9Color",
    "uFPLight9Pos",    "uFPLight10Dir",   "uFPLight10Half", "uFPLight10Color", "uFPLight10Pos",  "uFPLight11Dir",
    "uFPLight11Half",  "uFPLight11Color", "uFPLight11Pos",  "uFPLight12Dir",   "uFPLight12Half", "uFPLight12Color",
    "uFPLight12Pos",   "uFPLight13Dir",   "uFPLight13Half", "uFPLight13Color", "uFPLight13Pos",  "uFPLight14Dir",
    "uFPLight14Half",  "uFPLight14Color", "uFPLight14Pos",  "uFPLight15Dir",   "uFPLight15Half", "uFPLight15Color",
    "uFPLight15Pos",   "uFPLight16Dir",   "uFPLight16Half", "uFPLight16Color", "uFPLight16Pos",  "uFPLight17Dir",
    "uFPLight17Half",  "uFPLight17Color", "uFPLight17Pos",  "uFPLight18Dir",   "uFPLight18Half", "uFPLight18Color",
    "uFPLight18Pos",   "uFPLight19Dir",   "uFPLight19Half", "uFPLight19Color", "uFPLight19Pos",  "uFPLight20Dir",
    "uFPLight20Half",  "uFPLight20Color", "uFPLight20Pos",  "uFPLight21Dir",   "uFPLight21Half", "uFPLight21Color",
    "uFPLight21Pos",   "uFPLight22Dir",   "uFPLight22Half", "uFPLight22Color", "uFPLight22Pos",  "uFPLight23Dir",
    "uFPLight23Half",  "uFPLight23Color", "uFPLight23Pos",  "uFPLight24Dir",   "uFPLight24Half", "uFPLight24Color",
    "uFPLight24Pos",   "uFPLight25Dir",   "uFPLight25Half", "uFPLight25Color", "uFPLight25Pos",  "uFPLight26Dir",
    "uFPLight26Half",  "uFPLight26Color", "uFPLight26Pos",  "uFPLight27Dir",   "uFPLight27Half", "uFPLight27Color",
    "uFPLight27Pos",   "uFPLight28Dir",   "uFPLight28Half", "uFPLight28Color", "uFPLight28Pos",  "uFPLight29Dir",
    "uFPLight29Half",  "uFPLight29Color", "uFPLight29Pos",  "uFPLight30Dir",   "uFPLight30Half", "uFPLight30Color",
    "uFPLight30Pos",   "uFPLight31Dir",   "uFPLight31Half", "uFPLight31Color", "uFPLight31Pos",
};

// Sampler n has semantic n, so the number at the end of the name is also the result of the lookup.
const char* const GFXDeviceContext::aFragmentProgramSamplerNameFromSemantic[kSamplerSemanticCount] = {
    "uFPTexture0", "uFPTexture1", "uFPTexture2", "uFPTexture3",
    "uFPTexture4", "uFPTexture5", "uFPTexture6", "uFPTexture7",
};

namespace {

// Linear search with an exact, case-sensitive match: "uFPLight1" does not find "uFPLight1Dir". An
// unknown name costs one comparison per entry, up to 143 for the fragment constants, so results
// are worth keeping when a name is looked up often.
s32 FindName(const char* const* names, u32 count, const char* name) {
    // strcmp must not be given a null pointer, so a missing name counts as unknown.
    if (!name) return -1;
    for (u32 i = 0; i < count; ++i) {
        // Each table must fill its declared count. An array with too few initialisers ends in null
        // pointers, which would reach strcmp here.
        if (std::strcmp(names[i], name) == 0) return static_cast<s32>(i);
    }
    return -1;
}

}  // namespace

// For example, "uVPTexGen2Row1" gives 12 + 4 + 2 = 18, and the last entry, "uVPSkinMatrices",
// gives 72. Test for -1 before passing the result to SetVertexProgramConstant: narrowed to its u8
// parameter, -1 becomes 255, which lies beyond the table and would stretch the semantic range to
// 256.
s32 GFXDeviceContext::GetVertexProgramConstantSemanticFromName(const char* name) {
    return FindName(aVertexProgramConstantNameFromSemantic, kVertexSemanticCount, name);
}

// For example, "uFPLight3Color" gives 15 + 4 * 3 + 2 = 29. The last entry is 142, so every valid
// result fits the u8 semantic of SetFragmentProgramConstant, while -1 does not.
s32 GFXDeviceContext::GetFragmentProgramConstantSemanticFromName(const char* name) {
    return FindName(aFragmentProgramConstantNameFromSemantic, kFragmentSemanticCount, name);
}

// Unlike the constant lookups this never returns a negative value, so the result can index the
// sampler table directly. The price is that 0 stands both for "uFPTexture0" and for an unknown or
// null name, and a caller that must tell them apart has to compare the name itself.
s32 GFXDeviceContext::GetFragmentProgramSamplerSemanticFromName(const char* name) {
    const s32 found = FindName(aFragmentProgramSamplerNameFromSemantic, kSamplerSemanticCount, name);
    return found < 0 ? 0 : found;
}

}  // namespace EngineCore
}  // namespace Velmora
