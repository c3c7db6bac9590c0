function Director.onGoTo ( sScene )
  local bMoved = application.setCurrentUserScene ( sScene )
  log.message ( "Director: went to ", sScene, " ", bMoved )
end
