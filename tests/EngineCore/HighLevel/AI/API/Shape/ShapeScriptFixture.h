// A script harness for the "shape" package's tests: the object fixture's scene with the shape
// package exposed and kindOf ( h ) giving a handle's kind, a test-made mesh "Crate" of two
// subsets (30 indices over 12 vertices, then 10 unindexed vertices), materials of the factory by
// name, and statements run through either twin with r3 ( ... ) rounding numbers to thousandths.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"

namespace Velmora {
namespace Test {

class ShapeScriptFixture : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(EngineCore::AIScriptAPI_Shape::oInstance);
        SetGlobalFunction("kindOf", PushHandleKind);
        pCrate = static_cast<EngineCore::GFXMesh*>(
            Factory()->CreatePersistantResource(EngineCore::Resource::kTypeMesh, EngineCore::String("Crate")));
        ASSERT_NE(pCrate, nullptr);
        AddSubset(pCrate, 12, 30);
        AddSubset(pCrate, 10, 0);
    }
    void TearDown() override {
        for (EngineCore::Resource* resource : aHeld) resource->Release();
        aHeld.clear();
        if (pCrate) pCrate->Release();
        ObjectScriptFixture::TearDown();
    }

    // Binds the shape package's twins (PackageTwins) and defines r3 ( ... ): its values with the
    // numbers rounded to three decimals.
    void BindTwins() {
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"shape"})));
        ASSERT_TRUE(RunCommand("function r3 ( ... )\n"
                               " local t = { ... }\n"
                               " for i = 1, select ( '#', ... ) do if type ( t[i] ) == 'number' then\n"
                               "  local f = t[i] * 1000 + 0.5 t[i] = ( f - f % 1 ) / 1000 end end\n"
                               " return unpack ( t, 1, select ( '#', ... ) )\n"
                               "end"));
    }
    // The statements run with twins set to one of PackageTwins::kTwins, after the prelude (which
    // declares the locals they use); their trace.
    std::string RunThroughTwins(const char* twins, const std::string& prelude, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run(prelude + " " + statements);
    }

    static EngineCore::ResourceFactory* Factory() { return EngineCore::Kernel::GetInstance()->GetResourceFactory(); }

    // A new subset of vertices points along x (the first ones repeated by the indices when
    // indexCount is not 0).
    static void AddSubset(EngineCore::GFXMesh* mesh, EngineCore::u32 vertexCount, EngineCore::u32 indexCount) {
        using VB = EngineCore::GFXVertexBuffer;
        using IB = EngineCore::GFXIndexBuffer;
        EngineCore::GFXMeshSubset* subset = mesh->CreateSubset();
        VB* vertices = nullptr;
        ASSERT_TRUE(VB::Create(VB::kFormatPositionNormalTex, VB::kUsageStatic, 0, vertexCount, &vertices));
        if (vertices->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone)) {
            for (EngineCore::u32 v = 0; v < vertexCount; ++v) {
                float* p = vertices->GetLockedComponent<float>(VB::kPosition, v);
                p[0] = static_cast<float>(v);
                p[1] = static_cast<float>(v % 3);
                p[2] = 0.0f;
            }
            vertices->Unlock();
        }
        subset->SetVB(vertices);
        vertices->Release();
        if (indexCount == 0) return;
        IB* indices = nullptr;
        ASSERT_TRUE(IB::Create(2, IB::kUsageStatic, 0, indexCount, &indices));
        if (indices->Lock(IB::kLockWrite, 0, 0, IB::kLockOptionNone)) {
            for (EngineCore::u32 i = 0; i < indexCount; ++i) indices->SetLockedIndex(i, i % vertexCount);
            indices->Unlock();
        }
        subset->SetIB(indices);
        indices->Release();
    }

    // A named material of the factory, held to the end of the test.
    EngineCore::GFXMaterial* Material(const char* name) {
        auto* material = static_cast<EngineCore::GFXMaterial*>(
            Factory()->CreatePersistantResource(EngineCore::Resource::kTypeMaterial, EngineCore::String(name)));
        if (material) aHeld.push_back(material);
        return material;
    }
    // A named resource of the type, held to the end of the test.
    template <typename T>
    T* Held(EngineCore::Resource::Type type, const char* name) {
        EngineCore::Resource* resource = Factory()->CreatePersistantResource(type, EngineCore::String(name));
        if (resource) aHeld.push_back(resource);
        return static_cast<T*>(resource);
    }

    // A shape object of the scene, scripts' obj ( name ), showing the mesh (none for null).
    EngineCore::Object* AddShape(const std::string& name, EngineCore::GFXMesh* mesh) {
        EngineCore::Object* object = Add(name, EngineCore::Object::kTypeShape);
        auto* shape =
            static_cast<EngineCore::ObjectShapeAttributes*>(object->GetAttributes(EngineCore::Object::kTypeShape));
        shape->CreateMeshInstance(mesh);
        return object;
    }
    static EngineCore::GFXMeshInstance* InstanceOf(EngineCore::Object* object) {
        return static_cast<EngineCore::ObjectShapeAttributes*>(object->GetAttributes(EngineCore::Object::kTypeShape))
            ->GetMeshInstance();
    }

    EngineCore::GFXMesh* pCrate = nullptr;
    std::vector<EngineCore::Resource*> aHeld;

private:
    // kindOf ( h ): the kind of a handle's entry (owner bit included), nil for none.
    static int PushHandleKind(lua_State* state) {
        const EngineCore::Handle* entry = EngineCore::ReadHandleEntry(state, 1);
        if (entry)
            lua_pushnumber(state, entry->iKind);
        else
            lua_pushnil(state);
        return 1;
    }
};

}  // namespace Test
}  // namespace Velmora
