// Terrain vegetation layer: defaults, the record with its fields by section version and its
// resource looked up by name below the pack, and Copy.
#include "EngineCore/HighLevel/Terrain/TerrainVegetationLayer.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Holds the settings of one vegetation layer together with a grass texture or an object model, and
// moves them through a versioned record. Load fills the fields the section version has, leaves the
// rest at their defaults, and turns a stored name into the resource the type calls for; Save
// writes that resource's name back. Each resource pointer that is set stands for one reference,
// released by the destructor. The setters and Copy add that reference themselves, while Load keeps
// the lookup's result without a further AddRef, so the reference must come with it.
constexpr u8 kVegetationSlopeVersion = 2;
constexpr u8 kVegetationWindVersion = 3;
constexpr u8 kVegetationMixVersion = 20;
constexpr u8 kVegetationSlopeRestVersion = 21;
constexpr u8 kVegetationMaskMapsVersion = 27;
constexpr u8 kVegetationHeightRangeVersion = 29;
constexpr u8 kVegetationScaleRandomVersion = 33;
constexpr u8 kVegetationTextVersion = 36;
constexpr u8 kVegetationSlopeInfluenceVersion = 37;

// Looks the model up under the pack name with the given name appended. No separator is added, so
// the pack name has to end with one if it is needed. Null when there is no model factory.
ObjectModel* FindPackObjectModel(const String& name) {
    Kernel* kernel = Kernel::GetInstance();
    ObjectModelFactory* factory = kernel->GetObjectModelFactory();
    if (!factory) return nullptr;
    String fullName = kernel->GetPackName();
    fullName += name;
    return factory->GetObjectModel(fullName, String());
}
}  // namespace

// These values are also what older records leave in place: a version 1 record, for instance, keeps
// slopes 0 to 1, wind 0.2 and 1, and a scale factor of 0.7.
TerrainVegetationLayer::TerrainVegetationLayer()
    : iType(kTypeGrass),
      iFlags(0),
      iGrassTextureFilteringMode(kDefaultGrassTextureFilteringMode),
      oGrassColor(0x808080FFu),
      vGrassSize(1.0f, 1.0f),
      fScaleRandomFactor(0.7f),
      fGrassViewDistance(0.0f),
      fGrassAlphaRef(0.0f),
      fGrassDensity(0.5f),
      aGrassSlopeRange{0.0f, 1.0f, 0.0f, 0.0f},
      fGrassSlopeInfluence(1.0f),
      fGrassWindAmplitude(0.2f),
      fGrassWindSpeed(1.0f),
      fGrassAlbedoMapMix(0.0f),
      fGrassLightMapMix(0.0f),
      aGrassHeightRange{-10000.0f, 10000.0f, 0.0f, 0.0f},
      iMaxVisibleInstances(kDefaultMaxVisibleInstances),
      pGrassTexture(nullptr),
      pMeshModel(nullptr) {}

TerrainVegetationLayer::~TerrainVegetationLayer() {
    // Both pointers are checked whatever the type, because the setters do not look at it and both
    // can be set.
    if (pGrassTexture) pGrassTexture->Release();
    if (pMeshModel) pMeshModel->Release();
}

void TerrainVegetationLayer::SetGrassTexture(GFXTexture* texture) {
    // Without this test, setting the same texture again could release its last reference before
    // AddRef is reached. Passing null just drops the current texture.
    if (texture == pGrassTexture) return;
    if (pGrassTexture) pGrassTexture->Release();
    pGrassTexture = texture;
    if (texture) texture->AddRef();
}

void TerrainVegetationLayer::SetMeshModel(ObjectModel* model) {
    // The same guard as in SetGrassTexture, for the same reason.
    if (model == pMeshModel) return;
    if (pMeshModel) pMeshModel->Release();
    pMeshModel = model;
    if (model) model->AddRef();
}

