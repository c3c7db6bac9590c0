// A script harness for the "sfx" package's tests: the object fixture's scene with the sfx package
// exposed and both twins bound (PackageTwins), a particle system "Sparks" of the factory, and three
// objects: "fx", an sfx object at the origin with two emitters of Sparks; "turned", an sfx object
// at (5, 0, 0) turned a quarter turn about Y (its Z axis along the world's X axis) with one; and
// "plain", an object without the sfx attribute. Scripts get r6 ( ... ), which rounds numbers to
// millionths, and held ( sName, nIndex ), which gives what an emitter holds: the stored speed
// (factor x 8), rotation x, y, z, w, position x, y, z and the state flags.
#pragma once

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"

namespace Velmora {
namespace Test {

class SfxScriptFixture : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(EngineCore::AIScriptAPI_Sfx::oInstance);
        pSparks = static_cast<EngineCore::GFXParticleSystem*>(
            EngineCore::Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(
                EngineCore::Resource::kTypeParticleSystem, EngineCore::String("Sparks")));
        ASSERT_NE(pSparks, nullptr);
        pSparks->SetSystemUseSynchronousUpdate(true);
        pFx = Add("fx", EngineCore::Object::kTypeSfx);
        pTurned = Add("turned", EngineCore::Object::kTypeSfx);
        Add("plain");
        pTurned->GetTransform().SetTranslation(EngineCore::Vector3(5.0f, 0.0f, 0.0f), EngineCore::kGlobalSpace);
        pTurned->GetTransform().SetRotation(EngineCore::Quaternion(0.0f, -0.70710677f, 0.0f, 0.70710677f),
                                            EngineCore::kGlobalSpace);
        ResetEmitters();
        SetGlobalFunction("held", PushHeld);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"sfx"})));
        ASSERT_TRUE(
            RunCommand("function r6 ( ... )\n"
                       " local t = { ... }\n"
                       " for i = 1, select ( '#', ... ) do if type ( t[i] ) == 'number' then\n"
                       "  local f = t[i] * 1000000 + 0.5 t[i] = ( f - f % 1 ) / 1000000 end end\n"
                       " return unpack ( t, 1, select ( '#', ... ) )\n"
                       "end"));
    }
    void TearDown() override {
        if (pSparks) pSparks->Release();
        pSparks = nullptr;
        ObjectScriptFixture::TearDown();
    }

    static EngineCore::ObjectSfxAttributes* SfxOf(EngineCore::Object* object) {
        return static_cast<EngineCore::ObjectSfxAttributes*>(object->GetAttributes(EngineCore::Object::kTypeSfx));
    }
    // Fresh emitters: two on fx, one on turned.
    void ResetEmitters() {
        SfxOf(pFx)->DestroyAllParticleEmitters();
        SfxOf(pTurned)->DestroyAllParticleEmitters();
        ASSERT_NE(SfxOf(pFx)->CreateParticleEmitter(pSparks), nullptr);
        ASSERT_NE(SfxOf(pFx)->CreateParticleEmitter(pSparks), nullptr);
        ASSERT_NE(SfxOf(pTurned)->CreateParticleEmitter(pSparks), nullptr);
    }
    // Runs statements with the locals S (the sfx package of the twins named), fx, turned and plain.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, fx, turned, plain = twins.sfx, obj ( 'fx' ), obj ( 'turned' ), obj ( 'plain' ) " +
                   statements);
    }

    EngineCore::GFXParticleSystem* pSparks = nullptr;
    EngineCore::Object* pFx = nullptr;
    EngineCore::Object* pTurned = nullptr;

private:
    static int PushHeld(lua_State* state) {
        EngineCore::Object* object = EngineCore::ReadObjectArgument(state, 1);
        const EngineCore::GFXParticleSystemInstance* emitter =
            EngineCore::AIScriptAPISfx::GetParticleEmitter(object, EngineCore::ReadIntegerArgument(state, 2));
        if (!emitter) return 0;
        const EngineCore::Quaternion& q = emitter->GetOrientation();
        const EngineCore::Vector3& p = emitter->GetPosition();
        for (const float value : {emitter->GetInitialSpeedFactor(), q.x, q.y, q.z, q.w, p.x, p.y, p.z})
            lua_pushnumber(state, value);
        lua_pushnumber(state, emitter->GetStateFlags());
        return 9;
    }
};

}  // namespace Test
}  // namespace Velmora
