function Director.onEnterFrame ( )
  local n = this.nFrames ( ) + 1
  this.nFrames ( n )
  if n == 1 then
    log.message ( "Director: hero state ", application.getCurrentUserAIState ( "Hero" ), ", mine '", application.getCurrentUserAIState ( "Director" ), "'" )
    log.message ( "Director: times ", application.getLastFrameTime ( ) > 0, " ", application.getAverageFrameTime ( ) >= 0, " ", application.getTotalFrameTime ( ) > 0 )
  elseif n == 2 then
    local bMoved = application.setCurrentUserScene ( "Stage" )
    log.message ( "Director: moved ", bMoved, " to ", application.getCurrentUserSceneName ( ), ", spawn tagged ", application.getCurrentUserSceneTaggedObject ( "spawn" ) ~= nil )
  elseif n == 3 then
    local w = application.getCurrentUserViewportWidth ( )
    local h = application.getCurrentUserViewportHeight ( )
    local r = application.getCurrentUserViewportAspectRatio ( )
    log.message ( "Director: view matches ", ( h == 0 and r == 1 ) or math.abs ( w / h - r ) < 0.001 )
    log.message ( "Director: preload ", application.startCurrentUserScenePreloading ( "Arena", nil, 7.9 ), " ", application.startCurrentUserScenePreloading ( "Nowhere" ) )
    log.message ( "Director: still in ", application.getCurrentUserSceneName ( ) )
  end
end
