// Scene ocean: the spectrum helpers, the creation of the ocean (wave spectrum, grid mesh, reflector
// and normal map), its destruction and its setters.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneOceanDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/FourierIndex.h"
#include "EngineCore/LowLevel/Core/Math/IFFTransform.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Builds, reconfigures and tears down a scene's simulated sea. CreateOcean drops the former ocean,
// fills one n by n table with random wave amplitudes and another with wave frequencies, then makes
// the grid mesh, the reflector and, where programs are used, the normal map, and runs a first
// update. Settings live in the scene's fields, which creation reads; the colour, fog and
// refraction setters also pass them on to a reflector that already exists. DestroyOcean waits
// until the ocean is no longer busy before it frees what the other steps made.
const char* const kSceneOceanSourcePath = "EngineCore/HighLevel/Scene/SceneOcean.cpp";
// Used for both the spectrum and the wave frequencies, so the two agree on scale; the value
// implies metres and seconds.
const float kGravity = 9.81f;
// The far skirt: the outermost rows and columns reach this many grid steps from the centre.
const float kSkirt = 10000.0f;
const u16 kRenderMapSize = 512;

// Beyond a quarter of the grid from its centre the spacing doubles.
float Stretch(float raw, float value, float quarter) {
    // The test takes the unstretched offset, not the value, so a skirt row is judged by its real
    // place in the grid. With n = 64 the quarter is 15.75: an offset of 15.5 stays, 16.5 becomes 2
    // * 0.75 + 15.75 = 17.25, and the skirt's 10000 becomes 19984.25. Both branches meet at the
    // quarter, so the grid has no gap there.
    if (std::fabs(raw) <= quarter) return value;
    if (value > 0.0f) return 2.0f * (value - quarter) + quarter;
    if (value < 0.0f) return 2.0f * (value + quarter) - quarter;
    return value;
}

// Returns null without a factory or a resource. Otherwise the caller holds a reference and must
// release it once the map is handed to the reflector.
GFXRenderMap* NewRenderMap(ResourceFactory* resources) {
    GFXRenderMap* map =
        resources ? static_cast<GFXRenderMap*>(resources->CreateTemporaryResource(Resource::kTypeRenderMap)) : nullptr;
    if (!map) return nullptr;
    map->SetDesiredWidth(kRenderMapSize);
    map->SetDesiredHeight(kRenderMapSize);
    return map;
}

// Gives null for a null object, which lets the setters run before any ocean exists: the value then
// stays in the scene's field until CreateOceanReflector reads it.
ObjectReflectorAttributes* ReflectorOf(Object* object) {
    return object ? static_cast<ObjectReflectorAttributes*>(object->GetAttributes(Object::kTypeReflector)) : nullptr;
}

}  // namespace

// Marsaglia's polar method: a point inside the unit circle is drawn by rejection, and its squared
// radius s gives the scale factor. For u = 0.6 and v = 0, s is 0.36 and the result about 1.43. The
// second value that v could give is dropped, so each call draws afresh.
float Scene::SceneOcean_GetGaussianRandomFloat() {
    float u, v, s;
    do {
        u = float(std::rand()) / 2147483648.0f * 2.0f - 1.0f;
        v = float(std::rand()) / 2147483648.0f * 2.0f - 1.0f;
        s = u * u + v * v;
        // s = 0 would divide by zero; the draw is repeated.
    } while (s >= 1.0f || s == 0.0f);
    return u * std::sqrt(-2.0f * std::log(s) / s);
}

