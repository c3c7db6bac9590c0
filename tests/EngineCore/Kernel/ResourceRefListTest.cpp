#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/Kernel/ResourceRef.h"

using namespace Velmora::EngineCore;

namespace {

std::vector<std::string> Entries(const ResourceRefList& list) {
    std::vector<std::string> entries;
    for (const ResourceRef& ref : list) entries.push_back(std::to_string(ref.iType) + ":" + ref.sName.GetText());
    return entries;
}

}  // namespace

// One entry per type and name, in the order of the first addition; a name of another type, the
// empty name and type 0 are entries of their own; the type counts by its low byte.
TEST(ResourceRefListTest, ListsEachTypeAndNameOnceInOrder) {
    ResourceRefList list;
    const struct {
        u32 iType;
        const char* szName;
        bool bAdded;
    } kCases[] = {
        {1, "Rock", true},  {2, "Rock", true},  {1, "Rock", false}, {0, "", true},      {0, "", false},
        {1, "", true},      {0, "Rock", true},  {257, "Rock", false}, {16, "rock", true}, {1, "0Rock", true},
    };
    for (const auto& entry : kCases)
        EXPECT_EQ(list.Add(ResourceRef(entry.iType, String(entry.szName))), entry.bAdded)
            << entry.iType << ":" << entry.szName;
    EXPECT_EQ(Entries(list),
              (std::vector<std::string>{"1:Rock", "2:Rock", "0:", "1:", "0:Rock", "16:rock", "1:0Rock"}));
    EXPECT_TRUE(list.Contains(ResourceRef(2, String("Rock"))));
    EXPECT_FALSE(list.Contains(ResourceRef(3, String("Rock"))));
}

// Filtering keeps the order of what stays; what it removed can be added again, at the end, and
// what stayed is still refused.
TEST(ResourceRefListTest, FilterKeepsOrderAndIndex) {
    ResourceRefList list;
    for (const char* name : {"A", "Bb", "C", "Dd", "E"}) list.Add(ResourceRef(1, String(name)));
    list.Filter([](const ResourceRef& ref) { return ref.sName.GetCharCount() == 1; });
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"1:A", "1:C", "1:E"}));
    EXPECT_FALSE(list.Add(ResourceRef(1, String("C"))));
    EXPECT_TRUE(list.Add(ResourceRef(1, String("Bb"))));
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"1:A", "1:C", "1:E", "1:Bb"}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.Add(ResourceRef(1, String("A"))));
}
