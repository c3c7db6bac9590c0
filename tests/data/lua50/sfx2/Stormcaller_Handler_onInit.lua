function Stormcaller.onInit ( )
  local function yes ( b ) if b then return "yes" end return "no" end
  -- Thousandths, so that no fraction reaches the log, and no negative zero; nil shows as nil.
  local function k ( n ) if n == nil then return "nil" end return math.roundToNearestInteger ( n * 1000 ) + 0 end
  local function k3 ( x, y, z ) return k ( x ) .. " " .. k ( y ) .. " " .. k ( z ) end
  local function shown ( n ) if n == nil then return "nil" end return n end

  local me = this.getObject ( )
  log.message ( "storm: emitters " .. sfx.getParticleEmitterCount ( me ) .. ", trails " .. sfx.getTrailCount ( me ) ..
    ", attractors " .. sfx.getParticleAttractorFieldCount ( me ) .. ", no vortex " ..
    shown ( sfx.getParticleVortexFieldStrength ( me, 0 ) ) )

  -- Attractors: the shape kind is the low 8 bits of the truncated number.
  local added = sfx.addParticleAttractorField ( me, sfx.kShapeTypePoint ) and
    sfx.addParticleAttractorField ( me, 258 ) and sfx.addParticleAttractorField ( me, 3.7 )
  log.message ( "attractors added " .. yes ( added ) .. ": " .. sfx.getParticleAttractorFieldCount ( me ) ..
    ", shapes " .. sfx.getParticleAttractorFieldShapeType ( me, 0 ) .. " " ..
    sfx.getParticleAttractorFieldShapeType ( me, 1 ) .. " " .. sfx.getParticleAttractorFieldShapeType ( me, 2 ) ..
    ", strength " .. k ( sfx.getParticleAttractorFieldStrength ( me, 0 ) ) .. ", none at 3 " ..
    shown ( sfx.getParticleAttractorFieldShapeType ( me, 3 ) ) )

  sfx.setParticleAttractorFieldStrength ( me, 0, -2.5 )
  sfx.setParticleAttractorFieldPointPosition ( me, 0, 10, -5, 4, object.kGlobalSpace )
  sfx.setParticleAttractorFieldPointPosition ( me, 1, 0, 3, 0, object.kParentSpace )
  sfx.setParticleAttractorFieldPointPosition ( me, 2, 1, 2, 3, 7 )
  log.message ( "points in thousandths: global 10 -5 4 is local " ..
    k3 ( sfx.getParticleAttractorFieldPointPosition ( me, 0, object.kLocalSpace ) ) .. ", global " ..
    k3 ( sfx.getParticleAttractorFieldPointPosition ( me, 0, object.kGlobalSpace ) ) .. ", parent " ..
    k3 ( sfx.getParticleAttractorFieldPointPosition ( me, 0, object.kParentSpace ) ) .. "; parent 0 3 0 is local " ..
    k3 ( sfx.getParticleAttractorFieldPointPosition ( me, 1, object.kLocalSpace ) ) .. "; 1 2 3 in space 7 is global " ..
    k3 ( sfx.getParticleAttractorFieldPointPosition ( me, 2, object.kGlobalSpace ) ) .. "; strength " ..
    k ( sfx.getParticleAttractorFieldStrength ( me, 0 ) ) .. ", none at 3 " ..
    k3 ( sfx.getParticleAttractorFieldPointPosition ( me, 3, object.kGlobalSpace ) ) )

  sfx.removeParticleAttractorField ( me, 0 )
  sfx.removeParticleAttractorField ( me, 5 )
  sfx.removeParticleAttractorField ( me, -1 )
  log.message ( "after removing 0, 5 and -1: attractors " .. sfx.getParticleAttractorFieldCount ( me ) .. ", shapes " ..
    sfx.getParticleAttractorFieldShapeType ( me, 0 ) .. " " .. sfx.getParticleAttractorFieldShapeType ( me, 1 ) ..
    ", the first at global " .. k3 ( sfx.getParticleAttractorFieldPointPosition ( me, 0, object.kGlobalSpace ) ) )

  -- A vortex: dampings clamp to 0..1, the rest is stored as given.
  local function vortex ( i )
    return "strength " .. k ( sfx.getParticleVortexFieldStrength ( me, i ) ) ..
      ", orbital " .. k ( sfx.getParticleVortexFieldOrbitalSpeed ( me, i ) ) ..
      " damped " .. k ( sfx.getParticleVortexFieldOrbitalSpeedDamping ( me, i ) ) ..
      ", pull " .. k ( sfx.getParticleVortexFieldRadialPull ( me, i ) ) ..
      " damped " .. k ( sfx.getParticleVortexFieldRadialPullDamping ( me, i ) ) ..
      ", drop " .. k ( sfx.getParticleVortexFieldAxialDrop ( me, i ) ) ..
      " damped " .. k ( sfx.getParticleVortexFieldAxialDropDamping ( me, i ) )
  end
  log.message ( "vortex added " .. yes ( sfx.addParticleVortexField ( me ) ) .. ", fresh in thousandths: " .. vortex ( 0 ) )
  sfx.setParticleVortexFieldStrength ( me, 0, -2 )
  sfx.setParticleVortexFieldOrbitalSpeed ( me, 0, 6 )
  sfx.setParticleVortexFieldOrbitalSpeedDamping ( me, 0, -1 )
  sfx.setParticleVortexFieldRadialPull ( me, 0, 0.5 )
  sfx.setParticleVortexFieldRadialPullDamping ( me, 0, 3 )
  sfx.setParticleVortexFieldAxialDrop ( me, 0, 9 )
  sfx.setParticleVortexFieldAxialDropDamping ( me, 0, 0.25 )
  sfx.setParticleVortexFieldPosition ( me, 0, 0, -5, 0, object.kGlobalSpace )
  sfx.setParticleVortexFieldStrength ( me, 1, 7 )
  log.message ( "vortex tuned in thousandths: " .. vortex ( 0 ) .. "; none at 1: " .. vortex ( 1 ) )

  -- Three turbulences; removing the first moves the others down.
  for i = 1, 3 do
    sfx.addParticleTurbulenceField ( me )
    sfx.setParticleTurbulenceFieldStrength ( me, i - 1, i )
  end
  sfx.setParticleTurbulenceFieldFrequency ( me, 0, 0 )
  local lowest = math.roundToNearestInteger ( sfx.getParticleTurbulenceFieldFrequency ( me, 0 ) * 1000000 )
  sfx.setParticleTurbulenceFieldFrequency ( me, 1, 2.5 )
  sfx.removeParticleTurbulenceField ( me, 0 )
  log.message ( "turbulence: frequency 0 keeps " .. lowest .. " millionth; after removing 0 the strengths are " ..
    shown ( sfx.getParticleTurbulenceFieldStrength ( me, 0 ) ) .. " " ..
    shown ( sfx.getParticleTurbulenceFieldStrength ( me, 1 ) ) .. " " ..
    shown ( sfx.getParticleTurbulenceFieldStrength ( me, 2 ) ) .. ", the first's frequency in thousandths " ..
    k ( sfx.getParticleTurbulenceFieldFrequency ( me, 0 ) ) )

  -- Removals by kind leave the other kinds alone.
  sfx.removeAllParticleTurbulenceFields ( me )
  local kept = "attractors " .. sfx.getParticleAttractorFieldCount ( me ) .. ", vortex " ..
    k ( sfx.getParticleVortexFieldStrength ( me, 0 ) ) .. ", turbulence " ..
    shown ( sfx.getParticleTurbulenceFieldStrength ( me, 0 ) )
  sfx.removeParticleVortexField ( me, 0 )
  log.message ( "without turbulence: " .. kept .. "; without the vortex: attractors " ..
    sfx.getParticleAttractorFieldCount ( me ) .. ", vortex " .. shown ( sfx.getParticleVortexFieldStrength ( me, 0 ) ) )
  sfx.removeAllParticleAttractorFields ( me )
  sfx.addParticleVortexField ( me )
  log.message ( "left: attractors " .. sfx.getParticleAttractorFieldCount ( me ) .. ", a fresh vortex of strength " ..
    k ( sfx.getParticleVortexFieldStrength ( me, 0 ) ) .. ", none at 1 " ..
    shown ( sfx.getParticleVortexFieldStrength ( me, 1 ) ) )

  log.message ( "no object: adds " .. yes ( sfx.addParticleAttractorField ( nil, 0 ) ) .. " " ..
    yes ( sfx.addParticleVortexField ( nil ) ) .. " " .. yes ( sfx.addParticleTurbulenceField ( nil ) ) ..
    ", attractors " .. sfx.getParticleAttractorFieldCount ( nil ) .. ", strength " ..
    shown ( sfx.getParticleVortexFieldStrength ( nil, 0 ) ) .. ", trails " .. sfx.getTrailCount ( nil ) ..
    ", opacity " .. k ( sfx.getTrailOpacityAt ( nil, 0 ) ) )

  -- The trail: opacity clamps to 0..1, and reads 1 where there is no trail.
  local fresh = k ( sfx.getTrailOpacityAt ( me, 0 ) )
  sfx.setTrailOpacityAt ( me, 0, -0.5 )
  local low = k ( sfx.getTrailOpacityAt ( me, 0 ) )
  sfx.setTrailOpacityAt ( me, 0, 2 )
  local high = k ( sfx.getTrailOpacityAt ( me, 0 ) )
  sfx.setTrailOpacityAt ( me, 0, 0.75 )
  sfx.setTrailOpacityAt ( me, 1, 0.25 )
  log.message ( "trail opacity in thousandths: fresh " .. fresh .. ", -0.5 gives " .. low .. ", 2 gives " .. high ..
    ", 0.75 gives " .. k ( sfx.getTrailOpacityAt ( me, 0 ) ) .. ", none at 1 " .. k ( sfx.getTrailOpacityAt ( me, 1 ) ) )

  sfx.setTrailAnchor0At ( me, 0, 0, -5, 0, object.kGlobalSpace )
  sfx.setTrailAnchor1At ( me, 0, 0, 1, 0, object.kLocalSpace )
  sfx.stopTrailAt ( me, 0 )
  sfx.startTrailAt ( me, 0 )
  sfx.pauseAllTrails ( me )
  sfx.startAllTrails ( me )
  sfx.stopAllTrails ( me )
  sfx.pauseTrailAt ( me, 0 )
  sfx.startTrailAt ( me, 0 )
  log.message ( "trail driven: " .. sfx.getTrailCount ( me ) .. " trail, anchored at the storm's centre and 1 above it" )
end
