// Reflections: once per frame, before the main view, the reflection and refraction maps of the
// reflectors the main camera can see (the ocean's first), each drawn by the renderer's camera pass
// through a camera the manager owns, mirrored in the reflector's plane or behind it.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXRenderMap;
class Object;
class ObjectCameraAttributes;
class ObjectReflectorAttributes;
class Renderer;

class RendererReflectionManager {
public:
    // The two views of a reflector: the scene mirrored in its plane, and what lies behind it.
    enum View : u8 { kViewReflection = 0, kViewRefraction = 1 };

    // Makes the view camera (an object of no scene).
    RendererReflectionManager();
    ~RendererReflectionManager();
    RendererReflectionManager(const RendererReflectionManager&) = delete;
    RendererReflectionManager& operator=(const RendererReflectionManager&) = delete;

    void SetRenderer(Renderer* renderer) { pRenderer = renderer; }

    // Draws the maps of the frame's visible reflectors: the ocean's reflector first, then those of
    // the scene's reflector table that are shown, not faded out, in the main camera's frustum and
    // not occluded. A map that is not drawn keeps its contents. Always true.
    bool Update();

    // The reflectors of the last Update, in drawing order.
    const Array<Object*>& GetReflectors() const { return aReflectors; }
    // The camera the views are drawn through; it keeps the placement and lens of the last view.
    Object* GetViewCamera() const { return pViewCamera; }

    // The planes a view of a reflector of the plane (n, d) is clipped by. The reflection keeps
    // what lies in front of the plane and at most maxReflectedDistance from it (first plane (n, d),
    // second (-n, maxReflectedDistance - d)); the refraction keeps what lies behind it (first
    // plane (-n, -d)) and has no second plane (false).
    static bool GetViewPlanes(View view, const Plane& plane, float maxReflectedDistance, Plane& first, Plane& second);

private:
    // The view camera of a reflection: the eye and the camera's world axes mirrored in the plane,
    // the y axis turned back so that the placement stays a rotation (same x axis, same handedness).
    static void GetMirroredPlacement(const Plane& plane, const Vector3& eye, const Vector3& xAxis, const Vector3& yAxis,
                                     const Vector3& zAxis, Vector3& position, Quaternion& rotation);

    // The scene's reflectors the main view can see, after the ocean's.
    void GatherReflectors(const ObjectCameraAttributes& mainCamera);
    bool IsReflectorVisible(const Object* object, const ObjectCameraAttributes& mainCamera) const;
    // One view of a reflector into its map (RendererReflectionManager_Views.cpp); nothing when the
    // main camera is not in front of the plane. The main camera's aspect ratio scale is multiplied
    // by directAspect for a map drawn directly and by copyAspect for one drawn by copy.
    void DrawView(View view, const ObjectReflectorAttributes& reflector, GFXRenderMap* map, Object* mainCamera,
                  float directAspect, float copyAspect);
    // Places the view camera and sets its lens for the view.
    void SetupViewCamera(View view, const Plane& plane, Object* mainCamera, float aspectRatioScale,
                         float maxViewDistance);

    Renderer* pRenderer;
    Array<Object*> aReflectors;
    Object* pViewCamera;
};

}  // namespace EngineCore
}  // namespace Velmora
