// The drawing orders of the render queues and of the lights, as qsort comparators.
#include <cstdint>

#include "EngineCore/HighLevel/Rendering/RenderInfo.h"

namespace Velmora {
namespace EngineCore {

namespace {
// -1, 0 or 1 as a comes before, with or after b in ascending order.
template <typename T>
int Ascending(T a, T b) {
    // Comparing instead of subtracting keeps the result within int, even for 64-bit addresses. Two
    // values of which neither is less, as when one is a NaN, give 0 and leave the decision to the
    // next criterion.
    return a < b ? -1 : (b < a ? 1 : 0);
}
// Addresses compared as numbers.
int AscendingAddress(const void* a, const void* b) {
    // The language leaves < between pointers to unrelated objects unspecified, so the addresses
    // are turned into integers first.
    return Ascending(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
}

const RenderInfo& Info(const void* entry) { return *static_cast<const RenderInfo*>(entry); }
}  // namespace

// The swapped arguments put the higher key first: for keys 5 and 3, Ascending(3, 5) is -1. Within
// a key the nearer entry leads. Address and subset settle the remaining ties, since qsort keeps no
// order between equal entries.
int RenderInfo_SortFunc(const void* a, const void* b) {
    const RenderInfo& x = Info(a);
    const RenderInfo& y = Info(b);
    if (int order = Ascending(y.iKey, x.iKey)) return order;
    if (int order = Ascending(x.fDistance, y.fDistance)) return order;
    if (int order = AscendingAddress(x.pObject, y.pObject)) return order;
    return Ascending(x.iSubset, y.iSubset);
}

// The material is compared ahead of the distance, so entries sharing one lie side by side within a
// key, and nearest-first holds only inside such a group.
int RenderInfo_SortFunc_FirstByMaterial(const void* a, const void* b) {
    const RenderInfo& x = Info(a);
    const RenderInfo& y = Info(b);
    if (int order = Ascending(y.iKey, x.iKey)) return order;
    if (int order = AscendingAddress(x.pMaterial, y.pMaterial)) return order;
    if (int order = Ascending(x.fDistance, y.fDistance)) return order;
    if (int order = AscendingAddress(x.pObject, y.pObject)) return order;
    return Ascending(x.iSubset, y.iSubset);
}

// Here the distance is swapped as well, so the farther entry leads, the order blending needs: for
// distances 10 and 4, Ascending(4, 10) is -1.
int RenderInfoWithAlpha_SortFunc(const void* a, const void* b) {
    const RenderInfo& x = Info(a);
    const RenderInfo& y = Info(b);
    if (int order = Ascending(y.iKey, x.iKey)) return order;
    if (int order = Ascending(y.fDistance, x.fDistance)) return order;
    if (int order = AscendingAddress(x.pObject, y.pObject)) return order;
    return Ascending(x.iSubset, y.iSubset);
}

// Farthest first within a key. The subset isn't compared, so entries of one object with equal key
// and distance may end up in either order.
int RenderInfo_SortFunc_Particles(const void* a, const void* b) {
    const RenderInfo& x = Info(a);
    const RenderInfo& y = Info(b);
    if (int order = Ascending(y.iKey, x.iKey)) return order;
    if (int order = Ascending(y.fDistance, x.fDistance)) return order;
    return AscendingAddress(x.pObject, y.pObject);
}

int RenderInfo_SortFunc_Trails(const void* a, const void* b) {
    const RenderInfo& x = Info(a);
    const RenderInfo& y = Info(b);
    if (int order = Ascending(y.iKey, x.iKey)) return order;
    return AscendingAddress(x.pObject, y.pObject);
}

// The array must hold RenderLightInfo, not the RenderInfo of the other comparators. The lowest
// fSortValue comes first.
int RenderInfo_SortFunc_Lights(const void* a, const void* b) {
    const RenderLightInfo& x = *static_cast<const RenderLightInfo*>(a);
    const RenderLightInfo& y = *static_cast<const RenderLightInfo*>(b);
    if (int order = Ascending(x.fSortValue, y.fSortValue)) return order;
    return AscendingAddress(x.pObject, y.pObject);
}

}  // namespace EngineCore
}  // namespace Velmora
