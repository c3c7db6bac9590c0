/*
 * Checks searches, attributes, child edits, copies and paths on XML nodes, mostly on one small
 * document that the fixture parses afresh for each test, so tests may edit it freely. Inserting a
 * node or attribute hands it to the tree, while detaching gives it back to the test, which must
 * free it or insert it again. A refused insertion leaves the caller's node without a parent.
 * Several tests work through a chain of edits, so the indexes and counts they expect depend on the
 * order of the steps before them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;

namespace {

// <r><a/><b k='1'/><a><c/><c/></a><x/></r>, plus a nameless child of b.
class XMLNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on an
        // unparsed tree.
        ASSERT_NE(oDoc.Parse("<r><a/><b k='1'/><a><c/><c/></a><x/></r>", nullptr), nullptr);
        pRoot = oDoc.RootElement();
    }
    XMLDoc oDoc;
    // Points into oDoc's tree and is not owned.
    XMLNode* pRoot = nullptr;
};

TEST_F(XMLNodeTest, ChildrenAndSearches) {
    // The u suffix matters: a plain 0 would also convert to a null name, making the call ambiguous
    // between the index and name overloads.
    XMLNode* a1 = pRoot->GetChild(0u);
    XMLNode* a2 = pRoot->GetChild(2u);
    // The children are a, b, a, x at 0 to 3, so 4 is past the end.
    EXPECT_EQ(pRoot->GetChild(4u), nullptr);
    EXPECT_EQ(pRoot->GetChild("a"), a1);
    EXPECT_EQ(pRoot->GetChild(nullptr), nullptr);
    // Null means any name here, whereas GetChild just above finds nothing for it.
    EXPECT_EQ(pRoot->FirstChildElement(nullptr), a1);
    EXPECT_EQ(pRoot->FirstChildElement("b"), pRoot->GetChild(1u));
    EXPECT_EQ(pRoot->LastChild()->GetName(), String("x"));
    EXPECT_EQ(a1->NextSiblingElement("a"), a2);
    EXPECT_EQ(a1->NextSiblingElement(""), pRoot->GetChild(1u));
    EXPECT_EQ(a1->NextSiblingElement(nullptr), pRoot->GetChild(1u));
    EXPECT_EQ(a2->NextSiblingElement("a"), nullptr);
    EXPECT_EQ(oDoc.NextSiblingElement(nullptr), nullptr);
    EXPECT_EQ(pRoot->Find(a2), 2);
    // Searching for a node looks at direct children only, so a grandchild gives -1.
    EXPECT_EQ(pRoot->Find(a2->GetChild(0u)), -1);
    // Searching by name goes down the levels, yet leaves out the node it starts from, as the
    // search for "r" shows.
    EXPECT_EQ(oDoc.Find("c"), a2->GetChild(0u));
    EXPECT_EQ(pRoot->Find("r"), nullptr);
    EXPECT_EQ(pRoot->GetChildCount("a"), 2u);
    // Counts all levels: four children plus the two c nodes.
    EXPECT_EQ(pRoot->GetSubChildCount(), 6u);
    const XMLNode::NodeList as = pRoot->GetChilds("a");
    ASSERT_EQ(as.GetCount(), 2u);
    EXPECT_EQ(as[1], a2);
    EXPECT_STREQ(pRoot->GetChildAttrValue("b", "k"), "1");
    EXPECT_EQ(pRoot->GetChildAttrValue("b", "z"), nullptr);
    EXPECT_EQ(pRoot->GetChildAttr("q", "k"), nullptr);
    // A child without a value gives an empty text; a missing child gives null.
    EXPECT_STREQ(pRoot->GetChildValue("a"), "");
    EXPECT_EQ(pRoot->GetChildValue("q"), nullptr);
    EXPECT_EQ(pRoot->GetChild("a")->Parent(), pRoot);
}

TEST_F(XMLNodeTest, Attributes) {
    XMLNode* b = pRoot->GetChild("b");
    int i = 7;
    float f = 7.0f;
    EXPECT_EQ(b->Attribute("missing", &i), nullptr);
    // A missing attribute still writes through the pointer, replacing the 7 with 0.
    EXPECT_EQ(i, 0);
    b->SetAttribute("n", -3);
    b->SetAttribute("f", 1.5f);
    EXPECT_STREQ(b->Attribute("n", &i), "-3");
    EXPECT_EQ(i, -3);
    // Floats are written with six decimals.
    EXPECT_STREQ(b->Attribute("f", &f), "1.500000");
    EXPECT_FLOAT_EQ(f, 1.5f);
    b->SetAttribute("k", "2");
    // Setting k again changes its value in place, leaving k, n and f.
    EXPECT_EQ(b->GetAttrCount(), 3u);
    EXPECT_STREQ(b->Attribute("k"), "2");
    EXPECT_STREQ(b->Attribute(nullptr), "");
    // Appending does not look for an equal name, so k now stands twice and the list is k, n, f, k.
    b->AppendAttr("k", "dup");
    EXPECT_EQ(b->GetAttrs("k").GetCount(), 2u);
    EXPECT_FALSE(b->RemoveAttrAt(5));
    EXPECT_FALSE(b->RemoveAttr(nullptr));
    // Index 3 is the duplicate k; once detached it belongs to the test.
    XMLAttr* detached = b->DetachAttr(b->GetAttr(3u));
    ASSERT_NE(detached, nullptr);
    EXPECT_STREQ(detached->GetValue().GetText(), "dup");
    EXPECT_EQ(b->DetachAttr(detached), nullptr);
    EXPECT_TRUE(b->RemoveAttr(b->GetAttr("n")));
    // Four attributes less the detached k and the removed n.
    EXPECT_EQ(b->GetAttrCount(), 2u);
    // Gives the attribute back to the node, so the test has nothing to free.
    EXPECT_EQ(b->AppendAttr(detached), detached);
    XMLAttr empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty.GetXML(nullptr).GetText(), "");
}

TEST_F(XMLNodeTest, EditingChildren) {
    XMLNode* x = pRoot->GetChild("x");
    XMLNode* valued = pRoot->AppendChild("v", "text");
    ASSERT_NE(valued, nullptr);
    // A node with a value takes no child in any form.
    XMLNode* loose = XMLNode::CreateNode("n", nullptr);
    EXPECT_EQ(valued->AppendChild(loose), nullptr);
    EXPECT_EQ(valued->AppendChild("n", nullptr), nullptr);
    EXPECT_EQ(valued->AppendChild(*x), nullptr);
    EXPECT_EQ(valued->InsertBeforeChild(nullptr, loose), nullptr);
    EXPECT_EQ(valued->GetChildCount(), 0u);
    // The refusals left loose untouched and still the test's own, so it can be inserted below.
    EXPECT_EQ(loose->Parent(), nullptr);

    EXPECT_EQ(pRoot->InsertBeforeChild(x, loose), loose);
    EXPECT_EQ(pRoot->Find(loose) + 1, pRoot->Find(x));
    EXPECT_EQ(loose->Parent(), pRoot);
    // With no reference child, InsertAfterChild adds at the end.
    XMLNode* first = pRoot->InsertAfterChild(nullptr, XMLNode::CreateNode("end", nullptr));
    EXPECT_EQ(pRoot->LastChild(), first);
    EXPECT_EQ(pRoot->AppendChild(static_cast<XMLNode*>(nullptr)), nullptr);

    XMLNode* replacement = XMLNode::CreateNode("y", nullptr);
    EXPECT_EQ(pRoot->ReplaceChild(x, replacement), replacement);
    EXPECT_EQ(pRoot->GetChild("x"), nullptr);
    // A null replacement simply removes the old child.
    EXPECT_EQ(pRoot->ReplaceChild(replacement, nullptr), nullptr);
    EXPECT_EQ(pRoot->GetChild("y"), nullptr);
    XMLNode* appended = XMLNode::CreateNode("z", nullptr);
    // With no child to replace, the new node is appended.
    EXPECT_EQ(pRoot->ReplaceChild(nullptr, appended), appended);
    EXPECT_EQ(pRoot->LastChild(), appended);

    const u32 count = pRoot->GetChildCount();
    // An index equal to the count is one past the last child.
    EXPECT_FALSE(pRoot->RemoveChildAt(count));
    EXPECT_TRUE(pRoot->RemoveChildAt(count - 1));
    EXPECT_FALSE(pRoot->RemoveChild(appended));
    XMLNode* detached = pRoot->DetachChild(loose);
    EXPECT_EQ(detached, loose);
    EXPECT_EQ(detached->Parent(), nullptr);
    EXPECT_EQ(pRoot->DetachChild(loose), nullptr);
    Free(detached);

    // The copy forms insert deep copies.
    XMLNode* a2 = pRoot->GetChild(2u);
    XMLNode* copy = pRoot->InsertAfterChild(a2, *a2);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a2);
    // After the edits above the children are a, b, a, v, end; the copy goes in behind index 2.
    EXPECT_EQ(pRoot->Find(copy), 3);
    EXPECT_EQ(copy->GetChildCount(), 2u);
    // The copied children must point to the copy, not to the node they were copied from.
    EXPECT_EQ(copy->GetChild(0u)->Parent(), copy);
    // The source is passed by reference and stays in place, so the copy makes a second b.
    XMLNode* copy2 = pRoot->ReplaceChild(copy, *pRoot->GetChild("b"));
    EXPECT_STREQ(copy2->Attribute("k"), "1");
    EXPECT_EQ(pRoot->GetChildCount("b"), 2u);

    // Out of memory: nothing is added.
    {
        // The allocator acts only within this block; the check after it runs with normal memory
        // again.
        Velmora::Test::FailingAllocator failing;
        EXPECT_EQ(pRoot->AppendChild("oom", nullptr), nullptr);
        EXPECT_EQ(pRoot->AppendAttr("oom", "1"), nullptr);
    }
    EXPECT_EQ(pRoot->GetChild("oom"), nullptr);

    // A list that cannot grow refuses the node or attribute made for it and gives null, not the
    // freed one.
    XMLNode full("full");
    // With 64 entries in each list beforehand, any growth under the limit below asks for a block
    // that is refused.
    for (u32 i = 0; i < 64; ++i) {
        ASSERT_NE(full.AppendChild("c", nullptr), nullptr);
        ASSERT_NE(full.AppendAttr("a", "1"), nullptr);
    }
    {
        // Nodes, attributes and their names still fit; the lists' blocks of 64 entries and more
        // do not.
        Velmora::Test::FailingAllocator failing(512);
        bool childRefused = false;
        bool attrRefused = false;
        // Spare capacity may take some entries first, so the loop runs until both lists have
        // refused once; the bound ends it if one never does.
        for (u32 i = 0; i < 1024 && !(childRefused && attrRefused); ++i) {
            const u32 children = full.GetChildCount();
            const u32 attributes = full.GetAttrCount();
            // A list that has refused is not tried again, while the other goes on to its own
            // refusal.
            if (!childRefused && !full.AppendChild("c", "v")) {
                childRefused = true;
                EXPECT_EQ(full.GetChildCount(), children);
            }
            if (!attrRefused && !full.AppendAttr("a", "1")) {
                attrRefused = true;
                EXPECT_EQ(full.GetAttrCount(), attributes);
            }
        }
        EXPECT_TRUE(childRefused);
        EXPECT_TRUE(attrRefused);
    }
}

// A node's place among its siblings stays right through every edit around it: insertions before
// it, removals before and after it, a move to another parent and back, a replacement, detaching by
// index; the walk from the first child visits the children in order, each at its index.
TEST_F(XMLNodeTest, PlacesFollowEdits) {
    XMLNode list("list");
    // Mirrors the order list should have: each edit is made in both, then check compares them.
    std::vector<XMLNode*> expected;
    for (int i = 0; i < 12; ++i) expected.push_back(list.AppendChild("n", nullptr));
    XMLNode other("other");
    auto check = [&](const char* step) {
        ASSERT_EQ(list.GetChildCount(), expected.size()) << step;
        for (u32 i = 0; i < expected.size(); ++i) EXPECT_EQ(list.Find(expected[i]), static_cast<s32>(i)) << step;
        u32 walked = 0;
        for (XMLNode* node = list.FirstChild(); node; node = node->NextSiblingElement(nullptr)) {
            // Keeps a walk that runs too long from reading past expected; the count after the loop
            // catches one that ends early.
            ASSERT_LT(walked, expected.size()) << step;
            EXPECT_EQ(node, expected[walked++]) << step;
        }
        EXPECT_EQ(walked, expected.size()) << step;
    };
    check("appended");
    // Each new node goes in front of the previous one, shifting all the others: 12 become 15.
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.begin(), list.InsertBeforeChild(list.FirstChild(), XMLNode::CreateNode("f", nullptr)));
    check("inserted first");
    expected.insert(expected.begin() + 7, list.InsertAfterChild(expected[6], XMLNode::CreateNode("m", nullptr)));
    check("inserted in the middle");
    // The indexes apply to the shrinking list, so they hit the nodes first at 0, 5 and 11, leaving
    // 13.
    for (u32 index : {0u, 4u, 9u}) {
        EXPECT_TRUE(list.RemoveChild(expected[index]));
        expected.erase(expected.begin() + index);
    }
    check("removed");
    XMLNode* moved = list.DetachChild(expected[5]);
    expected.erase(expected.begin() + 5);
    other.AppendChild(XMLNode::CreateNode("o", nullptr));
    other.AppendChild(moved);
    // The o node holds place 0, so the moved node must answer 1 here and no longer its 5 in list.
    EXPECT_EQ(other.Find(moved), 1);
    EXPECT_EQ(list.Find(moved), -1);
    // The inner detach runs first, so the node has no parent when list takes it.
    list.InsertBeforeChild(expected[1], other.DetachChild(moved));
    expected.insert(expected.begin() + 1, moved);
    check("moved away and back");
    expected[3] = list.ReplaceChild(expected[3], XMLNode::CreateNode("r", nullptr));
    check("replaced");
    // One past the end detaches nothing.
    EXPECT_EQ(list.DetachChildAt(static_cast<u32>(expected.size())), nullptr);
    XMLNode* last = list.DetachChildAt(static_cast<u32>(expected.size() - 1));
    EXPECT_EQ(last, expected.back());
    EXPECT_EQ(last->Parent(), nullptr);
    expected.pop_back();
    Free(last);
    XMLNode* first = list.DetachChildAt(0);
    Free(first);
    expected.erase(expected.begin());
    check("detached by index");
}

TEST_F(XMLNodeTest, Copies) {
    XMLNode target("t");
    target.SetValue("old");
    XMLNode* parent = pRoot;
    // CopyNode: attributes and non-blank value, no children, own parent link kept.
    XMLNode* b = pRoot->GetChild("b");
    // A value of white space alone counts as blank, so the copy ends up empty and the old value of
    // target is gone too.
    b->SetValue(" \t\r\n ");
    target.CopyNode(b);
    EXPECT_EQ(target.GetName(), String("b"));
    EXPECT_STREQ(target.Attribute("k"), "1");
    EXPECT_TRUE(target.GetValue().IsEmpty());
    EXPECT_EQ(target.Parent(), nullptr);

    XMLNode* a2 = parent->GetChild(2u);
    ASSERT_TRUE(target.CopyBranch(a2));
    EXPECT_EQ(target.GetChildCount(), 2u);
    EXPECT_EQ(target.GetChild(0u)->Parent(), &target);
    // a2 has no attributes, so the k from the earlier copy must disappear.
    EXPECT_EQ(target.GetAttrCount(), 0u);

    // An element with children and text keeps its text and loses its children.
    XMLDoc mixed;
    ASSERT_NE(mixed.Parse("<m><c/>text</m>", nullptr), nullptr);
    ASSERT_TRUE(target.CopyBranch(mixed.RootElement()));
    EXPECT_STREQ(target.GetValue().GetText(), "text");
    // The two c children from the previous copy are gone as well.
    EXPECT_EQ(target.GetChildCount(), 0u);

    // Copying a node of its own subtree into a node.
    ASSERT_TRUE(pRoot->CopyBranch(a2));
    EXPECT_EQ(pRoot->GetName(), String("a"));
    EXPECT_EQ(pRoot->GetChildCount(), 2u);
    EXPECT_EQ(pRoot->Parent(), &oDoc);
    // Again the source is a child that the call itself removes.
    pRoot->CopyNode(pRoot->GetChild(0u));
    EXPECT_EQ(pRoot->GetName(), String("c"));
    EXPECT_EQ(pRoot->GetChildCount(), 0u);

    XMLDoc copy;
    ASSERT_TRUE(copy.Copy(&oDoc));
    // Comparing the written XML covers names, attributes, values and order in one step.
    EXPECT_EQ(copy.GetXML(nullptr), oDoc.GetXML(nullptr));
    EXPECT_EQ(copy.RootElement()->Parent(), &copy);
    copy.Empty();
    EXPECT_EQ(copy.GetChildCount(), 0u);
}

TEST_F(XMLNodeTest, PathsAreInverses) {
    XMLNode* a2 = pRoot->GetChild(2u);
    XMLNode* c2 = a2->GetChild(1u);
    EXPECT_STREQ(pRoot->GetPath().GetText(), "");
    EXPECT_STREQ(pRoot->GetChild(0u)->GetPath().GetText(), "/a");
    // The number of slashes tells which sibling of that name is meant: /a is the first a, //a the
    // second. The b between them does not count.
    EXPECT_STREQ(a2->GetPath().GetText(), "//a");
    // The second c within the second a; the path starts below the root element, whose own path is
    // empty.
    EXPECT_STREQ(c2->GetPath().GetText(), "//a//c");
    EXPECT_EQ(pRoot->GetFromPath(String("")), pRoot);
    // A name without a slash is read like one with a single slash.
    EXPECT_EQ(pRoot->GetFromPath(String("a")), pRoot->GetChild(0u));
    // Asks for a third a where there are only two.
    EXPECT_EQ(pRoot->GetFromPath(String("///a")), nullptr);
    EXPECT_EQ(pRoot->GetFromPath(String("/q")), nullptr);
    // Every node of a real tree: the path from the root element leads back to it.
    XMLDoc doc;
    ASSERT_NE(doc.Parse("<r><a><b/><b><c/><b/></b></a><a/><b><b/><b><a/></b></b></r>", nullptr), nullptr);
    const XMLNode* root = doc.RootElement();
    u32 checked = 0;
    // A local struct, because its static function can call itself by name.
    struct Check {
        static void All(const XMLNode* root, const XMLNode* node, u32& checked) {
            // The deepest a, for example, has the path /b//b/a: first b, its second b, then the
            // first a.
            EXPECT_EQ(root->GetFromPath(node->GetPath()), node) << node->GetPath().GetText();
            ++checked;
            for (const XMLNode* child : node->GetChilds()) All(root, child, checked);
        }
    };
    Check::All(root, root, checked);
    // Proves that the walk reached the whole tree, root included, and did not end early.
    EXPECT_EQ(checked, 11u);
}

}  // namespace
