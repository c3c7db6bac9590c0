// ObjectCameraAttributes: the camera's section of the object record and its render map reference.
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Reads and writes the camera's settings as one section whose field order Load and Save must
// share. Load takes each group of fields only from the record version that introduced it, so an
// older record leaves the later settings as they were. The render map is stored by name and looked
// up again on loading.
const float kFocusRangeMaxLimit = 9999.0f;
}  // namespace

bool ObjectCameraAttributes::Load(File& file, u8 version) {
    RecordReader section(file);
    if (!section.BeginSection()) return false;
    RecordReader reader(file);
    if (version >= 19) {
        float fieldOfView = fFieldOfView, nearDistance = fNearDistance, farDistance = fFarDistance;
        reader.Read(fieldOfView);
        reader.Read(nearDistance);
        reader.Read(farDistance);
        SetFieldOfView(fieldOfView);
        SetNearDistance(nearDistance);
        SetFarDistance(farDistance);
    }
    String renderMapName;
    // The name is read before it is tested, so an empty one is still consumed and the fields after
    // it stay in step. An empty name leaves the present render map in place.
    if (version >= 27 && reader.Read(renderMapName) && !renderMapName.IsEmpty()) {
        Resource* renderMap = ResourceFactory::GetPackResource(Resource::kTypeRenderMap, renderMapName);
        if (renderMap) {
            SetRenderMap(static_cast<GFXRenderMap*>(renderMap));
            // Gives back the lookup's reference; the camera keeps the map through SetRenderMap.
            renderMap->Release();
        } else {
            Log::WarningF(Log::kCategoryLoadSave, "Could not load render map : '%s'", renderMapName.GetText());
        }
    }
    if (version >= 36) {
        reader.Read(fMotionBlurFactor);
        reader.Read(fDepthBlurFactor);
        reader.Read(fDepthBlurFocusRangeMin);
        reader.Read(fDepthBlurFocusRangeMax);
        // Only the far end is capped: a stored 20000 becomes 9999.
        if (fDepthBlurFocusRangeMax > kFocusRangeMaxLimit) fDepthBlurFocusRangeMax = kFocusRangeMaxLimit;
        reader.Read(fDistortionFactor);
        reader.Read(fDistortionAmplitude);
        reader.Read(fDistortionFrequency);
        reader.Read(fDistortionTiling);
    }
    if (version >= 39) reader.Read(fVelocityBlurFactor);
    // A short record is only warned about; the section is still closed and the load succeeds.
    if (reader.IsShort()) Log::Warning(Log::kCategoryLoadSave, "Camera section of an object record is too short");
    file.EndReadSection();
    return true;
}

bool ObjectCameraAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    // Writes the newest layout without any version test, so a new field belongs at the end here
    // and behind a new version test in Load.
    file << fFieldOfView << fNearDistance << fFarDistance;
    file << (pRenderMap ? pRenderMap->GetName() : String());
    file << fMotionBlurFactor << fDepthBlurFactor << fDepthBlurFocusRangeMin << fDepthBlurFocusRangeMax;
    file << fDistortionFactor << fDistortionAmplitude << fDistortionFrequency << fDistortionTiling;
    file << fVelocityBlurFactor;
    file.EndWriteSection();
    return true;
}

bool ObjectCameraAttributes::SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                                       bool) {
    if (!pRenderMap || (type != Resource::kTypeRenderMap && type != Resource::kTypeAll)) return false;
    return pRenderMap->AddReferenceTo(list, modifiedOnly);
}

}  // namespace EngineCore
}  // namespace Velmora