// Phillips spectrum: the energy of the wave with wave vector k under the given wind. The length l
// = speed² / g is the scale of the largest waves that wind raises, and the exponential damps waves
// longer than that. For k = (1, 0), wind (10, 0), power 2 and amplitude 0.5, l is about 10.19 and
// the result about 0.495.
float Scene::SceneOcean_GetPhillipsSpectrum(const Vector2& k, const Vector2& wind, float power, float amplitude) {
    const float length = std::sqrt(k.x * k.x + k.y * k.y);
    // Cuts off waves longer than about 63 units (2 pi / 0.1) and keeps the zero vector away from
    // the divisions below. Written as a negation, the test also turns away a length that is not a
    // number.
    if (!(length >= 0.1f)) return 0.0f;
    const float speed = std::sqrt(wind.x * wind.x + wind.y * wind.y);
    const float l = speed * speed / kGravity;
    const float kl = length * l;
    // The cosine of the angle between wave and wind, negated. An even power hides the sign, so
    // waves with and against the wind weigh the same and those across it vanish; a fractional
    // power of a negative cosine is not a number and ends as 0 below.
    const float alignment = -(k.x * wind.x + k.y * wind.y) / (speed * length);
    const float p =
        amplitude * std::exp(-1.0f / (kl * kl)) / (length * length * length * length) * std::pow(alignment, power);
    // Without wind, or for values beyond floats, the spectrum carries no wave.
    return std::isfinite(p) ? p : 0.0f;
}

// The grid size must be a power of two, as the Fourier transforms need, and at most
// kOceanMaxGridSize.
bool Scene::CreateOcean(u16 gridSize, float unitSize, float wavesTiling) {
    // The old ocean goes before the size is checked, so a refused size leaves the scene without
    // one. The foam map is a setting and survives.
    DestroyOcean(true);
    if (!FourierIndex::IsPowerOfTwo(gridSize)) return false;
    if (gridSize > kOceanMaxGridSize) {
        Log::WarningF(Log::kCategoryNone, "Ocean grid size %u is too large (at most %u)", unsigned(gridSize),
                      unsigned(kOceanMaxGridSize));
        return false;
    }
    iOceanGridSize = gridSize;
    fOceanUnitSize = unitSize;
    fOceanWavesTiling = wavesTiling;
    SetOceanBusy(false);
    const bool programs = SceneOceanDevice::UsesPrograms();
    // A separate refraction map is needed only with programs, and then when the framebuffer is not
    // chosen for refraction or there are no depth textures to go with it.
    const bool refractionMap =
        programs && (!(iOceanFlags & kOceanFlagFramebufferRefraction) || !SceneOceanDevice::HasDepthTextures());

    const u32 n = gridSize;
    const u32 cells = n * n;
    if (!Alloc(pOceanHeightTransform, true, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean)) return false;
    if (!AllocArray(pOceanInitialSpectrum, cells, true, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean) ||
        !AllocArray(pOceanCurrentSpectrum, cells, true, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean) ||
        !AllocArray(pOceanDispersion, cells, false, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean))
        return HasOcean();
    pOceanHeightTransform->Initialize(s32(n));

    const float half = float(n) * 0.5f;
    const float step = 2.0f * kPi / wavesTiling;
    // A tiling of 0, infinite or no number has no wave numbers: the sea stays flat.
    const bool flat = !(std::isfinite(step) && step != 0.0f);
    for (u32 r = 0; r < n; ++r) {
        for (u32 c = 0; c < n; ++c) {
            // Wave numbers are centred on the middle of the table. With n = 64 and a tiling of 100
            // the step is about 0.063, so row 0 stands for -2.01 and row 32 for 0. The cell at the
            // centre has length 0 and so gets no wave.
            const Vector2 k((float(r) - half) * step, (float(c) - half) * step);
            const float length = std::sqrt(k.x * k.x + k.y * k.y);
            // The root turns energy into amplitude. The power of 2 keeps the spectrum from going
            // negative, which the root relies on. The wind is read here alone, so a later change
            // of vOceanWind does not alter this table.
            const float root = flat ? 0.0f : std::sqrt(SceneOcean_GetPhillipsSpectrum(k, vOceanWind, 2.0f, 0.5f));
            const float g1 = SceneOcean_GetGaussianRandomFloat();
            const float g2 = SceneOcean_GetGaussianRandomFloat();
            pOceanInitialSpectrum[r * n + c] = Vector2(g1 * root, g2 * root);
            // Deep-water dispersion: the angular frequency is the root of gravity times wave
            // number, about 3.13 for a length of 1, so long waves swing more slowly than short
            // ones.
            pOceanDispersion[r * n + c] = flat ? 0.0f : std::sqrt(kGravity * length);
        }
    }

    // The one later step whose failure undoes the whole ocean; a missing reflector or normal map
    // is tolerated.
    if (!CreateOceanMesh(programs)) {
        DestroyOcean(true);
        return false;
    }
    CreateOceanReflector(refractionMap);
    if (programs) CreateOceanNormalMap();
    fOceanStepWaveTime = fOceanWaveTime;
    UpdateOceanPrimaryData(vOceanOrigin);
    // CreateOceanNormalMap leaves both pointers set or both null. The texture gets its pixels only
    // here, after the update call above, and its levels run down to a single texel: n = 64 gives
    // 7.
    if (pOceanNormalMapPixels && pOceanNormalMap) {
        const u32 levels = n < 2 ? 1 : FourierIndex::Log2(n) + 1;
        const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        const GFXTexture::Format format =
            device ? GFXTexture::Format(device->oCaps.i32BitColorTextureFormat) : GFXTexture::kFormatR8G8B8A8;
        pOceanNormalMap->CreateColor32(gridSize, gridSize, 1, GFXTexture::kUsageDynamic, 0, GFXColor(0),
                                       pOceanNormalMapPixels, format, levels);
    }
    return HasOcean();
}

