// HUD tree: the component under a point, down through containers, the part of a list or slider
// there and the list row, and a point carried into a component's own space.
#include <cmath>

#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Walks from the top-level components down into containers, carrying the point into each
// container's space, where -1 to 1 spans the container on both axes. A scale travels with the
// point: it is 1 at the top and is multiplied by half height over half width on entering a
// container, so that shape-keeping components are corrected for the containers around them.
// PickElement chooses at each level, and the part and list row are then worked out in the space of
// the component's parent. FindElementSpaceMousePos makes the same conversion for a known
// component, starting from its outermost parent.
constexpr float kHitEpsilon = 1e-6f;

// A component's box in its parent's space: its centre and half extents, the width corrected
// with the parent's scale when the component keeps its shape.
struct HitBox {
    Vector2 centre;
    float halfWidth;
    float halfHeight;
};

HitBox GetHitBox(const HUDElement* element, float inverseAspectRatio, float scale) {
    HitBox box;
    box.halfWidth = element->GetSize().x * 0.5f;
    if (element->IsAspectInvariant()) box.halfWidth *= inverseAspectRatio * scale;
    box.halfHeight = element->GetSize().y * 0.5f;
    const Vector2 origin = element->GetPositionOffsetDependingOfOrigin();
    // The origin shifts the centre in units of half extents: position 0.5, width 0.4 and an origin
    // of 1 on x put the centre at 0.5 + 1 * 0.2 = 0.7.
    box.centre = Vector2(element->GetPosition().x + origin.x * box.halfWidth,
                         element->GetPosition().y + origin.y * box.halfHeight);
    return box;
}

bool HitBoxContains(const HUDElement* element, const HitBox& box, const Vector2& point) {
    const Vector2 d(point.x - box.centre.x, point.y - box.centre.y);
    // The edges belong to the box, so a point exactly on one is a hit.
    if (d.x < -box.halfWidth || d.x > box.halfWidth || d.y < -box.halfHeight || d.y > box.halfHeight) return false;
    if (element->GetShapeType() != 2) return true;
    // Shape type 2 is tested as an ellipse filling the box, which divides by both half extents; a
    // flat box is refused first.
    if (std::fabs(box.halfWidth) < kHitEpsilon || std::fabs(box.halfHeight) < kHitEpsilon) return false;
    const float x = d.x / box.halfWidth;
    const float y = d.y / box.halfHeight;
    // With half extents 0.4 and 0.2, a point 0.3 and 0.15 off the centre gives 0.75 on both axes
    // and a sum of 1.125: inside the box, but outside the ellipse.
    return x * x + y * y <= 1.0f;
}

// The point in the box's own space, 0 to 1 on both axes.
Vector2 ToUnitBox(const HitBox& box, const Vector2& point) {
    // The centre maps to 0.5 and y still grows upwards. Both half extents must be non-zero, which
    // the callers check before coming here.
    return Vector2((point.x - box.centre.x) / (2.0f * box.halfWidth) + 0.5f,
                   (point.y - box.centre.y) / (2.0f * box.halfHeight) + 0.5f);
}
}  // namespace

HUDElement* HUDTree::PickElement(const ElementList& elements, const Vector2& point, float scale, bool children) const {
    HUDElement* best = nullptr;
    for (HUDElement* element : elements) {
        if (!IsElementRegistered(element) || !element->IsVisible() ||
            (element->GetFlags() & HUDElement::kFlagIgnoredByMouse) || element->GetOpacity() == 0)
            continue;
        if (children && (element->GetSize().x == 0.0f || element->GetSize().y == 0.0f)) continue;
        if (!HitBoxContains(element, GetHitBox(element, fInverseAspectRatio, scale), point)) continue;
        // With equal Z orders the later entry in the list wins, because the comparison lets an
        // equal value replace the current best.
        if (!best || element->GetZOrder() >= best->GetZOrder()) best = element;
    }
    return best;
}

void HUDTree::FindUnderCursorParts(const Vector2& point, const HUDElement* element, float scale, u8& subElement,
                                   s32& listItem) const {
    subElement = FindUnderCursorSubElement(point, element, scale);
    listItem = subElement == kSubElementListItems ? FindUnderCursorListItem(point, element) : -1;
}

// The two outputs are written only when the search ends on something other than a container. On a
// miss, or when a container itself is returned, they keep what the caller put in, so set them
// beforehand as FindUnderCoordElement does.
HUDElement* HUDTree::FindUnderCursorElement(const Vector2& point, u8& subElement, s32& listItem) const {
    HUDElement* element = PickElement(GetTopLevelElements(), point, 1.0f, false);
    if (!element) return nullptr;
    if (element->GetType() == HUDElement::kTypeContainer) {
        HUDElement* child = FindUnderCursorChild(point, element, 1.0f, subElement, listItem);
        return child ? child : element;
    }
    FindUnderCursorParts(point, element, 1.0f, subElement, listItem);
    return element;
}

HUDElement* HUDTree::FindUnderCoordElement(const Vector2& point) const {
    u8 subElement = kSubElementNone;
    s32 listItem = -1;
    return FindUnderCursorElement(point, subElement, listItem);
}

