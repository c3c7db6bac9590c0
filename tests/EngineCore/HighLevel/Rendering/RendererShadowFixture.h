// The shadow maps on Mesa's llvmpipe: a renderer scene with flat shapes that cast or receive
// dynamic shadows, lights turned to look along an axis, and the depth a shadow buffer holds read
// back through its frame buffer.
#pragma once

#include <cmath>

#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {

class RendererShadowFixture : public RendererSceneFixture {
protected:
    void SetUp() override {
        RendererSceneFixture::SetUp();
        pShadows = pRenderer->GetShadowManager();
        ASSERT_NE(pShadows, nullptr);
        pScene->oShadowAmbientColor = GFXColor(0x404040FFu);
        pShadows->Reset();
        pShadows->SetMinCasterScreenSize(0.0f);
        // The camera at the origin sees from 1 to 200 down -Z.
        Camera(pCamera).SetNearDistance(1.0f);
        Camera(pCamera).SetFarDistance(200.0f);
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    }

    // A horizontal square of the side, facing up, of one subset with two triangles.
    GFXMesh* FlatMesh(float side) {
        GFXMesh* mesh = NewResource<GFXMesh>(Resource::kTypeMesh);
        GFXVertexBuffer* buffer = nullptr;
        EXPECT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageStatic, 0,
                                            6, &buffer));
        if (!buffer) return mesh;
        const float h = 0.5f * side;
        const Vector3 corners[6] = {Vector3(-h, 0.0f, h), Vector3(h, 0.0f, h),  Vector3(h, 0.0f, -h),
                                    Vector3(-h, 0.0f, h), Vector3(h, 0.0f, -h), Vector3(-h, 0.0f, -h)};
        if (buffer->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
            for (u32 i = 0; i < 6; ++i) {
                *buffer->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, i) = corners[i];
                *buffer->GetLockedComponent<Vector3>(GFXVertexBuffer::kNormal, i) = Vector3(0.0f, 1.0f, 0.0f);
                *buffer->GetLockedComponent<Vector2>(GFXVertexBuffer::kTexCoord0, i) =
                    Vector2(corners[i].x / side + 0.5f, corners[i].z / side + 0.5f);
            }
            buffer->Unlock();
        }
        mesh->CreateSubset()->SetVB(buffer);
        buffer->Release();
        mesh->ComputeBoundingVolumes();
        return mesh;
    }
    // A double-sided material that casts dynamic shadows.
    GFXMaterial* CasterMaterial() {
        GFXMaterial* material = NewMaterial();
        material->SetDynLightingShadowCaster(true);
        material->SetDoubleSided(true);
        return material;
    }
    // A flat caster of the side centred at the position, added to the pass.
    Object* AddFlatCaster(const Vector3& at, float side, GFXMaterial* material = nullptr) {
        Object* object = AddShape(at, FlatMesh(side), material ? material : CasterMaterial());
        pShadows->AddShadowCaster(object, 1, false);
        return object;
    }
    // A material that receives dynamic shadows.
    GFXMaterial* ReceiverMaterial() {
        GFXMaterial* material = NewMaterial();
        material->SetDynLightingShadowReceiver(true);
        return material;
    }
    // The ground the casters shade: from x -50 to 50 and z 0 to -101 at height -1.
    Object* AddGround() {
        GFXMesh* mesh = FlatMesh(101.0f);
        Object* ground = AddShape(Vector3(0.0f, -1.0f, -50.5f), mesh, ReceiverMaterial());
        pShadows->AddShadowReceiver(ground);
        return ground;
    }
    // A shadow-casting light looking down its negated Z axis turned by the angles.
    Object* AddShadowLight(ObjectLightAttributes::LightType type, const Vector3& at, const Vector3& angles,
                           float range = 1.0f) {
        Object* light = AddLight(type, at, range);
        light->GetTransform().SetRotation(Quaternion().SetAngles(angles.x, angles.y, angles.z), kGlobalSpace);
        light->Update(true);
        Light(light).SetFlags(Light(light).GetFlags() | ObjectLightAttributes::kFlagCastsShadows);
        pShadows->AddShadowLight(light);
        return light;
    }
    static Vector3 LightDirection(const Object* light) {
        const Vector3 z = light->GetTransform().GetZAxis(kGlobalSpace);
        return Vector3(-z.x, -z.y, -z.z);
    }

    // The depth the buffer holds at texel (x, y); -1 when it cannot be read.
    float ReadShadowDepth(u32 buffer, int x, int y) {
        float depth = -1.0f;
        ReadShadowDepths(buffer, x, y, 1, 1, &depth);
        return depth;
    }
    bool ReadShadowDepths(u32 buffer, int x, int y, int width, int height, float* depths) {
        const Array<RendererShadowManager::ShadowBuffer>& buffers = pShadows->GetShadowBuffers();
        if (buffer >= buffers.GetCount() || !pDevice->EnableRenderToTexture(buffers[buffer].hRenderToTexture))
            return false;
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depths);
        pDevice->DisableRenderToTexture();
        return true;
    }
    // The depth of the shadow buffer of the source's map where the map's texture matrix puts the
    // point, and the depth the matrix gives the point there.
    void ReadDepthAt(u32 source, u32 map, const Vector3& point, float& stored, float& expected) {
        const RendererShadowManager::ShadowSource& record = pShadows->GetSources()[source];
        const Vector3 mapped = record.aShadowTextureMatrices[map].TransformVector44(point);
        const float size = pShadows->GetActiveShadowMapSize();
        expected = mapped.z;
        stored = ReadShadowDepth(record.aBufferIndices[map], int(std::floor(mapped.x * size)),
                                 int(std::floor(mapped.y * size)));
    }

    RendererShadowManager* pShadows = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
