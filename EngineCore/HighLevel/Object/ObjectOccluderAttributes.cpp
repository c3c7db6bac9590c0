// ObjectOccluderAttributes: triangle list, local and world boxes, copy and the record section.
#include "EngineCore/HighLevel/Object/ObjectOccluderAttributes.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Three corners of three floats.
const u32 kTriangleRecordSize = 36;

bool IsZeroBox(const Box& box) { return box.min == Vector3(0, 0, 0) && box.max == Vector3(0, 0, 0); }
}  // namespace

void ObjectOccluderAttributes::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Triangle triangle = {a, b, c};
    aTriangles.Add(triangle);
}

void ObjectOccluderAttributes::ComputeLocalBoundingBox() {
    oLocalBoundingBox = Box(Vector3(0, 0, 0), Vector3(0, 0, 0));
    if (aTriangles.GetCount() == 0) return;
    oLocalBoundingBox = Box(aTriangles[0].a, aTriangles[0].a);
    for (const Triangle& triangle : aTriangles) {
        oLocalBoundingBox.Extend(triangle.a);
        oLocalBoundingBox.Extend(triangle.b);
        oLocalBoundingBox.Extend(triangle.c);
    }
}

bool ObjectOccluderAttributes::Load(File& file, u8) {
    if (!file.BeginReadSection()) return false;
    const u32 end = file.GetReadLimit();
    u32 count = 0;
    file >> count;
    for (u32 i = 0; i < count && file.GetPosition() < end && end - file.GetPosition() >= kTriangleRecordSize; ++i) {
        Vector3 a, b, c;
        file >> a >> b >> c;
        AddTriangle(a, b, c);
    }
    file.EndReadSection();
    ComputeLocalBoundingBox();
    return true;
}

bool ObjectOccluderAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << aTriangles.GetCount();
    for (const Triangle& triangle : aTriangles) file << triangle.a << triangle.b << triangle.c;
    file.EndWriteSection();
    return true;
}

bool ObjectOccluderAttributes::Copy(const Object* source) {
    aTriangles.RemoveAll(true);
    const ObjectAttributes* block = source ? source->GetAttributes(Object::kTypeOccluder) : nullptr;
    if (!block) return true;
    const ObjectOccluderAttributes* occluder = static_cast<const ObjectOccluderAttributes*>(block);
    aTriangles.Append(occluder->aTriangles);
    oLocalBoundingBox = occluder->oLocalBoundingBox;
    return true;
}

bool ObjectOccluderAttributes::ComputeBoundingBox(Box& box) {
    if (IsZeroBox(oLocalBoundingBox) || !GetObject()) {
        box = Box(Vector3(0, 0, 0), Vector3(0, 0, 0));
        return false;
    }
    const Transform& transform = GetObject()->GetTransform();
    for (unsigned i = 0; i < 8; ++i) {
        Vector3 corner = oLocalBoundingBox.GetCorner(i);
        transform.LocalToGlobal(corner, true, true, true, false);
        if (i == 0)
            box = Box(corner, corner);
        else
            box.Extend(corner);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
