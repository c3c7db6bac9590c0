function Mariner.onInit ( )
  application.setCurrentUserScene ( "Sea" )
  local hScene = application.getCurrentUserScene ( )
  local i, j, k = system.callClientFunction ( "scene", "getOceanNormal", hScene, 3, 4 )
  log.message ( "Mariner: no ocean, height ", system.callClientFunction ( "scene", "getOceanHeight", hScene, 3, 4 ), ", normal ", i, " ", j, " ", k )
  system.callClientFunction ( "scene", "setOceanSurfaceColor", hScene, 1, 0, 0 )
  local r, g, b = system.callClientFunction ( "scene", "getOceanSurfaceColor", hScene )
  log.message ( "Mariner: surface without ocean ", r, " ", g, " ", b )

  local bWrapped = system.callClientFunction ( "scene", "createOcean", hScene, 65600, 1, 4 )
  local bOdd = system.callClientFunction ( "scene", "createOcean", hScene, 48, 1, 4 )
  local nLeft = scene.getOceanHeight ( hScene, 0, 0 )
  local bZero = system.callClientFunction ( "scene", "createOcean", hScene, 0, 1, 4 )
  local bMade = system.callClientFunction ( "scene", "createOcean", hScene, 64, 2, 20 )
  log.message ( "Mariner: create ", bWrapped, " ", bOdd, " ", bZero, " ", bMade, ", height after 48 ", nLeft )

  system.callClientFunction ( "scene", "setOceanWavesMeanHeight", hScene, 1.5 )
  i, j, k = system.callClientFunction ( "scene", "getOceanNormal", hScene, 10000, -10000 )
  log.message ( "Mariner: far away ", system.callClientFunction ( "scene", "getOceanHeight", hScene, 10000, -10000 ), ", on the edge ", scene.getOceanHeight ( hScene, 64, 0 ), ", normal ", i, " ", j, " ", k )
  system.callClientFunction ( "scene", "setOceanWavesAmplitude", hScene, 0 )
  i, j, k = system.callClientFunction ( "scene", "getOceanNormal", hScene, 1.25, -2.75 )
  log.message ( "Mariner: flat ", scene.getOceanHeight ( hScene, 1.25, -2.75 ), ", normal ", i, " ", j, " ", k )

  system.callClientFunction ( "scene", "setOceanSurfaceColorFactor", hScene, 2 )
  system.callClientFunction ( "scene", "setOceanSurfaceColor", hScene, 0, 0.5, 1 )
  r, g, b = scene.getOceanSurfaceColor ( hScene )
  log.message ( "Mariner: surface ", math.floor ( r * 255 + 0.5 ), " ", math.floor ( g * 255 + 0.5 ), " ", math.floor ( b * 255 + 0.5 ), ", factor ", scene.getOceanSurfaceColorFactor ( hScene ) )
  system.callClientFunction ( "scene", "setOceanDepthAttenuationFactor", hScene, -5 )
  local nLow = scene.getOceanDepthAttenuationFactor ( hScene )
  system.callClientFunction ( "scene", "setOceanDepthAttenuationFactor", hScene, 40 )
  log.message ( "Mariner: attenuation ", nLow, " ", scene.getOceanDepthAttenuationFactor ( hScene ) )

  system.callClientFunction ( "scene", "setColorLevels", hScene, 3, -1, 1.5, 2 )
  local lr, lg, lb, lf = system.callClientFunction ( "scene", "getColorLevels", hScene )
  log.message ( "Mariner: levels ", lr, " ", lg, " ", lb, " ", lf )
  system.callClientFunction ( "scene", "setColorContrast", hScene, -2 )
  system.callClientFunction ( "scene", "setGammaCorrection", hScene, 250 )
  system.callClientFunction ( "scene", "setBloomIntensity", hScene, 5 )
  system.callClientFunction ( "scene", "setColorGradingFadeTime", hScene, 20 )
  system.callClientFunction ( "scene", "setColorGradingFilteringMode", hScene, 258 )
  log.message ( "Mariner: contrast ", scene.getColorContrast ( hScene ), ", gamma ", scene.getGammaCorrection ( hScene ), ", bloom ", scene.getBloomIntensity ( hScene ), ", fade ", scene.getColorGradingFadeTime ( hScene ), ", filtering ", scene.getColorGradingFilteringMode ( hScene ) )
  local tCounts = { }
  local tAsked = { 12, 11.9, 27, 28, -1 }
  for n = 1, 5 do
    system.callClientFunction ( "scene", "setAmbientOcclusionSampleCount", hScene, tAsked[n] )
    tCounts[n] = system.callClientFunction ( "scene", "getAmbientOcclusionSampleCount", hScene )
  end
  log.message ( "Mariner: samples ", tCounts[1], " ", tCounts[2], " ", tCounts[3], " ", tCounts[4], " ", tCounts[5] )

  local nr, ng, nb, nf = system.callClientFunction ( "scene", "getColorLevels", nil )
  log.message ( "Mariner: no scene ", system.callClientFunction ( "scene", "createOcean", nil, 64, 1, 4 ), " ", system.callClientFunction ( "scene", "getOceanReflectedObjectsMaxSurfaceDistance", nil ), ", levels ", nr, " ", ng, " ", nb, " ", nf )

  system.callClientFunction ( "scene", "destroyOcean", hScene )
  log.message ( "Mariner: destroyed, height ", scene.getOceanHeight ( hScene, 0, 0 ), ", mean height ", system.callClientFunction ( "scene", "getOceanWavesMeanHeight", hScene ), ", factor ", scene.getOceanSurfaceColorFactor ( hScene ) )
end
