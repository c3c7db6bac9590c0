// How the graphics device makes the materials it owns: material resources live above the device,
// so the layer that holds the resource factory gives the device a maker before it initialises.
#pragma once

namespace Velmora {
namespace EngineCore {

class GFXMaterial;

class GFXDeviceMaterialMaker {
public:
    // A new temporary material with all its defaults; null when it cannot be made.
    virtual GFXMaterial* CreateDefaultMaterial() = 0;
    // A new temporary material set up for drawing projectors; null when it cannot be made.
    virtual GFXMaterial* CreateProjectorMaterial() = 0;
    // Drops the device's reference to a material made here.
    virtual void ReleaseMaterial(GFXMaterial* material) = 0;

protected:
    ~GFXDeviceMaterialMaker() = default;
};

}  // namespace EngineCore
}  // namespace Velmora
