function Walker.onEnterFrame ( )
  local me = this.getObject ( )
  if navigation.getNode ( me ) == nil or navigation.getTargetNode ( me ) ~= nil or Walker.nLeg > 2 then
    return
  end
  if Walker.nLeg > 0 then
    -- Arrived: the legs stop with the walker.
    animation.setPlaybackLevel ( me, 0, 0 )
    local reached = "Goal"
    if Walker.nLeg == 2 then reached = "Home" end
    log.message ( "Walker: arrived at " .. reached .. ", speed " .. navigation.getSpeed ( me ) .. ", clip level " ..
      animation.getPlaybackLevel ( me, 0 ) )
  end
  Walker.nLeg = Walker.nLeg + 1
  if Walker.nLeg > 2 then return end
  local goal = "Goal"
  if Walker.nLeg == 2 then goal = "Home" end
  local other = scene.getTaggedObject ( object.getScene ( me ), goal )
  if navigation.setNearestTargetNode ( me, other ) then
    -- Walking: the legs swing with the walk clip.
    animation.setPlaybackLevel ( me, 0, 1 )
    log.message ( "Walker: walking to " .. goal .. ", path " .. navigation.getPathNodeCount ( me ) .. ", clip level " ..
      animation.getPlaybackLevel ( me, 0 ) )
  else
    log.message ( "Walker: no way to " .. goal )
  end
end
