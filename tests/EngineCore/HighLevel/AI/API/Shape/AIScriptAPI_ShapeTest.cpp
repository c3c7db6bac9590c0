// The "shape" package: its rows against the package's published order (the families still to
// come fill their places), its constants, the shape path's defaults, the edge cases of the mesh,
// material, mask, option and runtime-mesh rows, and subset indices that must neither change nor
// allocate anything.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "tests/EngineCore/HighLevel/AI/API/Shape/ShapeScriptFixture.h"
#include "tests/support/LargestAllocation.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ShapePackageTest {

// The package's published order of 129 rows; the last ten are hidden.
const char* const kPublishedRows[] = {
    "setMeshOpacity", "getMeshOpacity", "getMeshSubsetCount", "setMeshSubsetMaterial", "getMeshSubsetMaterialName",
    "setMeshMaterial", "compareMeshSubsetMaterial", "enableMeshFrustumCulling",
    "overrideMeshSubsetMaterialEmissive", "overrideMeshSubsetMaterialAmbient", "overrideMeshSubsetMaterialDiffuse",
    "overrideMeshSubsetMaterialSpecular", "overrideMeshSubsetMaterialFresnel", "overrideMeshSubsetMaterialShininess",
    "overrideMeshSubsetMaterialOpacity", "overrideMeshSubsetMaterialOpacityThreshold",
    "overrideMeshSubsetMaterialEffectIntensity", "getMeshSubsetMaterialEmissiveOverride",
    "getMeshSubsetMaterialAmbientOverride", "getMeshSubsetMaterialDiffuseOverride",
    "getMeshSubsetMaterialSpecularOverride", "getMeshSubsetMaterialFresnelOverride",
    "getMeshSubsetMaterialShininessOverride", "getMeshSubsetMaterialOpacityOverride",
    "getMeshSubsetMaterialOpacityThresholdOverride", "getMeshSubsetMaterialEffectIntensityOverride",
    "overrideMeshMaterialEmissive", "overrideMeshMaterialAmbient", "overrideMeshMaterialDiffuse",
    "overrideMeshMaterialSpecular", "overrideMeshMaterialFresnel", "overrideMeshSubsetMaterialEffectMap0",
    "overrideMeshMaterialEffectMap0", "overrideMeshSubsetMaterialEffectMap1", "overrideMeshMaterialEffectMap1",
    "overrideMeshSubsetMaterialNormalMap", "overrideMeshMaterialNormalMap", "overrideMeshSubsetMaterialSpecularMap",
    "overrideMeshMaterialSpecularMap", "getMeshSubsetMaterialEffectMap0Override",
    "getMeshSubsetMaterialEffectMap1Override", "getMeshSubsetMaterialNormalMapOverride",
    "getMeshSubsetMaterialSpecularMapOverride", "getMeshSubsetMaterialEffectMap0", "getMeshSubsetMaterialEffectMap1",
    "getMeshSubsetMaterialNormalMap", "getMeshSubsetMaterialSpecularMap",
    "setMeshSubsetMaterialEffectMap0AdditionalUVOffset", "setMeshSubsetMaterialEffectMap0AdditionalUVScale",
    "setMeshSubsetMaterialEffectMap0AdditionalUVRotation", "setMeshSubsetMaterialEffectMap1AdditionalUVOffset",
    "setMeshSubsetMaterialEffectMap1AdditionalUVScale", "setMeshSubsetMaterialEffectMap1AdditionalUVRotation",
    "getMeshSubsetMaterialEffectMap0AdditionalUVOffset", "getMeshSubsetMaterialEffectMap0AdditionalUVScale",
    "getMeshSubsetMaterialEffectMap0AdditionalUVRotation", "getMeshSubsetMaterialEffectMap1AdditionalUVOffset",
    "getMeshSubsetMaterialEffectMap1AdditionalUVScale", "getMeshSubsetMaterialEffectMap1AdditionalUVRotation",
    "playMeshSubsetMaterialEffectMap0Movie", "pauseMeshSubsetMaterialEffectMap0Movie",
    "stopMeshSubsetMaterialEffectMap0Movie", "getMeshSubsetMaterialEffectMap0MovieBufferingProgress",
    "getMeshSubsetMaterialEffectMap0MoviePlaybackProgress", "getMeshSubsetMaterialEffectMap0MoviePlaybackCursor",
    "setMeshSubsetMaterialEffectMap0MovieTransparentColor", "setMeshLightMaskBit", "getMeshLightMaskBit",
    "setMeshProjectorMaskBit", "getMeshProjectorMaskBit", "setMeshOption", "getMeshOption",
    "getMeshSubsetVertexColorCount", "createMeshSubsetVertexColorBuffer", "destroyMeshSubsetVertexColorBuffer",
    "lockMeshSubsetVertexColorBuffer", "unlockMeshSubsetVertexColorBuffer", "setMeshSubsetVertexColor",
    "getMeshSubsetVertexColor", "setMeshSubsetVertexColorBufferDynamic", "isMeshSubsetVertexColorBufferDynamic",
    "computeMeshSubsetVertexColors", "getMeshName", "getMeshTriangleCount", "getMeshVertexCount", "getSkeletonName",
    "getSkeletonJointCount", "getSkeletonJointNameAt", "createRuntimeMesh", "getMesh", "setMesh",
    "overrideSkeletonJointTranslation", "overrideSkeletonJointRotation", "overrideSkeletonJointRotationQuaternion",
    "setSkeletonJointCustomScale", "getSkeletonJointTranslation", "getSkeletonJointRotation",
    "getSkeletonJointXAxis", "getSkeletonJointYAxis", "getSkeletonJointZAxis", "getSkeletonJointParentJointName",
    "setSkeletonJointInheritsParentUniformScale", "addSkeletonCloneModifier", "addCurve", "removeCurve",
    "getCurveCount", "addCurvePoint", "removeCurvePoint", "getCurvePointCount", "getCurvePoint", "setCurvePoint",
    "setCurveStartColor", "setCurveEndColor", "setCurveStartOpacity", "setCurveEndOpacity", "getCurveStartColor",
    "getCurveEndColor", "evaluateCurve", "getCurveLength", "setSkeletonJointTranslation", "setSkeletonJointRotation",
    "setSkeletonJointUniformScale", "setSkeletonJointScale", "setMeshSubsetAdditionalEmissive",
    "setMeshSubsetAdditionalAmbient", "setMeshSubsetAdditionalDiffuse", "setMeshAdditionalEmissive",
    "setMeshAdditionalAmbient", "setMeshAdditionalDiffuse"};
