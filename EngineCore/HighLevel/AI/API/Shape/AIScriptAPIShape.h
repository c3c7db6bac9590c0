// The operations of the "shape" package's mesh, subset, material, override, map, movie, mask,
// option, runtime-mesh, vertex-colour and curve rows, free of Lua so that native bindings can call
// them too. Each takes the object a handle resolved to (null for none) and reaches the mesh instance
// by the shape path: an object with the shape bit whose shape block holds a mesh instance, and, for
// the rows that need it, the instance's mesh. Without them setters do nothing and getters give
// their defaults. Per-subset setters refuse an index at or past the mesh's subset count, so a
// negative index read as a huge unsigned one never grows the instance's lists.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIOptionalResults.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {

class GFXMesh;
class GFXMeshInstance;
class MOVMovie;
class Object;

// Where a material's map comes from: the name of the resource that supplies it and its kind (the
// package's kMapType values); "" and 0 for none.
struct AIScriptAPIShapeMapSource {
    String sName;
    u32 iType = 0;
};
// Pushes the name, then the kind.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIShapeMapSource& value);

// A joint's value read in a space: three numbers, or three nils when there was no joint to read.
using AIScriptAPIShapeJointVector = AIScriptAPIOptionalVector;

// Up to five numbers read back from an override record, pushed in order.
struct AIScriptAPIShapeNumbers {
    float aValues[5] = {};
    u32 iCount = 0;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIShapeNumbers& value);

// One vertex colour read through a lock: four numbers 0-255 (red, green, blue, alpha), or four
// nils when there was nothing to read.
struct AIScriptAPIShapeVertexColor {
    GFXColor oColor;
    bool bFound = false;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIShapeVertexColor& value);

// A curve sampled at a fraction of its length: the position, then red, green, blue and opacity
// as unit numbers; seven zeros for no curve.
struct AIScriptAPIShapeCurveSample {
    Vector3 vPosition;
    float fColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIShapeCurveSample& value);

class AIScriptAPIShape {
public:
    // The shape path: the mesh instance of an object with the shape bit, and its mesh; null when
    // any step is missing.
    static GFXMeshInstance* GetMeshInstance(Object* object);
    static GFXMesh* GetMeshOf(Object* object);
    // The instance when the subset is one of its mesh's, so that no index grows its lists past the
    // mesh; null otherwise.
    static GFXMeshInstance* GetSubsetMeshInstance(Object* object, u32 subset);

    // Opacity: clamped to [0, 1] (NaN 0) and stored as the channel byte; read back as byte / 255.
    static void SetMeshOpacity(Object* object, float opacity);
    static float GetMeshOpacity(Object* object);

    // Subsets and their materials. An empty name empties the entry; a name that names no
    // material changes nothing. Names compare byte for byte, as given.
    static u32 GetMeshSubsetCount(Object* object);
    static void SetMeshSubsetMaterial(Object* object, u32 subset, StringView name);
    static String GetMeshSubsetMaterialName(Object* object, u32 subset);
    static void SetMeshMaterial(Object* object, StringView name);
    static bool CompareMeshSubsetMaterial(Object* object, u32 subset, StringView name);
    // On: a frustum-culled index buffer for each subset; off: all of them dropped.
    static void EnableMeshFrustumCulling(Object* object, bool enable);

