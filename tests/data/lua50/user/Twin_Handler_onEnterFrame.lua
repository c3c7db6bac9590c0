function Twin.onEnterFrame ( )
  local hMe = this.getUser ( )
  if user.getID ( hMe ) ~= 0 then
    return
  end
  this.nFrames ( this.nFrames ( ) + 1 )
  local nFrame = this.nFrames ( )
  local hOther = application.getUser ( 1 )
  if nFrame == 2 then
    user.sendEventImmediate ( hOther, "Twin", "onPing", "immediate", 2 )
    log.message ( "Twin 0: after immediate" )
  elseif nFrame == 3 then
    log.message ( "Twin 0: env ", user.getEnvironmentName ( hMe ), " ", user.getEnvironmentVariableCount ( hMe ), " ", user.getEnvironmentVariable ( hMe, "side" ) )
    log.message ( "Twin 0: its env ", user.getEnvironmentName ( hOther ), " ", user.getEnvironmentVariableCount ( hOther ), " ", user.getEnvironmentVariable ( hOther, "side" ), " ", user.getEnvironmentVariable ( hOther, "score" ) )
    application.destroyUser ( hOther )
    log.message ( "Twin 0: destroyed, users ", application.getUserCount ( ), ", user 1 ", application.getUser ( 1 ) )
  end
end
