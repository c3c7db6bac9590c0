// The override record the shape package's override and map rows read back from, and the numbers
// they answer with: shared by AIScriptAPIShapeOverrides.cpp and AIScriptAPIShapeMaps.cpp.
#pragma once

#include <initializer_list>

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"

namespace Velmora {
namespace EngineCore {

// The subset's record; null without a shape, with no override stored or past the records.
inline const GFXMeshInstance::OverriddenParams* AIScriptAPIShapeRecordOf(Object* object, u32 subset) {
    const GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(object);
    return instance ? instance->GetOverriddenParams(subset) : nullptr;
}

// The numbers given, in order (five at the most).
inline AIScriptAPIShapeNumbers AIScriptAPIShapeNumbersOf(std::initializer_list<float> values) {
    AIScriptAPIShapeNumbers numbers;
    for (const float value : values) numbers.aValues[numbers.iCount++] = value;
    return numbers;
}

}  // namespace EngineCore
}  // namespace Velmora
