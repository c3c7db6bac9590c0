function Herald.onInit ( )
  local function yes ( b ) if b then return "yes" end return "no" end

  local me = this.getObject ( )
  local echo = object.getChildAt ( me, 0 )
  log.message ( "Herald: echo is " .. object.getDistanceToObject ( me, echo ) .. " away and runs " ..
    object.getAIModelCount ( echo ) .. " models" )

  local added = object.addAIModel ( echo, "Echo" )
  log.message ( "Herald: added Echo " .. yes ( added ) .. ", again " .. yes ( object.addAIModel ( echo, "Echo" ) ) ..
    ", models " .. object.getAIModelCount ( echo ) .. ", first " .. object.getAIModelNameAt ( echo, 0 ) ..
    ", has folder/Echo " .. yes ( object.hasAIModel ( echo, "folder/Echo" ) ) ..
    ", handles onCall " .. yes ( object.hasAIEventHandler ( echo, "Echo", "onCall" ) ) )
  object.setReceivesCustomAIEventsWhenInactive ( echo, true )

  object.setCanBeReflected ( me, false )
  object.setCanBeOccluded ( me, false )
  object.setVisible ( me, false )
  log.message ( "Herald: echo reflected " .. yes ( object.canBeReflected ( echo ) ) .. ", occluded " ..
    yes ( object.canBeOccluded ( echo ) ) .. ", visible " .. yes ( object.isVisible ( echo ) ) ..
    ", takes custom events " .. yes ( object.getReceivesCustomAIEventsWhenInactive ( echo ) ) )
  local x, y, z = object.getBoundingBoxMax ( nil )
  log.message ( "Herald: no object's box ends at " .. x .. " and its distance is " ..
    tostring ( object.getDistanceToObject ( me, nil ) ) )

  log.message ( "Herald: heard set to '12' " .. yes ( object.setAIVariable ( echo, "Echo", "heard", "12" ) ) ..
    " reads " .. object.getAIVariable ( echo, "Echo", "heard" ) ..
    ", to true " .. yes ( object.setAIVariable ( echo, "Echo", "heard", true ) ) ..
    ", name set to 5 " .. yes ( object.setAIVariable ( echo, "Echo", "name", 5 ) ) ..
    " reads " .. object.getAIVariable ( echo, "Echo", "name" ) )

  object.sendEvent ( echo, "Echo", "onCall", 1, "queued" )
  object.postEvent ( echo, 0.5, "Echo", "onCall", 2, "delayed" )
  object.sendEventImmediate ( echo, "folder/Echo", "onCall", 3, "immediate" )
  log.message ( "Herald: sent three, count " .. object.getAIVariable ( me, "Herald", "count" ) )
end
