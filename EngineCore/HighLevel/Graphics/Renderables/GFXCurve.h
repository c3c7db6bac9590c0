// A curve that shape objects draw: the control points and interpolation of a 3D curve, with the
// colours the drawing blends from the first point to the last.
#pragma once

#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/LowLevel/Core/Math/Curve3.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"

namespace Velmora {
namespace EngineCore {

class GFXCurve : public Curve3, public GFXRenderable {
public:
    // No points, opaque white at both ends.
    GFXCurve() : oStartColor(0xFFFFFFFFu), oEndColor(0xFFFFFFFFu) {}

    GFXColor GetStartColor() const { return oStartColor; }
    GFXColor GetEndColor() const { return oEndColor; }
    // Colour and opacity at the first and at the last point.
    void SetStartColor(GFXColor color) { oStartColor = color; }
    void SetEndColor(GFXColor color) { oEndColor = color; }

private:
    GFXColor oStartColor;
    GFXColor oEndColor;
};

}  // namespace EngineCore
}  // namespace Velmora
