function Stagehand.onEnterFrame ( )
  local n = this.nFrames ( ) + 1
  this.nFrames ( n )
  local hScene = application.getCurrentUserScene ( )
  if n == 1 then
    log.message ( "Stagehand: scene ", scene.getName ( hScene ), ", objects ", scene.getObjectCount ( hScene ), ", tags ", scene.getTaggedObjectCount ( hScene ) )
    local hFloor = scene.getObjectAt ( hScene, 0 )
    local hBlock = scene.getObjectAt ( hScene, 1 )
    log.message ( "Stagehand: tag ", scene.setObjectTag ( hScene, hBlock, "block" ), " ", scene.setObjectTag ( hScene, hFloor, "fl" ), " ", scene.setObjectTag ( hScene, hFloor, "block" ), " ", scene.setObjectTag ( hScene, hBlock, "block" ) )
    log.message ( "Stagehand: tags ", scene.getTaggedObjectCount ( hScene ), ", first ", scene.getTaggedObjectTagAt ( hScene, 0 ), ", second ", scene.getTaggedObjectTagAt ( hScene, 1 ), ", past '", scene.getTaggedObjectTagAt ( hScene, 2 ), "', block found ", object.isEqualTo ( scene.getTaggedObject ( hScene, "block" ), hBlock ) )
    log.message ( "Stagehand: untag ", scene.setObjectTag ( hScene, hFloor, "" ), " ", scene.setObjectTag ( hScene, hFloor, "" ), ", tags ", scene.getTaggedObjectCount ( hScene ), ", floor '", scene.getObjectTag ( hScene, hFloor ), "'" )

    local hProp = scene.createRuntimeObject ( hScene, "" )
    local hNone = scene.createRuntimeObject ( hScene, "NoSuchModel" )
    log.message ( "Stagehand: runtime ", hProp ~= nil, " ", hNone == nil, ", visible ", object.isVisible ( hProp ), ", objects ", scene.getObjectCount ( hScene ), ", listed last ", object.isEqualTo ( scene.getObjectAt ( hScene, 4 ), hProp ), ", past ", scene.getObjectAt ( hScene, 5 ) == nil )
    scene.setObjectTag ( hScene, hProp, "prop" )
    scene.destroyRuntimeObject ( hScene, hProp )
    scene.destroyRuntimeObject ( hScene, hBlock )
    log.message ( "Stagehand: destroyed, objects ", scene.getObjectCount ( hScene ), ", still readable ", object.isVisible ( hProp ), ", tags ", scene.getTaggedObjectCount ( hScene ), ", block kept ", scene.getObjectTag ( hScene, hBlock ) )

    log.message ( "Stagehand: zones ", scene.createActivationZone ( hScene, "wings", -5, 0, -5, 5, 4, 5 ), " ", scene.createActivationZone ( hScene, "pit", 0, -2, 0, 1, 0, 1 ), " ", scene.createActivationZone ( hScene, "wings", 0, 0, 0, 1, 1, 1 ) )
    scene.enableActivationZone ( hScene, "pit", false )
    log.message ( "Stagehand: zone count ", scene.getActivationZoneCount ( hScene ), ", first ", scene.getActivationZoneNameAt ( hScene, 0 ), ", second ", scene.getActivationZoneNameAt ( hScene, 1 ), ", past ", scene.getActivationZoneNameAt ( hScene, 2 ) == nil, ", pit on ", scene.isActivationZoneEnabled ( hScene, "pit" ), ", wings on ", scene.isActivationZoneEnabled ( hScene, "wings" ) )
    scene.destroyActivationZone ( hScene, "pit" )

    scene.setBackgroundOpacity ( hScene, 0.5 )
    scene.setBackgroundColor ( hScene, 1.5, -1, 0.5 )
    local r, g, b = scene.getBackgroundColor ( hScene )
    log.message ( "Stagehand: backdrop ", math.floor ( r * 255 + 0.5 ), " ", math.floor ( g * 255 + 0.5 ), " ", math.floor ( b * 255 + 0.5 ), ", opacity ", math.floor ( scene.getBackgroundOpacity ( hScene ) * 255 + 0.5 ) )

    scene.setPaused ( hScene, true )
    log.message ( "Stagehand: paused ", scene.isPaused ( hScene ) )
  elseif n == 2 then
    log.message ( "Stagehand: next frame, objects ", scene.getObjectCount ( hScene ), ", paused ", scene.isPaused ( hScene ), ", zones ", scene.getActivationZoneCount ( hScene ), " ", scene.getActivationZoneNameAt ( hScene, 0 ) )
    scene.setPaused ( hScene, false )
    log.message ( "Stagehand: resumed ", not scene.isPaused ( hScene ) )
  end
end
