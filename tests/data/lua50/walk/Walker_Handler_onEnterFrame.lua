function Walker.onEnterFrame ( )
  local me = this.getObject ( )
  if navigation.getNode ( me ) == nil or navigation.getTargetNode ( me ) ~= nil or Walker.nLeg > 2 then
    return
  end
  if Walker.nLeg > 0 then
    local reached = "Goal"
    if Walker.nLeg == 2 then reached = "Home" end
    log.message ( "Walker: arrived at " .. reached .. ", speed " .. navigation.getSpeed ( me ) )
  end
  Walker.nLeg = Walker.nLeg + 1
  if Walker.nLeg > 2 then return end
  local goal = "Goal"
  if Walker.nLeg == 2 then goal = "Home" end
  local other = scene.getTaggedObject ( object.getScene ( me ), goal )
  if navigation.setNearestTargetNode ( me, other ) then
    log.message ( "Walker: walking to " .. goal .. ", path " .. navigation.getPathNodeCount ( me ) )
  else
    log.message ( "Walker: no way to " .. goal )
  end
end
