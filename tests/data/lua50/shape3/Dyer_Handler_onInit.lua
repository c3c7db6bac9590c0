function Dyer.onInit ( )
  -- Thousandths, so that no fraction reaches the log; up to five numbers, as the getters give them.
  local function k ( n ) return math.roundToNearestInteger ( n * 1000 ) end
  local function ks ( a, b, c, d, e )
    local s = k ( a ) .. " " .. k ( b )
    if c then s = s .. " " .. k ( c ) end
    if d then s = s .. " " .. k ( d ) end
    if e then s = s .. " " .. k ( e ) end
    return s
  end

  local me = this.getObject ( )
  log.message ( "Dyer: untouched: opacity " .. ks ( shape.getMeshSubsetMaterialOpacityOverride ( me, 0 ) ) ..
    ", shininess " .. ks ( shape.getMeshSubsetMaterialShininessOverride ( me, 0 ) ) ..
    ", diffuse " .. ks ( shape.getMeshSubsetMaterialDiffuseOverride ( me, 0 ) ) )

  shape.overrideMeshSubsetMaterialDiffuse ( me, 0, 1, 0.5, 0, 1 )
  shape.overrideMeshSubsetMaterialFresnel ( me, 0, 0, 0, 1, 0.5, 2 )
  shape.overrideMeshSubsetMaterialShininess ( me, 0, 3, 0.5 )
  log.message ( "Dyer: tinted: diffuse " .. ks ( shape.getMeshSubsetMaterialDiffuseOverride ( me, 0 ) ) ..
    ", fresnel " .. ks ( shape.getMeshSubsetMaterialFresnelOverride ( me, 0 ) ) ..
    ", shininess " .. ks ( shape.getMeshSubsetMaterialShininessOverride ( me, 0 ) ) ..
    ", opacity now " .. ks ( shape.getMeshSubsetMaterialOpacityOverride ( me, 0 ) ) )

  shape.overrideMeshSubsetMaterialOpacity ( me, 0, 0.25, 1 )
  shape.overrideMeshSubsetMaterialOpacityThreshold ( me, 0, -1, 0.5 )
  shape.overrideMeshSubsetMaterialEffectIntensity ( me, 0, 2, 7 )
  log.message ( "Dyer: values: opacity " .. ks ( shape.getMeshSubsetMaterialOpacityOverride ( me, 0 ) ) ..
    ", threshold " .. ks ( shape.getMeshSubsetMaterialOpacityThresholdOverride ( me, 0 ) ) ..
    ", effect " .. ks ( shape.getMeshSubsetMaterialEffectIntensityOverride ( me, 0 ) ) )

  shape.overrideMeshSubsetMaterialEmissive ( me, 1, 1, 1, 1, 1 )
  shape.overrideMeshSubsetMaterialOpacity ( me, -1, 1, 1 )
  log.message ( "Dyer: past the mesh: emissive " .. ks ( shape.getMeshSubsetMaterialEmissiveOverride ( me, 1 ) ) ..
    ", opacity " .. ks ( shape.getMeshSubsetMaterialOpacityOverride ( me, 1 ) ) )

  shape.overrideMeshSubsetMaterialDiffuse ( me, 0, 1, 0.5, 0, 0.001 )
  local r, g, b, f = shape.getMeshSubsetMaterialDiffuseOverride ( me, 0 )
  shape.overrideMeshSubsetMaterialAmbient ( me, 0, 1.5, -0.2, 0.5, 1 )
  log.message ( "Dyer: switched off: diffuse " .. ks ( r, g, b, f ) ..
    "; clamped: ambient " .. ks ( shape.getMeshSubsetMaterialAmbientOverride ( me, 0 ) ) )

  shape.overrideMeshMaterialSpecular ( me, 0.2, 0.4, 0.6, 1 )
  log.message ( "Dyer: whole mesh: specular " .. ks ( shape.getMeshSubsetMaterialSpecularOverride ( me, 0 ) ) )

  shape.setMeshSubsetAdditionalDiffuse ( me, 0, 0.5, 0, 1 )
  shape.setMeshSubsetAdditionalDiffuse ( me, 0, 0.5, 0, 1 )
  shape.setMeshAdditionalEmissive ( me, 0.25, 0, 0 )
  log.message ( "Dyer: added: diffuse " .. ks ( shape.getMeshSubsetMaterialDiffuseOverride ( me, 0 ) ) ..
    ", emissive " .. ks ( shape.getMeshSubsetMaterialEmissiveOverride ( me, 0 ) ) )

  log.message ( "Dyer: no object: shininess " .. ks ( shape.getMeshSubsetMaterialShininessOverride ( nil, 0 ) ) ..
    ", opacity " .. ks ( shape.getMeshSubsetMaterialOpacityOverride ( nil, 0 ) ) ..
    ", effect " .. ks ( shape.getMeshSubsetMaterialEffectIntensityOverride ( nil, 0 ) ) ..
    ", fresnel " .. ks ( shape.getMeshSubsetMaterialFresnelOverride ( nil, 0 ) ) )
end
