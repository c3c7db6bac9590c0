// The capability record of the graphics device: what the hardware and its driver offer, filled
// once by the back end when the device initialises and read by every path that can choose.
#pragma once

#include <cstddef>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXDeviceCaps {
    enum Vendor : u32 {
        kVendorUnknown = 0,
        kVendorApple = 1,
        kVendorATI = 2,
        kVendorSoftware = 3,
        kVendorIntel = 4,
        kVendorMatrox = 5,
        kVendorMicrosoft = 6,
        kVendorNVIDIA = 7,
        kVendorS3 = 8,
        kVendorSiS = 9,
        kVendorImagination = 10
    };

    u32 iDetected;
    u32 iVendor;
    // 11 to 31 for GL 1.1 to 3.1, 32 for any later version.
    u32 iVersion;
    u32 iMaxTextureUnits;
    u32 iReserved0;
    u32 iMaxTextureSize;
    u32 iMaxRectangleTextureSize;
    u32 iMaxVolumeTextureSize;
    u32 iMaxCubeMapSize;
    u32 iMaxPointSize;
    float fMinLineWidth;
    float fMaxLineWidth;
    u32 iMaxHardwareLights;
    u32 iMaxElementsVertices;
    u32 iMaxElementsIndices;
    u32 iMaxDrawBuffers;
    u32 iConstant16;
    u32 iVPMaxInstructions;
    u32 iVPMaxTemporaries;
    u32 iVPMaxParameters;
    u32 iVPMaxLocalParameters;
    u32 iVPMaxEnvParameters;
    u32 iVPMaxAddressRegisters;
    u32 iVPMaxAttributes;
    u32 iFPMaxInstructions;
    u32 iFPMaxTexInstructions;
    u32 iFPMaxTexIndirections;
    u32 iFPMaxALUInstructions;
    u32 iFPMaxTemporaries;
    u32 iFPMaxParameters;
    u32 iFPMaxLocalParameters;
    u32 iFPMaxEnvParameters;
    u32 iFPMaxAttributes;
    u32 iFPMaxTextureCoords;
    u32 iFPMaxImageUnits;
    u32 iMaxAnisotropy;
    float fMaxMipmapBias;
    u32 iReserved1;
    u32 i16BitColorTextureFormat;
    u32 i24BitColorTextureFormat;
    u32 i32BitColorTextureFormat;

    // Flags, 0 or 1. Those named bFlagNN (NN their position, from 1) have a meaning only on other
    // platforms' back ends; this one sets them to fixed values.
    u8 bBaseDrawing;
    u8 bMultitexturing;
    u8 bStaticHardwareVertexBuffers;
    u8 bStaticHardwareIndexBuffers;
    u8 bDynamicHardwareVertexBuffers;
    u8 bDynamicHardwareIndexBuffers;
    u8 bDXTTextures;
    u8 bPVRTCTextures;
    u8 bETCTextures;
    u8 bATCTextures;
    u8 bFlag11;
    u8 bBGRAPackedPixels;
    u8 bPixelFormat13;
    u8 bPixelFormat14;
    u8 bPixelFormat15;
    u8 bFlag16;
    u8 bFlag17;
    u8 bEdgeClamping;
    u8 bBorderClamping;
    u8 bMirroredRepeat;
    u8 bBorderColor;
    u8 bMipmapBias;
    u8 bMipmapGeneration;
    // Projector passes can be drawn.
    u8 bProjectors;
    u8 bTextureEnvAdd;
    u8 bTextureEnvCombine;
    u8 bTextureEnvModulate2x;
    u8 bTextureEnvCrossbar;
    u8 bBumpEnvironment;
    u8 bAnisotropicFiltering;
    u8 bTexture31;
    u8 bTexture32;
    u8 bVolumeTextures;
    u8 bCubeMaps;
    u8 bRectangleTextures;
    u8 bFlag36;
    u8 bNonPowerOfTwoTextures;
    u8 bFlag38;
    u8 bFlag39;
    u8 bDepthTextures;
    u8 bFlag41;
    u8 bShadowComparison;
    u8 bFlag43;
    u8 bFlag44;
    u8 bFlag45;
    u8 bMultisampling;
    u8 bSwapIntervalControl;
    u8 bVertexPrograms;
    u8 bFragmentPrograms;
    u8 bFragmentProgramShadow;
    u8 bFrameBufferObjects;
    u8 bQuadPrimitives;
    u8 bFlag53;
    u8 bFlag54;
    u8 bFlag55;
    u8 bFlag56;
    u8 bFlag57;
    u8 bFlag58;
    u8 bRangedDrawing;
    u8 bPixelBufferObjects;
    u8 bOcclusionQueries;
    u8 bProgramParameterArrays;
    u8 bFlag63;
    u8 bMultipleDrawBuffers;
    u8 bSeparateBlendFunctions;
    u8 bFlag66;
    u8 bFlag67;
    u8 bFlag68;
    u8 bFlag69;
    // Required by the depth and velocity blur and soft particle effects.
    u8 bFlag70;
    u8 bDynamicBufferAppend;
    u8 bFlag72;
    u8 bFlag73;
    u8 bFlag74;
    u8 bHardwareRendering;
    u8 bFlag76;
    u8 bSuspendSupport;
    u8 bFlag78;
    u8 bFlag79;
    u8 bFlag80;
    u8 bFlag81;
    u8 bAlternativeVertexFormats;
    u8 bFlag83;
    u8 bCPUSkinning;
    u8 bFlag85;
    u8 bAlternativeColorByteOrder;
    u8 bFlag87;
    u8 bFlag88;
    u8 bLinkedProgramsRequired;
    u8 bLinkedProgramsSupported;
    u8 bLongProgramReload;
    u8 bFlag92;
    u8 bFlag93;
    u8 bFlag94;
    u8 bOriginAtTop;
    u8 bFlag96;
    u8 bFlag97;
    u8 bFlag98;
    u8 bFlag99;
    u8 bFlag100;
    u8 bFlag101;
    // Roles the renderer reads that the positional flags above leave unnamed; every back end sets
    // them itself.
    // Mesh instances are drawn from their interleaved runtime vertex buffers.
    u8 bInterleavedRuntimeVertexBuffers;
    // The opaque queue is ordered by material before distance, which keeps batches long where
    // overdraw costs little.
    u8 bSortByMaterial;
    // Frame buffer objects can render into a depth texture alone, without a colour texture.
    u8 bDepthOnlyRenderToTexture;
    // Each shadow source draws into shadow buffers of its own instead of reusing the first ones.
    u8 bSeparateShadowBuffers;
    // The depth bias shadow maps start with.
    float fDefaultShadowDepthBias;
    // A transparent z-shell material may first lay down its nearest depth with colour writes off.
    u8 bZShellPrePass;
    // A single full-screen effect may have the frame drawn straight into its frame buffer rather
    // than copying the window, where that is cheaper.
    u8 bDirectFramebufferRendering;
    // The device rebuilds its objects when the platform reports a lost graphics context.
    u8 bGraphicContextLoss;

    u8 iRedBits;
    u8 iGreenBits;
    u8 iBlueBits;
    u8 iAlphaBits;
    u8 iDepthBits;
    u8 iStencilBits;
    char szDeviceName[64];
    char szDriverName[64];
    u8 iReserved2;
};

static_assert(offsetof(GFXDeviceCaps, bFlag101) - offsetof(GFXDeviceCaps, bBaseDrawing) == 100,
              "the capability record holds 101 flags");

}  // namespace EngineCore
}  // namespace Velmora
