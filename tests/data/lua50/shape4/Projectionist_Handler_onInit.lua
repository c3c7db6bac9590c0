function Projectionist.onInit ( )
  -- Thousandths, so that no fraction reaches the log; two or three numbers, as the getters give them.
  local function k ( n ) return math.roundToNearestInteger ( n * 1000 ) end
  local function ks ( a, b, c )
    local s = k ( a ) .. " " .. k ( b )
    if c then s = s .. " " .. k ( c ) end
    return s
  end
  -- EffectMap0's override: a name and a kind.
  local function pair ( name, kind ) return "'" .. name .. "' " .. kind end

  local me = this.getObject ( )
  log.message ( "Projectionist: untouched: effect map 0 " .. pair ( shape.getMeshSubsetMaterialEffectMap0Override ( me, 0 ) ) ..
    ", normal map '" .. shape.getMeshSubsetMaterialNormalMapOverride ( me, 0 ) ..
    "', scale " .. ks ( shape.getMeshSubsetMaterialEffectMap0AdditionalUVScale ( me, 0 ) ) ..
    ", cursor " .. shape.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor ( me, 0 ) )

  shape.overrideMeshSubsetMaterialEffectMap0 ( me, 0, "StageFloor" )
  shape.overrideMeshSubsetMaterialEffectMap1 ( me, 0, "StageBlock", shape.kMapTypeTexture )
  shape.overrideMeshSubsetMaterialNormalMap ( me, 0, "StageFloor", 257 )
  shape.overrideMeshMaterialSpecularMap ( me, "StageBlock" )
  log.message ( "Projectionist: textures: effect map 0 " .. pair ( shape.getMeshSubsetMaterialEffectMap0Override ( me, 0 ) ) ..
    ", effect map 1 '" .. shape.getMeshSubsetMaterialEffectMap1Override ( me, 0 ) ..
    "', normal map '" .. shape.getMeshSubsetMaterialNormalMapOverride ( me, 0 ) ..
    "', specular map '" .. shape.getMeshSubsetMaterialSpecularMapOverride ( me, 0 ) .. "'" )

  shape.overrideMeshSubsetMaterialEffectMap0 ( me, 0, "StageBlock", shape.kMapTypeTextureClip )
  shape.overrideMeshSubsetMaterialEffectMap0 ( me, 0, "StageBlock", shape.kMapTypeRenderMap )
  shape.overrideMeshSubsetMaterialEffectMap0 ( me, 0, "StageBlock", shape.kMapTypeMovie )
  shape.overrideMeshSubsetMaterialEffectMap0 ( me, 0, "StageBlock", shape.kMapTypePixelMap )
  shape.overrideMeshSubsetMaterialEffectMap0 ( me, 0, "StageBlock", shape.kMapTypeUnknown )
  shape.overrideMeshSubsetMaterialEffectMap0 ( me, 0, "StageBlock", 6 )
  shape.overrideMeshSubsetMaterialEffectMap1 ( me, 1, "StageFloor" )
  log.message ( "Projectionist: kept: effect map 0 " .. pair ( shape.getMeshSubsetMaterialEffectMap0Override ( me, 0 ) ) ..
    ", subset 1 '" .. shape.getMeshSubsetMaterialEffectMap1Override ( me, 1 ) .. "'" )

  shape.overrideMeshSubsetMaterialNormalMap ( me, 0, "", shape.kMapTypeUnknown )
  shape.overrideMeshMaterialSpecularMap ( me, "" )
  log.message ( "Projectionist: removed: normal map '" .. shape.getMeshSubsetMaterialNormalMapOverride ( me, 0 ) ..
    "', specular map '" .. shape.getMeshSubsetMaterialSpecularMapOverride ( me, 0 ) ..
    "', effect map 1 still '" .. shape.getMeshSubsetMaterialEffectMap1Override ( me, 0 ) .. "'" )

  shape.setMeshSubsetMaterialEffectMap0AdditionalUVOffset ( me, 0, 0.5, 0 )
  shape.setMeshSubsetMaterialEffectMap0AdditionalUVScale ( me, 0, 2, 0.5 )
  shape.setMeshSubsetMaterialEffectMap0AdditionalUVRotation ( me, 0, 0.5, 0.5, 90 )
  shape.setMeshSubsetMaterialEffectMap1AdditionalUVOffset ( me, 0, -0.25, 1.5 )
  log.message ( "Projectionist: scrolled: effect map 0 offset " ..
    ks ( shape.getMeshSubsetMaterialEffectMap0AdditionalUVOffset ( me, 0 ) ) ..
    ", scale " .. ks ( shape.getMeshSubsetMaterialEffectMap0AdditionalUVScale ( me, 0 ) ) ..
    ", rotation " .. ks ( shape.getMeshSubsetMaterialEffectMap0AdditionalUVRotation ( me, 0 ) ) ..
    "; effect map 1 offset " .. ks ( shape.getMeshSubsetMaterialEffectMap1AdditionalUVOffset ( me, 0 ) ) ..
    ", scale " .. ks ( shape.getMeshSubsetMaterialEffectMap1AdditionalUVScale ( me, 0 ) ) ..
    ", rotation " .. ks ( shape.getMeshSubsetMaterialEffectMap1AdditionalUVRotation ( me, 0 ) ) )

  shape.playMeshSubsetMaterialEffectMap0Movie ( me, 0 )
  shape.setMeshSubsetMaterialEffectMap0MovieTransparentColor ( me, 0, 0, 1, 0, 0.1 )
  log.message ( "Projectionist: no movie: buffering " ..
    shape.getMeshSubsetMaterialEffectMap0MovieBufferingProgress ( me, 0 ) ..
    ", progress " .. shape.getMeshSubsetMaterialEffectMap0MoviePlaybackProgress ( me, 0 ) ..
    ", cursor " .. shape.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor ( me, 0 ) ..
    ", at subset 1 " .. shape.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor ( me, 1 ) )

  log.message ( "Projectionist: no object: effect map 0 " .. pair ( shape.getMeshSubsetMaterialEffectMap0Override ( nil, 0 ) ) ..
    ", scale " .. ks ( shape.getMeshSubsetMaterialEffectMap1AdditionalUVScale ( nil, 0 ) ) ..
    ", rotation " .. ks ( shape.getMeshSubsetMaterialEffectMap0AdditionalUVRotation ( nil, 0 ) ) ..
    ", cursor " .. shape.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor ( nil, 0 ) )
end
