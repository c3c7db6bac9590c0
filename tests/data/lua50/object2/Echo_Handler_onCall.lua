function Echo.onCall ( nOrder, sHow )
  local me = this.getObject ( )
  local herald = object.getParent ( me )
  local count = object.getAIVariable ( herald, "Herald", "count" ) + 1
  object.setAIVariable ( herald, "Herald", "count", count )
  log.message ( "Echo: call " .. nOrder .. " " .. sHow .. ", count " .. count .. ", heard " ..
    object.getAIVariable ( me, "Echo", "heard" ) .. ", name " .. object.getAIVariable ( me, "Echo", "name" ) )
  if nOrder == 3 then object.sendEventImmediate ( herald, "Herald", "onReply", count ) end
end
