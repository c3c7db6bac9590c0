function Pyrotechnist.onInit ( )
  local function yes ( b ) if b then return "yes" end return "no" end
  -- Thousandths, so that no fraction reaches the log, and no negative zero.
  local function k ( n ) return math.roundToNearestInteger ( n * 1000 ) + 0 end
  local function box ( a, b, c, d, e, f ) return a .. " " .. b .. " " .. c .. " / " .. d .. " " .. e .. " " .. f end
  local function factors ( o, i )
    return "scale " .. k ( sfx.getParticleEmitterUniformScaleAt ( o, i ) ) ..
      ", rate " .. k ( sfx.getParticleEmitterGenerationRateAt ( o, i ) ) ..
      ", life " .. k ( sfx.getParticleEmitterLifeTimeFactorAt ( o, i ) ) ..
      ", speed " .. k ( sfx.getParticleEmitterInitialSpeedFactorAt ( o, i ) ) ..
      ", count " .. k ( sfx.getParticleEmitterInitialCountFactorAt ( o, i ) ) ..
      ", opacity " .. k ( sfx.getParticleEmitterOpacityAt ( o, i ) ) ..
      ", limit " .. sfx.getParticleEmitterMaxCountLimitAt ( o, i )
  end

  local me = this.getObject ( )
  log.message ( "emitters: " .. sfx.getParticleEmitterCount ( me ) .. ", the first plays " ..
    sfx.getParticleEmitterNameAt ( me, 0 ) .. ", none at 1 '" .. sfx.getParticleEmitterNameAt ( me, 1 ) ..
    "', a point attractor is shape " .. sfx.kShapeTypePoint )
  log.message ( "fresh in thousandths: " .. factors ( me, 0 ) )

  sfx.setParticleEmitterUniformScaleAt ( me, 0, -1 )
  sfx.setParticleEmitterGenerationRateAt ( me, 0, 2 )
  sfx.setParticleEmitterLifeTimeFactorAt ( me, 0, 0 )
  sfx.setParticleEmitterInitialSpeedFactorAt ( me, 0, 0.5 )
  sfx.setParticleEmitterInitialCountFactorAt ( me, 0, -3 )
  sfx.setParticleEmitterOpacityAt ( me, 0, 3 )
  sfx.setParticleEmitterMaxCountLimitAt ( me, 0, 70000 )
  log.message ( "clamped in thousandths: " .. factors ( me, 0 ) .. ", life in ten-thousandths " ..
    math.roundToNearestInteger ( sfx.getParticleEmitterLifeTimeFactorAt ( me, 0 ) * 10000 ) )
  sfx.setParticleEmitterMaxCountLimitAt ( me, 0, 300.9 )
  local truncated = sfx.getParticleEmitterMaxCountLimitAt ( me, 0 )
  sfx.setParticleEmitterMaxCountLimitAt ( me, 0, -1 )
  log.message ( "limits: 300.9 keeps " .. truncated .. ", -1 keeps " .. sfx.getParticleEmitterMaxCountLimitAt ( me, 0 ) )

  sfx.setParticleEmitterUniformScaleAt ( me, 1, 5 )
  sfx.setParticleEmitterUniformScaleAt ( me, -1, 5 )
  log.message ( "out of range in thousandths: " .. factors ( me, 1 ) .. "; no object: " .. factors ( nil, 0 ) ..
    "; emitters " .. sfx.getParticleEmitterCount ( nil ) .. ", alive " ..
    sfx.getParticleEmitterAliveParticleCountAt ( me, -1 ) )

  local fresh = box ( sfx.getParticleEmitterKillBoxAt ( me, 0 ) )
  sfx.setParticleEmitterKillBoxAt ( me, 0, 2, 3, 4, -2, -3, -4 )
  sfx.setParticleEmitterUseKillBoxAt ( me, 0, true )
  log.message ( "kill box: fresh " .. fresh .. ", set swapped " .. box ( sfx.getParticleEmitterKillBoxAt ( me, 0 ) ) ..
    ", in use " .. yes ( sfx.getParticleEmitterUseKillBoxAt ( me, 0 ) ) .. ", none at 1 " ..
    box ( sfx.getParticleEmitterKillBoxAt ( me, 1 ) ) )
  sfx.setParticleEmitterUseKillBoxAt ( me, 0, false )

  sfx.setParticleEmitterCustomForce ( me, 0, 1, 0, 0, object.kGlobalSpace )
  local gx, gy, gz = sfx.getParticleEmitterCustomForce ( me, 0 )
  sfx.setParticleEmitterCustomForce ( me, 0, 0, 0, 2, object.kParentSpace )
  local px, py, pz = sfx.getParticleEmitterCustomForce ( me, 0 )
  sfx.setParticleEmitterCustomForce ( me, 0, 0, -3, 0, object.kLocalSpace )
  sfx.setParticleEmitterUseCustomForce ( me, 0, true )
  local lx, ly, lz = sfx.getParticleEmitterCustomForce ( me, 0 )
  local nx, ny, nz = sfx.getParticleEmitterCustomForce ( me, 1 )
  log.message ( "custom force in thousandths: world x is " .. k ( gx ) .. " " .. k ( gy ) .. " " .. k ( gz ) ..
    ", parent z 2 is " .. k ( px ) .. " " .. k ( py ) .. " " .. k ( pz ) .. ", local " .. lx .. " " .. ly .. " " .. lz ..
    ", in use " .. yes ( sfx.getParticleEmitterUseCustomForce ( me, 0 ) ) .. ", none at 1 " .. nx .. " " .. ny .. " " .. nz )

  -- Back over the fountain's top, upright, in each space: the world's, the parent's, its own.
  sfx.setParticleEmitterTranslationAt ( me, 0, -10, 1, 10, object.kGlobalSpace )
  sfx.setParticleEmitterTranslationAt ( me, 0, -10, 1, 10, object.kParentSpace )
  sfx.setParticleEmitterTranslationAt ( me, 0, 0, 1, 0, object.kLocalSpace )
  sfx.setParticleEmitterRotationAt ( me, 0, 0, 90, 0, object.kParentSpace )
  sfx.setParticleEmitterRotationAt ( me, 0, 0, 0, 0, object.kLocalSpace )

  sfx.stopParticleEmitterAt ( me, 0 )
  local stopped = sfx.getParticleEmitterAliveParticleCountAt ( me, 0 )
  sfx.startParticleEmitterAt ( me, 0 )
  sfx.pauseAllParticleEmitters ( me )
  sfx.playParticleEmitterAt ( me, 0 )
  sfx.stopAllParticleEmitters ( me )
  sfx.startAllParticleEmitters ( me )
  sfx.setParticleEmitterUniformScaleAt ( me, 0, 1 )
  sfx.setParticleEmitterGenerationRateAt ( me, 0, 0.25 )
  sfx.setParticleEmitterLifeTimeFactorAt ( me, 0, 1 )
  sfx.setParticleEmitterInitialSpeedFactorAt ( me, 0, 1.5 )
  sfx.setParticleEmitterInitialCountFactorAt ( me, 0, 1 )
  sfx.setParticleEmitterOpacityAt ( me, 0, 0.5 )
  sfx.setParticleEmitterMaxCountLimitAt ( me, 0, 32 )
  log.message ( "playing again: " .. stopped .. " alive after the stop, " .. factors ( me, 0 ) )
end