// The count comes from the array itself, so it follows the table when a name is added or removed.
// The static_assert in RowsFollowThePublishedOrder then stops the build until the figure of 129 is
// changed on purpose.
constexpr u32 kPublishedRowCount = sizeof(kPublishedRows) / sizeof(kPublishedRows[0]);
// With 129 names this is 119, the index of setSkeletonJointTranslation: indices 0 to 118 are
// visible rows and 119 to 128 hidden ones. The 10 is written by hand, so a hidden name added at
// the end of the table needs it raised as well, or the first hidden row is taken for a visible
// one.
constexpr u32 kFirstHiddenRow = kPublishedRowCount - 10;

// Adds one shorthand, Call, to the shared shape fixture. The tests below build their objects with
// the fixture's helpers, drive the package through Lua, and then often look at the GFXMeshInstance
// directly, so that a setter and a getter that are wrong in the same way do not hide each other.
class AIScriptAPI_ShapeTest : public ShapeScriptFixture {
protected:
    // The results of package.function ( arguments ) through Lua.
    std::string Call(const std::string& function, const std::string& arguments, const std::string& prelude = "") {
        // The result string holds the number of values returned, a colon, then the type and value
        // of each. "0:" means the function returned nothing, "1: nil=nil" that it returned one
        // nil, and "2: string= number=0" an empty string followed by a zero. The prelude is Lua
        // that takes effect before the call, which lets a test set a value and read it back in one
        // line.
        return RunScript("shape." + function, arguments, prelude).sResults;
    }
};

