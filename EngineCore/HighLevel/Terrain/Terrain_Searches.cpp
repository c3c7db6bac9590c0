// Terrain reference searches: the resources and object models a terrain uses, for the scene's and
// the game's lists of what to preload and pack.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"

namespace Velmora {
namespace EngineCore {

namespace {
// kTypeAll accepts every kind; any other value must match exactly.
bool TypeMatches(u32 wanted, u32 kind) { return wanted == u32(Resource::kTypeAll) || wanted == kind; }

// A loaded resource of the kind, when it passes the modified test.
bool AddLoaded(const Resource* resource, u32 wanted, ResourceRefList& resources, bool onlyModified) {
    // A null resource is simply not listed, so callers can pass optional textures without a test
    // of their own.
    if (!resource || !TypeMatches(wanted, resource->GetType())) return false;
    if (onlyModified && !resource->HasBeenModified()) return false;
    return resources.Add(ResourceRef(resource->GetType(), resource->GetName()));
}

// A texture known only by its stored name: never a modified resource.
bool AddTextureName(const String& name, u32 wanted, ResourceRefList& resources, bool onlyModified) {
    if (name.IsEmpty() || onlyModified || !TypeMatches(wanted, Resource::kTypeTexture)) return false;
    return resources.Add(ResourceRef(Resource::kTypeTexture, name));
}
}  // namespace

// Gathers references from the chunk tree, the editing data and the vegetation layers, and returns
// whether anything was added. The results are joined with |=, which does not short-circuit, so
// each search still runs after an earlier one has succeeded.
bool Terrain::SearchReferencedResources(u32 type, ResourceRefList& resources, bool onlyModified,
                                        bool skipEditingData) const {
    bool found = false;
    // Root nodes hold loaded textures, so these can be tested for modification; the nodes below
    // are listed by their stored map names.
    for (u32 r = 0; r < oChunkTree.GetRootCount(); ++r) {
        const TerrainChunkTree::Node& root = oChunkTree.GetNodeAt(oChunkTree.GetRootAt(r));
        for (const GFXTexture* texture : root.aTextures) found |= AddLoaded(texture, type, resources, onlyModified);
    }
    // With this flag set, the map names of the nodes below the roots are left out altogether.
    if (!(iFlags & kFlagNodeMapNamesUnlisted)) {
        for (u32 n = 0; n < oChunkTree.GetNodeCount(); ++n) {
            const TerrainChunkTree::Node& node = oChunkTree.GetNodeAt(n);
            // A node without a parent is a root, whose textures were listed by the loop above.
            if (node.iParent == TerrainChunkTree::kNone) continue;
            for (u32 map = 0; map < TerrainChunkTree::kMapCount; ++map)
                found |= AddTextureName(node.GetMapName(map), type, resources, onlyModified);
        }
    }
    if (!skipEditingData) {
        for (const GeometryModifier& modifier : aGeometryModifiers) {
            // Only height maps are taken from a modifier, even when the caller asks for kTypeAll.
            // AddLoaded then applies the requested type, so a search for textures gets nothing
            // from here.
            for (const Resource* resource : modifier.aResources)
                if (resource && resource->GetType() == Resource::kTypeHeightMap)
                    found |= AddLoaded(resource, type, resources, onlyModified);
        }
        for (const TerrainMaterialLayer& layer : aMaterialLayers) {
            found |= AddTextureName(layer.sAlbedoMapName, type, resources, onlyModified);
            found |= AddTextureName(layer.sNormalMapName, type, resources, onlyModified);
        }
    }
    // Vegetation is searched even when editing data is skipped. The layer's type picks the branch,
    // so a model still set on a grass layer is passed over.
    for (const TerrainVegetationLayer& layer : aVegetationLayers) {
        if (layer.iType == TerrainVegetationLayer::kTypeObjectModel && layer.GetMeshModel())
            found |= layer.GetMeshModel()->SearchReferencedResources(Resource::Type(type), resources, onlyModified,
                                                                     onlyModified);
        else if (layer.iType == TerrainVegetationLayer::kTypeGrass)
            found |= AddLoaded(layer.GetGrassTexture(), type, resources, onlyModified);
    }
    return found;
}

// Collects the models of the object model layers, then lets each model add those it refers to in
// turn to the same list.
bool Terrain::SearchReferencedObjectModels(u32 type, Array<ObjectModel*, 0>& models) const {
    bool found = false;
    for (const TerrainVegetationLayer& layer : aVegetationLayers) {
        ObjectModel* model = layer.GetMeshModel();
        if (layer.iType != TerrainVegetationLayer::kTypeObjectModel || !model) continue;
        // Several layers may share a model, so it is added only if missing. The type is not
        // applied to the layer's own model; it is only passed on to the nested search.
        found |= models.AddIfNotPresent(model);
        found |= model->SearchReferencedObjectModels(type, models);
    }
    return found;
}

}  // namespace EngineCore
}  // namespace Velmora
