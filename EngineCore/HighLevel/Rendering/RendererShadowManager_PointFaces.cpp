// The cube faces of a point light: each face a square perspective map of a quarter turn seen from
// the light, prepared around its casters and drawn on its own.
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A quarter turn opening in both directions.
const float kFaceHalfAngle = 0.7853982f;
const float kFaceNearDistance = 0.01f;
}  // namespace

bool RendererShadowManager::PSM_Prepare(u32 index) {
    return BuildShadowCasterList(index) && ComputeShadowCastersBoundingBox(index) && TSM_ComputeLightMatrices(index);
}

bool RendererShadowManager::TSM_ComputeLightMatrices(u32 index) {
    ShadowSource& source = aSources[index];
    // A range that does not reach past the near distance has no depth to map.
    if (source.iKind != ShadowSource::kKindPointFace || !(source.fRange > kFaceNearDistance)) return false;
    const Quaternion inverse = source.qRotation.GetConjugate();
    Matrix44 rotation;
    rotation.CreateRotation(inverse);
    Matrix44& view = source.aLightViewMatrices[0];
    view.CreateTransfo(-rotation.TransformVector33(source.vPosition), inverse);
    Matrix44& projection = source.aLightProjectionMatrices[0];
    projection.CreatePersp(kFaceHalfAngle, kFaceHalfAngle, kFaceNearDistance, source.fRange, false);
    source.aShadowTextureMatrices[0] = (mTextureBias * projection) * view;
    source.aLightFrustums[0].Setup(view, projection);
    return true;
}

bool RendererShadowManager::PSM_Draw(u32 index) { return DrawShadowCasters(index, 0); }

}  // namespace EngineCore
}  // namespace Velmora
