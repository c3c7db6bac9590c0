// HUD component: its box in its parent's space (origins, aspect invariance), points carried
// between its local space and HUD space, and the matching of another component on screen.
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The global aspect ratio (height over width) of a component's box, 1 above the top level.
float FindParentGlobalAspectRatio(const HUDElement* element, float inverseAspectRatio) {
    if (!element) return 1.0f;
    // The recursion multiplies ratios from the top level down. For an aspect-invariant element the
    // parent's ratio cancels out: 0.2 by 0.2 with an inverse ratio of 0.5625 gives 0.2 / 0.1125,
    // about 1.78, at any depth.
    const float parentRatio = FindParentGlobalAspectRatio(element->GetParent(), inverseAspectRatio);
    float width = element->GetSize().x;
    if (element->IsAspectInvariant()) width *= inverseAspectRatio * parentRatio;
    return parentRatio * element->GetSize().y / width;
}
}  // namespace

// Scaled by half the size and added to vPosition, this puts the named edge or corner on vPosition.
// With kOriginLeft, x at -1 and width 0.5, the centre is at -0.75 and the left edge at -1.
Vector2 HUDElement::GetPositionOffsetDependingOfOrigin() const {
    switch (iOrigin) {
        case kOriginLeft:
            return Vector2(1.0f, 0.0f);
        case kOriginRight:
            return Vector2(-1.0f, 0.0f);
        case kOriginTop:
            return Vector2(0.0f, -1.0f);
        case kOriginBottom:
            return Vector2(0.0f, 1.0f);
        case kOriginTopLeft:
            return Vector2(1.0f, -1.0f);
        case kOriginTopRight:
            return Vector2(-1.0f, -1.0f);
        case kOriginBottomLeft:
            return Vector2(1.0f, 1.0f);
        case kOriginBottomRight:
            return Vector2(-1.0f, 1.0f);
        default:
            return Vector2(0.0f, 0.0f);
    }
}

float HUDElement::GetEffectiveWidth(float inverseAspectRatio) const {
    if (!IsAspectInvariant()) return vSize.x;
    // In a top-level parent that is not aspect invariant, 1.0 wide and 0.5 high, a width of 0.4
    // becomes 0.4 * 0.5625 * 0.5 = 0.1125.
    return vSize.x * inverseAspectRatio * FindParentGlobalAspectRatio(pParent, inverseAspectRatio);
}

Vector2 HUDElement::LocalToGlobal(const Vector2& point, float inverseAspectRatio) const {
    const float width = GetEffectiveWidth(inverseAspectRatio);
    const float height = vSize.y;
    const Vector2 origin = GetPositionOffsetDependingOfOrigin();
    // Local coordinates run from -1 to 1 across the box, hence the halves: a size of 2 spans the
    // whole parent.
    const Vector2 inParent(point.x * width * 0.5f + vPosition.x + origin.x * width * 0.5f,
                           point.y * height * 0.5f + vPosition.y + origin.y * height * 0.5f);
    if (!pParent) return inParent;
    // A component in a list cell is laid out in its cell, which the list places in its own space.
    Vector2 inList = inParent;
    if (pParent->iType == kTypeList) pParent->ListCellToLocal(this, inParent, inList);
    return pParent->LocalToGlobal(inList, inverseAspectRatio);
}

// The caller passes ratio as 1. The recursion reaches the top level first, then each level
// multiplies in its own height over width, so an aspect-invariant component finds its parent's
// ratio ready. Sizes must not be zero, since both are divisors.
Vector2 HUDElement::GlobalToLocal(const Vector2& point, float inverseAspectRatio, float& ratio) const {
    const Vector2 inParent = pParent ? pParent->GlobalToLocal(point, inverseAspectRatio, ratio) : point;
    float width = vSize.x;
    const float height = vSize.y;
    if (IsAspectInvariant()) width *= inverseAspectRatio * ratio;
    ratio = height / width * ratio;
    const Vector2 origin = GetPositionOffsetDependingOfOrigin();
    return Vector2((inParent.x - (vPosition.x + origin.x * width * 0.5f)) / width * 2.0f,
                   (inParent.y - (vPosition.y + origin.y * height * 0.5f)) / height * 2.0f);
}

bool HUDElement::ToParentSpace(const HUDElement* other, const Vector2& point, Vector2& out) const {
    // Registration is checked before other is dereferenced, and a refusal leaves out untouched.
    if (!pTree || !pTree->IsElementRegistered(other)) return false;
    const float inverseAspectRatio = pTree->GetInverseAspectRatio();
    out = other->LocalToGlobal(point, inverseAspectRatio);
    float ratio = 1.0f;
    if (pParent) out = pParent->GlobalToLocal(out, inverseAspectRatio, ratio);
    return true;
}

void HUDElement::MatchPoint(const HUDElement* other, const Vector2& point) {
    Vector2 position;
    // What lands on the point is the edge or corner named by the origin, or the centre when there
    // is none.
    if (ToParentSpace(other, point, position)) vPosition = position;
}

void HUDElement::MatchElementScreenSpaceWidth(const HUDElement* other) {
    Vector2 high, low;
    if (!ToParentSpace(other, Vector2(1.0f, 1.0f), high) || !ToParentSpace(other, Vector2(-1.0f, -1.0f), low)) return;
    // Corners at -0.5 and 0.25 in the parent's space give a width of 0.75; the height is kept.
    SetSize(Vector2(high.x - low.x, vSize.y));
}

void HUDElement::MatchElementScreenSpaceHeight(const HUDElement* other) {
    Vector2 high, low;
    if (!ToParentSpace(other, Vector2(1.0f, 1.0f), high) || !ToParentSpace(other, Vector2(-1.0f, -1.0f), low)) return;
    SetSize(Vector2(vSize.x, high.y - low.y));
}

}  // namespace EngineCore
}  // namespace Velmora
