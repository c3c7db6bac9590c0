function Walker.onInit ( )
  local me = this.getObject ( )
  Walker.nLeg = 0
  -- The walk clip plays on layer 0, only while the walker walks: it stands until its first frame.
  animation.setPlaybackLevel ( me, 0, 0 )
  if navigation.setNearestNode ( me, me ) then
    log.message ( "Walker: placed on the grid, target " .. tostring ( navigation.getTargetNode ( me ) ) ..
      ", clip level " .. animation.getPlaybackLevel ( me, 0 ) )
  else
    log.message ( "Walker: no node to stand on" )
  end
end
