// A rectangle of a render target in fractions of its size: left, top, width and height.
#pragma once

namespace Velmora {
namespace EngineCore {

struct GFXViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

}  // namespace EngineCore
}  // namespace Velmora