    // Material overrides of one subset or of every subset (AIScriptAPIShapeOverrides.cpp), kept by
    // the instance alone. Colours: each component and the factor (Fresnel: the intensity) clamped
    // to [0, 1] (NaN 0) and made channel bytes, the factor in the fourth byte, where 0 leaves the
    // colour override off; Fresnel's factor goes apart, clamped too. Shininess, opacity, threshold
    // and effect intensity go to the instance as given (the intensity's factor clamped first),
    // which stores shininess as channel bytes and clamps the others. Whole-mesh forms act on
    // subsets 0 to the mesh's count - 1.
    static void OverrideMeshSubsetMaterialEmissive(Object* object, u32 subset, float red, float green, float blue,
                                                   float factor);
    static void OverrideMeshSubsetMaterialAmbient(Object* object, u32 subset, float red, float green, float blue,
                                                  float factor);
    static void OverrideMeshSubsetMaterialDiffuse(Object* object, u32 subset, float red, float green, float blue,
                                                  float factor);
    static void OverrideMeshSubsetMaterialSpecular(Object* object, u32 subset, float red, float green, float blue,
                                                   float factor);
    static void OverrideMeshSubsetMaterialFresnel(Object* object, u32 subset, float red, float green, float blue,
                                                  float intensity, float factor);
    static void OverrideMeshSubsetMaterialShininess(Object* object, u32 subset, float shininess, float factor);
    static void OverrideMeshSubsetMaterialOpacity(Object* object, u32 subset, float opacity, float factor);
    static void OverrideMeshSubsetMaterialOpacityThreshold(Object* object, u32 subset, float threshold, float factor);
    static void OverrideMeshSubsetMaterialEffectIntensity(Object* object, u32 subset, float intensity, float factor);
    static void OverrideMeshMaterialEmissive(Object* object, float red, float green, float blue, float factor);
    static void OverrideMeshMaterialAmbient(Object* object, float red, float green, float blue, float factor);
    static void OverrideMeshMaterialDiffuse(Object* object, float red, float green, float blue, float factor);
    static void OverrideMeshMaterialSpecular(Object* object, float red, float green, float blue, float factor);
    static void OverrideMeshMaterialFresnel(Object* object, float red, float green, float blue, float intensity,
                                            float factor);
    // A subset's record read back: colours as four components (Fresnel: and its factor), bytes
    // over 255, values and factors as stored. Without a record (no override stored on the
    // instance, or the index past the records): colours all 0, shininess (0, 0), opacity (1, 0),
    // threshold (0, 0), effect intensity (1, 0); without a shape the same but shininess (1, 0).
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialEmissiveOverride(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialAmbientOverride(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialDiffuseOverride(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialSpecularOverride(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialFresnelOverride(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialShininessOverride(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialOpacityOverride(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialOpacityThresholdOverride(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialEffectIntensityOverride(Object* object, u32 subset);
    // Additional colours: the subset's material colour (black without one) plus the given colour,
    // channel by channel up to 255, stored as the override with the factor byte 255. The material
    // is not changed, so a repeated call stores the same override.
    static void SetMeshSubsetAdditionalEmissive(Object* object, u32 subset, float red, float green, float blue);
    static void SetMeshSubsetAdditionalAmbient(Object* object, u32 subset, float red, float green, float blue);
    static void SetMeshSubsetAdditionalDiffuse(Object* object, u32 subset, float red, float green, float blue);
    static void SetMeshAdditionalEmissive(Object* object, float red, float green, float blue);
    static void SetMeshAdditionalAmbient(Object* object, float red, float green, float blue);
    static void SetMeshAdditionalDiffuse(Object* object, float red, float green, float blue);

    // The material's own maps (never an instance's override): render map, pixel map, texture clip
    // and movie sources by their names, the frame-buffer copy as none, else the texture shown.
    static AIScriptAPIShapeMapSource GetMeshSubsetMaterialEffectMap0(Object* object, u32 subset);
    static AIScriptAPIShapeMapSource GetMeshSubsetMaterialEffectMap1(Object* object, u32 subset);
    static AIScriptAPIShapeMapSource GetMeshSubsetMaterialNormalMap(Object* object, u32 subset);
    static AIScriptAPIShapeMapSource GetMeshSubsetMaterialSpecularMap(Object* object, u32 subset);

    // Map overrides (AIScriptAPIShapeMaps.cpp). EffectMap0 is the instance's base map and
    // EffectMap1 its effect map. The kind is a kMapType value of which the low 8 bits count: 1
    // texture, 2 texture clip, 3 render map, 4 movie, 5 pixel map, the resource looked up under
    // that type. An empty name removes the override whatever the kind; another kind, or a name no
    // resource of the kind has, changes nothing. Whole-mesh forms look the resource up once and act
    // on subsets 0 to the mesh's count - 1. The overrides read back the source's name ("" for none)
    // and, for EffectMap0, the kind stored with it (0 for none).
    static void OverrideMeshSubsetMaterialEffectMap0(Object* object, u32 subset, StringView name, u32 kind);
    static void OverrideMeshMaterialEffectMap0(Object* object, StringView name, u32 kind);
    static void OverrideMeshSubsetMaterialEffectMap1(Object* object, u32 subset, StringView name, u32 kind);
    static void OverrideMeshMaterialEffectMap1(Object* object, StringView name, u32 kind);
    static void OverrideMeshSubsetMaterialNormalMap(Object* object, u32 subset, StringView name, u32 kind);
    static void OverrideMeshMaterialNormalMap(Object* object, StringView name, u32 kind);
    static void OverrideMeshSubsetMaterialSpecularMap(Object* object, u32 subset, StringView name, u32 kind);
    static void OverrideMeshMaterialSpecularMap(Object* object, StringView name, u32 kind);
    static AIScriptAPIShapeMapSource GetMeshSubsetMaterialEffectMap0Override(Object* object, u32 subset);
    static String GetMeshSubsetMaterialEffectMap1Override(Object* object, u32 subset);
    static String GetMeshSubsetMaterialNormalMapOverride(Object* object, u32 subset);
    static String GetMeshSubsetMaterialSpecularMapOverride(Object* object, u32 subset);

    // Texture coordinates added to the effect maps: offset (u, v), scale (u, v) and a turn about a
    // centre (u, v) by an angle given and read in degrees, kept in radians. Read back without a
    // record: (0, 0), (1, 1) and (0, 0, 0).
    static void SetMeshSubsetMaterialEffectMap0AdditionalUVOffset(Object* object, u32 subset, float u, float v);
    static void SetMeshSubsetMaterialEffectMap0AdditionalUVScale(Object* object, u32 subset, float u, float v);
    static void SetMeshSubsetMaterialEffectMap0AdditionalUVRotation(Object* object, u32 subset, float centerU,
                                                                    float centerV, float angle);
    static void SetMeshSubsetMaterialEffectMap1AdditionalUVOffset(Object* object, u32 subset, float u, float v);
    static void SetMeshSubsetMaterialEffectMap1AdditionalUVScale(Object* object, u32 subset, float u, float v);
    static void SetMeshSubsetMaterialEffectMap1AdditionalUVRotation(Object* object, u32 subset, float centerU,
                                                                    float centerV, float angle);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialEffectMap0AdditionalUVOffset(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialEffectMap0AdditionalUVScale(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialEffectMap0AdditionalUVRotation(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialEffectMap1AdditionalUVOffset(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialEffectMap1AdditionalUVScale(Object* object, u32 subset);
    static AIScriptAPIShapeNumbers GetMeshSubsetMaterialEffectMap1AdditionalUVRotation(Object* object, u32 subset);

    // The movie a subset shows in effect map 0, chosen at each call: the subset must have a
    // material; an EffectMap0 override of the movie kind wins (holding none, there is no movie),
    // else the material's own movie. Null when there is none.
    static MOVMovie* GetMeshSubsetEffectMap0Movie(Object* object, u32 subset);
    // Commands and readings of that movie; without one the commands do nothing and the readings
    // give -1. The transparent colour takes channel bytes of the unclamped numbers, the tolerance
    // as the fourth; a tolerance below 0 (or NaN) turns the key off.
    static void PlayMeshSubsetMaterialEffectMap0Movie(Object* object, u32 subset);
    static void PauseMeshSubsetMaterialEffectMap0Movie(Object* object, u32 subset);
    static void StopMeshSubsetMaterialEffectMap0Movie(Object* object, u32 subset);
    static float GetMeshSubsetMaterialEffectMap0MovieBufferingProgress(Object* object, u32 subset);
    static float GetMeshSubsetMaterialEffectMap0MoviePlaybackProgress(Object* object, u32 subset);
    static float GetMeshSubsetMaterialEffectMap0MoviePlaybackCursor(Object* object, u32 subset);
    static void SetMeshSubsetMaterialEffectMap0MovieTransparentColor(Object* object, u32 subset, float red,
                                                                     float green, float blue, float tolerance);

    // The 16-bit masks: the bit number is taken modulo 32 and 16 to 31 address no bit. Options are
    // a bit mask on the option word; reading is true when any of the bits is set.
    static void SetMeshLightMaskBit(Object* object, u32 bit, bool value);
    static bool GetMeshLightMaskBit(Object* object, u32 bit);
    static void SetMeshProjectorMaskBit(Object* object, u32 bit, bool value);
    static bool GetMeshProjectorMaskBit(Object* object, u32 bit);
    static void SetMeshOption(Object* object, u32 options, bool enable);
    static bool GetMeshOption(Object* object, u32 options);

    // Per-subset colour buffers of the mesh instance (AIScriptAPIShapeVertexColors.cpp): one
    // 4-byte colour a vertex (red, green, blue, alpha in memory), as many vertices as the subset's
    // own vertex buffer, static and zero-filled when made. A subset's buffer is there when the
    // instance announces colour buffers and its entry holds one; otherwise setters do nothing and
    // getters give 0, false or no colour. Making one needs a subset below the mesh's count with a
    // vertex buffer of its own and replaces any earlier one; destroying one refuses a subset at or
    // past that count.
    static u32 GetMeshSubsetVertexColorCount(Object* object, u32 subset);
    static bool CreateMeshSubsetVertexColorBuffer(Object* object, u32 subset);
    static void DestroyMeshSubsetVertexColorBuffer(Object* object, u32 subset);
    // The whole buffer in the mode's low 8 bits (1 read, 2 write, 3 both; only 1 skips the upload
    // at unlock); an empty buffer logs a warning and gives false.
    static bool LockMeshSubsetVertexColorBuffer(Object* object, u32 subset, u32 mode);
    static void UnlockMeshSubsetVertexColorBuffer(Object* object, u32 subset);
    // Through the lock only, for a vertex the locked range holds: each channel's low 8 bits
    // (300 stores 44, -1 stores 255).
    static void SetMeshSubsetVertexColor(Object* object, u32 subset, u32 vertex, u32 red, u32 green, u32 blue,
                                         u32 alpha);
    static AIScriptAPIShapeVertexColor GetMeshSubsetVertexColor(Object* object, u32 subset, u32 vertex);
    // A block from a plug-in's memory (AIScriptAPIWriteVertexBlock): native 32-bit colours, red in
    // the top byte, stored as red, green, blue, alpha into vertices first .. first + count - 1 of
    // the locked buffer; nothing unless the whole block lies inside the buffer and its lock.
    static void SetMeshSubsetVertexColors(Object* object, u32 subset, u32 first, u32 count, u32 stride,
                                          const void* colors);
    static void SetMeshSubsetVertexColorBufferDynamic(Object* object, u32 subset, bool dynamic);
    static bool IsMeshSubsetVertexColorBufferDynamic(Object* object, u32 subset);
    // The scene's lights baked into the subset's colour buffer by the scene's lightmap manager;
    // any object of a scene may ask (the manager checks the rest), one outside a scene gets false.
    static bool ComputeMeshSubsetVertexColors(Object* object, u32 subset);

    // Curves (AIScriptAPIShapeCurves.cpp): they need the shape bit only, no mesh instance, and a
    // curve index below the count; otherwise setters do nothing and getters give zeros. addCurve
    // gives any object a shape block first and stores the type's low 8 bits as given. Colour and
    // opacity setters take unit numbers as channel bytes (2 gives 255, -1 gives 0) and keep the
    // channels they do not name. Point changes mark the object's bounds out of date; colours and
    // whole curves do not.
    static bool AddCurve(Object* object, u32 type);
    static void RemoveCurve(Object* object, u32 curve);
    static u32 GetCurveCount(Object* object);
    static void AddCurvePoint(Object* object, u32 curve, float x, float y, float z);
    static void RemoveCurvePoint(Object* object, u32 curve, u32 point);
    static u32 GetCurvePointCount(Object* object, u32 curve);
    static Vector3 GetCurvePoint(Object* object, u32 curve, u32 point);
    static void SetCurvePoint(Object* object, u32 curve, u32 point, float x, float y, float z);
    static void SetCurveStartColor(Object* object, u32 curve, float red, float green, float blue);
    static void SetCurveEndColor(Object* object, u32 curve, float red, float green, float blue);
    static void SetCurveStartOpacity(Object* object, u32 curve, float opacity);
    static void SetCurveEndOpacity(Object* object, u32 curve, float opacity);
    static Vector3 GetCurveStartColor(Object* object, u32 curve);
    static Vector3 GetCurveEndColor(Object* object, u32 curve);
    // The factor clamped to [0, 1] (NaN 0) as a fraction of the arc length; the colour runs from
    // the start channels to the end ones in single precision. A curve without points gives the
    // origin.
    static AIScriptAPIShapeCurveSample EvaluateCurve(Object* object, u32 curve, float factor);
    static float GetCurveLength(Object* object, u32 curve);

    // The mesh: its name, its triangles (each subset's indices, or vertices when unindexed, over
    // three) and its vertices.
    static String GetMeshName(Object* object);
    static u32 GetMeshTriangleCount(Object* object);
    static u32 GetMeshVertexCount(Object* object);

    // Runtime meshes, as mesh handles (not owned). createRuntimeMesh gives the object (made a
    // shape when needed) a new temporary mesh, a copy of the shown one when asked and there is one;
    // setMesh shows the given mesh, leaving the instance's materials and overrides as they are.
    static AIScriptAPIHandleResult CreateRuntimeMesh(Object* object, bool cloneExisting);
    static AIScriptAPIHandleResult GetMesh(Object* object);
    static bool SetMesh(Object* object, GFXMesh* mesh);

    // The skeleton and the pose of a skinned instance (AIScriptAPIShapeSkeleton.cpp). Joints are
    // named; a name keys the skeleton's joint table by its CRC-32. Without skinning data or for a
    // name no joint has, setters do nothing and readers give "", 0 or no vector. Spaces: 0 global,
    // 1 parent (the object's own rotation only, for rotations), any other value local. Script
    // angles are degrees; pose quaternions carry w negated against the object's, so scripts'
    // quaternions go in as they are given and come out as the pose holds them.
    static String GetSkeletonName(Object* object);
    static u32 GetSkeletonJointCount(Object* object);
    // The low 8 bits of index count.
    static String GetSkeletonJointNameAt(Object* object, u32 index);
    static String GetSkeletonJointParentJointName(Object* object, StringView joint);
    // Overrides blend the computed pose towards a target with a weight clamped to [0, 1]; an
    // override equal to the stored one (within 0.000001) is not stored and rebuilds nothing.
    static void OverrideSkeletonJointTranslation(Object* object, StringView joint, float x, float y, float z,
                                                 u32 space, float factor);
    static void OverrideSkeletonJointRotation(Object* object, StringView joint, float x, float y, float z,
                                              u32 space, float factor);
    // Normalised unless nearly null, which is stored as it is.
    static void OverrideSkeletonJointRotationQuaternion(Object* object, StringView joint, float x, float y, float z,
                                                        float w, u32 space, float factor);
    static void SetSkeletonJointCustomScale(Object* object, StringView joint, float x, float y, float z);
    static void SetSkeletonJointInheritsParentUniformScale(Object* object, StringView joint, bool inherits);
    // The offset added in the joint's own frame, and its uniform custom scale.
    static void SetSkeletonJointRuntimeTranslation(Object* object, StringView joint, float x, float y, float z);
    static void SetSkeletonJointRuntimeUniformScale(Object* object, StringView joint, float scale);
    // Kept for scripts to read back in a later version; the pose never uses it, so it is stored
    // without a rebuild.
    static void SetSkeletonJointRuntimeRotation(Object* object, StringView joint, float x, float y, float z);
    // The joint's current pose: translation, rotation as angles, and the three turned unit axes.
    static AIScriptAPIShapeJointVector GetSkeletonJointTranslation(Object* object, StringView joint, u32 space);
    static AIScriptAPIShapeJointVector GetSkeletonJointRotation(Object* object, StringView joint, u32 space);
    static AIScriptAPIShapeJointVector GetSkeletonJointXAxis(Object* object, StringView joint, u32 space);
    static AIScriptAPIShapeJointVector GetSkeletonJointYAxis(Object* object, StringView joint, u32 space);
    static AIScriptAPIShapeJointVector GetSkeletonJointZAxis(Object* object, StringView joint, u32 space);
    // Makes the object's pose follow the master's from its next rebuild on; a link that would
    // close a loop (an object and itself included) is refused.
    static void AddSkeletonCloneModifier(Object* object, Object* master);
};

}  // namespace EngineCore
}  // namespace Velmora