// Goes through the package's own table twice, first for order, hidden flags, notes and bindings,
// then for result and argument names, and after that checks the constants, the end rows and the
// registration. Published names that the package lacks do not fail the first pass, since it starts
// from the rows present; a name that was never published does.
TEST_F(AIScriptAPI_ShapeTest, RowsFollowThePublishedOrder) {
    static_assert(kPublishedRowCount == 129, "the published order has 129 rows");
    const AIScriptAPI_Shape& package = AIScriptAPI_Shape::oInstance;
    EXPECT_STREQ(package.GetName(), "shape");
    // Maps each name to its place in the published order. A name listed twice would overwrite its
    // earlier index and leave the map with fewer than 129 entries, which the size check below
    // catches before the map is used.
    std::map<std::string, u32> published;
    for (u32 i = 0; i < kPublishedRowCount; ++i) published[kPublishedRows[i]] = i;
    ASSERT_EQ(published.size(), kPublishedRowCount);

    // Each row present stands after the one before it in the published order, hidden as published.
    int previous = -1;
    // Collects the distinct C functions behind the rows. Two rows bound to the same function by a
    // copying slip add one entry between them, and the count after the loop shows it.
    std::set<lua_CFunction> bindings;
    const ScriptAPIFunction* customScale = nullptr;
    const ScriptAPIFunction* scale = nullptr;
    for (u32 i = 0; i < package.GetFunctionsCount(); ++i) {
        const ScriptAPIFunction& row = *package.GetFunctionAt(i);
        const auto found = published.find(row.szName);
        // This has to be an ASSERT: the next lines read found->second, which is undefined for the
        // end iterator.
        ASSERT_NE(found, published.end()) << row.szName;
        // The comparison is strict, so a row that appears twice fails too: after index 5, a second
        // 5 is not greater. The cast keeps it signed, because previous starts at -1 to let index 0
        // pass; compared as unsigned, that -1 would be 0xFFFFFFFF and no row could be greater.
        EXPECT_GT(static_cast<int>(found->second), previous) << row.szName;
        previous = static_cast<int>(found->second);
        // Index 118 must give 0 and index 119 must give 1. The flag is compared as a number, so
        // another nonzero value does not count as hidden.
        EXPECT_EQ(row.iHidden, found->second >= kFirstHiddenRow ? 1u : 0u) << row.szName;
        const bool cloneModifier = std::string(row.szName) == "addSkeletonCloneModifier";
        // EXPECT_STREQ tells a null pointer from an empty string, so rows without a note must hold
        // "" and not null.
        EXPECT_STREQ(row.szNote, cloneModifier ? "Call this function to link the transformations of the skeleton "
                                                 "attached to the object with the ones of the specified master object."
                                               : "")
            << row.szName;
        // Stops the test before a null could enter the set of bindings, where it would count as
        // one more distinct function.
        ASSERT_NE(row.pFunction, nullptr) << row.szName;
        bindings.insert(row.pFunction);
        // row is a reference to what GetFunctionAt returned and not a local copy, so the address
        // kept here does not go out of scope with the loop body. Both pointers stay null when
        // their row is absent, which is why the checks after the loop test them first.
        if (std::string(row.szName) == "setSkeletonJointCustomScale") customScale = &row;
        if (std::string(row.szName) == "setSkeletonJointScale") scale = &row;
    }
    // One binding per row but the alias, which shares setSkeletonJointCustomScale's.
    if (customScale && scale) EXPECT_EQ(scale->pFunction, customScale->pFunction);
    // With both scale rows present, 129 rows must give 128 distinct functions. If either is
    // missing there is no alias to allow for, and the two counts must be equal. A new alias would
    // need its own allowance here.
    EXPECT_EQ(bindings.size(), package.GetFunctionsCount() - (customScale && scale ? 1u : 0u));
    EXPECT_LE(package.GetFunctionsCount(), kPublishedRowCount);

    // The rows built here, with their result and argument names.
    const std::map<std::string, std::pair<const char*, const char*>> documented = {
        {"setMeshOpacity", {"", "hObject, nOpacity"}},
        {"getMeshOpacity", {"nOpacity", "hObject"}},
        {"getMeshSubsetCount", {"nCount", "hObject"}},
        {"setMeshSubsetMaterial", {"", "hObject, nSubsetIndex, sMaterialName"}},
        {"getMeshSubsetMaterialName", {"sMaterialName", "hObject, nSubsetIndex"}},
        {"setMeshMaterial", {"", "hObject, sMaterialName"}},
        {"compareMeshSubsetMaterial", {"bEqual", "hObject, nSubsetIndex, sMaterialName"}},
        {"enableMeshFrustumCulling", {"", "hObject, bEnable"}},
        {"overrideMeshSubsetMaterialEmissive", {"", "hObject, nSubsetIndex, nRed, nGreen, nBlue, nFactor"}},
        {"overrideMeshSubsetMaterialAmbient", {"", "hObject, nSubsetIndex, nRed, nGreen, nBlue, nFactor"}},
        {"overrideMeshSubsetMaterialDiffuse", {"", "hObject, nSubsetIndex, nRed, nGreen, nBlue, nFactor"}},
        {"overrideMeshSubsetMaterialSpecular", {"", "hObject, nSubsetIndex, nRed, nGreen, nBlue, nFactor"}},
        {"overrideMeshSubsetMaterialFresnel", {"", "hObject, nSubsetIndex, nRed, nGreen, nBlue, nIntensity, nFactor"}},
        {"overrideMeshSubsetMaterialShininess", {"", "hObject, nSubsetIndex, nShininess, nFactor"}},
        {"overrideMeshSubsetMaterialOpacity", {"", "hObject, nSubsetIndex, nOpacity, nFactor"}},
        {"overrideMeshSubsetMaterialOpacityThreshold", {"", "hObject, nSubsetIndex, nOpacity, nFactor"}},
        {"overrideMeshSubsetMaterialEffectIntensity", {"", "hObject, nSubsetIndex, nIntensity, nFactor"}},
        {"getMeshSubsetMaterialEmissiveOverride", {"nRed, nGreen, nBlue, nFactor", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialAmbientOverride", {"nRed, nGreen, nBlue, nFactor", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialDiffuseOverride", {"nRed, nGreen, nBlue, nFactor", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialSpecularOverride", {"nRed, nGreen, nBlue, nFactor", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialFresnelOverride", {"nRed, nGreen, nBlue, nIntensity, nFactor", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialShininessOverride", {"nShininess, nFactor", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialOpacityOverride", {"nOpacity, nFactor", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialOpacityThresholdOverride", {"nThreshold, nFactor", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialEffectIntensityOverride", {"nIntensity, nFactor", "hObject, nSubsetIndex"}},
        {"overrideMeshMaterialEmissive", {"", "hObject, nRed, nGreen, nBlue, nFactor"}},
        {"overrideMeshMaterialAmbient", {"", "hObject, nRed, nGreen, nBlue, nFactor"}},
        {"overrideMeshMaterialDiffuse", {"", "hObject, nRed, nGreen, nBlue, nFactor"}},
        {"overrideMeshMaterialSpecular", {"", "hObject, nRed, nGreen, nBlue, nFactor"}},
        {"overrideMeshMaterialFresnel", {"", "hObject, nRed, nGreen, nBlue, nIntensity, nFactor"}},
        {"getMeshSubsetMaterialEffectMap0", {"sMapName, kMapType", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialEffectMap1", {"sMapName, kMapType", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialNormalMap", {"sMapName, kMapType", "hObject, nSubsetIndex"}},
        {"getMeshSubsetMaterialSpecularMap", {"sMapName, kMapType", "hObject, nSubsetIndex"}},
        {"setMeshLightMaskBit", {"", "hObject, nBit, bValue"}},
        {"getMeshLightMaskBit", {"bValue", "hObject, nBit"}},
        {"setMeshProjectorMaskBit", {"", "hObject, nBit, bValue"}},
        {"getMeshProjectorMaskBit", {"bValue", "hObject, nBit"}},
        {"setMeshOption", {"", "hObject, kOption, bEnable"}},
        {"getMeshOption", {"bEnabled", "hObject, kOption"}},
        {"getMeshSubsetVertexColorCount", {"nCount", "hObject, nSubset"}},
        {"createMeshSubsetVertexColorBuffer", {"bOK", "hObject, nSubset"}},
        {"destroyMeshSubsetVertexColorBuffer", {"", "hObject, nSubset"}},
        {"lockMeshSubsetVertexColorBuffer", {"bOK", "hObject, nSubset, kLockMode"}},
        {"unlockMeshSubsetVertexColorBuffer", {"", "hObject, nSubset"}},
        {"setMeshSubsetVertexColor", {"", "hObject, nSubset, nVertex, r, g, b, a"}},
        {"getMeshSubsetVertexColor", {"r, g, b, a", "hObject, nSubset, nVertex"}},
        {"setMeshSubsetVertexColorBufferDynamic", {"", "hObject, nSubset, bDynamic"}},
        {"isMeshSubsetVertexColorBufferDynamic", {"bDynamic", "hObject, nSubset"}},
        {"computeMeshSubsetVertexColors", {"bOK", "hObject, nSubset"}},
        {"getMeshName", {"sName", "hObject"}},
        {"getMeshTriangleCount", {"nCount", "hObject"}},
        {"getMeshVertexCount", {"nCount", "hObject"}},
        {"createRuntimeMesh", {"hMesh", "hObject, bCloneExisting"}},
        {"getMesh", {"hMesh", "hObject"}},
        {"setMesh", {"bOK", "hObject, hMesh"}},
        {"getSkeletonName", {"sName", "hObject"}},
        {"getSkeletonJointCount", {"nCount", "hObject"}},
        {"getSkeletonJointNameAt", {"sName", "hObject, iJointIndex"}},
        {"overrideSkeletonJointTranslation", {"", "hObject, sJointName, tx, ty, tz, kSpace, nFactor"}},
        {"overrideSkeletonJointRotation", {"", "hObject, sJointName, rx, ry, rz, kSpace, nFactor"}},
        {"overrideSkeletonJointRotationQuaternion", {"", "hObject, sJointName, qx, qy, qz, qw, kSpace, nFactor"}},
        {"setSkeletonJointCustomScale", {"", "hObject, sJointName, sx, sy, sz"}},
        {"getSkeletonJointTranslation", {"x, y, z", "hObject, sJointName, kSpace"}},
        {"getSkeletonJointRotation", {"x, y, z", "hObject, sJointName, kSpace"}},
        {"getSkeletonJointXAxis", {"x, y, z", "hObject, sJointName, kSpace"}},
        {"getSkeletonJointYAxis", {"x, y, z", "hObject, sJointName, kSpace"}},
        {"getSkeletonJointZAxis", {"x, y, z", "hObject, sJointName, kSpace"}},
        {"getSkeletonJointParentJointName", {"sParent", "hObject, sJointName"}},
        {"setSkeletonJointInheritsParentUniformScale", {"", "hObject, sJointName, bInherits"}},
        {"addSkeletonCloneModifier", {"", "hObject, hMasterObject"}},
        {"addCurve", {"bOK", "hObject, kCurveType"}},
        {"removeCurve", {"", "hObject, nCurveIndex"}},
        {"getCurveCount", {"nCount", "hObject"}},
        {"addCurvePoint", {"", "hObject, nCurveIndex, x, y, z"}},
        {"removeCurvePoint", {"", "hObject, nCurveIndex, nPointIndex"}},
        {"getCurvePointCount", {"nCount", "hObject, nCurveIndex"}},
        {"getCurvePoint", {"x, y, z", "hObject, nCurveIndex, nPointIndex"}},
        {"setCurvePoint", {"", "hObject, nCurveIndex, nPointIndex, x, y, z"}},
        {"setCurveStartColor", {"", "hObject, nCurveIndex, nRed, nGreen, nBlue"}},
        {"setCurveEndColor", {"", "hObject, nCurveIndex, nRed, nGreen, nBlue"}},
        {"setCurveStartOpacity", {"", "hObject, nCurveIndex, nOpacity"}},
        {"setCurveEndOpacity", {"", "hObject, nCurveIndex, nOpacity"}},
        {"getCurveStartColor", {"r, g, b", "hObject, nCurveIndex"}},
        {"getCurveEndColor", {"r, g, b", "hObject, nCurveIndex"}},
        {"evaluateCurve", {"x, y, z, r, g, b, a", "hObject, nCurveIndex, nFactor"}},
        {"getCurveLength", {"nLength", "hObject, nCurveIndex"}},
        {"setSkeletonJointTranslation", {"", "hObject, sJointName, tx, ty, tz"}},
        {"setSkeletonJointRotation", {"", "hObject, sJointName, rx, ry, rz"}},
        {"setSkeletonJointUniformScale", {"", "hObject, sJointName, nScale"}},
        {"setSkeletonJointScale", {"", "hObject, sJointName, sx, sy, sz"}},
        {"setMeshSubsetAdditionalEmissive", {"", "hObject, nSubsetIndex, nRed, nGreen, nBlue"}},
        {"setMeshSubsetAdditionalAmbient", {"", "hObject, nSubsetIndex, nRed, nGreen, nBlue"}},
        {"setMeshSubsetAdditionalDiffuse", {"", "hObject, nSubsetIndex, nRed, nGreen, nBlue"}},
        {"setMeshAdditionalEmissive", {"", "hObject, nRed, nGreen, nBlue"}},
        {"setMeshAdditionalAmbient", {"", "hObject, nRed, nGreen, nBlue"}},
        {"setMeshAdditionalDiffuse", {"", "hObject, nRed, nGreen, nBlue"}}};
    // Counts the rows found in the documented map. The loop starts from the package and not from
    // the map, so without this count a documented row missing from the package would go unnoticed.
    u32 seen = 0;
    for (u32 i = 0; i < package.GetFunctionsCount(); ++i) {
        const ScriptAPIFunction& row = *package.GetFunctionAt(i);
        const auto found = documented.find(row.szName);
        // A row with no entry in the map, such as playMeshSubsetMaterialEffectMap0Movie if the
        // package has it, is passed over here; its order, hidden flag and binding were checked
        // above.
        if (found == documented.end()) continue;
        ++seen;
        // The texts are compared character by character, so the order of the names and the ", "
        // between them count. A function without results must have an empty string here, not null.
        EXPECT_STREQ(row.szReturns, found->second.first) << row.szName;
        EXPECT_STREQ(row.szArguments, found->second.second) << row.szName;
    }
    // The strict order checked above means no name occurs twice among the rows, so each match
    // counts once and equality means that the whole documented map was found.
    EXPECT_EQ(seen, documented.size());

    // The constants, the pixel map before the movie; and the end rows.
    const std::vector<std::pair<const char*, float>> constants = {
        {"kCurveTypePolyLine", 0},         {"kCurveTypeBSpline", 1},
        {"kCurveTypeBezier", 2},           {"kCurveTypeCatmullRom", 3},
        {"kMapTypeUnknown", 0},            {"kMapTypeTexture", 1},
        {"kMapTypeTextureClip", 2},        {"kMapTypeRenderMap", 3},
        {"kMapTypePixelMap", 5},           {"kMapTypeMovie", 4},
        {"kMeshOptionDynamicOccluder", 1}, {"kMeshOptionStaticOccluder", 4},
        {"kMeshOptionIgnoreShadowsWhenOccluded", 32}, {"kMeshOptionIgnoreShadowsWhenOutOfFrustum", 64},
        {"kLockModeRead", 1},              {"kLockModeWrite", 2},
        {"kLockModeReadWrite", 3}};
    // An ASSERT because the loop below indexes the vector with the same counter, and operator[]
    // does not check its bounds. Rows are compared place by place, so two constants that swap
    // positions fail even when their values are right.
    ASSERT_EQ(package.GetConstantsCount(), constants.size());
    for (u32 i = 0; i < constants.size(); ++i) {
        const ScriptAPIConstant& row = *package.GetConstantAt(i);
        EXPECT_STREQ(row.szName, constants[i].first);
        EXPECT_EQ(row.iType, ScriptAPIConstant::kTypeNumber) << row.szName;
        // Exact comparison is fine for these floats: the values are small whole numbers up to 64,
        // which a float holds without rounding.
        EXPECT_EQ(row.fNumber, constants[i].second) << row.szName;
        EXPECT_EQ(row.iHidden, 0u) << row.szName;
    }
    // Reads one place past the count on purpose. Both tables must carry an end row there that the
    // count leaves out, with a null name and the hidden flag set. Dropping it from a table would
    // make this read run off the end.
    const ScriptAPIFunction& end = *package.GetFunctionAt(package.GetFunctionsCount());
    EXPECT_TRUE(!end.szName && !end.pFunction && end.iHidden == 1);
    const ScriptAPIConstant& endConstant = *package.GetConstantAt(package.GetConstantsCount());
    EXPECT_TRUE(!endConstant.szName && endConstant.iType == 0 && endConstant.iHidden == 1);
    // The package must also keep its place, 28, in the list of package names. Inserting another
    // package before it would move it and fail here.
    EXPECT_STREQ(AIScriptAPI::GetPackageNameAt(28), "shape");
    bool registered = false;
    AIScriptAPI api;
    // Looks for this very instance by address, so another package object that merely bears the
    // name "shape" would not do. Its position among the registered packages is not checked here.
    for (u32 i = 0; i < api.GetPackageCount(); ++i) registered |= api.GetPackageAt(i) == &package;
    EXPECT_TRUE(registered);
}

// Whatever fails the shape path gives the defaults and changes nothing; an instance without a mesh
// keeps its own values but has nothing of a mesh.
TEST_F(AIScriptAPI_ShapeTest, WithoutAShapeGettersGiveTheirDefaults) {
    // The three objects fail at different depths: "dummy" is not a shape, "empty" has the shape
    // type but was not given an instance through AddShape, and "bare" has an instance whose mesh
    // is null.
    Object* dummy = Add("dummy");
    AddShape("bare", nullptr);
    Add("empty", Object::kTypeShape);
    // The list runs from values that are no handle at all (nil and a plain number), through handle
    // values at both ends of the 32-bit range, 0 and 4294967295, to a handle of the wrong kind
    // (the scene) and the three objects above.
    const char* const handles[] = {"nil", "12", "handle ( 0 )", "handle ( 4294967295 )", "scene ( )",
                                   "obj ( 'dummy' )", "obj ( 'empty' )", "obj ( 'bare' )"};
    for (const char* h : handles) {
        SCOPED_TRACE(h);
        const std::string a = h;
        // "bare" is left out of this block because opacity, masks and options belong to the
        // instance, which it has. Its opacity reads 1 and its light bit 0 reads true, where the
        // other handles give 0 and false. The checks after this block need a mesh, so "bare" fails
        // them like the rest.
        if (a != "obj ( 'bare' )") {
            EXPECT_EQ(Call("getMeshOpacity", a), "1: number=0");
            // Bit 0 is the telling one to ask for: a real instance has it set by default, so false
            // here shows that no instance was reached.
            EXPECT_EQ(Call("getMeshLightMaskBit", a + ", 0"), "1: boolean=false");
            EXPECT_EQ(Call("getMeshOption", a + ", 1"), "1: boolean=false");
            // A setter that finds no shape still returns no values, so a script sees the same
            // number of results whether or not the call had an effect.
            EXPECT_EQ(Call("setMeshOpacity", a + ", 1"), "0:");
        }
        EXPECT_EQ(Call("getMeshSubsetCount", a), "1: number=0");
        EXPECT_EQ(Call("getMeshSubsetMaterialName", a + ", 0"), "1: string=");
        // The name getter above gives an empty string for these handles, yet comparing with an
        // empty string gives false. Having no material is not the same as matching an empty name,
        // so a script cannot use this function to ask whether a subset has no material.
        EXPECT_EQ(Call("compareMeshSubsetMaterial", a + ", 0, ''"), "1: boolean=false");
        // Both results are returned even on failure: an empty name and 0, which is
        // kMapTypeUnknown. A script that assigns two variables thus gets a string and a number,
        // not nil.
        EXPECT_EQ(Call("getMeshSubsetMaterialEffectMap0", a + ", 0"), "2: string= number=0");
        EXPECT_EQ(Call("getMeshSubsetMaterialSpecularMap", a + ", 0"), "2: string= number=0");
        EXPECT_EQ(Call("getMeshName", a), "1: string=");
        EXPECT_EQ(Call("getMeshTriangleCount", a), "1: number=0");
        EXPECT_EQ(Call("getMeshVertexCount", a), "1: number=0");
        // The failure is one explicit nil, unlike the setters' empty result list.
        EXPECT_EQ(Call("getMesh", a), "1: nil=nil");
        EXPECT_EQ(Call("setMesh", a + ", nil"), "1: boolean=false");
    }
    // The instance without a mesh keeps its own values: opaque, lit by bit 0, then half opaque.
    EXPECT_EQ(Call("getMeshOpacity", "obj ( 'bare' )"), "1: number=1");
    EXPECT_EQ(Call("getMeshLightMaskBit", "obj ( 'bare' ), 0"), "1: boolean=true");
    // 0.5 * 255 is 127.5 and is cut to 127, not rounded up to 128, which would read back as about
    // 0.502. 127 / 255 is 0.49803921..., and the digits expected here are those of the nearest
    // float, printed with Lua's usual 14 significant digits.
    EXPECT_EQ(Call("getMeshOpacity", "obj ( 'bare' )", "shape.setMeshOpacity ( obj ( 'bare' ), 0.5 )"),
              "1: number=0.49803924560547");
    // An object that is not a shape is left one.
    EXPECT_EQ(dummy->GetType(), 0u);
}

// The rows of the table run in order on one object, and what one row sets stays for the next.
// Several rows have an empty prelude and read what an earlier one left, so moving, removing or
// inserting a row can change the results of those after it as well as the final checks on the
// instance.
TEST_F(AIScriptAPI_ShapeTest, EdgeCasesOfTheMeshRows) {
    Object* object = AddShape("s", pCrate);
    // Makes "Red" known by name, so that the setters can find it. "Nothing" is not created, which
    // makes it the unknown name of the table.
    Material("Red");
    // An empty szPrelude makes a row a plain read of the state so far. szResults is in the format
    // that Call returns.
    struct Case {
        const char* szPrelude;
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    };
    // Some rows traced: bit 35 is 35 - 32 = 3, so it reads what was written to bit 3, and 47 is
    // 15. Bit -1 comes out as 31, one of those that hold nothing. Options 1 + 4 are set together,
    // then 4 is cleared and 1 is left, so asking for 1 + 64 is true through the 1 alone. 'Red'
    // survives the attempt to set 'Nothing', and the comparisons after it depend on that.
    const Case cases[] = {
        // Opacity: clamped, stored as a byte, read back over 255.
        {"shape.setMeshOpacity ( obj ( 's' ), 2 )", "getMeshOpacity", "obj ( 's' )", "1: number=1"},
        {"shape.setMeshOpacity ( obj ( 's' ), 0.5 )", "getMeshOpacity", "obj ( 's' )", "1: number=0.49803924560547"},
        {"shape.setMeshOpacity ( obj ( 's' ), -3 )", "getMeshOpacity", "obj ( 's' )", "1: number=0"},
        {"shape.setMeshOpacity ( obj ( 's' ), 0 / 0 )", "getMeshOpacity", "obj ( 's' )", "1: number=0"},
        // Masks: the bit number modulo 32; 16 to 31 address nothing.
        {"shape.setMeshLightMaskBit ( obj ( 's' ), 3, true )", "getMeshLightMaskBit", "obj ( 's' ), 35",
         "1: boolean=true"},
        {"shape.setMeshLightMaskBit ( obj ( 's' ), 20, true )", "getMeshLightMaskBit", "obj ( 's' ), 20",
         "1: boolean=false"},
        {"shape.setMeshLightMaskBit ( obj ( 's' ), 3, false )", "getMeshLightMaskBit", "obj ( 's' ), 3",
         "1: boolean=false"},
        {"shape.setMeshProjectorMaskBit ( obj ( 's' ), 47, true )", "getMeshProjectorMaskBit", "obj ( 's' ), 15",
         "1: boolean=true"},
        {"", "getMeshProjectorMaskBit", "obj ( 's' ), -1", "1: boolean=false"},
        // Options: a bit mask, any bit given reads true.
        {"shape.setMeshOption ( obj ( 's' ), 1 + 4, true )", "getMeshOption", "obj ( 's' ), 4", "1: boolean=true"},
        {"shape.setMeshOption ( obj ( 's' ), 4, false )", "getMeshOption", "obj ( 's' ), 4", "1: boolean=false"},
        {"", "getMeshOption", "obj ( 's' ), 1 + 64", "1: boolean=true"},
        // Materials: set, emptied by an empty name, unknown names change nothing, exact comparison.
        {"shape.setMeshSubsetMaterial ( obj ( 's' ), 1, 'Red' )", "getMeshSubsetMaterialName", "obj ( 's' ), 1",
         "1: string=Red"},
        {"shape.setMeshSubsetMaterial ( obj ( 's' ), 1, 'Nothing' )", "getMeshSubsetMaterialName", "obj ( 's' ), 1",
         "1: string=Red"},
        {"", "compareMeshSubsetMaterial", "obj ( 's' ), 1, 'Red'", "1: boolean=true"},
        {"", "compareMeshSubsetMaterial", "obj ( 's' ), 1, 'red'", "1: boolean=false"},
        {"", "compareMeshSubsetMaterial", "obj ( 's' ), 1, 'Red '", "1: boolean=false"},
        {"", "compareMeshSubsetMaterial", "obj ( 's' ), 0, ''", "1: boolean=false"},
        {"shape.setMeshSubsetMaterial ( obj ( 's' ), 1, '' )", "getMeshSubsetMaterialName", "obj ( 's' ), 1",
         "1: string="},
        {"shape.setMeshMaterial ( obj ( 's' ), 'Red' )", "getMeshSubsetMaterialName", "obj ( 's' ), 0",
         "1: string=Red"},
        {"shape.setMeshMaterial ( obj ( 's' ), nil )", "getMeshSubsetMaterialName", "obj ( 's' ), 1", "1: string="},
        {"", "getMeshSubsetMaterialName", "obj ( 's' ), 7", "1: string="},
        // The mesh: 30 / 3 + 10 / 3 triangles, 12 + 10 vertices.
        {"", "getMeshName", "obj ( 's' )", "1: string=Crate"},
        {"", "getMeshSubsetCount", "obj ( 's' )", "1: number=2"},
        {"", "getMeshTriangleCount", "obj ( 's' )", "1: number=13"},
        {"", "getMeshVertexCount", "obj ( 's' )", "1: number=22"},
    };
    for (const Case& c : cases) {
        // All rows share the one EXPECT below, so the trace is what tells which row failed. When
        // several fail, look at the first: the later ones may just be reading the state it left.
        SCOPED_TRACE(std::string(c.szPrelude) + " / " + c.szFunction + " ( " + c.szArguments + " )");
        EXPECT_EQ(Call(c.szFunction, c.szArguments, c.szPrelude), c.szResults);
    }
    // 1 + 4 were set and 4 was cleared, which leaves 1. The 64 in the last option row was asked
    // for but not set, so this also shows that reading an option does not store it.
    EXPECT_EQ(InstanceOf(object)->GetMeshOptions(), 1u);
    // Bit 0 is the default light bit; bit 3 went again, 20 never came.
    EXPECT_EQ(InstanceOf(object)->GetLightMask(), 0x0001u);
    // Bit 47 was written, and 47 modulo 32 is 15, which is 0x8000. The mask is narrowed to that
    // bit, so the test makes no demand on the others.
    EXPECT_EQ(InstanceOf(object)->GetProjectorMask() & 0x8000u, 0x8000u);
}

// Gives the two subsets materials whose maps come from different kinds of source, then checks the
// name and the kMapType number reported for them: 1 for a texture, 2 for a texture clip, 4 for a
// movie, 0 for nothing to name.
TEST_F(AIScriptAPI_ShapeTest, MapSourcesAreTheMaterialsOwn) {
    Object* object = AddShape("s", pCrate);
    GFXMaterial* movieMaterial = Material("OnScreen");
    movieMaterial->SetEffectMap0Movie(Held<MOVMovie>(Resource::kTypeMovie, "Intro"));
    movieMaterial->SetEffectMap1TextureClip(Held<GFXTextureClip>(Resource::kTypeTextureClip, "Flames"));
    movieMaterial->SetNormalMapTextureClip(Held<GFXTextureClip>(Resource::kTypeTextureClip, "Ripples"));
    movieMaterial->SetSpecularMapTexture(Held<GFXTexture>(Resource::kTypeTexture, "Shine"));
    GFXMaterial* mirror = Material("Mirror");
    // The framebuffer is a source without a resource name. The table below expects an empty string
    // and 0 for it, the same answer as for a map that is not set, so a script cannot tell these
    // two cases apart.
    mirror->SetEffectMap0UseFramebuffer(true);
    mirror->SetEffectMap1Movie(Held<MOVMovie>(Resource::kTypeMovie, "Loop"));
    GFXMeshInstance* instance = InstanceOf(object);
    // The instance is given its materials directly, by subset index, which keeps the package's own
    // setMeshSubsetMaterial out of what is tested here.
    instance->SetMaterial(0, movieMaterial);
    instance->SetMaterial(1, mirror);
    // An override the instance holds does not change what the material reports.
    instance->SetOverriddenEffectMap(0, Held<GFXTexture>(Resource::kTypeTexture, "Override"));
    struct Case {
        const char* szFunction;
        int iSubset;
        const char* szResults;
    };
    // Subset 1 has no normal map, so that row shows the answer for an unset map. Subset 2 is the
    // first index past the crate's two subsets, and -1 becomes the largest unsigned index; both
    // must give the same empty pair and not read beyond the materials.
    const Case cases[] = {
        {"getMeshSubsetMaterialEffectMap0", 0, "2: string=Intro number=4"},
        {"getMeshSubsetMaterialEffectMap1", 0, "2: string=Flames number=2"},
        {"getMeshSubsetMaterialNormalMap", 0, "2: string=Ripples number=2"},
        {"getMeshSubsetMaterialSpecularMap", 0, "2: string=Shine number=1"},
        {"getMeshSubsetMaterialEffectMap0", 1, "2: string= number=0"},
        {"getMeshSubsetMaterialEffectMap1", 1, "2: string=Loop number=4"},
        {"getMeshSubsetMaterialNormalMap", 1, "2: string= number=0"},
        {"getMeshSubsetMaterialEffectMap0", 2, "2: string= number=0"},
        {"getMeshSubsetMaterialEffectMap0", -1, "2: string= number=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.szFunction) + " " + std::to_string(c.iSubset));
        EXPECT_EQ(Call(c.szFunction, "obj ( 's' ), " + std::to_string(c.iSubset)), c.szResults);
    }
}

// A subset index at the mesh's subset count or past it (-1 reads as 0xFFFFFFFF) is refused before
// anything is looked up or grown.
TEST_F(AIScriptAPI_ShapeTest, SubsetIndicesPastTheMeshChangeAndAllocateNothing) {
    Object* object = AddShape("s", pCrate);
    Material("Red");
    // Calls the native function directly, without Lua, because the loop below measures allocations
    // and a script call would add those of the interpreter. The length of 3 leaves out the
    // terminating zero.
    AIScriptAPIShape::SetMeshSubsetMaterial(object, 0, StringView("Red", 3));
    const GFXMeshInstance* instance = InstanceOf(object);
    // The crate has two subsets but the list holds one material: it grows as far as the index that
    // was set and not to the mesh's size. The refusal below therefore has to go by the mesh's
    // subset count, since index 1 is still valid although the list does not reach it yet.
    ASSERT_EQ(instance->GetMaterialCount(), 1u);
    // 2 is the first index past the mesh and 3 the one after it. For 0xFFFFFFFF a size computed as
    // index + 1 would wrap to 0, and for 0x7FFFFFFF it would be a huge list; refusing the index
    // before any such sum avoids both.
    for (const u32 index : {2u, 3u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
        SCOPED_TRACE(index);
        // The two names take different ways through the setter: "Red" is looked up and stored,
        // while "" empties the subset. Emptying a subset past the end must not grow the list
        // either.
        for (const char* name : {"Red", ""}) {
            // A new measurement for each call, declared right before it, keeps the measured span
            // down to the setter itself. Code that allocates, such as building a std::string, does
            // not belong between this line and the check.
            const LargestAllocation largest;
            AIScriptAPIShape::SetMeshSubsetMaterial(object, index, StringView(name, static_cast<u32>(strlen(name))));
            EXPECT_EQ(largest.Get(), 0u);
        }
        EXPECT_EQ(instance->GetMaterialCount(), 1u);
    }
    // The same refusal through Lua, where the index arrives as the number -1. Subset 0 is read
    // back because it would have lost its material if -1 had been clamped to 0.
    EXPECT_EQ(Call("getMeshSubsetMaterialName", "obj ( 's' ), 0", "shape.setMeshSubsetMaterial ( obj ( 's' ), -1, '' )"),
              "1: string=Red");
    EXPECT_EQ(instance->GetMaterialCount(), 1u);
}

// Follows runtime meshes through their life on two objects: made empty, made as a clone, shown by
// two instances at once, and released when replaced. The steps build on one another, since the
// mesh made for "plain" is later given to "s".
TEST_F(AIScriptAPI_ShapeTest, RuntimeMeshesAreNewTemporaryMeshes) {
    Object* shown = AddShape("s", pCrate);
    Object* plain = Add("plain");
    // One argument never clones: an empty mesh, shown at once.
    EXPECT_EQ(Call("getMeshSubsetCount", "obj ( 's' )", "shape.createRuntimeMesh ( obj ( 's' ) )"), "1: number=0");
    // This raw pointer is good only while the instance shows the mesh. It is used for the two
    // checks that follow and not after SetMesh puts the crate back.
    GFXMesh* first = InstanceOf(shown)->GetMesh();
    ASSERT_NE(first, pCrate);
    // rfind with position 0 can match at the very start and nowhere else, which makes it a test
    // for the prefix. The number behind the prefix is left open, as it depends on what was created
    // before.
    EXPECT_EQ(std::string(first->GetName().GetText()).rfind("Temporary resource ", 0), 0u) << first->GetName().GetText();
    // A clone has the shown mesh's subsets.
    InstanceOf(shown)->SetMesh(pCrate);
    // 13 is the crate's own triangle count, so the contents were copied; a mesh made without the
    // second argument has no subsets, as shown above.
    EXPECT_EQ(Call("getMeshTriangleCount", "obj ( 's' )", "shape.createRuntimeMesh ( obj ( 's' ), true )"),
              "1: number=13");
    // Equal counts alone would also be met by still showing the crate. The different address
    // proves that a new mesh was made.
    EXPECT_NE(InstanceOf(shown)->GetMesh(), pCrate);
    EXPECT_EQ(InstanceOf(shown)->GetMesh()->GetSubsetCount(), 2u);
    // An object without a shape becomes one; the handle names the mesh (kind 16, not owned).
    const std::string made = Run(
        "local h = shape.createRuntimeMesh ( obj ( 'plain' ), true ) "
        "trace = type ( h ) .. ' ' .. shape.getMeshSubsetCount ( obj ( 'plain' ) )");
    // Cloning was asked for, but "plain" had no mesh to clone. The call still succeeds and returns
    // a handle, and the new mesh has 0 subsets.
    EXPECT_EQ(made, "userdata 0");
    EXPECT_TRUE(plain->GetType() & Object::kTypeShape);
    ASSERT_NE(InstanceOf(plain), nullptr);
    // Kept until the end of the test to compare addresses. "plain" goes on showing this mesh, so
    // the pointer remains valid while "s" changes its own.
    GFXMesh* made2 = InstanceOf(plain)->GetMesh();
    ASSERT_NE(made2, nullptr);
    EXPECT_EQ(Run("local h = shape.getMesh ( obj ( 'plain' ) ) trace = kindOf ( h )"), "16");
    // setMesh takes mesh handles only; the materials stay as they are.
    Material("Red");
    // Sets a material on the instance before its mesh is exchanged, so that the name read
    // afterwards shows whether the exchange touched the materials.
    InstanceOf(shown)->SetMaterial(0, Material("Blue"));
    // An object handle is refused even though that object shows a mesh: setMesh does not go from
    // the object to its mesh. The script has to call getMesh itself, as the next line does.
    EXPECT_EQ(Run("trace = tostring ( shape.setMesh ( obj ( 's' ), obj ( 'plain' ) ) )"), "false");
    EXPECT_EQ(Run("trace = tostring ( shape.setMesh ( obj ( 's' ), shape.getMesh ( obj ( 'plain' ) ) ) )"), "true");
    EXPECT_EQ(InstanceOf(shown)->GetMesh(), made2);
    // The mesh shown now has no subsets, yet subset 0 still reads "Blue". The name getter
    // therefore goes by the instance's material list, while the setter checks its index against
    // the mesh.
    EXPECT_EQ(Call("getMeshSubsetMaterialName", "obj ( 's' ), 0"), "1: string=Blue");
    // Both objects show the same mesh by now, so this gives "plain" the mesh it already has. That
    // must succeed and leave the mesh alive, which calls for care with the order of releasing the
    // old reference and taking the new one.
    EXPECT_EQ(Run("trace = tostring ( shape.setMesh ( obj ( 'plain' ), shape.getMesh ( obj ( 's' ) ) ) )"), "true");
    // A runtime mesh replaced by another goes with its last reference: a handle kept on it names
    // nothing any more (read under ASan: no use after free).
    EXPECT_EQ(Run("local old = shape.createRuntimeMesh ( obj ( 's' ) ) "
                  "shape.createRuntimeMesh ( obj ( 's' ) ) "
                  "trace = tostring ( shape.setMesh ( obj ( 's' ), old ) )"),
              "false");
}

// Switches culling on and off for the two-subset crate and looks at the instance's runtime index
// buffers directly, since the script function returns nothing that would show its effect.
TEST_F(AIScriptAPI_ShapeTest, FrustumCullingMakesAnIndexBufferPerSubset) {
    Object* object = AddShape("s", pCrate);
    AddShape("bare", nullptr);
    const GFXMeshInstance* instance = InstanceOf(object);
    // An instance without a mesh has no subsets to make buffers for; the call must simply return
    // without touching the null mesh.
    EXPECT_EQ(Call("enableMeshFrustumCulling", "obj ( 'bare' ), true"), "0:");
    EXPECT_EQ(Call("enableMeshFrustumCulling", "obj ( 's' ), true"), "0:");
    EXPECT_NE(instance->GetRuntimeDynamicIB(0), nullptr);
    EXPECT_NE(instance->GetRuntimeDynamicIB(1), nullptr);
    // Switching culling off has to drop the buffers of both subsets, so the getter gives null
    // again and not a leftover from the time culling was on.
    EXPECT_EQ(Call("enableMeshFrustumCulling", "obj ( 's' ), false"), "0:");
    EXPECT_EQ(instance->GetRuntimeDynamicIB(0), nullptr);
    EXPECT_EQ(instance->GetRuntimeDynamicIB(1), nullptr);
}

}  // namespace ShapePackageTest
