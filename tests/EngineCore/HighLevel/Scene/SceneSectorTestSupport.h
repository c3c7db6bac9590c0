// The checks every sector tree must pass, whatever built it.
#pragma once

#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "tests/support/SectorTestScene.h"

namespace Velmora {
namespace EngineCore {

inline bool BoxEquals(const Box& a, const Box& b) { return a.min == b.min && a.max == b.max; }

// The structural rules of any tree: sectors in pairs, children after their parent and naming it,
// depths one more than the parent's, children sharing the split plane and covering the parent, and
// the leaf count. The boxes are data a file may get wrong; checkBoxes leaves them out.
inline void ExpectWellFormedTree(const SceneSectorManager& manager, bool checkBoxes = true) {
    const u32 count = manager.GetSectorCount();
    u32 leaves = 0;
    for (u32 i = 0; i < count; ++i) {
        const SceneSectorManager::Sector& s = manager.GetSector(i);
        SCOPED_TRACE(testing::Message() << "sector " << i);
        if (i == 0) {
            ASSERT_EQ(s.iParent, kInvalidIndex);
            ASSERT_EQ(s.iDepth, 0u);
        } else {
            ASSERT_LT(s.iParent, i);
            ASSERT_EQ(s.iDepth, manager.GetSector(s.iParent).iDepth + 1u);
        }
        if (s.iUpperChild == kInvalidIndex) {
            ASSERT_EQ(s.iLowerChild, kInvalidIndex);
            ASSERT_EQ(s.iSplitAxis, 0u);
            ++leaves;
            continue;
        }
        ASSERT_GT(s.iUpperChild, i);
        ASSERT_GT(s.iLowerChild, i);
        ASSERT_LT(s.iUpperChild, count);
        ASSERT_LT(s.iLowerChild, count);
        ASSERT_GE(s.iSplitAxis, 1u);
        ASSERT_LE(s.iSplitAxis, 3u);
        const SceneSectorManager::Sector& upper = manager.GetSector(s.iUpperChild);
        const SceneSectorManager::Sector& lower = manager.GetSector(s.iLowerChild);
        ASSERT_EQ(upper.iParent, i);
        ASSERT_EQ(lower.iParent, i);
        if (!checkBoxes) continue;
        const unsigned a = s.iSplitAxis - 1u;
        Box expectedUpper = s.oBox, expectedLower = s.oBox;
        expectedUpper.min[a] = s.fSplitPosition;
        expectedLower.max[a] = s.fSplitPosition;
        ASSERT_TRUE(BoxEquals(upper.oBox, expectedUpper));
        ASSERT_TRUE(BoxEquals(lower.oBox, expectedLower));
    }
    EXPECT_EQ(manager.GetLeafCount(), leaves);
}

}  // namespace EngineCore
}  // namespace Velmora