bool TerrainVegetationLayer::Load(File& file, u8 v) {
    RecordReader reader(file);
    u32 color = oGrassColor.iRGBA;
    reader.Read(iType);
    reader.Read(iFlags);
    if (reader.Read(color)) oGrassColor = GFXColor(color);
    reader.Read(vGrassSize.x) && reader.Read(vGrassSize.y);
    reader.Read(fGrassViewDistance);
    reader.Read(fGrassAlphaRef);
    reader.Read(fGrassDensity);
    // The slope range is stored in two halves: versions 2 to 20 hold only the first two values,
    // and the last two stay 0.
    if (v >= kVegetationSlopeVersion) reader.Read(aGrassSlopeRange[0]) && reader.Read(aGrassSlopeRange[1]);
    if (v >= kVegetationSlopeRestVersion) reader.Read(aGrassSlopeRange[2]) && reader.Read(aGrassSlopeRange[3]);
    // Fields stand in record order, not in order of version: this one came with version 37 yet
    // precedes the wind values of version 3. In a version 3 record the wind follows the first
    // slope pair directly, so these tests must not be reordered.
    if (v >= kVegetationSlopeInfluenceVersion) reader.Read(fGrassSlopeInfluence);
    if (v >= kVegetationHeightRangeVersion)
        for (float& value : aGrassHeightRange) reader.Read(value);
    if (v >= kVegetationWindVersion) reader.Read(fGrassWindAmplitude) && reader.Read(fGrassWindSpeed);
    if (v >= kVegetationMixVersion) reader.Read(fGrassAlbedoMapMix) && reader.Read(fGrassLightMapMix);
    if (v >= kVegetationScaleRandomVersion) reader.Read(fScaleRandomFactor);
    // Only these two types have a name in the record. Reading one for another type would swallow
    // the first bytes of the coverage.
    if (iType == kTypeGrass || iType == kTypeObjectModel) {
        String name;
        // An empty name is what Save writes for a layer without its resource, so no lookup is made
        // and the pointer stays null.
        if (reader.Read(name) && !name.IsEmpty()) {
            if (iType == kTypeGrass)
                pGrassTexture =
                    static_cast<GFXTexture*>(ResourceFactory::GetPackResource(Resource::kTypeTexture, name));
            else
                pMeshModel = FindPackObjectModel(name);
        }
    }
    // From version 27 on, the coverage is told to read mask maps too.
    oCoverage.Load(reader, v >= kVegetationMaskMapsVersion);
    if (v >= kVegetationTextVersion) reader.Read(sText);
    return true;
}

bool TerrainVegetationLayer::Save(File& file) {
    file << iType << iFlags << oGrassColor << vGrassSize << fGrassViewDistance << fGrassAlphaRef << fGrassDensity;
    for (const float value : aGrassSlopeRange) file << value;
    file << fGrassSlopeInfluence;
    for (const float value : aGrassHeightRange) file << value;
    file << fGrassWindAmplitude << fGrassWindSpeed << fGrassAlbedoMapMix << fGrassLightMapMix << fScaleRandomFactor;
    // The name must be written under the same type test as in Load, even when empty. A resource
    // belonging to the other type is not recorded.
    if (iType == kTypeGrass)
        file << (pGrassTexture ? pGrassTexture->GetName() : String());
    else if (iType == kTypeObjectModel)
        file << (pMeshModel ? pMeshModel->GetName() : String());
    oCoverage.Save(file);
    file << sText;
    return true;
}

bool TerrainVegetationLayer::Copy(const TerrainVegetationLayer& other) {
    if (this == &other) return true;
    iType = other.iType;
    iFlags = other.iFlags;
    oGrassColor = other.oGrassColor;
    vGrassSize = other.vGrassSize;
    fScaleRandomFactor = other.fScaleRandomFactor;
    fGrassViewDistance = other.fGrassViewDistance;
    fGrassAlphaRef = other.fGrassAlphaRef;
    fGrassDensity = other.fGrassDensity;
    for (u32 i = 0; i < 4; ++i) {
        aGrassSlopeRange[i] = other.aGrassSlopeRange[i];
        aGrassHeightRange[i] = other.aGrassHeightRange[i];
    }
    fGrassSlopeInfluence = other.fGrassSlopeInfluence;
    fGrassWindAmplitude = other.fGrassWindAmplitude;
    fGrassWindSpeed = other.fGrassWindSpeed;
    fGrassAlbedoMapMix = other.fGrassAlbedoMapMix;
    fGrassLightMapMix = other.fGrassLightMapMix;
    sText = other.sText;
    // The type was already copied above, so this tests the new one. Only the resource that type
    // uses is shared, and only into an empty slot: a model or texture this layer already holds
    // stays. The AddRef pairs with the release in each layer's destructor.
    if (iType == kTypeObjectModel && other.pMeshModel && !pMeshModel) {
        pMeshModel = other.pMeshModel;
        pMeshModel->AddRef();
    } else if (iType == kTypeGrass && other.pGrassTexture && !pGrassTexture) {
        pGrassTexture = other.pGrassTexture;
        pGrassTexture->AddRef();
    }
    oCoverage.Copy(other.oCoverage);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
