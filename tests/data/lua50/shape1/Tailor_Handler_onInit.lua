function Tailor.onInit ( )
  local function yes ( b ) if b then return "yes" end return "no" end
  -- Thousandths, so that no fraction reaches the log.
  local function k ( n ) return math.roundToNearestInteger ( n * 1000 ) end
  local function counts ( o )
    return shape.getMeshSubsetCount ( o ) .. " subsets, " .. shape.getMeshTriangleCount ( o ) ..
      " triangles, " .. shape.getMeshVertexCount ( o ) .. " vertices"
  end

  local me = this.getObject ( )
  log.message ( "mesh " .. shape.getMeshName ( me ) .. ": " .. counts ( me ) )

  shape.setMeshOpacity ( me, 2 )
  local full = shape.getMeshOpacity ( me )
  shape.setMeshOpacity ( me, 0.5 )
  local half = shape.getMeshOpacity ( me )
  shape.setMeshOpacity ( me, -1 )
  log.message ( "opacity in thousandths: 2 reads " .. k ( full ) .. ", 0.5 reads " .. k ( half ) ..
    ", -1 reads " .. k ( shape.getMeshOpacity ( me ) ) )
  shape.setMeshOpacity ( me, 1 )

  local first = shape.getMeshSubsetMaterialName ( me, 0 )
  shape.setMeshSubsetMaterial ( me, 0, "StageFloor" )
  log.message ( "materials: subset 0 was " .. first .. ", is " .. shape.getMeshSubsetMaterialName ( me, 0 ) ..
    ", equal to stagefloor " .. yes ( shape.compareMeshSubsetMaterial ( me, 0, "stagefloor" ) ) ..
    ", to StageFloor " .. yes ( shape.compareMeshSubsetMaterial ( me, 0, "StageFloor" ) ) )
  shape.setMeshSubsetMaterial ( me, 1, "StageBlock" )
  shape.setMeshSubsetMaterial ( me, -1, "StageBlock" )
  shape.setMeshSubsetMaterial ( me, 0, "NoSuchMaterial" )
  log.message ( "refused: subset 1 is '" .. shape.getMeshSubsetMaterialName ( me, 1 ) .. "', subset 0 still " ..
    shape.getMeshSubsetMaterialName ( me, 0 ) )
  shape.setMeshSubsetMaterial ( me, 0, "" )
  log.message ( "emptied: subset 0 is '" .. shape.getMeshSubsetMaterialName ( me, 0 ) .. "', equal to '' " ..
    yes ( shape.compareMeshSubsetMaterial ( me, 0, "" ) ) )
  shape.setMeshMaterial ( me, "StageBlock" )
  local map, kind = shape.getMeshSubsetMaterialEffectMap0 ( me, 0 )
  log.message ( "whole mesh: subset 0 is " .. shape.getMeshSubsetMaterialName ( me, 0 ) .. ", effect map 0 " ..
    map .. " of kind " .. kind .. ", a texture " .. yes ( kind == shape.kMapTypeTexture ) )

  shape.setMeshLightMaskBit ( me, 3, true )
  shape.setMeshLightMaskBit ( me, 20, true )
  shape.setMeshProjectorMaskBit ( me, 47, true )
  log.message ( "masks: light bit 35 " .. yes ( shape.getMeshLightMaskBit ( me, 35 ) ) .. ", light bit 20 " ..
    yes ( shape.getMeshLightMaskBit ( me, 20 ) ) .. ", projector bit 15 " ..
    yes ( shape.getMeshProjectorMaskBit ( me, 15 ) ) )

  shape.setMeshOption ( me, shape.kMeshOptionDynamicOccluder + shape.kMeshOptionStaticOccluder, true )
  local both = yes ( shape.getMeshOption ( me, shape.kMeshOptionStaticOccluder ) )
  shape.setMeshOption ( me, shape.kMeshOptionStaticOccluder, false )
  log.message ( "options: static occluder " .. both .. ", then " ..
    yes ( shape.getMeshOption ( me, shape.kMeshOptionStaticOccluder ) ) .. ", dynamic occluder still " ..
    yes ( shape.getMeshOption ( me, shape.kMeshOptionDynamicOccluder ) ) )

  local clone = shape.createRuntimeMesh ( me, true )
  log.message ( "clone: a mesh " .. yes ( clone ~= nil ) .. ", a name of its own " ..
    yes ( shape.getMeshName ( me ) ~= "StageBlock" ) .. ", " .. counts ( me ) .. ", material " ..
    shape.getMeshSubsetMaterialName ( me, 0 ) )
  shape.createRuntimeMesh ( me )
  log.message ( "empty: " .. counts ( me ) )
  -- A mesh handle names a mesh only while something shows it: the one shown now.
  log.message ( "shown again: " .. yes ( shape.setMesh ( me, shape.getMesh ( me ) ) ) .. ", " .. counts ( me ) ..
    ", an object as a mesh " .. yes ( shape.setMesh ( me, me ) ) )
  log.message ( "no object: '" .. shape.getMeshName ( nil ) .. "', " .. counts ( nil ) )
end
