function Pitcher.onInit ( )
  local function yes ( b ) if b then return "yes" end return "no" end
  -- Thousandths, so that no fraction reaches the log.
  local function k ( n ) return math.roundToNearestInteger ( n * 1000 ) end
  local function v3 ( x, y, z ) return k ( x ) .. " " .. k ( y ) .. " " .. k ( z ) end
  local function shown ( v ) if v == nil then return "nil" end return v end

  local me = this.getObject ( )
  log.message ( "before: type " .. shown ( dynamics.getBodyType ( me ) ) .. ", idle " .. yes ( dynamics.isIdle ( me ) ) ..
    ", limits " .. dynamics.getLinearSpeedLimit ( me ) .. " " .. dynamics.getAngularSpeedLimit ( me ) ..
    ", mass " .. dynamics.getMass ( me ) )

  local made = dynamics.createSphereBody ( me, 0.5 )
  log.message ( "sphere: made " .. yes ( made ) .. ", type " .. dynamics.getBodyType ( me ) .. ", mass " ..
    dynamics.getMass ( me ) .. ", friction " .. dynamics.getFriction ( me ) .. ", idle " .. yes ( dynamics.isIdle ( me ) ) )

  dynamics.setMass ( me, 3.4028235e38 )
  local kinematic, mass = dynamics.isKinematic ( me ), dynamics.getMass ( me )
  dynamics.setMass ( me, 2 )
  log.message ( "mass: largest float kinematic " .. yes ( kinematic ) .. " mass " .. mass .. ", then 2 kinematic " ..
    yes ( dynamics.isKinematic ( me ) ) .. " mass " .. dynamics.getMass ( me ) )

  dynamics.setFriction ( me, -1 )
  dynamics.setBounce ( me, 0.25 )
  dynamics.setBounceThreshold ( me, 2 )
  log.message ( "surface in thousandths: friction " .. k ( dynamics.getFriction ( me ) ) .. ", bounce " ..
    k ( dynamics.getBounce ( me ) ) .. ", threshold " .. k ( dynamics.getBounceThreshold ( me ) ) )

  dynamics.setLinearDamping ( me, 0.5 )
  dynamics.setAngularDampingEx ( me, -1, 2, 0.125 )
  log.message ( "damping in thousandths: linear " .. v3 ( dynamics.getLinearDamping ( me ) ) .. ", angular " ..
    v3 ( dynamics.getAngularDamping ( me ) ) )

  dynamics.setLinearVelocity ( me, 3, 0, 4, object.kGlobalSpace )
  dynamics.setAngularVelocity ( me, 0, 1, 0, object.kParentSpace )
  log.message ( "velocity in thousandths: " .. v3 ( dynamics.getLinearVelocity ( me, object.kGlobalSpace ) ) ..
    ", speed " .. k ( dynamics.getLinearSpeed ( me ) ) .. ", angular " ..
    v3 ( dynamics.getAngularVelocity ( me, object.kLocalSpace ) ) )

  dynamics.setLinearSpeedLimit ( me, -5 )
  dynamics.setAngularSpeedLimit ( me, 12 )
  log.message ( "limits: linear " .. dynamics.getLinearSpeedLimit ( me ) .. ", angular " ..
    dynamics.getAngularSpeedLimit ( me ) )

  dynamics.setCollisionCategoryBit ( me, 33, true )
  dynamics.setCollisionCategoryBit ( me, 20, true )
  dynamics.setCollisionMaskBit ( me, 0, false )
  log.message ( "bits: category 1 " .. yes ( dynamics.getCollisionCategoryBit ( me, 1 ) ) .. ", category 20 " ..
    yes ( dynamics.getCollisionCategoryBit ( me, 20 ) ) .. ", category 32 " ..
    yes ( dynamics.getCollisionCategoryBit ( me, 32 ) ) .. ", mask 0 " .. yes ( dynamics.getCollisionMaskBit ( me, 0 ) ) )

  dynamics.setKinematic ( me, true )
  dynamics.setIdle ( me, true )
  log.message ( "switches: kinematic " .. yes ( dynamics.isKinematic ( me ) ) .. ", idle " .. yes ( dynamics.isIdle ( me ) ) )
  dynamics.setKinematic ( me, false )

  dynamics.setOffset ( me, 1, -2, 0.5 )
  log.message ( "offset in thousandths: " .. v3 ( dynamics.getOffset ( me ) ) .. ", centre of gravity " ..
    v3 ( dynamics.getCenterOfGravityOffset ( nil ) ) )

  log.message ( "contacts: " .. dynamics.getLastCollisionContactCount ( me ) .. ", time " ..
    dynamics.getLastCollisionTime ( me ) .. ", first at " .. shown ( dynamics.getLastCollisionContactPositionAt ( me, 0 ) ) ..
    ", other " .. shown ( dynamics.getLastCollisionContactObjectAt ( me, 0 ) ) )

  local composite = dynamics.createCompositeBody ( me )
  local empty = dynamics.finalizeCompositeBody ( me )
  local box = dynamics.addCompositeBodyBoxGeometry ( me, 1, 1, 1, 0, 0, 0 )
  local capsule = dynamics.addCompositeBodyCapsuleGeometry ( me, 0.25, 1, dynamics.kAxisX, 1, 0, 0 )
  log.message ( "composite: made " .. yes ( composite ) .. ", type " .. dynamics.getBodyType ( me ) ..
    ", empty finalize " .. yes ( empty ) .. ", parts " .. yes ( box ) .. " " .. yes ( capsule ) .. ", finalize " ..
    yes ( dynamics.finalizeCompositeBody ( me ) ) .. ", mass kept " .. dynamics.getMass ( me ) )

  dynamics.destroyBody ( me )
  log.message ( "destroyed: type " .. shown ( dynamics.getBodyType ( me ) ) .. ", mass " .. dynamics.getMass ( me ) ..
    ", idle " .. yes ( dynamics.isIdle ( me ) ) )
  dynamics.createCapsuleBody ( me, 0.5, 2, dynamics.kAxisY )
  log.message ( "capsule: type " .. dynamics.getBodyType ( me ) .. ", mass " .. dynamics.getMass ( me ) ..
    ", friction " .. dynamics.getFriction ( me ) )
end
