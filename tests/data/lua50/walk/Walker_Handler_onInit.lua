function Walker.onInit ( )
  local me = this.getObject ( )
  Walker.nLeg = 0
  if navigation.setNearestNode ( me, me ) then
    log.message ( "Walker: placed on the grid, target " .. tostring ( navigation.getTargetNode ( me ) ) )
  else
    log.message ( "Walker: no node to stand on" )
  end
end
