function Twin.onInit ( )
  local hMe = this.getUser ( )
  local nMe = user.getID ( hMe )
  if nMe ~= 0 then
    log.message ( "Twin ", nMe, ": init, local ", user.isLocal ( hMe ), ", models ", user.getAIModelCount ( hMe ) )
    return
  end
  local hOther = application.createUser ( )
  local nOther = user.getID ( hOther )
  log.message ( "Twin 0: created user ", nOther, ", users ", application.getUserCount ( ), ", local ", user.isLocal ( hOther ) )
  log.message ( "Twin 0: add ", user.addAIModel ( hOther, "Twin" ), ", has ", user.hasAIModel ( hOther, "Twin" ), ", at 0 '", user.getAIModelNameAt ( hOther, 0 ), "'" )
  log.message ( "Twin 0: split ", user.setViewport ( hMe, 0, 0, 0.5, 1 ), " ", user.setViewport ( hOther, 0.5, 0, 0.5, 1 ), ", refused ", user.setViewport ( hOther, 0, 0, -0.5, 1 ) )
  local l, b, w, h = user.getViewport ( hMe )
  log.message ( "Twin 0: mine ", l, " ", b, " ", w, " ", h )
  l, b, w, h = user.getViewport ( hOther )
  log.message ( "Twin 0: its ", l, " ", b, " ", w, " ", h )
  user.setEnvironmentName ( hMe, "Left" )
  user.setEnvironmentVariable ( hMe, "side", "left" )
  user.setEnvironmentName ( hOther, "Right" )
  user.setEnvironmentVariable ( hOther, "side", "right" )
  user.setEnvironmentVariable ( hOther, "score", 7 )
  user.sendEvent ( hOther, "Twin", "onPing", "queued", 1 )
end
