function Animator.onEnterFrame ( )
  local hUser = application.getCurrentUser ( )
  this.nFrames ( this.nFrames ( ) + 1 )
  local hBox = hud.getComponent ( hUser, "Box" )
  if this.nFrames ( ) == 1 then
    local nX, nY = hud.getComponentPosition ( hBox )
    log.message ( "Animator: frame, box ", nX, " ", nY, ", caption ", hud.getLabelText ( hud.getComponent ( hUser, "Caption" ) ), ", dial ", hud.getComponentRotation ( hud.getComponent ( hUser, "Dial" ) ) )
    hud.resumeAction ( hUser, "Slide" )
    log.message ( "Animator: resumed, running ", hud.isActionRunning ( hUser, "Slide" ), ", paused ", hud.isActionPaused ( hUser, "Slide" ) )
  elseif this.nFrames ( ) == 2 then
    hud.finishAction ( hUser, "Slide" )
    local nX, nY = hud.getComponentPosition ( hBox )
    log.message ( "Animator: finished, box ", nX, " ", nY, ", running ", hud.isActionRunning ( hUser, "Slide" ) )
  end
end