// Returns false only when the subset cannot be made, and then leaves the mesh instance for the
// caller's DestroyOcean to free. Other shortages return true with the grid absent or incomplete.
bool Scene::CreateOceanMesh(bool programs) {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    GFXMesh* mesh =
        resources ? static_cast<GFXMesh*>(resources->CreateTemporaryResource(Resource::kTypeMesh)) : nullptr;
    // Without a mesh the grid is not made; the rest of the ocean still is.
    if (!mesh) return true;
    if (!Alloc(pOceanMeshInstance, true, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean)) {
        pOceanMeshInstance = nullptr;
        mesh->Release();
        return true;
    }
    GFXMeshSubset* subset = mesh->CreateSubset();
    if (!subset) {
        mesh->Release();
        return false;
    }
    const u32 n = iOceanGridSize;
    GFXVertexBuffer* vertices = nullptr;
    GFXIndexBuffer* indices = nullptr;
    const GFXVertexBuffer::VertexFormat format =
        programs ? GFXVertexBuffer::kFormatPositionNormalTex : GFXVertexBuffer::kFormatPositionColorTex;
    // A failed creation may still have set the pointer, so it is released and cleared; the code
    // below takes null to mean no buffer.
    if (!GFXVertexBuffer::Create(format, GFXVertexBuffer::kUsageDynamic, 0, n * n, &vertices) && vertices) {
        vertices->Release();
        vertices = nullptr;
    }
    // Two triangles for each cell between vertices: n = 64 gives 63 * 63 * 6 = 23814 indices. A
    // grid of one vertex has none, and no index buffer is asked for.
    const u32 indexCount = (n - 1) * (n - 1) * 6;
    // 128 * 128 = 16384 vertices fit in two-byte indices; 256 * 256 = 65536 already switches to
    // four. The write loop below must follow the same choice.
    const u8 indexSize = n * n > 65535 ? 4 : 2;
    if (indexCount && !GFXIndexBuffer::Create(indexSize, GFXIndexBuffer::kUsageStatic, 0, indexCount, &indices) &&
        indices) {
        indices->Release();
        indices = nullptr;
    }

    if (vertices && vertices->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        // Centres the grid on the origin: with n = 4 the offsets run from -1.5 to 1.5.
        const float centre = float(n - 1) * 0.5f;
        const float quarter = 0.25f * float(n - 1);
        const float texScale = n > 1 ? 1.0f / float(n - 1) : 0.0f;
        for (u32 row = 0; row < n; ++row) {
            const float a = float(row) - centre;
            // The first and last rows are pushed far out so that the sea reaches towards the
            // horizon without more vertices. The texture coordinates use this value before
            // stretching, so they stay evenly spaced inside the skirt even where the positions
            // spread out.
            const float A = row == 0 ? -kSkirt : (row == n - 1 ? kSkirt : a);
            const float X = Stretch(a, A, quarter);
            for (u32 column = 0; column < n; ++column) {
                const float b = float(column) - centre;
                const float B = column == 0 ? -kSkirt : (column == n - 1 ? kSkirt : b);
                const float Z = Stretch(b, B, quarter);
                const u32 index = row * n + column;
                *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, index) =
                    Vector3(X * fOceanUnitSize, 0.0f, Z * fOceanUnitSize);
                *vertices->GetLockedComponent<Vector2>(GFXVertexBuffer::kTexCoord0, index) =
                    Vector2(B * texScale, A * texScale);
                if (programs)
                    *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kNormal, index) = Vector3(0.0f, 1.0f, 0.0f);
                else
                    *vertices->GetLockedComponent<u32>(GFXVertexBuffer::kColor, index) = 0xFFFFFFFFu;
            }
        }
        vertices->Unlock();
    }
    if (indices && indices->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        u8* out = indices->GetLockPointer();
        u32 k = 0;
        for (u32 row = 0; row + 1 < n; ++row) {
            for (u32 column = 0; column + 1 < n; ++column) {
                const u32 q = row * n + column;
                // Both triangles share the diagonal from q to q + n + 1 and turn the same way. For
                // n = 4 and q = 0 the indices are 0, 1, 5 and 5, 4, 0.
                const u32 quad[6] = {q, q + 1, q + n + 1, q + n + 1, q + n, q};
                for (u32 value : quad) {
                    if (indexSize == 4)
                        reinterpret_cast<u32*>(out)[k++] = value;
                    else
                        reinterpret_cast<u16*>(out)[k++] = u16(value);
                }
            }
        }
        indices->Unlock();
    }
    subset->SetVB(vertices);
    subset->SetIB(indices);
    pOceanMeshInstance->SetMesh(mesh);
    mesh->ComputeBoundingVolumes();
    // The local references from the creation calls are given up only after the subset and the
    // instance have been handed their objects.
    if (vertices) vertices->Release();
    if (indices) indices->Release();
    mesh->Release();
    return true;
}

