// The window, full-screen and renderer settings of the client, as the user and the host set them.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::s16;
using EngineCore::u16;
using EngineCore::u32;
using EngineCore::u8;

// A plain record: the options manager reads and writes the fields, and derives what callers see.
struct GraphicOptions {
    // 0 software renderer, 1 fail-safe renderer, 2 full renderer.
    enum eRender : int { kRenderSoftware = 0, kRenderFailsafe = 1, kRenderFull = 2 };
    // 0 defers to the application's level, 1 no antialiasing, 2 two samples, 3 four samples.
    enum eAA : int { kAANotSet = 0, kAANone = 1, kAA2x = 2, kAA4x = 3 };
    // For shadows and post-render effects 0 is on and 1 off; reflections only keep the value.
    enum eShadow : int { kShadowOn = 0, kShadowOff = 1 };
    enum ePostRE : int { kPostREOn = 0, kPostREOff = 1 };
    enum eReflection : int { kReflectionOn = 0, kReflectionOff = 1 };

    s16 iPosX = 0;
    s16 iPosY = 0;
    u16 iWidth = 0;
    u16 iHeight = 0;
    // 0 stands for the display's own size.
    u16 iFullWidth = 0;
    u16 iFullHeight = 0;
    // 0, 1, 2 or 3 quarter turns.
    int iViewportRotation = 0;
    u8 bFullScreen = 0;
    u8 bAllowFullScreen = 1;
    u8 bForceFailsafe = 0;
    u8 bForceSoftRender = 0;
    u8 bAllowExperimentalRenderer = 0;
    int eRenderLevel = kRenderFull;
    // The user's levels; 0 defers to the application's.
    int eAALevel = kAANotSet;
    int eShadowLevel = kShadowOn;
    int ePostRELevel = kPostREOn;
    int eReflectLevel = kReflectionOn;
    // The application's levels; an antialiasing level of -1 asks for none, for the sake of the
    // depth-based post-render effects.
    s16 iAppAALevel = kAANone;
    int eAppShadowLevel = kShadowOn;
    int eAppPostRELevel = kPostREOn;
    int eAppReflectLevel = kReflectionOn;
    // Red, green, blue, alpha from the high byte down.
    u32 iClearColor = 0x000000FFu;
    // Each size usable for OpenGL on the main display once, and the display's current size (all 0
    // when unknown).
    EngineCore::Array<EngineCore::GFXDevice::DisplayMode, 0> aDisplayModes;
    EngineCore::GFXDevice::DisplayMode oCurrentDisplayMode = {0, 0, 0};
};

}  // namespace ClientCore
}  // namespace Velmora
