// What the driver was last given of the state that a context sends without dirty bits: the
// matrices and the matrix mode, the current colour, the ambient and diffuse material, the light
// model and the lights, each texture unit's binding, enabled target, environment and texture
// parameters, and the bindings of the draws (programs, buffers, client arrays). An
// application sends such state only when it differs from this record; a part that is not known is
// sent whatever it holds. The record is forgotten wherever the driver's state may have changed
// behind the context.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXSentBindings.h"

namespace Velmora {
namespace EngineCore {

struct GFXSentState {
    // A value that no driver enumerant or name takes: the part is not known.
    static constexpr u32 kUnknown = 0xFFFFFFFFu;
    static constexpr u32 kLightCount = 8;
    static constexpr u32 kUnitCount = 8;

    struct Light {
        // 1 enabled, 0 disabled, or kUnknown.
        u32 eEnabled;
        bool bDiffuse;
        float aDiffuse[4];
        // Valid only under the model-view matrix it was sent with: loading another one forgets it.
        bool bPosition;
        float aPosition[4];
        // The ambient, specular and attenuation terms sent without a vertex program.
        bool bFixedTerms;
        float fAttenuation;
    };

    // The parameters of the texture object a unit binds, in the order they are sent.
    enum Parameter : u32 { kWrapS, kWrapT, kMinFilter, kMagFilter, kMaxAnisotropy, kDepthCompare, kParameterCount };

    struct Unit {
        // The target and name of the last bind, or kUnknown.
        u32 eTarget;
        u32 iName;
        // The one target enabled on the unit, 0 for none, or kUnknown.
        u32 eEnabledTarget;
        u32 eEnvMode;
        bool bEnvColor;
        GFXColor cEnvColor;
        // Of the texture of the last bind; kUnknown each until sent.
        u32 aParameters[kParameterCount];

        void ForgetParameters() {
            for (u32& parameter : aParameters) parameter = kUnknown;
        }
    };

    // The matrix stack that matrix calls change, or kUnknown.
    u32 eMatrixMode;
    bool bProjection;
    Matrix44 mProjection;
    bool bModelView;
    Matrix44 mView;
    Matrix44 mModel;
    bool bCurrentColor;
    GFXColor cCurrentColor;
    bool bAmbient;
    GFXColor cAmbient;
    bool bLightModel;
    Light aLights[kLightCount];
    // The active texture unit, or kUnknown.
    u32 iActiveUnit;
    Unit aUnits[kUnitCount];
    GFXSentBindings oBindings;

    void Forget() {
        eMatrixMode = kUnknown;
        oBindings.Forget();
        bProjection = bModelView = bCurrentColor = bAmbient = bLightModel = false;
        for (Light& light : aLights) {
            light.eEnabled = kUnknown;
            light.bDiffuse = light.bPosition = light.bFixedTerms = false;
        }
        ForgetTextureUnits();
    }
    void ForgetTextureUnits() {
        iActiveUnit = kUnknown;
        for (Unit& unit : aUnits) {
            unit.eTarget = unit.iName = unit.eEnabledTarget = unit.eEnvMode = kUnknown;
            unit.bEnvColor = false;
            unit.ForgetParameters();
        }
    }
    // Light positions go through the model-view matrix when they are sent.
    void ForgetLightPositions() {
        for (Light& light : aLights) light.bPosition = false;
    }
};

}  // namespace EngineCore
}  // namespace Velmora