// Every early return leaves a usable state: the ocean simply has no reflector, or one without some
// of its maps. The colours and fog density come from the scene's fields, so values set before
// creation take effect.
void Scene::CreateOceanReflector(bool refractionMap) {
    ObjectFactory* objects = Kernel::GetInstance()->GetObjectFactory();
    pOceanReflector = objects ? objects->CreateObject(Object::kTypeReflector, 0) : nullptr;
    if (!pOceanReflector) return;
    Transform& transform = pOceanReflector->GetTransform();
    transform.SetRotation(Quaternion().SetAngles(-kPi / 2.0f, 0.0f, 0.0f), kParentSpace);
    transform.SetTranslation(Vector3(0.0f, 0.0f, 0.0f), kParentSpace);
    transform.SetScale(Vector3(100000.0f, 100000.0f, 100000.0f));
    ObjectReflectorAttributes* reflector = ReflectorOf(pOceanReflector);
    if (!reflector) return;
    reflector->oReflectionClearColor = oOceanSurfaceColor;
    reflector->oRefractionClearColor = oOceanUnderwaterFogColor;
    reflector->oRefractionFogColor = oOceanUnderwaterFogColor;
    reflector->fRefractionFogDensity = fOceanUnderwaterFogDensity;
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    if (GFXRenderMap* map = NewRenderMap(resources)) {
        reflector->SetReflectionRenderMap(map);
        map->Release();
    }
    if (!refractionMap) return;
    if (GFXRenderMap* map = NewRenderMap(resources)) {
        reflector->SetRefractionRenderMap(map);
        map->Release();
    }
}

