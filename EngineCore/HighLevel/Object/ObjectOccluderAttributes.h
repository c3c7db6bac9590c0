// The occluder attribute block: triangles in the object's local space that hide what lies behind
// them, the local box that bounds them, and the block's section of the object record.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;

class ObjectOccluderAttributes : public ObjectAttributes {
public:
    struct Triangle {
        Vector3 a, b, c;
    };

    ObjectOccluderAttributes() : oLocalBoundingBox(Vector3(0, 0, 0), Vector3(0, 0, 0)) {}
    ~ObjectOccluderAttributes() override {}

    // Appends a triangle; the local box is left as it is until ComputeLocalBoundingBox.
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    u32 GetTriangleCount() const { return aTriangles.GetCount(); }
    const Triangle& GetTriangleAt(u32 index) const { return aTriangles[index]; }
    // The box around every corner; all zeros without triangles.
    void ComputeLocalBoundingBox();
    const Box& GetLocalBoundingBox() const { return oLocalBoundingBox; }

    // Appends the section's triangles to the present ones, then recomputes the local box; false
    // when the section cannot be opened. The version is not consulted.
    bool Load(File& file, u8 version) override;
    // Writes the count and the triangles; false when the section cannot be begun.
    bool Save(File& file) override;
    // Replaces the triangles and the local box with the source occluder's (or none); true.
    bool Copy(const Object* source) override;
    // The world box around the eight corners of the local box; a zero box and false when the
    // local box is all zeros.
    bool ComputeBoundingBox(Box& box) override;

private:
    Array<Triangle, 0> aTriangles;
    Box oLocalBoundingBox;
};

}  // namespace EngineCore
}  // namespace Velmora
