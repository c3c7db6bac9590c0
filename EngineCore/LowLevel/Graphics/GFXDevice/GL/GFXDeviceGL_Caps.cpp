// Capability detection of the OpenGL back end.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace EngineCore {

// Asks the current GL context what it can do and writes the answer into a GFXDeviceCaps. Vendor
// and version strings choose a starting set of flags; on the hardware path, extension tests then
// only clear flags, and missing entry points or zero limits clear more. Numeric limits are read
// once the flags they depend on are known, and the program and query checks run in a fixed order
// because each uses flags the previous one settled. The result is logged at the end.
const char* const kGFXSoftwareRendererVendor = "Reference Rasterizer";

namespace {

const char* const kCapsDashes = "--------------------------------------------";
// Zero means the detected vendor decides. Another value replaces it only for the gates on
// occlusion queries and CPU skinning.
u32 iVendorGateOverride = 0;

typedef GFXDeviceCaps Caps;

// Searches for each name anywhere in the string, case-sensitively, and takes the first hit in
// table order. "Imagination Technologies" holds "ati" in lower case only, so the ATI row passes it
// by and the last row matches.
u32 DetectVendor(const char* vendor) {
    if (!vendor) return Caps::kVendorUnknown;
    struct Name {
        const char* szText;
        u32 iCode;
    };
    const Name names[] = {{"NVIDIA", Caps::kVendorNVIDIA},
                          {"ATI", Caps::kVendorATI},
                          {"Intel", Caps::kVendorIntel},
                          {"Matrox", Caps::kVendorMatrox},
                          {"Apple", Caps::kVendorApple},
                          {"Microsoft", Caps::kVendorMicrosoft},
                          {kGFXSoftwareRendererVendor, Caps::kVendorSoftware},
                          {"S3", Caps::kVendorS3},
                          {"SiS", Caps::kVendorSiS},
                          {"Imagination", Caps::kVendorImagination}};
    for (const Name& name : names) {
        if (std::strstr(vendor, name.szText)) return name.iCode;
    }
    return Caps::kVendorUnknown;
}

// Compares only the first three characters, so "2.1.2" gives 21. A string outside the table, such
// as "4.6", and a null one both give 32; the caller turns 1.0 away beforehand.
u32 DetectVersion(const char* version) {
    const char* const texts[] = {"1.1", "1.2", "1.3", "1.4", "1.5", "2.0", "2.1", "3.0", "3.1"};
    const u32 codes[] = {11, 12, 13, 14, 15, 20, 21, 30, 31};
    for (u32 i = 0; i < 9; ++i) {
        if (version && std::strncmp(version, texts[i], 3) == 0) return codes[i];
    }
    return 32;
}

// Clearing the whole array first guarantees a terminator, since strncpy adds none when it cuts a
// name at 63 characters. A null source leaves an empty name.
void CopyName(char (&to)[64], const char* from) {
    std::memset(to, 0, sizeof(to));
    if (from) std::strncpy(to, from, sizeof(to) - 1);
}

// Returns null when the entry point is not loaded, which callers have to handle.
const char* GetString(GLenum name) {
    return glDriver.glGetString ? reinterpret_cast<const char*>(glDriver.glGetString(name)) : nullptr;
}

// GL writes nothing when it rejects a name, so the initial 0 comes back for unsupported queries;
// negative answers also become 0. Callers can therefore read 0 as "not available".
u32 GetInteger(GLenum name) {
    GLint value = 0;
    if (glDriver.glGetIntegerv) glDriver.glGetIntegerv(name, &value);
    return value > 0 ? static_cast<u32>(value) : 0;
}

// Keeps 0.0 when the entry point is missing or GL rejects the name. It has room for a single
// value, so it must not be used for names that return a range.
float GetFloat(GLenum name) {
    GLfloat value = 0.0f;
    if (glDriver.glGetFloatv) glDriver.glGetFloatv(name, &value);
    return value;
}

// Calls glGetProgramivARB without a check, so callers must have found the pointer loaded. Negative
// limits become 0.
u32 GetProgramLimit(GLenum target, GLenum name) {
    GLint value = 0;
    glDriver.glGetProgramivARB(target, name, &value);
    return value > 0 ? static_cast<u32>(value) : 0;
}

u32 Min(u32 a, u32 b) { return a < b ? a : b; }

// Whether the context lists the extension, reading the list anew as every test does; logs the
// outcome in the Debug category.
bool HasExtension(const char* name) {
    const char* listed = GetString(GL_EXTENSIONS);
    if (listed && std::strstr(listed, name)) {
        Log::MessageF(Log::kCategoryDebug, "GL Extension Found : %s", name);
        return true;
    }
    Log::WarningF(Log::kCategoryDebug, "GL Extension Not Found : %s", name);
    return false;
}

// Clears the flag when none of the alternatives is listed; each missing one is logged.
void Require(u8& flag, const char* first, const char* second = nullptr, const char* third = nullptr) {
    // The alternatives are tried in order and the first one listed ends the search, so later ones
    // are neither tested nor logged. A flag that is already 0 stays 0 even when the extension is
    // found.
    if (HasExtension(first)) return;
    if (second && HasExtension(second)) return;
    if (third && HasExtension(third)) return;
    flag = 0;
}

// Lists only what is on; the rest stays at the zero DetectCaps wrote. Programs, hardware buffers,
// frame buffer objects and bHardwareRendering are thus off, and no extension test follows on this
// path.
void SetSoftwareFlags(Caps& caps) {
    caps.bBaseDrawing = 1;
    caps.bMultitexturing = 1;
    caps.bEdgeClamping = caps.bBorderClamping = caps.bMirroredRepeat = caps.bBorderColor = 1;
    caps.bProjectors = 1;
    caps.bTextureEnvAdd = caps.bTextureEnvCombine = caps.bTextureEnvCrossbar = 1;
    caps.bTexture31 = caps.bTexture32 = 1;
    caps.bVolumeTextures = caps.bCubeMaps = 1;
    caps.bFlag43 = caps.bFlag44 = 1;
    caps.bQuadPrimitives = caps.bFlag53 = caps.bFlag54 = caps.bFlag55 = 1;
    caps.bFlag56 = caps.bFlag57 = 1;
    caps.bFlag67 = caps.bFlag68 = caps.bFlag69 = caps.bFlag70 = 1;
    caps.bDynamicBufferAppend = 1;
    caps.bFlag76 = caps.bFlag78 = caps.bFlag98 = 1;
}

// Starts from what the vendor and version allow; RunExtensionTests then takes away what the
// context does not list. With low set, the flags assigned from high start at 0, and since the
// tests never raise a flag they stay there.
void SetHardwareFlags(Caps& caps, bool low) {
    const u8 high = low ? 0 : 1;
    // The override feeds only atiOrNVIDIA; the gates that compare caps.iVendor directly still use
    // the detected vendor.
    const u32 vendor = iVendorGateOverride ? iVendorGateOverride : caps.iVendor;
    const bool atiOrNVIDIA = vendor == Caps::kVendorATI || vendor == Caps::kVendorNVIDIA;
    caps.bBaseDrawing = caps.bMultitexturing = 1;
    // ATI needs at least 1.4 here while other vendors pass at any version: ATI with 13 gives 0,
    // ATI with 14 gives 1.
    caps.bStaticHardwareVertexBuffers = caps.iVersion >= 14 || caps.iVendor != Caps::kVendorATI;
    caps.bStaticHardwareIndexBuffers = caps.bStaticHardwareVertexBuffers;
    caps.bDynamicHardwareVertexBuffers = caps.bDynamicHardwareIndexBuffers = 1;
    // S3 is the one vendor held to a version, 1.2 or later.
    caps.bDXTTextures = caps.iVersion >= 12 || caps.iVendor != Caps::kVendorS3;
    caps.bBGRAPackedPixels = caps.bPixelFormat13 = caps.bPixelFormat14 = caps.bPixelFormat15 = 1;
    caps.bFlag16 = 1;
    caps.bEdgeClamping = caps.bBorderClamping = caps.bMirroredRepeat = caps.bBorderColor = 1;
    caps.bMipmapBias = 1;
    // The version alone is not enough, as GL_SGIS_generate_mipmap must be listed as well.
    caps.bMipmapGeneration = caps.iVersion >= 14;
    caps.bProjectors = 1;
    caps.bTextureEnvAdd = caps.bTextureEnvCombine = caps.bTextureEnvCrossbar = 1;
    caps.bBumpEnvironment = caps.bAnisotropicFiltering = high;
    caps.bTexture31 = caps.bTexture32 = 1;
    caps.bVolumeTextures = caps.bCubeMaps = 1;
    caps.bRectangleTextures = caps.bDepthTextures = caps.bShadowComparison = high;
    caps.bFlag43 = caps.bFlag44 = 1;
    caps.bMultisampling = high;
    caps.bSwapIntervalControl = 1;
    caps.bVertexPrograms = caps.bFragmentPrograms = caps.bFragmentProgramShadow = high;
    caps.bFrameBufferObjects = high;
    caps.bQuadPrimitives = caps.bFlag53 = caps.bFlag54 = caps.bFlag55 = 1;
    caps.bFlag57 = 1;
    // Low level rules it out for all vendors; otherwise ATI needs 1.4, the same condition as for
    // static vertex buffers.
    caps.bRangedDrawing = !low && (caps.iVendor != Caps::kVendorATI || caps.iVersion >= 14);
    caps.bPixelBufferObjects = high;
    caps.bOcclusionQueries = !low && atiOrNVIDIA;
    caps.bProgramParameterArrays = caps.bFlag63 = high;
    caps.bMultipleDrawBuffers = caps.bSeparateBlendFunctions = 1;
    caps.bFlag67 = caps.bFlag68 = caps.bFlag69 = caps.bFlag70 = 1;
    caps.bDynamicBufferAppend = 1;
    caps.bHardwareRendering = caps.bFlag76 = caps.bFlag78 = 1;
    // On for vendors other than ATI and NVIDIA, whatever the render level.
    caps.bCPUSkinning = !atiOrNVIDIA;
    caps.bFlag98 = caps.bFlag100 = 1;
}

// Names inside one Require call are alternatives, while repeated calls on the same flag must all
// succeed. This must run after SetHardwareFlags, which would otherwise overwrite the cleared
// flags.
void RunExtensionTests(Caps& caps) {
    Require(caps.bMultitexturing, "GL_ARB_multitexture");
    Require(caps.bTextureEnvCombine, "GL_ARB_texture_env_combine", "GL_EXT_texture_env_combine");
    Require(caps.bTextureEnvAdd, "GL_ARB_texture_env_add", "GL_EXT_texture_env_add");
    Require(caps.bRangedDrawing, "GL_EXT_draw_range_elements");
    Require(caps.bEdgeClamping, "GL_EXT_texture_edge_clamp", "GL_SGIS_texture_edge_clamp");
    Require(caps.bBorderClamping, "GL_ARB_texture_border_clamp", "GL_SGIS_texture_border_clamp");
    // The border colour is only seen with border clamping, so it goes with it.
    if (!caps.bBorderClamping) caps.bBorderColor = 0;
    Require(caps.bMirroredRepeat, "GL_ARB_texture_mirrored_repeat", "GL_IBM_texture_mirrored_repeat");
    // Compressed textures need both the general compression extension and the S3TC formats, hence
    // two calls on one flag.
    Require(caps.bDXTTextures, "GL_ARB_texture_compression");
    Require(caps.bDXTTextures, "GL_EXT_texture_compression_s3tc");
    Require(caps.bBGRAPackedPixels, "GL_EXT_bgra");
    Require(caps.bBGRAPackedPixels, "GL_APPLE_packed_pixels", "GL_EXT_packed_pixels");
    Require(caps.bCubeMaps, "GL_ARB_texture_cube_map", "GL_EXT_texture_cube_map");
    Require(caps.bRectangleTextures, "GL_ARB_texture_rectangle", "GL_EXT_texture_rectangle", "GL_NV_texture_rectangle");
    Require(caps.bMipmapBias, "GL_EXT_texture_lod_bias");
    Require(caps.bPixelBufferObjects, "GL_ARB_pixel_buffer_object", "GL_EXT_pixel_buffer_object");
    // Only the static vertex flag is tested; DetectCaps later masks the other three buffer flags
    // with it.
    Require(caps.bStaticHardwareVertexBuffers, "GL_ARB_vertex_buffer_object");
    Require(caps.bVertexPrograms, "GL_ARB_vertex_program");
    Require(caps.bFragmentPrograms, "GL_ARB_fragment_program");
    Require(caps.bProgramParameterArrays, "GL_EXT_gpu_program_parameters");
    Require(caps.bDepthTextures, "GL_ARB_depth_texture");
    Require(caps.bShadowComparison, "GL_ARB_shadow");
    Require(caps.bFragmentProgramShadow, "GL_ARB_fragment_program_shadow");
    Require(caps.bMipmapGeneration, "GL_SGIS_generate_mipmap");
    Require(caps.bFrameBufferObjects, "GL_EXT_framebuffer_object");
    // Called for its log line alone; the result sets no flag.
    HasExtension("GL_EXT_framebuffer_blit");
    Require(caps.bAnisotropicFiltering, "GL_EXT_texture_filter_anisotropic");
    Require(caps.bOcclusionQueries, "GL_ARB_occlusion_query");
    Require(caps.bMultipleDrawBuffers, "GL_ARB_draw_buffers");
    Require(caps.bSeparateBlendFunctions, "GL_EXT_blend_func_separate");
    Require(caps.bMultisampling, "GL_ARB_multisample");
    // Cleared without a test, whatever SetHardwareFlags gave it.
    caps.bFlag63 = 0;
    if (!HasExtension("GL_APPLE_pixel_buffer")) caps.bFlag36 = caps.bFlag38 = 0;
    HasExtension("GL_ARB_texture_float");
    Require(caps.bTextureEnvCrossbar, "GL_ARB_texture_env_crossbar");
    HasExtension("NVX_gpu_memory_info");
    HasExtension("GL_ATI_meminfo");
    HasExtension("GL_AMD_performance_monitor");
}

void DetectVertexProgramLimits(Caps& caps) {
    // Vertex and fragment programs are offered together, so a missing fragment extension already
    // switches vertex programs off here.
    caps.bVertexPrograms = caps.bVertexPrograms && caps.bFragmentPrograms;
    // All the program entry points must be loaded, because a listed extension does not prove that
    // they are. This also covers glGetProgramivARB, which GetProgramLimit calls unchecked.
    const bool bound =
        glDriver.glBindProgramARB && glDriver.glDeleteProgramsARB && glDriver.glDisableVertexAttribArrayARB &&
        glDriver.glEnableVertexAttribArrayARB && glDriver.glGenProgramsARB && glDriver.glGetProgramivARB &&
        glDriver.glProgramLocalParameter4fvARB && glDriver.glProgramStringARB && glDriver.glVertexAttribPointerARB;
    bool accepted = false;
    if (caps.bVertexPrograms && bound) {
        const GLenum target = GL_VERTEX_PROGRAM_ARB;
        const u32 instructions = GetProgramLimit(target, GL_MAX_PROGRAM_INSTRUCTIONS_ARB);
        const u32 nativeInstructions = GetProgramLimit(target, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
        const u32 temporaries = GetProgramLimit(target, GL_MAX_PROGRAM_TEMPORARIES_ARB);
        const u32 nativeTemporaries = GetProgramLimit(target, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB);
        const u32 parameters = GetProgramLimit(target, GL_MAX_PROGRAM_PARAMETERS_ARB);
        const u32 nativeParameters = GetProgramLimit(target, GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB);
        const u32 addressRegisters = GetProgramLimit(target, GL_MAX_PROGRAM_ADDRESS_REGISTERS_ARB);
        const u32 nativeAddressRegisters = GetProgramLimit(target, GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB);
        const u32 attributes = GetProgramLimit(target, GL_MAX_PROGRAM_ATTRIBS_ARB);
        const u32 nativeAttributes = GetProgramLimit(target, GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB);
        const u32 localParameters = GetProgramLimit(target, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB);
        const u32 envParameters = GetProgramLimit(target, GL_MAX_PROGRAM_ENV_PARAMETERS_ARB);
        // A native limit of zero in any of these four means the hardware cannot run vertex
        // programs itself. Parameters are not part of the test.
        accepted =
            nativeInstructions > 0 && nativeTemporaries > 0 && nativeAttributes > 0 && nativeAddressRegisters > 0;
        // Below version 2.0 a native limit above 65534 rejects vertex programs: 65535 fails with
        // version 15 but is accepted with version 20.
        if (caps.iVersion < 20 && (nativeInstructions > 65534 || nativeTemporaries > 65534 ||
                                   nativeAttributes > 65534 || nativeAddressRegisters > 65534))
            accepted = false;
        if (accepted) {
            // Going past a native limit may push a program into software emulation, so the smaller
            // of the two figures is kept.
            caps.iVPMaxInstructions = Min(instructions, nativeInstructions);
            caps.iVPMaxTemporaries = Min(temporaries, nativeTemporaries);
            caps.iVPMaxParameters = Min(parameters, nativeParameters);
            caps.iVPMaxAddressRegisters = Min(addressRegisters, nativeAddressRegisters);
            caps.iVPMaxAttributes = Min(attributes, nativeAttributes);
            // Local and environment parameters cannot exceed the total, so iVPMaxParameters has to
            // be set first. With 256 local parameters reported and a total of 96, the result is
            // 96.
            caps.iVPMaxLocalParameters = Min(localParameters, caps.iVPMaxParameters);
            caps.iVPMaxEnvParameters = Min(envParameters, caps.iVPMaxParameters);
        }
    }
    // Reached for a cleared flag, missing entry points and refused limits alike, so an off flag
    // comes with zero limits.
    if (!accepted) {
        caps.bVertexPrograms = 0;
        caps.iVPMaxInstructions = caps.iVPMaxTemporaries = caps.iVPMaxParameters = 0;
        caps.iVPMaxLocalParameters = caps.iVPMaxEnvParameters = 0;
        caps.iVPMaxAddressRegisters = caps.iVPMaxAttributes = 0;
    }
}

void DetectFragmentProgramLimits(Caps& caps) {
    // Reads the vertex flag after DetectVertexProgramLimits has settled it, so vertex programs
    // refused for their limits take fragment programs with them.
    caps.bFragmentPrograms = caps.bFragmentPrograms && caps.bVertexPrograms;
    const bool bound =
        glDriver.glBindProgramARB && glDriver.glDeleteProgramsARB && glDriver.glDisableVertexAttribArrayARB &&
        glDriver.glEnableVertexAttribArrayARB && glDriver.glGenProgramsARB && glDriver.glGetProgramivARB &&
        glDriver.glProgramLocalParameter4fvARB && glDriver.glProgramStringARB && glDriver.glVertexAttribPointerARB;
    if (!caps.bFragmentPrograms || !bound) {
        caps.bFragmentPrograms = 0;
        caps.iFPMaxInstructions = caps.iFPMaxTexInstructions = caps.iFPMaxTexIndirections = 0;
        caps.iFPMaxALUInstructions = caps.iFPMaxTemporaries = caps.iFPMaxParameters = 0;
        caps.iFPMaxLocalParameters = caps.iFPMaxEnvParameters = caps.iFPMaxAttributes = 0;
        caps.iFPMaxTextureCoords = caps.iFPMaxImageUnits = 0;
        return;
    }
    // Being constexpr, the target can be used inside the lambda below without a capture.
    constexpr GLenum target = GL_FRAGMENT_PROGRAM_ARB;
    const auto limit = [](GLenum normal, GLenum native) {
        return Min(GetProgramLimit(target, normal), GetProgramLimit(target, native));
    };
    caps.iFPMaxInstructions = limit(GL_MAX_PROGRAM_INSTRUCTIONS_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
    caps.iFPMaxTexInstructions = limit(GL_MAX_PROGRAM_TEX_INSTRUCTIONS_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB);
    caps.iFPMaxTexIndirections = limit(GL_MAX_PROGRAM_TEX_INDIRECTIONS_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INDIRECTIONS_ARB);
    caps.iFPMaxALUInstructions = limit(GL_MAX_PROGRAM_ALU_INSTRUCTIONS_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB);
    caps.iFPMaxTemporaries = limit(GL_MAX_PROGRAM_TEMPORARIES_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB);
    caps.iFPMaxParameters = limit(GL_MAX_PROGRAM_PARAMETERS_ARB, GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB);
    caps.iFPMaxAttributes = limit(GL_MAX_PROGRAM_ATTRIBS_ARB, GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB);
    // The total parameter count, stored two statements above, caps the local and environment
    // counts.
    caps.iFPMaxLocalParameters =
        Min(GetProgramLimit(target, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB), caps.iFPMaxParameters);
    caps.iFPMaxEnvParameters = Min(GetProgramLimit(target, GL_MAX_PROGRAM_ENV_PARAMETERS_ARB), caps.iFPMaxParameters);
    // Texture coordinates and image units are limits of the context and not of a program target,
    // so they are read through glGetIntegerv.
    caps.iFPMaxTextureCoords = GetInteger(GL_MAX_TEXTURE_COORDS_ARB);
    caps.iFPMaxImageUnits = GetInteger(GL_MAX_TEXTURE_IMAGE_UNITS_ARB);
    // Unlike the vertex check, only the instruction count decides here.
    if (caps.iFPMaxInstructions == 0) caps.bFragmentPrograms = 0;
}

// Returns the query counter bits read (0 when not read).
u32 DetectOcclusionQueries(Caps& caps) {
    const bool bound = glDriver.glGenQueriesARB && glDriver.glDeleteQueriesARB && glDriver.glIsQueryARB &&
                       glDriver.glBeginQueryARB && glDriver.glEndQueryARB && glDriver.glGetQueryivARB &&
                       glDriver.glGetQueryObjectivARB && glDriver.glGetQueryObjectuivARB;
    GLint bits = 0;
    if (caps.bOcclusionQueries && bound)
        glDriver.glGetQueryivARB(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, &bits);
    // GL may list the extension and still report zero counter bits, which means it counts nothing;
    // the flag therefore follows the bits. They also stay 0 when the query was not made.
    caps.bOcclusionQueries = bits > 0;
    // Shadow lookups in fragment programs need the programs themselves, whose flag is final only
    // after DetectFragmentProgramLimits.
    caps.bFragmentProgramShadow = caps.bFragmentProgramShadow && caps.bFragmentPrograms;
    return bits > 0 ? static_cast<u32>(bits) : 0;
}

// The counter bits come as a parameter because they are passed on from DetectOcclusionQueries and
// not read from the capabilities.
void LogLimits(const Caps& caps, u32 queryCounterBits) {
    const int c = Log::kCategoryRendering;
    Log::Message(c, "GPU Max Capabilities :");
    Log::Message(c, kCapsDashes);
    Log::MessageF(c, "GPU Max Texture Units : %d ( 4 recommended ).", caps.iMaxTextureUnits);
    Log::MessageF(c, "GPU Max Hardware Lights : %d", caps.iMaxHardwareLights);
    Log::MessageF(c, "GPU Max Draw Buffers : %d", caps.iMaxDrawBuffers);
    Log::Message(c, kCapsDashes);
    Log::MessageF(c, "GPU Max Texture Size : %d ( %d rectangles, %d cubemaps, %d volumes )", caps.iMaxTextureSize,
                  caps.iMaxRectangleTextureSize, caps.iMaxCubeMapSize, caps.iMaxVolumeTextureSize);
    Log::MessageF(c, "GPU Max Texture Anisotropy : %d", caps.iMaxAnisotropy);
    Log::MessageF(c, "GPU Max Texture Mipmap Bias : %.2f", caps.fMaxMipmapBias);
    Log::MessageF(c, "GPU Max Point Size : %d", caps.iMaxPointSize);
    Log::MessageF(c, "GPU Min Line Width : %.2f", caps.fMinLineWidth);
    Log::MessageF(c, "GPU Max Line Width : %.2f", caps.fMaxLineWidth);
    Log::MessageF(c, "GPU Max Elements Vertices : %d", caps.iMaxElementsVertices);
    Log::MessageF(c, "GPU Max Elements Indices : %d", caps.iMaxElementsIndices);
    Log::MessageF(c, "GPU Max Query Counter Bits : %d", queryCounterBits);
    Log::Message(c, kCapsDashes);
    Log::MessageF(c, "GPU Max Vertex Program Instructions : %d", caps.iVPMaxInstructions);
    Log::MessageF(c, "GPU Max Vertex Program Temporaries : %d", caps.iVPMaxTemporaries);
    Log::MessageF(c, "GPU Max Vertex Program Parameters : %d ( %d local, %d env )", caps.iVPMaxParameters,
                  caps.iVPMaxLocalParameters, caps.iVPMaxEnvParameters);
    Log::MessageF(c, "GPU Max Vertex Program Attributes : %d", caps.iVPMaxAttributes);
    Log::MessageF(c, "GPU Max Vertex Program Address Registers : %d", caps.iVPMaxAddressRegisters);
    Log::Message(c, kCapsDashes);
    Log::MessageF(c, "GPU Max Fragment Program Instructions : %d", caps.iFPMaxInstructions);
    Log::MessageF(c, "GPU Max Fragment Program TEX Instructions : %d", caps.iFPMaxTexInstructions);
    Log::MessageF(c, "GPU Max Fragment Program TEX Indirections : %d", caps.iFPMaxTexIndirections);
    Log::MessageF(c, "GPU Max Fragment Program ALU Instructions : %d", caps.iFPMaxALUInstructions);
    Log::MessageF(c, "GPU Max Fragment Program Temporaries : %d", caps.iFPMaxTemporaries);
    Log::MessageF(c, "GPU Max Fragment Program Parameters : %d ( %d local, %d env )", caps.iFPMaxParameters,
                  caps.iFPMaxLocalParameters, caps.iFPMaxEnvParameters);
    Log::MessageF(c, "GPU Max Fragment Program Attributes : %d", caps.iFPMaxAttributes);
    Log::MessageF(c, "GPU Max Fragment Program Texture Coords : %d", caps.iFPMaxTextureCoords);
    Log::MessageF(c, "GPU Max Fragment Program Image Units : %d", caps.iFPMaxImageUnits);
    Log::Message(c, kCapsDashes);
}

}  // namespace

// Has to be called before detection, since the value is read only while the flags are being set.
// It holds for later detections too, until 0 restores the detected vendor.
void GFXDeviceGL_SetVendorGateOverride(u32 vendor) { iVendorGateOverride = vendor; }

// Needs a current GL context, as all the answers come from it. A 1.0 version string is the single
// cause of a false result, and the structure is then only partly filled.
bool GFXDeviceGL_DetectCaps(GFXDeviceCaps* caps, void*, bool lowRenderLevel) {
    // Everything starts as off or zero, and the steps below rely on it: the software path sets
    // only what it supports, and skipped limits read as 0.
    std::memset(caps, 0, sizeof(*caps));
    caps->iDetected = 1;
    const int c = Log::kCategoryRendering;
    Log::Message(c, kCapsDashes);
    const GLenum bitNames[] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    const char* const bitLines[] = {"Surface R bits : %d", "Surface G bits : %d", "Surface B bits : %d",
                                    "Surface A bits : %d", "Surface Z bits : %d", "Surface S bits : %d"};
    u8* const bits[] = {&caps->iRedBits,   &caps->iGreenBits, &caps->iBlueBits,
                        &caps->iAlphaBits, &caps->iDepthBits, &caps->iStencilBits};
    // The three arrays run in parallel: index 4 asks for GL_DEPTH_BITS, logs the Z line and stores
    // iDepthBits.
    for (u32 i = 0; i < 6; ++i) {
        const u32 value = GetInteger(bitNames[i]);
        Log::MessageF(c, bitLines[i], value);
        *bits[i] = static_cast<u8>(value);
    }
    Log::Message(c, kCapsDashes);

    const char* vendor = GetString(GL_VENDOR);
    Log::MessageF(c, "GL Vendor : %s", vendor ? vendor : "");
    caps->iVendor = DetectVendor(vendor);
    CopyName(caps->szDeviceName, GetString(GL_RENDERER));
    Log::MessageF(c, "GL Device : %s", caps->szDeviceName);
    const char* version = GetString(GL_VERSION);
    CopyName(caps->szDriverName, version);
    Log::MessageF(c, "GL Driver : %s", caps->szDriverName);
    // Must precede DetectVersion, which has no entry for 1.0 and would report it as 32.
    if (version && std::strncmp(version, "1.0", 3) == 0) return false;
    caps->iVersion = DetectVersion(version);

    // Microsoft's vendor string is handled as software rendering too, with the same reduced flags.
    const bool software = caps->iVendor == Caps::kVendorSoftware || caps->iVendor == Caps::kVendorMicrosoft;
    if (software) {
        // Replaces the version the driver reported, so software rendering counts as 1.1
        // throughout.
        caps->iVersion = 11;
        SetSoftwareFlags(*caps);
    } else {
        SetHardwareFlags(*caps, lowRenderLevel);
        Log::Message(Log::kCategoryDebug, kCapsDashes);
        Log::Message(Log::kCategoryDebug, "GL Extensions :");
        Log::Message(Log::kCategoryDebug, kCapsDashes);
        RunExtensionTests(*caps);
        Log::Message(Log::kCategoryDebug, kCapsDashes);
    }
    caps->iConstant16 = 16;
    // Mesh instances are drawn from their own buffers, and the opaque queue front to back for the
    // early depth test.
    caps->bInterleavedRuntimeVertexBuffers = 0;
    caps->bSortByMaterial = 0;
    // A frame buffer object takes a depth texture alone: shadow maps need no colour texture. Every
    // shadow source reuses the same shadow buffers.
    caps->bDepthOnlyRenderToTexture = caps->bFrameBufferObjects;
    caps->bSeparateShadowBuffers = 0;
    caps->fDefaultShadowDepthBias = 0.0f;
    caps->bZShellPrePass = 1;
    // Copying the window costs less here than a frame drawn through a frame buffer.
    caps->bDirectFramebufferRendering = 0;
    // A lost context is rebuilt from the objects' kept data.
    caps->bGraphicContextLoss = 1;
    // The static vertex flag carries the outcome of the GL_ARB_vertex_buffer_object test, so
    // without it all four kinds go off. ATI at 1.3 thus loses dynamic buffers as well, although
    // SetHardwareFlags turned them on.
    caps->bStaticHardwareIndexBuffers &= caps->bStaticHardwareVertexBuffers;
    caps->bDynamicHardwareVertexBuffers &= caps->bStaticHardwareVertexBuffers;
    caps->bDynamicHardwareIndexBuffers &= caps->bStaticHardwareVertexBuffers;

    // The extension can be listed while its entry point is not loaded; rendering then falls back
    // to the single buffer GL always has.
    if (caps->bMultipleDrawBuffers && !glDriver.glDrawBuffersARB) {
        caps->bMultipleDrawBuffers = 0;
        caps->iMaxDrawBuffers = 1;
    } else if (caps->bMultipleDrawBuffers) {
        caps->iMaxDrawBuffers = GetInteger(GL_MAX_DRAW_BUFFERS_ARB);
    } else {
        caps->iMaxDrawBuffers = 1;
    }

    // Software rendering gets 2 units without asking GL, and hardware without multitexturing gets
    // 1.
    if (caps->bMultitexturing && !software)
        caps->iMaxTextureUnits = GetInteger(GL_MAX_TEXTURE_UNITS_ARB);
    else
        caps->iMaxTextureUnits = software ? 2 : 1;
    caps->iMaxHardwareLights = GetInteger(GL_MAX_LIGHTS);
    caps->iMaxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
    caps->iMaxPointSize = GetInteger(GL_POINT_SIZE_MAX);

    if (caps->bRangedDrawing && glDriver.glDrawRangeElementsEXT) {
        caps->iMaxElementsVertices = GetInteger(GL_MAX_ELEMENTS_VERTICES);
        caps->iMaxElementsIndices = GetInteger(GL_MAX_ELEMENTS_INDICES);
    }
    // Both limits are needed, so one zero drops ranged drawing and clears the other. When the
    // block above is skipped they are still 0 from the initial clearing and end up here as well.
    if (caps->iMaxElementsVertices == 0 || caps->iMaxElementsIndices == 0) {
        caps->bRangedDrawing = 0;
        caps->iMaxElementsVertices = caps->iMaxElementsIndices = 0;
    }

    // An unsupported texture kind reports size 0 and its limit is not queried.
    caps->iMaxVolumeTextureSize = caps->bVolumeTextures ? GetInteger(GL_MAX_3D_TEXTURE_SIZE) : 0;
    caps->iMaxCubeMapSize = caps->bCubeMaps ? GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE) : 0;
    caps->iMaxRectangleTextureSize = caps->bRectangleTextures ? GetInteger(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB) : 0;
    // An anisotropy of 1 is plain filtering, so it serves as the value for "not supported" where
    // the sizes use 0.
    caps->iMaxAnisotropy = caps->bAnisotropicFiltering ? GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    caps->fMaxMipmapBias = caps->bMipmapBias ? GetFloat(GL_MAX_TEXTURE_LOD_BIAS_EXT) : 0.0f;

    // The order matters: the fragment check reads the vertex flag settled here, and the query
    // check reads the fragment flag.
    DetectVertexProgramLimits(*caps);
    DetectFragmentProgramLimits(*caps);
    const u32 queryCounterBits = DetectOcclusionQueries(*caps);

    // GL writes the smallest and largest width in one call, so two values must be provided. Both
    // stay 0 if the entry point is missing.
    GLfloat widths[2] = {0.0f, 0.0f};
    if (glDriver.glGetFloatv) glDriver.glGetFloatv(GL_LINE_WIDTH_RANGE, widths);
    caps->fMinLineWidth = widths[0];
    caps->fMaxLineWidth = widths[1];
    caps->i24BitColorTextureFormat = 1;
    caps->i32BitColorTextureFormat = 3;
    // Both unit counts are held to 8 after all queries: a reported 16 becomes 8, while 4 is kept.
    if (caps->iMaxTextureUnits > 8) caps->iMaxTextureUnits = 8;
    if (caps->iFPMaxImageUnits > 8) caps->iFPMaxImageUnits = 8;
    caps->iReserved0 = 0;
    // Comes last so that the log shows the final values, after the cap of 8 and the program
    // checks.
    LogLimits(*caps, queryCounterBits);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