void Scene::CreateOceanNormalMap() {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    pOceanNormalMap =
        resources ? static_cast<GFXTexture*>(resources->CreateTemporaryResource(Resource::kTypeTexture)) : nullptr;
    const u32 n = iOceanGridSize;
    // The chain stops at the first failure, and DestroyOceanNormalMap then clears whatever was
    // made, so the normal map exists whole or not at all. Eight bytes per cell are more than a
    // full chain of four-byte levels takes, which is under 5.34 per cell.
    const bool made =
        pOceanNormalMap &&
        Alloc(pOceanSlopeXTransform, true, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean) &&
        Alloc(pOceanSlopeZTransform, true, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean) &&
        AllocArray(pOceanSlopeXSpectrum, n * n, true, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean) &&
        AllocArray(pOceanSlopeZSpectrum, n * n, true, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean) &&
        AllocArray(pOceanNormalMapPixels, 8 * n * n, false, kSceneOceanSourcePath, __LINE__, Memory::kCategoryOcean) &&
        pOceanSlopeXTransform->Initialize(s32(n)) && pOceanSlopeZTransform->Initialize(s32(n));
    if (made) {
        // The fourth byte of each texel is never computed: it stays opaque.
        for (u32 i = 0; i < 8 * n * n; ++i) pOceanNormalMapPixels[i] = 0xFF;
        return;
    }
    DestroyOceanNormalMap();
}

// Also serves to clean up a half-made normal map, hence the null tests. Setting each pointer to
// null lets DestroyOcean call this again without freeing anything twice.
void Scene::DestroyOceanNormalMap() {
    if (pOceanSlopeXTransform) Free(pOceanSlopeXTransform);
    if (pOceanSlopeZTransform) Free(pOceanSlopeZTransform);
    FreeArray(pOceanSlopeXSpectrum, false);
    FreeArray(pOceanSlopeZSpectrum, false);
    FreeArray(pOceanNormalMapPixels, false);
    pOceanSlopeXTransform = nullptr;
    pOceanSlopeZTransform = nullptr;
    pOceanSlopeXSpectrum = nullptr;
    pOceanSlopeZSpectrum = nullptr;
    pOceanNormalMapPixels = nullptr;
    if (pOceanNormalMap) pOceanNormalMap->Release();
    pOceanNormalMap = nullptr;
}

