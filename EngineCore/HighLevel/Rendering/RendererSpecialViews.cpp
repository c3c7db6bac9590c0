// The renderer's special views: the two eyes of the stereo modes, a panorama in four quarters, a
// face of a cube map, a tile of a larger picture and a picture of any size read into a pixel
// buffer. Each draws the scene through Draw and puts back what it changed on the camera, the
// render target's viewport and the device.
#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {


// The viewports of the two eyes (x, y, width, height) and the camera's aspect factor by stereo
// mode; a viewport with a negative width leaves the target's as it is.
struct StereoLayout {
    float aFirst[4];
    float aSecond[4];
    float fAspect;
};
const StereoLayout kStereoLayouts[7] = {
    {{0, 0, -1, 0}, {0, 0, -1, 0}, 1.0f},           {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}, 0.5f},
    {{0, 0.5f, 1, 0.5f}, {0, 0, 1, 0.5f}, 2.0f},    {{0, 0, -1, 0}, {0, 0, -1, 0}, 1.0f},
    {{0, 0, -1, 0}, {0, 0, -1, 0}, 1.0f},           {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}, 1.0f},
    {{0, 0.5f, 1, 0.5f}, {0, 0, 1, 0.5f}, 1.0f},
};

// The scene's current camera, with its attribute block; null without either.
Object* CurrentCamera(const Scene* scene) {
    Object* camera = scene ? scene->GetActiveCamera() : nullptr;
    return CameraAttributes(camera) ? camera : nullptr;
}

