// Terrain material layer: defaults, the record with its fields by section version, and Copy.
#include "EngineCore/HighLevel/Terrain/TerrainMaterialLayer.h"

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Holds one ground material and moves it through a versioned record. Except for this one, which
// names the last version with some dropped values, the constants name the first section version
// that stores a field. Load walks the record in a fixed order and passes over fields the version
// lacks, so the constructor's defaults stay in them. Save writes the newest layout, so its order
// must match Load with all the later fields present.
constexpr u8 kMaterialObsoleteValuesLastVersion = 3;
constexpr u8 kMaterialOperatorVersion = 6;
constexpr u8 kMaterialSlopeVersion = 7;
constexpr u8 kMaterialSlopeFourthVersion = 8;
constexpr u8 kMaterialNameVersion = 15;
constexpr u8 kMaterialColorVersion = 16;
constexpr u8 kMaterialHeightRangeVersion = 24;
constexpr u8 kMaterialRelaxingVersion = 25;
constexpr u8 kMaterialMaskMapsVersion = 28;
}  // namespace

TerrainMaterialLayer::TerrainMaterialLayer()
    : iType(0),
      iFlags(0),
      iOperator(0),
      oColor(0xFFFFFFFFu),
      vUVOffset(0.0f, 0.0f),
      vUVScale(1.0f, 1.0f),
      fSoftness(0.0f),
      aHeightRange{-10000.0f, 10000.0f, 0.0f, 0.0f},
      aSlopeRange{0.0f, 1.0f, 0.0f, 0.0f},
      iRelaxingIterations(0),
      pAlbedoMap(nullptr),
      pNormalMap(nullptr) {}

TerrainMaterialLayer::~TerrainMaterialLayer() {
    if (pAlbedoMap) pAlbedoMap->Release();
    if (pNormalMap) pNormalMap->Release();
}

bool TerrainMaterialLayer::Load(File& file, u8 v) {
    RecordReader reader(file);
    u32 color = oColor.iRGBA;
    reader.Read(iType);
    // The operator sits between type and flags; in a version 5 record the flags follow the type
    // directly, and the operator stays 0.
    if (v >= kMaterialOperatorVersion) reader.Read(iOperator);
    reader.Read(iFlags);
    reader.Read(sAlbedoMapName);
    reader.Read(sNormalMapName);
    // The && only keeps y from being read once x has failed; the result itself is not used.
    reader.Read(vUVOffset.x) && reader.Read(vUVOffset.y);
    reader.Read(vUVScale.x) && reader.Read(vUVScale.y);
    // The slope range grew in two steps: a version 7 record fills three values and leaves the
    // fourth at 0, and version 8 adds it.
    if (v >= kMaterialSlopeVersion)
        for (u32 i = 0; i < 3; ++i) reader.Read(aSlopeRange[i]);
    if (v >= kMaterialSlopeFourthVersion) reader.Read(aSlopeRange[3]);
    if (v >= kMaterialHeightRangeVersion) {
        for (float& value : aHeightRange) reader.Read(value);
        reader.Read(fSoftness);
    }
    if (v >= kMaterialRelaxingVersion) reader.Read(iRelaxingIterations);
    // Records up to version 3 hold three 32-bit values here. They are read and dropped, 12 bytes
    // in all, so that the coverage starts at the right place.
    if (v <= kMaterialObsoleteValuesLastVersion) {
        u32 obsolete = 0;
        for (u32 i = 0; i < 3; ++i) reader.Read(obsolete);
    }
    oCoverage.Load(reader, v >= kMaterialMaskMapsVersion);
    if (v >= kMaterialNameVersion) reader.Read(sName);
    // The colour goes through a plain integer and is assigned only after a full read, so a short
    // record keeps the default white.
    if (v >= kMaterialColorVersion && reader.Read(color)) oColor = GFXColor(color);
    return true;
}

bool TerrainMaterialLayer::Save(File& file) {
    file << iType << iOperator << iFlags << sAlbedoMapName << sNormalMapName << vUVOffset << vUVScale;
    for (const float value : aSlopeRange) file << value;
    for (const float value : aHeightRange) file << value;
    file << fSoftness << iRelaxingIterations;
    oCoverage.Save(file);
    file << sName << oColor;
    return true;
}

// The two resource pointers are left alone: the destructor releases one reference for each, so
// copying them without an AddRef would release the same reference twice.
bool TerrainMaterialLayer::Copy(const TerrainMaterialLayer& other) {
    if (this == &other) return true;
    iType = other.iType;
    iFlags = other.iFlags;
    iOperator = other.iOperator;
    sAlbedoMapName = other.sAlbedoMapName;
    sNormalMapName = other.sNormalMapName;
    oColor = other.oColor;
    vUVOffset = other.vUVOffset;
    vUVScale = other.vUVScale;
    fSoftness = other.fSoftness;
    for (u32 i = 0; i < 4; ++i) {
        aHeightRange[i] = other.aHeightRange[i];
        aSlopeRange[i] = other.aSlopeRange[i];
    }
    iRelaxingIterations = other.iRelaxingIterations;
    oCoverage.Copy(other.oCoverage);
    sName = other.sName;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
