function Weather.onEnterFrame ( )
  local n = this.nFrames ( ) + 1
  this.nFrames ( n )
  local hScene = application.getCurrentUserScene ( )
  if n == 2 then
    scene.setOceanWavesAmplitude ( hScene, 0 )
    local i, j, k = scene.getOceanNormal ( hScene, 1.25, -2.75 )
    log.message ( "Weather: calm, height ", scene.getOceanHeight ( hScene, 1.25, -2.75 ), ", normal ", i, " ", j, " ", k )
    scene.destroyOcean ( hScene )
    log.message ( "Weather: destroyed, height ", scene.getOceanHeight ( hScene, 1.25, -2.75 ), ", mean height ", scene.getOceanWavesMeanHeight ( hScene ), ", amplitude ", scene.getOceanWavesAmplitude ( hScene ), ", factor ", scene.getOceanSurfaceColorFactor ( hScene ) )
  elseif n == 3 then
    log.message ( "Weather: again ", scene.createOcean ( hScene, 32, 1, 8 ), ", height ", scene.getOceanHeight ( hScene, 1.25, -2.75 ) )
    scene.destroyOcean ( hScene )
  end
end
