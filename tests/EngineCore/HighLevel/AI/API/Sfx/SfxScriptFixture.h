// A script harness for the "sfx" package's tests: the object fixture's scene with the sfx package
// exposed and both twins bound (PackageTwins), a particle system "Sparks" and a polygon trail
// "Wake" (starting on its own) of the factory, and three objects: "fx", an sfx object at the origin
// with two emitters of Sparks and one trail of Wake; "turned", an sfx object at (5, 0, 0) turned a
// quarter turn about Y (its Z axis along the world's X axis) with one emitter and one trail; and
// "plain", an object without the sfx attribute. Scripts get r6 ( ... ), which rounds numbers to
// millionths; held ( hObject, nIndex ), which gives what an emitter holds: the stored speed
// (factor x 8), rotation x, y, z, w, position x, y, z and the state flags; attached ( hObject ),
// each emitter's field count, then whether every emitter holds the first one's fields in the same
// order; trailHeld ( hObject, nIndex ), a trail's state flags, segment count, the newest segment's
// closed flag (nil without segments) and its two anchors; and step ( hObject ), one 0.05 s frame of
// the object's effects. The native twin of the trail opacity rows, which the native table does not
// offer, calls their bindings by name.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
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
        pWake = static_cast<EngineCore::GFXPolygonTrail*>(
            EngineCore::Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(
                EngineCore::Resource::kTypeTrail, EngineCore::String("Wake")));
        ASSERT_NE(pWake, nullptr);
        pWake->SetUseAutoStart(true);
        pFx = Add("fx", EngineCore::Object::kTypeSfx);
        pTurned = Add("turned", EngineCore::Object::kTypeSfx);
        Add("plain");
        pTurned->GetTransform().SetTranslation(EngineCore::Vector3(5.0f, 0.0f, 0.0f), EngineCore::kGlobalSpace);
        pTurned->GetTransform().SetRotation(EngineCore::Quaternion(0.0f, -0.70710677f, 0.0f, 0.70710677f),
                                            EngineCore::kGlobalSpace);
        ResetEmitters();
        SetGlobalFunction("held", PushHeld);
        SetGlobalFunction("attached", PushAttached);
        SetGlobalFunction("trailHeld", PushTrailHeld);
        SetGlobalFunction("step", RunStep);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"sfx"})));
        SetGlobalFunction("nativeSetTrailOpacityAt", CallByName<EngineCore::KVEX_AIScriptAPI_sfx_setTrailOpacityAt>);
        SetGlobalFunction("nativeGetTrailOpacityAt", CallByName<EngineCore::KVEX_AIScriptAPI_sfx_getTrailOpacityAt>);
        ASSERT_TRUE(
            RunCommand("nativeTwins.sfx = setmetatable ( { setTrailOpacityAt = nativeSetTrailOpacityAt,"
                       " getTrailOpacityAt = nativeGetTrailOpacityAt }, { __index = nativeTwins.sfx } )"));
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
        if (pWake) pWake->Release();
        pWake = nullptr;
        ObjectScriptFixture::TearDown();
    }

    static EngineCore::ObjectSfxAttributes* SfxOf(EngineCore::Object* object) {
        return static_cast<EngineCore::ObjectSfxAttributes*>(object->GetAttributes(EngineCore::Object::kTypeSfx));
    }
    // Fresh emitters and trails and no fields: two emitters on fx, one on turned, a trail on each.
    void ResetEmitters() {
        for (EngineCore::Object* object : {pFx, pTurned}) {
            EngineCore::ObjectSfxAttributes* sfx = SfxOf(object);
            sfx->RemoveAllParticleAttractorFields();
            sfx->RemoveAllParticleVortexFields();
            sfx->RemoveAllParticleTurbulenceFields();
            sfx->DestroyAllParticleEmitters();
            sfx->DestroyAllPolygonTrails();
            ASSERT_NE(sfx->CreateParticleEmitter(pSparks), nullptr);
            ASSERT_NE(sfx->CreatePolygonTrail(pWake), nullptr);
        }
        ASSERT_NE(SfxOf(pFx)->CreateParticleEmitter(pSparks), nullptr);
    }
    // Runs statements with the locals S (the sfx package of the twins named), fx, turned and plain.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, fx, turned, plain = twins.sfx, obj ( 'fx' ), obj ( 'turned' ), obj ( 'plain' ) " +
                   statements);
    }

    EngineCore::GFXParticleSystem* pSparks = nullptr;
    EngineCore::GFXPolygonTrail* pWake = nullptr;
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
    static int PushAttached(lua_State* state) {
        const EngineCore::ObjectSfxAttributes* sfx =
            EngineCore::AIScriptAPISfx::GetSfxAttributes(EngineCore::ReadObjectArgument(state, 1));
        if (!sfx) return 0;
        const EngineCore::u32 count = sfx->GetParticleEmitterCount();
        bool same = true;
        for (EngineCore::u32 e = 0; e < count; ++e) {
            const EngineCore::GFXParticleSystemInstance* emitter = sfx->GetParticleEmitterAt(e);
            const EngineCore::GFXParticleSystemInstance* first = sfx->GetParticleEmitterAt(0);
            lua_pushnumber(state, emitter->GetFieldCount());
            same = same && emitter->GetFieldCount() == first->GetFieldCount();
            for (EngineCore::u32 f = 0; same && f < emitter->GetFieldCount(); ++f)
                same = emitter->GetFieldAt(f) == first->GetFieldAt(f);
        }
        lua_pushboolean(state, same);
        return static_cast<int>(count) + 1;
    }
    static int PushTrailHeld(lua_State* state) {
        const EngineCore::GFXPolygonTrailInstance* trail = EngineCore::AIScriptAPISfx::GetTrail(
            EngineCore::ReadObjectArgument(state, 1), EngineCore::ReadIntegerArgument(state, 2));
        if (!trail) return 0;
        lua_pushnumber(state, trail->GetStateFlags());
        lua_pushnumber(state, trail->GetSegmentCount());
        if (trail->GetSegmentCount() != 0)
            lua_pushnumber(state,
                           trail->GetSegment(static_cast<EngineCore::u16>(trail->GetSegmentCount() - 1)).iClosed);
        else
            lua_pushnil(state);
        for (const EngineCore::Vector3& v : {trail->GetAnchor0(), trail->GetAnchor1()})
            for (const float value : {v.x, v.y, v.z}) lua_pushnumber(state, value);
        return 9;
    }
    static int RunStep(lua_State* state) {
        if (EngineCore::ObjectSfxAttributes* sfx =
                EngineCore::AIScriptAPISfx::GetSfxAttributes(EngineCore::ReadObjectArgument(state, 1)))
            sfx->OnObjectRunOneFrame(0.05f);
        return 0;
    }
    // Calls a native binding with the Lua arguments (handles, numbers, nil), pushing its results.
    template <int (*Native)(int, const KVEX::AIVariable*, KVEX::AIVariable*)>
    static int CallByName(lua_State* state) {
        KVEX::AIVariable args[8] = {};
        KVEX::AIVariable results[3] = {};
        const int argc = lua_gettop(state) < 8 ? lua_gettop(state) : 8;
        for (int i = 0; i < argc; ++i) {
            if (lua_islightuserdata(state, i + 1))
                args[i].SetHandleValue(
                    static_cast<EngineCore::u32>(reinterpret_cast<uintptr_t>(lua_touserdata(state, i + 1))));
            else if (lua_isnumber(state, i + 1))
                args[i].SetNumberValue(static_cast<float>(lua_tonumber(state, i + 1)));
            else
                args[i].SetNilValue();
        }
        const int count = Native(argc, args, results);
        for (int i = 0; i < count; ++i) {
            if (results[i].iTag == KVEX::AIVariable::kTagNumber)
                lua_pushnumber(state, results[i].fNumber);
            else
                lua_pushnil(state);
        }
        return count;
    }
};

}  // namespace Test
}  // namespace Velmora
