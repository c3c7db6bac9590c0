function Cameraman.onInit ( )
  -- Three decimals, and no negative zero.
  local function r ( n ) return math.roundToNearestInteger ( n * 1000 ) / 1000 + 0 end
  local function v ( x, y, z ) return r ( x ) .. " " .. r ( y ) .. " " .. r ( z ) end
  local function yes ( b ) if b then return "yes" end return "no" end
  local function lens ( h )
    return r ( camera.getFieldOfView ( h ) ) .. " degrees, near " .. r ( camera.getMinViewDistance ( h ) ) ..
      ", far " .. r ( camera.getMaxViewDistance ( h ) ) .. ", scale " .. r ( camera.getAspectRatioScale ( h ) )
  end

  local me = this.getObject ( )
  log.message ( "Cameraman: lens " .. lens ( me ) )
  camera.setFieldOfView ( me, 45 )
  camera.setMinViewDistance ( me, 1 )
  camera.setMaxViewDistance ( me, 3 )
  log.message ( "Cameraman: lens " .. lens ( me ) )

  log.message ( "Cameraman: ahead " .. v ( camera.projectPoint ( me, 0, 0, 38 ) ) ..
    ", off the axis " .. v ( camera.projectPoint ( me, 2, 1, 38 ) ) ..
    ", near " .. v ( camera.projectPoint ( me, 0.4, -0.2, 39 ) ) ..
    ", far " .. v ( camera.projectPoint ( me, -4, 3, 37 ) ) )
  log.message ( "Cameraman: back " .. v ( camera.unprojectPoint ( me, 0.75, 0.5, 0.5 ) ) ..
    " and " .. v ( camera.unprojectPoint ( me, 0, 0, -1 ) ) )
  camera.setAspectRatioScale ( me, 2 )
  log.message ( "Cameraman: twice as wide " .. v ( camera.projectPoint ( me, 2, 1, 38 ) ) )
  camera.setAspectRatioScale ( me, 1 )

  log.message ( "Cameraman: in the frustum 2.5 " .. yes ( camera.isPointInFrustum ( me, 2.5, 0, 38 ) ) ..
    ", 2.8 " .. yes ( camera.isPointInFrustum ( me, 2.8, 0, 38 ) ) ..
    ", spheres there of 0.5 " .. yes ( camera.isSphereInFrustum ( me, 2.8, 0, 38, 0.5 ) ) ..
    " and 0.05 " .. yes ( camera.isSphereInFrustum ( me, 2.8, 0, 38, 0.05 ) ) ..
    ", beyond far " .. yes ( camera.isPointInFrustum ( me, 0, 0, 36 ) ) ..
    ", before near " .. yes ( camera.isPointInFrustum ( me, 0, 0, 39.5 ) ) )
  camera.setFrustumMargins ( me, 0, 1, 0, 0 )
  local waiting = camera.isPointInFrustum ( me, 2.8, 0, 38 )
  camera.setFieldOfView ( me, 45 )
  local same = camera.isPointInFrustum ( me, 2.8, 0, 38 )
  camera.setMaxViewDistance ( me, 4 )
  log.message ( "Cameraman: right margin 1: 2.8 " .. yes ( waiting ) .. ", after the same field of view " ..
    yes ( same ) .. ", after far 4 " .. yes ( camera.isPointInFrustum ( me, 2.8, 0, 38 ) ) ..
    ", 4.5 " .. yes ( camera.isPointInFrustum ( me, 4.5, 0, 38 ) ) )

  camera.setMotionBlurFactor ( me, 2 )
  camera.setDepthBlurFocusRangeMin ( me, -5 )
  camera.setDistortionFrequency ( me, -3 )
  camera.setDistortionMapAmplitude ( me, 0.3 )
  camera.setDistortionMapUVOffset ( me, 100, -100 )
  camera.setDistortionMapUVScale ( me, -1, 70 )
  camera.setDistortionMapAddressingMode ( me, camera.kAddressingModeClamp, 257 )
  local ou, ov = camera.getDistortionMapUVOffset ( me )
  local su, sv = camera.getDistortionMapUVScale ( me )
  local au, av = camera.getDistortionMapAddressingMode ( me )
  log.message ( "Cameraman: motion blur " .. r ( camera.getMotionBlurFactor ( me ) ) ..
    ", focus from " .. r ( camera.getDepthBlurFocusRangeMin ( me ) ) ..
    " to " .. r ( camera.getDepthBlurFocusRangeMax ( me ) ) ..
    ", frequency " .. r ( camera.getDistortionFrequency ( me ) ) ..
    ", map amplitude " .. r ( camera.getDistortionMapAmplitude ( me ) ) ..
    " factor " .. r ( camera.getDistortionMapFactor ( me ) ) ..
    ", map offset " .. r ( ou ) .. " " .. r ( ov ) .. ", scale " .. r ( su ) .. " " .. r ( sv ) ..
    ", addressing " .. au .. " " .. av .. ", render map '" .. camera.getRenderMapName ( me ) .. "'" )

  local nu, nv = camera.getDistortionMapUVScale ( nil )
  log.message ( "Cameraman: no camera: scale " .. camera.getAspectRatioScale ( nil ) ..
    ", map scale " .. nu .. " " .. nv .. ", projects to " .. v ( camera.projectPoint ( nil, 1, 2, 3 ) ) ..
    ", in the frustum " .. yes ( camera.isPointInFrustum ( nil, 0, 0, 0 ) ) )
end
