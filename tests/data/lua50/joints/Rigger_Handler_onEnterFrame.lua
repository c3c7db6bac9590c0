function Rigger.onEnterFrame ( )
  local n = this.nFrames ( ) + 1
  this.nFrames ( n )
  local function yes ( b ) if b then return "yes" end return "no" end
  local D = dynamics
  local me = this.getObject ( )
  local hScene = object.getScene ( me )
  local mate = scene.getTaggedObject ( hScene, "RigMate" )
  if n == 1 then
    log.message ( "Rigger: before a body, hinge ", yes ( D.createHingeJoint ( me, mate, "hinge" ) ) )

    D.createBoxBody ( me, 1, 1, 1 )
    log.message ( "Rigger: mate without a controller, ball ", yes ( D.createBallJoint ( me, mate, "ball" ) ),
      ", slider ", yes ( D.createSliderJoint ( me, mate, "slider" ) ),
      ", hinge ", yes ( D.createHingeJoint ( me, mate, "hinge" ) ),
      ", hinge-2 ", yes ( D.createHinge2Joint ( me, mate, "wheel" ) ),
      ", universal ", yes ( D.createUniversalJoint ( me, mate, "cross" ) ) )

    D.createSphereBody ( mate, 0.5 )
    log.message ( "Rigger: mate with a body, hinge-2 ", yes ( D.createHinge2Joint ( me, mate, "wheel" ) ),
      ", ball again ", yes ( D.createBallJoint ( me, mate, "ball" ) ),
      ", hinge named ball ", yes ( D.createHingeJoint ( me, mate, "ball" ) ),
      ", with itself ", yes ( D.createHingeJoint ( me, me, "self" ) ),
      ", slider to the world ", yes ( D.createSliderJoint ( me, nil, "rail" ) ) )

    log.message ( "Rigger: names, empty ", yes ( D.createBallJoint ( me, nil, "" ) ),
      ", nil ", yes ( D.createBallJoint ( me, nil, nil ) ),
      ", number 7 ", yes ( D.createBallJoint ( me, nil, 7 ) ),
      ", text 7 ", yes ( D.createHingeJoint ( me, nil, "7" ) ) )

    D.setBallJointAnchor ( me, "ball", 61, 0, 0, object.kGlobalSpace )
    D.setSliderJointAxis ( me, "slider", 1, 0, 0, object.kLocalSpace )
    D.setSliderJointAxisExtensionLimitMin ( me, "slider", -0.5 )
    D.setSliderJointAxisExtensionLimitMax ( me, "slider", 0.5 )
    D.setSliderJointAxisExtensionLimitERP ( me, "slider", 0.8 )
    D.setSliderJointAxisExtensionLimitCFM ( me, "slider", 0.001 )
    D.setSliderJointAxisExtensionLimitBounce ( me, "slider", 0.25 )
    D.setHingeJointAnchor ( me, "hinge", 1, 0, 0, object.kLocalSpace )
    D.setHingeJointAxis ( me, "hinge", 0, 0, 1, object.kParentSpace )
    D.setHingeJointAxisAngleLimitMin ( me, "hinge", -30 )
    D.setHingeJointAxisAngleLimitMax ( me, "hinge", 30 )
    D.setHingeJointAxisAngleLimitERP ( me, "hinge", 0.5 )
    D.setHingeJointAxisAngleLimitCFM ( me, "hinge", 0.01 )
    D.setHinge2JointAnchor ( me, "wheel", 62, 0, 0, object.kGlobalSpace )
    D.setHinge2JointAxis1 ( me, "wheel", 0, 1, 0, object.kLocalSpace )
    D.setHinge2JointAxis2 ( me, "wheel", 0, 0, 1, object.kLocalSpace )
    D.setHinge2JointAxis1AngleLimitMin ( me, "wheel", -20 )
    D.setHinge2JointAxis1AngleLimitMax ( me, "wheel", 20 )
    D.setHinge2JointAxis1AngleMin ( me, "wheel", -25 )
    D.setHinge2JointAxis1AngleMax ( me, "wheel", 25 )
    D.setHinge2JointAxis1AngleLimitERP ( me, "wheel", 0.6 )
    D.setHinge2JointAxis1AngleLimitCFM ( me, "wheel", 0.02 )
    D.setHinge2JointAxis2MotorSpeedLimit ( me, "wheel", 90 )
    D.setHinge2JointAxis2MotorAcceleration ( me, "wheel", 10 )
    D.setHinge2JointAxis1SuspensionERP ( me, "wheel", 0.4 )
    D.setHinge2JointAxis1SuspensionCFM ( me, "wheel", 0.05 )
    D.setUniversalJointAnchor ( me, "cross", 1, 0, 0, object.kLocalSpace )
    D.setUniversalJointAxis1 ( me, "cross", 0, 1, 0, object.kLocalSpace )
    D.setUniversalJointAxis2 ( me, "cross", 0, 0, 1, object.kLocalSpace )
    D.setUniversalJointAxis1AngleLimitMin ( me, "cross", -45 )
    D.setUniversalJointAxis1AngleLimitMax ( me, "cross", 45 )
    D.setUniversalJointAxis1AngleLimitERP ( me, "cross", 0.7 )
    D.setUniversalJointAxis1AngleLimitCFM ( me, "cross", 0.03 )
    D.setUniversalJointAxis2AngleLimitMin ( me, "cross", -10 )
    D.setUniversalJointAxis2AngleLimitMax ( me, "cross", 10 )
    D.setUniversalJointAxis2AngleLimitERP ( me, "cross", 0.9 )
    D.setUniversalJointAxis2AngleLimitCFM ( me, "cross", 0.04 )
    D.setHingeJointAxisAngleLimitMin ( me, "slider", -5 )
    D.setSliderJointAxisExtensionLimitMin ( me, "nothing", -5 )
    log.message ( "Rigger: anchors, axes, limits and motors set" )

    D.destroyJoint ( me, "ball" )
    D.destroyJoint ( me, "slider" )
    D.destroyJoint ( me, "cross" )
    D.destroyJoint ( me, "" )
    D.destroyJoint ( me, "nothing" )
    log.message ( "Rigger: removed, ball ", yes ( D.createBallJoint ( me, mate, "ball" ) ),
      ", slider ", yes ( D.createSliderJoint ( me, mate, "slider" ) ),
      ", universal ", yes ( D.createUniversalJoint ( me, mate, "cross" ) ),
      ", key 0 ", yes ( D.createSliderJoint ( me, nil ) ),
      ", hinge again ", yes ( D.createHingeJoint ( me, mate, "hinge" ) ),
      ", rail again ", yes ( D.createSliderJoint ( me, nil, "rail" ) ) )
    D.destroyJoint ( me, "ball" )
    D.destroyJoint ( me, "slider" )
    D.destroyJoint ( me, "cross" )
    D.destroyJoint ( me, nil )
    D.destroyJoint ( me, 7 )
    D.destroyJoint ( me, "rail" )

    local temp = scene.createRuntimeObject ( hScene, "" )
    object.setTranslation ( temp, 60, 0, 4, object.kGlobalSpace )
    D.createSphereBody ( temp, 0.5 )
    log.message ( "Rigger: runtime mate, hinge ", yes ( D.createHingeJoint ( me, temp, "temp" ) ) )
    scene.destroyRuntimeObject ( hScene, temp )
  elseif n == 2 then
    log.message ( "Rigger: runtime mate gone, its hinge's name free ", yes ( D.createHingeJoint ( me, nil, "temp" ) ),
      ", mate's hinge kept ", yes ( not D.createHingeJoint ( me, nil, "hinge" ) ),
      ", wheel kept ", yes ( not D.createHinge2Joint ( me, mate, "wheel" ) ) )
    D.destroyJoint ( me, "temp" )
    D.destroyJoint ( me, "hinge" )
    D.destroyJoint ( me, "wheel" )
    log.message ( "Rigger: all removed, hinge ", yes ( D.createHingeJoint ( me, mate, "hinge" ) ) )
    D.destroyJoint ( me, "hinge" )
  end
end