// Blocks the calling thread, looking again every millisecond, until the busy state ends; another
// thread has to end it, or the wait never returns. Colours, fog and the other plain settings are
// kept for the next CreateOcean.
void Scene::DestroyOcean(bool keepFoamMap) {
    while (IsOceanBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (pOceanMeshInstance) Free(pOceanMeshInstance);
    if (pOceanHeightTransform) Free(pOceanHeightTransform);
    FreeArray(pOceanInitialSpectrum, false);
    FreeArray(pOceanCurrentSpectrum, false);
    FreeArray(pOceanDispersion, false);
    pOceanMeshInstance = nullptr;
    pOceanHeightTransform = nullptr;
    pOceanInitialSpectrum = nullptr;
    pOceanCurrentSpectrum = nullptr;
    pOceanDispersion = nullptr;
    DestroyOceanNormalMap();
    if (pOceanReflector) pOceanReflector->Release();
    pOceanReflector = nullptr;
    if (!keepFoamMap) SetOceanFoamMap(nullptr);
}

void Scene::SetOceanWavesAmplitude(float amplitude) {
    if (amplitude == fOceanWavesAmplitude) return;
    fOceanWavesAmplitude = amplitude;
    // An amplitude within a millionth of zero, of either sign, counts as calm water. The equality
    // test above means that setting the same zero twice flattens only once.
    if (std::fabs(amplitude) < 0.000001f) FlattenOcean();
}

void Scene::SetOceanFoamMap(GFXTexture* map) {
    // Must come before the release: with the same map, dropping the scene's reference first could
    // destroy it before AddRef.
    if (map == pOceanFoamMap) return;
    if (pOceanFoamMap) pOceanFoamMap->Release();
    pOceanFoamMap = map;
    if (map) map->AddRef();
}

void Scene::SetOceanReflectionColor(GFXColor color) {
    oOceanSurfaceColor = color;
    if (ObjectReflectorAttributes* reflector = ReflectorOf(pOceanReflector)) reflector->oReflectionClearColor = color;
}

void Scene::SetOceanUnderwaterFogColor(GFXColor color) {
    oOceanUnderwaterFogColor = color;
    if (ObjectReflectorAttributes* reflector = ReflectorOf(pOceanReflector)) {
        // Clear and fog colour are kept equal, so empty background matches geometry lost in the
        // fog.
        reflector->oRefractionClearColor = color;
        reflector->oRefractionFogColor = color;
    }
}

void Scene::SetOceanUnderwaterFogDensity(float density) {
    fOceanUnderwaterFogDensity = density;
    if (ObjectReflectorAttributes* reflector = ReflectorOf(pOceanReflector)) reflector->fRefractionFogDensity = density;
}

void Scene::SetOceanUseFramebufferForRefraction(bool use) {
    if (GetOceanUseFramebufferForRefraction() == use) return;
    if (ObjectReflectorAttributes* reflector = ReflectorOf(pOceanReflector)) {
        if (use) {
            reflector->SetRefractionRenderMap(nullptr);
        } else if (SceneOceanDevice::UsesPrograms()) {
            if (GFXRenderMap* map = NewRenderMap(Kernel::GetInstance()->GetResourceFactory())) {
                reflector->SetRefractionRenderMap(map);
                map->Release();
            }
        }
    }
    // The flag is stored even without a reflector or when no map could be made; CreateOcean reads
    // it when it decides on the refraction map.
    iOceanFlags =
        use ? u16(iOceanFlags | kOceanFlagFramebufferRefraction) : u16(iOceanFlags & ~kOceanFlagFramebufferRefraction);
}

// Copies the settings first and builds the ocean last, because CreateOcean reads the wind, flags,
// colours and fog. A source without an ocean passes on its settings only, and an ocean already
// here is not destroyed.
void Scene::CopyOceanSettings(const Scene& source) {
    vOceanOrigin = source.vOceanOrigin;
    vOceanWind = source.vOceanWind;
    fOceanWavesFrequency = source.fOceanWavesFrequency;
    fOceanFresnelPower = source.fOceanFresnelPower;
    fOceanFresnelBias = source.fOceanFresnelBias;
    fOceanReflectionNoiseScale = source.fOceanReflectionNoiseScale;
    fOceanRefractionNoiseScale = source.fOceanRefractionNoiseScale;
    fOceanSurfaceColorMaxDistance = source.fOceanSurfaceColorMaxDistance;
    fOceanDepthAttenuationFactor = source.fOceanDepthAttenuationFactor;
    fOceanReflectedObjectsMaxSurfaceDistance = source.fOceanReflectedObjectsMaxSurfaceDistance;
    SetOceanWavesAmplitude(source.fOceanWavesAmplitude);
    SetOceanFoamMap(source.pOceanFoamMap);
    SetOceanFoamMapTiling(source.fOceanFoamMapTiling);
    SetOceanNormalMapTiling(source.fOceanNormalMapTiling);
    SetOceanNormalMapScrollingSpeed(source.vOceanNormalMapScrollingSpeed);
    SetOceanFoamMapScrollingSpeed(source.vOceanFoamMapScrollingSpeed);
    SetOceanReflectorOffset(source.fOceanReflectorBias);
    SetOceanReflectionColor(source.oOceanSurfaceColor);
    SetOceanUnderwaterFogColor(source.oOceanUnderwaterFogColor);
    SetOceanUnderwaterFogDensity(source.fOceanUnderwaterFogDensity);
    // Has to precede SetOceanFlags: this setter compares with the present flag, and if the flags
    // were already copied it would return early and leave the reflector's refraction map
    // unchanged.
    SetOceanUseFramebufferForRefraction(source.GetOceanUseFramebufferForRefraction());
    SetOceanFlags(source.iOceanFlags);
    if (source.HasOcean()) CreateOcean(source.iOceanGridSize, source.fOceanUnitSize, source.fOceanWavesTiling);
}

}  // namespace EngineCore
}  // namespace Velmora