// The target's viewport, saved at construction and put back by Restore.
class ViewportScope {
public:
    explicit ViewportScope(GFXRenderTarget* target) : pTarget(target) {
        if (pTarget) std::memcpy(aSaved, pTarget->aViewport, sizeof(aSaved));
    }
    const float* Saved() const { return aSaved; }
    void Set(float x, float y, float w, float h) const {
        if (!pTarget) return;
        pTarget->aViewport[0] = x, pTarget->aViewport[1] = y, pTarget->aViewport[2] = w, pTarget->aViewport[3] = h;
    }
    // A negative width keeps the saved viewport.
    void SetOrKeep(const float viewport[4]) const {
        if (viewport[2] < 0.0f)
            Set(aSaved[0], aSaved[1], aSaved[2], aSaved[3]);
        else
            Set(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    void Restore() const { Set(aSaved[0], aSaved[1], aSaved[2], aSaved[3]); }

private:
    GFXRenderTarget* pTarget;
    float aSaved[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

// Each write marks the camera's matrices out of date: only the settings that change are written.
void SetAspectScale(ObjectCameraAttributes& camera, float scale) {
    if (camera.GetAspectRatioScale() != scale) camera.SetAspectRatioScale(scale);
}
void SetStereo(ObjectCameraAttributes& camera, float eyeOffset, float convergence) {
    if (camera.GetStereoEyeOffset() != eyeOffset || camera.GetStereoConvergenceDistance() != convergence)
        camera.SetStereo(eyeOffset, convergence);
}
void SetProjectionOffset(ObjectCameraAttributes& camera, const Vector2& offset) {
    const Vector2& current = camera.GetProjectionOffset();
    if (current.x != offset.x || current.y != offset.y) camera.SetProjectionOffset(offset);
}
void SetFieldOfView(ObjectCameraAttributes& camera, float angle) {
    if (camera.GetFieldOfView() != angle) camera.SetFieldOfView(angle);
}

// One eye's camera: the lens warp of its half of the picture, the eye offset and projection
// offset, and the move along the camera's own x axis.
void SetEye(Object& object, ObjectCameraAttributes& camera, float side, float separation, const Vector2& centerOffset,
            const Vector4& coefficients, const Vector2& scale, float move) {
    const Vector2 screen(0.5f + 0.25f * side, 0.5f);
    const Vector2 lens(screen.x - side * 0.25f * centerOffset.x, 0.5f - side * 0.5f * centerOffset.y);
    camera.SetStereoWarp(coefficients, screen, lens, Vector2(4.0f, 2.0f), Vector2(0.25f * scale.x, 0.5f * scale.y));
    SetStereo(camera, 0.5f * side * separation, camera.GetStereoConvergenceDistance());
    SetProjectionOffset(camera, Vector2(-side * centerOffset.x, -side * centerOffset.y));
    object.GetTransform().Translate(Vector3(move, 0.0f, 0.0f), kLocalSpace);
}

Quaternion AxisAngle(float x, float y, float z, float angle) {
    Quaternion q;
    q.SetAxisAngle(Vector3(x, y, z), angle);
    return q;
}

// What the rotating views change on the camera.
struct RotationScope {
    RotationScope(Object* object) : pObject(object), pCamera(CameraAttributes(object)) {
        if (!pObject) return;
        qRotation = pObject->GetTransform().GetRotation();
        fFieldOfView = pCamera->GetFieldOfView();
    }
    void Restore() const {
        if (!pObject) return;
        pObject->GetTransform().SetRotation(qRotation, kParentSpace);
        SetFieldOfView(*pCamera, fFieldOfView);
    }
    Object* pObject;
    ObjectCameraAttributes* pCamera;
    Quaternion qRotation;
    float fFieldOfView = 0.0f;
};

}  // namespace

bool Renderer::DrawStereo(Scene* scene, float separation, float convergence, const Vector2& centerOffset,
                          const Vector4& coefficients, const Vector2& scale, u8 mode, bool clear) {
    GFXRenderTarget* target = pDevice->oInput.pCurrentRenderTarget;
    iStereoMode = mode;
    const bool interleaved = mode == kStereoModeRowInterleaved || mode == kStereoModeColumnInterleaved;
    const ViewportScope viewport(target);
    if (interleaved) {
        if (clear) {
            // Colour, depth and stencil over the whole target, then the eyes draw without clearing.
            pDevice->oInput.cClearColor = scene ? scene->oBackgroundColor : cDefaultClearColor;
            viewport.Set(0.0f, 0.0f, 1.0f, 1.0f);
            pDevice->Clear(true, true, true, true, pDevice->oInput.cClearColor, true, true, true, true);
            viewport.Restore();
        }
        if (scene) pDevice->PrepareStencilForStereoRendering(mode == kStereoModeRowInterleaved);
        clear = false;
    }

    Object* object = CurrentCamera(scene);
    ObjectCameraAttributes* camera = CameraAttributes(object);
    const Vector3 savedTranslation = object ? object->GetTransform().GetTranslation() : Vector3(0.0f, 0.0f, 0.0f);
    const float savedAspectScale = camera ? camera->GetAspectRatioScale() : 1.0f;
    const StereoLayout& layout = kStereoLayouts[mode < 7 ? mode : 0];
    if (camera) {
        SetAspectScale(*camera, savedAspectScale * layout.fAspect);
        SetStereo(*camera, camera->GetStereoEyeOffset(), convergence);
    }
    if (pHUDManager) pHUDManager->Set2DAspectScale(layout.fAspect);

    pDevice->SetOutputRoute(GFXDevice::kOutputRouteFirstView);
    viewport.SetOrKeep(layout.aFirst);
    if (camera) SetEye(*object, *camera, -1.0f, separation, centerOffset, coefficients, scale, -0.5f * separation);
    const bool first = Draw(scene, clear);

    if (camera) SetEye(*object, *camera, 1.0f, separation, centerOffset, coefficients, scale, separation);
    pDevice->SetOutputRoute(GFXDevice::kOutputRouteSecondView);
    viewport.SetOrKeep(layout.aSecond);
    const bool second = Draw(scene, clear);

    if (camera) {
        const Vector2 middle(0.5f, 0.5f), none(0.0f, 0.0f);
        camera->SetStereoWarp(Vector4(0.0f, 0.0f, 0.0f, 0.0f), middle, middle, none, none);
        SetStereo(*camera, 0.0f, camera->GetStereoConvergenceDistance());
        SetProjectionOffset(*camera, none);
        object->GetTransform().SetTranslation(savedTranslation, kParentSpace);
        SetAspectScale(*camera, savedAspectScale);
        SetStereo(*camera, 0.0f, 0.0f);
        object->Update(true);
    }
    if (pHUDManager) {
        // Both eyes drew the same queued HUDs; they are given back once.
        pHUDManager->Set2DAspectScale(1.0f);
        pHUDManager->EmptyQueries();
    }
    pDevice->SetOutputRoute(GFXDevice::kOutputRouteNormal);
    viewport.Restore();
    iStereoMode = kStereoModeNone;
    return first && second;
}

bool Renderer::DrawPanoramic(Scene* scene, bool clear) {
    Object* object = CurrentCamera(scene);
    if (!object) return false;
    const RotationScope saved(object);
    const ViewportScope viewport(pDevice->oInput.pCurrentRenderTarget);
    // The heading: the turn about the vertical axis alone.
    Quaternion heading = saved.qRotation;
    heading.x = heading.z = 0.0f;
    const float length2 = heading.y * heading.y + heading.w * heading.w;
    if (length2 > 1e-6f) {
        const float inverse = 1.0f / std::sqrt(length2);
        heading.y *= inverse, heading.w *= inverse;
    }
    u16 width = 0, height = 0;
    const float fieldOfView = GetDrawingSize(width, height) ? std::atan(4.0f * height / width) : kPi / 4.0f;
    bool drawn = false;
    for (int i = 0; i < 4; ++i) {
        viewport.Set(0.25f * float(i), 0.0f, 0.25f, 1.0f);
        object->GetTransform().SetRotation(AxisAngle(0.0f, 1.0f, 0.0f, float(i) * kPi / 2.0f), kParentSpace);
        object->GetTransform().Rotate(heading, kLocalSpace);
        SetFieldOfView(*saved.pCamera, fieldOfView);
        if (Draw(scene, clear && i == 0)) drawn = true;
    }
    saved.Restore();
    viewport.Restore();
    return drawn;
}

bool Renderer::DrawCubeFace(Scene* scene, u8 face, bool clear) {
    Object* object = CurrentCamera(scene);
    if (!object) return false;
    const RotationScope saved(object);
    const ViewportScope viewport(pDevice->oInput.pCurrentRenderTarget);
    viewport.Set(0.0f, 0.0f, 1.0f, 1.0f);
    static const float kTurns[6][4] = {{0, 1, 0, 0},           {0, 1, 0, kPi / 2.0f}, {0, 1, 0, kPi},
                                       {0, 1, 0, -kPi / 2.0f}, {1, 0, 0, kPi / 2.0f}, {1, 0, 0, -kPi / 2.0f}};
    if (face < 6 && face > 0) {
        const float* turn = kTurns[face];
        object->GetTransform().Rotate(AxisAngle(turn[0], turn[1], turn[2], turn[3]), kLocalSpace);
    }
    SetFieldOfView(*saved.pCamera, kPi / 4.0f);
    const bool drawn = Draw(scene, clear);
    saved.Restore();
    viewport.Restore();
    return drawn;
}

bool Renderer::DrawTile(Scene* scene, float x0, float y0, float x1, float y1, bool clear) {
    ObjectCameraAttributes* camera = CameraAttributes(CurrentCamera(scene));
    const ViewportScope viewport(pDevice->oInput.pCurrentRenderTarget);
    pDevice->SetTileOffsetAndScale(Vector2(x0, y0), Vector2(x1 - x0, y1 - y0));
    viewport.Set(0.0f, 0.0f, 1.0f, 1.0f);
    if (camera) camera->SetViewTile(x0, y0, x1, y1);
    const bool drawn = Draw(scene, clear);
    if (camera) camera->SetViewTile(0.0f, 0.0f, 1.0f, 1.0f);
    viewport.Restore();
    pDevice->SetTileOffsetAndScale(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    return drawn;
}

bool Renderer::DrawToPixelBuffer(Scene* scene, u16 width, u16 height, GFXPixelBuffer* out) {
    GFXRenderTarget* target = pDevice->oInput.pCurrentRenderTarget;
    u16 surfaceWidth = 0, surfaceHeight = 0;
    // The copies would write past a buffer of fewer pixels.
    if (!out || !target || !GetDrawingSize(surfaceWidth, surfaceHeight) ||
        out->GetPixelCount() < u32(width) * u32(height) || width == 0 || height == 0)
        return false;
    const ViewportScope viewport(target);
    bool copied = false;
    if (surfaceWidth >= width && surfaceHeight >= height) {
        viewport.Set(0.0f, 0.0f, float(width) / surfaceWidth, float(height) / surfaceHeight);
        Draw(scene, true);
        copied = target->CopyToPixelBuffer(out, 0, 0, width, height);
    } else {
        copied = DrawPixelBufferTiles(scene, width, height, surfaceWidth, surfaceHeight, out);
    }
    viewport.Restore();
    return copied;
}

bool Renderer::DrawPixelBufferTiles(Scene* scene, u16 width, u16 height, u16 surfaceWidth, u16 surfaceHeight,
                                    GFXPixelBuffer* out) {
    GFXRenderTarget* target = pDevice->oInput.pCurrentRenderTarget;
    // The counts of tiles across and up: rounded to the nearest, a half down.
    const auto count = [](u16 size, u16 surface) {
        const float tiles = float(size) / surface + 0.5f;
        const float whole = std::floor(tiles);
        return u32(tiles - whole > 0.5f ? whole + 1.0f : whole);
    };
    const u32 across = count(width, surfaceWidth), up = count(height, surfaceHeight);
    GFXPixelBuffer* tile = nullptr;
    if (!GFXPixelBuffer::Create(u32(surfaceWidth) * surfaceHeight, GFXPixelBuffer::PixelFormat(out->GetPixelFormat()),
                                &tile) ||
        !tile->GetPixelData()) {
        if (tile) tile->Release();
        return false;
    }
    // Each tile is a surface's worth of the picture: the camera frames the whole picture at its
    // own proportions rather than the surface's.
    ObjectCameraAttributes* camera = CameraAttributes(CurrentCamera(scene));
    const float savedAspectScale = camera ? camera->GetAspectRatioScale() : 1.0f;
    if (camera)
        SetAspectScale(*camera, savedAspectScale * (float(height) * surfaceWidth) / (float(width) * surfaceHeight));

    const u32 bytes = out->GetBytesPerPixel();
    bool copied = true;
    for (u32 j = 0; copied && j < up; ++j) {
        for (u32 i = 0; copied && i < across; ++i) {
            const float x0 = float(i * surfaceWidth) / width, x1 = float((i + 1) * surfaceWidth) / width;
            const float y0 = float(j * surfaceHeight) / height, y1 = float((j + 1) * surfaceHeight) / height;
            DrawTile(scene, x0, y0, x1, y1, true);
            copied = target->CopyToPixelBuffer(tile, 0, 0, surfaceWidth, surfaceHeight);
            if (!copied) break;
            if (!tile->Lock(GFXPixelBuffer::kLockRead, 0, 0) || !out->Lock(GFXPixelBuffer::kLockWrite, 0, 0)) {
                tile->Unlock();
                copied = false;
                break;
            }
            // Row by row into place, without what lies beyond the picture.
            const u32 left = i * surfaceWidth, bottom = j * surfaceHeight;
            const u32 columns = width - left < surfaceWidth ? width - left : surfaceWidth;
            const u32 rows = height - bottom < surfaceHeight ? height - bottom : surfaceHeight;
            for (u32 row = 0; row < rows; ++row)
                std::memcpy(out->GetLockPointer() + (u64(bottom + row) * width + left) * bytes,
                            tile->GetLockPointer() + u64(row) * surfaceWidth * bytes, u64(columns) * bytes);
            out->Unlock();
            tile->Unlock();
        }
    }
    if (camera) SetAspectScale(*camera, savedAspectScale);
    tile->Release();
    return copied;
}

}  // namespace EngineCore
}  // namespace Velmora
