/*
 * Checks which resources and object models a scene reports as referenced, and who holds the
 * references behind them. Texture makes counted resources that the fixture keeps until TearDown,
 * so an expected count is one for the fixture plus one for each scene slot that holds the
 * resource. The search tests fill slots or add objects with models, search into a list, and turn
 * that list into strings with Names to compare content and order at once. The last test takes
 * CreateObjectModel through scenes that refuse it and scenes that allow it, each step building on
 * the objects left before.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/TestResource.h"

using namespace Velmora::EngineCore;
using Velmora::Test::TestResource;

namespace {

// A texture-like resource of the type, named, with the modified flag on request.
class NamedResource : public TestResource {
public:
    // Allocates the memory first and then constructs in place, so a failed allocation returns null
    // before any constructor runs. The caller owns the one reference that a new resource starts
    // with. The modified flag is added to the flags the constructor set, not assigned over them.
    static NamedResource* Make(Type type, const char* name, bool modified = false) {
        NamedResource* resource = nullptr;
        if (!Alloc(resource, false, "NamedResource", __LINE__, Memory::kCategoryResources)) return nullptr;
        new (resource) NamedResource(type);
        resource->SetName(String(name));
        if (modified) resource->iFlags |= kFlagModified;
        return resource;
    }
    explicit NamedResource(Type type = kTypeTexture) : TestResource(type) {}
    void Release() override { ReleaseObject(this); }
};

class SceneReferenceSearchesTest : public SceneTestFixture {
protected:
    void TearDown() override {
        // Gives back the creation reference of each resource before the base fixture tears down
        // what the tests ran on. Slots still set in the scene hold references of their own, so a
        // test need not clear them first.
        for (Resource* resource : aResources) resource->Release();
        SceneTestFixture::TearDown();
    }
    // The returned pointer is borrowed: the list keeps the creation reference, and a test must not
    // release it.
    Resource* Texture(const char* name, Resource::Type type = Resource::kTypeTexture, bool modified = false) {
        aResources.push_back(NamedResource::Make(type, name, modified));
        return aResources.back();
    }
    // An object of the scene made from a new model of that name.
    ObjectModel* AddModelObject(const char* name) {
        ObjectModel* model = Kernel::GetInstance()->GetObjectModelFactory()->CreateObjectModel(0);
        model->SetName(String(name));
        Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(model, 0u);
        EXPECT_TRUE(pScene->AddObject(object));
        // Both creation references are given back here. The object stays alive through the scene
        // and the model through the object, so the returned model pointer is valid only while the
        // object stays in the scene.
        object->Release();
        model->Release();
        return model;
    }
    // Writes each entry as type, colon, name, for example "24:Pixels", so that one comparison
    // covers type, name and order.
    static std::vector<std::string> Names(const ResourceRefList& list) {
        std::vector<std::string> names;
        for (const ResourceRef& ref : list) names.push_back(std::to_string(ref.iType) + ":" + ref.sName.GetText());
        return names;
    }
    static std::vector<std::string> Names(const Array<ObjectModel*, 0>& list) {
        std::vector<std::string> names;
        for (const ObjectModel* model : list) names.push_back(model->GetName().GetText());
        return names;
    }
    std::vector<Resource*> aResources;
};

// Each slot holds one reference; Clear gives them back and Copy shares them.
TEST_F(SceneReferenceSearchesTest, TextureSlotsAreCounted) {
    Resource* sky = Texture("Sky");
    Resource* back = Texture("Back");
    Resource* pixels = Texture("Pixels", Resource::kTypePixelMap);
    pScene->SetBackgroundTexture(back);
    // Setting the texture that the slot already holds must not add a second reference: the count
    // below stays at 2, one for the fixture and one for the slot.
    pScene->SetBackgroundTexture(back);
    pScene->SetBackgroundPixelMap(pixels);
    pScene->SetSkyBoxTexturePositiveX(sky);
    pScene->SetSkyBoxTextureNegativeZ(sky);
    pScene->SetCloudsShadowMap(sky);
    EXPECT_EQ(back->GetRefCount(), 2u);
    // One reference of the fixture plus three slots: positive X, negative Z and the clouds shadow
    // map.
    EXPECT_EQ(sky->GetRefCount(), 4u);
    EXPECT_EQ(pScene->GetSkyBoxTexture(Scene::kSkyBoxNegativeZ), sky);

    Scene* copy = NewScene();
    ASSERT_TRUE(copy->Copy(*pScene));
    EXPECT_EQ(copy->GetBackgroundPixelMap(), pixels);
    EXPECT_EQ(copy->GetCloudsShadowMap(), sky);
    // The copy fills the same three slots with the same texture, so 4 becomes 7, and releasing the
    // copy takes the three back.
    EXPECT_EQ(sky->GetRefCount(), 7u);
    copy->Release();
    EXPECT_EQ(sky->GetRefCount(), 4u);

    // A colour unlike the default, so that the check after Clear shows a reset and not a value
    // that was there all along.
    pScene->SetSkyBoxColor(GFXColor(0x01020304u));
    pScene->Clear();
    EXPECT_EQ(pScene->GetBackgroundTexture(), nullptr);
    EXPECT_EQ(pScene->GetSkyBoxTexture(Scene::kSkyBoxPositiveX), nullptr);
    EXPECT_EQ(pScene->GetSkyBoxColor().iRGBA, 0x7F7F7FFFu);
    EXPECT_EQ(sky->GetRefCount(), 1u);
    EXPECT_EQ(back->GetRefCount(), 1u);
    EXPECT_EQ(pixels->GetRefCount(), 1u);
}

// The scene's own resources come in their order, each name once, filtered by type and by the
// modified flag; a second search appends nothing.
TEST_F(SceneReferenceSearchesTest, SceneLevelResources) {
    Resource* sky = Texture("Sky");
    pScene->SetBackgroundPixelMap(Texture("Pixels", Resource::kTypePixelMap));
    pScene->SetBackgroundTexture(Texture("Back", Resource::kTypeTexture, true));
    for (u32 face = 0; face < Scene::kSkyBoxFaceCount; ++face)
        pScene->SetSkyBoxTexture(static_cast<Scene::SkyBoxFace>(face), sky);
    // Replaces one of the faces that the loop filled. The sky texture still sits on the other
    // faces but is expected once in the list, at the place of its first face, with "Up" after it.
    pScene->SetSkyBoxTexturePositiveY(Texture("Up"));
    pScene->SetCloudsShadowMap(Texture("Clouds"));

    ResourceRefList all;
    EXPECT_TRUE(pScene->SearchReferencedResources(Object::kTypeAll, Resource::kTypeAll, all, false, false, false));
    EXPECT_EQ(Names(all), (std::vector<std::string>{"24:Pixels", "1:Back", "1:Sky", "1:Up", "1:Clouds"}));
    // The result tells whether the search added something. All five names are in the list already,
    // so it is false and the count stays at 5.
    EXPECT_FALSE(pScene->SearchReferencedResources(Object::kTypeAll, Resource::kTypeAll, all, false, false, false));
    EXPECT_EQ(all.GetCount(), 5u);

    ResourceRefList pixelMaps;
    EXPECT_TRUE(
        pScene->SearchReferencedResources(Object::kTypeAll, Resource::kTypePixelMap, pixelMaps, false, false, false));
    EXPECT_EQ(Names(pixelMaps), std::vector<std::string>{"24:Pixels"});
    ResourceRefList modified;
    // The fourth argument limits the search to modified resources, and "Back" is the one created
    // with that flag.
    EXPECT_TRUE(pScene->SearchReferencedResources(Object::kTypeAll, Resource::kTypeAll, modified, true, false, false));
    EXPECT_EQ(Names(modified), std::vector<std::string>{"1:Back"});

    // The filters examine every entry, also those the array held before; unnamed ones stay.
    ResourceRefList filtered;
    // Neither of these entries comes from the scene. The unnamed one passes the filter, and
    // "SKYLINE" passes because the last argument, false, makes the comparison ignore case.
    filtered.Add(ResourceRef(9, String()));
    filtered.Add(ResourceRef(9, String("SKYLINE")));
    EXPECT_TRUE(pScene->SearchReferencedResourcesWitchNameBeginsWith(Object::kTypeAll, Resource::kTypeAll,
                                                                     String("sky"), filtered, false));
    EXPECT_EQ(Names(filtered), (std::vector<std::string>{"9:", "9:SKYLINE", "1:Sky"}));
    ResourceRefList contains;
    EXPECT_TRUE(pScene->SearchReferencedResourcesWitchNameContains(Object::kTypeAll, Resource::kTypeAll, String("ou"),
                                                                   contains, true));
    EXPECT_EQ(Names(contains), std::vector<std::string>{"1:Clouds"});
    ResourceRefList exact;
    EXPECT_TRUE(pScene->SearchReferencedResourcesWitchNameContains(Object::kTypeAll, Resource::kTypeAll,
                                                                   String("Clouds"), exact, true));
    EXPECT_EQ(Names(exact), std::vector<std::string>{"1:Clouds"});
    ResourceRefList empty;
    // With an empty search text the result is false although the list receives all five resources,
    // so a caller cannot take false to mean an empty list.
    EXPECT_FALSE(pScene->SearchReferencedResourcesWitchNameContains(Object::kTypeAll, Resource::kTypeAll, String(),
                                                                    empty, true));
    EXPECT_EQ(empty.GetCount(), 5u);
}

// Model name filters: a lower-case prefix keeps names in any case and the unnamed model, and
// removes neighbouring misses both.
TEST_F(SceneReferenceSearchesTest, ModelNameFilters) {
    AddModelObject("TreeA");
    // "Rock" and "Bush" stand next to each other on purpose: a loop that removes an entry and then
    // steps on would pass over the second one.
    AddModelObject("Rock");
    AddModelObject("Bush");
    AddModelObject("treeB");
    AddModelObject("");
    Array<ObjectModel*, 0> models;
    EXPECT_TRUE(pScene->SearchReferencedObjectModels(Object::kTypeAll, models, false));
    EXPECT_EQ(models.GetCount(), 5u);
    Array<ObjectModel*, 0> trees;
    EXPECT_TRUE(
        pScene->SearchReferencedObjectModelsWitchNameBeginsWith(Object::kTypeAll, String("tree"), trees, false));
    EXPECT_EQ(Names(trees), (std::vector<std::string>{"TreeA", "treeB", ""}));
    Array<ObjectModel*, 0> caseSensitive;
    // The text "ree" is in lower case in both tree names, so the case-sensitive search finds both.
    // The unnamed model is kept here as well.
    EXPECT_TRUE(
        pScene->SearchReferencedObjectModelsWitchNameContains(Object::kTypeAll, String("ree"), caseSensitive, true));
    EXPECT_EQ(Names(caseSensitive), (std::vector<std::string>{"TreeA", "treeB", ""}));
    Array<ObjectModel*, 0> none;
    EXPECT_FALSE(pScene->SearchReferencedObjectModels(Object::kTypeAll, none, true));
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(SceneReferenceSearchesTest, CreateObjectModel) {
    EXPECT_EQ(pScene->CreateObjectModel(), nullptr);
    EXPECT_TRUE(HasWarning("Cannot create an empty object model"));

    AddModelObject("Tree");
    EXPECT_EQ(pScene->CreateObjectModel(), nullptr);
    EXPECT_TRUE(HasWarning("Cannot create an object model for an object that already have one"));
    // Takes away the object with a model, so that the next case starts from a single plain object.
    pScene->RemoveAllObjects();

    Object* single = pScene->CreateObject(Object::kTypeLight);
    ObjectModel* own = pScene->CreateObjectModel();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(single->GetModel(), own);
    // One reference belongs to the caller, who releases it below, and one to the object that now
    // uses the model.
    EXPECT_EQ(own->GetRefCount(), 2u);
    own->Release();

    pScene->CreateObject(0);
    // The scene now holds three objects, one of them flagged temporary. The group model takes two
    // as sub-objects, and the scene counts one object afterwards.
    pScene->CreateObject(0)->SetFlags(Object::kFlagTemporary);
    ObjectModel* group = pScene->CreateObjectModel();
    ASSERT_NE(group, nullptr);
    // Stops the test here if the default object has no group attributes, since the next line reads
    // through that pointer.
    ASSERT_NE(group->GetDefaultObject()->GetGroupAttributes(), nullptr);
    EXPECT_EQ(group->GetDefaultObject()->GetGroupAttributes()->GetSubObjectCount(), 2u);
    EXPECT_EQ(pScene->GetObjectCount(), 1u);
    group->Release();
}

}  // namespace