HUDElement* HUDTree::FindUnderCursorChild(const Vector2& point, const HUDElement* container, float scale,
                                          u8& subElement, s32& listItem) const {
    if (!container || container->GetType() != HUDElement::kTypeContainer || container->GetSize().x == 0.0f ||
        container->GetSize().y == 0.0f)
        return nullptr;
    const HitBox box = GetHitBox(container, fInverseAspectRatio, scale);
    // Dividing by the half extents, not the full ones, gives -1 to 1 across the container, the
    // space its children are placed in. The size test above keeps the divisors from being zero
    // through the container's own size.
    const Vector2 inside((point.x - box.centre.x) / box.halfWidth, (point.y - box.centre.y) / box.halfHeight);
    if (container->GetChildCount() == 0) return nullptr;
    // In a container twice as wide as high the factor is 0.5: a shape-keeping child gets half the
    // width, which the container's stretch then makes up for.
    const float childScale = box.halfHeight / box.halfWidth * scale;
    HUDElement* child = PickElement(container->aChildren, inside, childScale, true);
    if (!child) return nullptr;
    if (child->GetType() == HUDElement::kTypeContainer) {
        HUDElement* deeper = FindUnderCursorChild(inside, child, childScale, subElement, listItem);
        // A nested container with no child under the point is itself the hit.
        return deeper ? deeper : child;
    }
    FindUnderCursorParts(inside, child, childScale, subElement, listItem);
    return child;
}

u8 HUDTree::FindUnderCursorSubElement(const Vector2& point, const HUDElement* element, float scale) const {
    if (!element) return kSubElementNone;
    const HUDElement::Type type = element->GetType();
    if (type != HUDElement::kTypeSlider && type != HUDElement::kTypeList) return kSubElementNone;
    const HitBox box = GetHitBox(element, fInverseAspectRatio, scale);
    // A box without width or height has no part to hit.
    if (std::fabs(box.halfWidth) < kHitEpsilon || std::fabs(box.halfHeight) < kHitEpsilon) return kSubElementNone;
    const Vector2 unit = ToUnitBox(box, point);
    if (type == HUDElement::kTypeSlider) {
        // The thumb's corners come back in unit box space, so the slider needs its own height to
        // width ratio, corrected for the screen and the containers around it.
        const float ratio = fInverseAspectRatio * (box.halfHeight / box.halfWidth) * scale;
        Vector2 low, high;
        element->SliderGetThumb(ratio, low, high);
        const bool inside = unit.x >= low.x && unit.x <= high.x && unit.y >= low.y && unit.y <= high.y;
        return inside ? kSubElementSliderThumb : kSubElementNone;
    }
    if (unit.x < element->ListGetItemsMax().x) {
        const u8 flags = element->GetTypeFlags();
        // Rows that cannot be selected still count as hit when finger scrolling is on, since a
        // drag has to start on them.
        const bool inert =
            (flags & HUDElement::kListFlagSelectionDisabled) && !(flags & HUDElement::kListFlagFingerScrolling);
        return inert ? kSubElementNone : kSubElementListItems;
    }
    // From here on the point is in the scroll bar column. The arrows are tested first, then the
    // thumb; the track between them yields no part.
    if (unit.y >= element->ListGetVScrollBarTopArrowMin().y) return kSubElementListVScrollBarTopArrow;
    if (unit.y <= element->ListGetVScrollBarBottomArrowMax().y) return kSubElementListVScrollBarBottomArrow;
    if (unit.y > element->ListGetVScrollBarForegroundMax().y) return kSubElementNone;
    if (unit.y >= element->ListGetVScrollBarForegroundMin().y) return kSubElementListVScrollBarThumb;
    return kSubElementNone;
}

s32 HUDTree::FindUnderCursorListItem(const Vector2& point, const HUDElement* list) const {
    if (!list || list->GetType() != HUDElement::kTypeList || list->GetSize().x == 0.0f || list->GetSize().y == 0.0f)
        return -1;
    // Only the height matters here, so the width needs no correction.
    const HitBox box = GetHitBox(list, fInverseAspectRatio, 1.0f);
    const float v = ToUnitBox(box, point).y;
    float hidden = 0.0f;
    float shown = 0.0f;
    const s32 first = list->ListGetFirstVisibleItem(hidden);
    const s32 last = list->ListGetLastVisibleItem(shown);
    if (first < 0) return -1;
    const float height = list->ListGetItemsHeight();
    const float top = list->ListGetItemsMax().y;
    // Rows are tried from the top down, so testing each bottom edge is enough. The hidden share of
    // the first row moves the edges up: with top 1, height 0.2 and hidden 0.5 they lie at 0.9, 0.7
    // and so on, and v = 0.85 falls in the second row.
    for (s32 k = 0; first + k <= last; ++k)
        if (v >= top - float(k + 1) * height + hidden * height) return first + k;
    return -1;
}

// The scale is both input and output. Starting it at 1 gives the same corrections as the search
// from the top; afterwards it includes this component's own ratio, ready for its children.
Vector2 HUDTree::FindElementSpaceMousePos(const Vector2& point, const HUDElement* element, float& scale) const {
    if (!element) return point;
    // The parents must be done first: this call updates the scale that the box below is computed
    // with.
    const Vector2 inParent =
        element->GetParent() ? FindElementSpaceMousePos(point, element->GetParent(), scale) : point;
    const HitBox box = GetHitBox(element, fInverseAspectRatio, scale);
    if (box.halfWidth == 0.0f || box.halfHeight == 0.0f) return Vector2(0.0f, 0.0f);
    scale *= box.halfHeight / box.halfWidth;
    return Vector2((inParent.x - box.centre.x) / box.halfWidth, (inParent.y - box.centre.y) / box.halfHeight);
}

}  // namespace EngineCore
}  // namespace Velmora
