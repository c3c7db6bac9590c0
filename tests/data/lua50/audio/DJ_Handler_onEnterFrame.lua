function DJ.onEnterFrame ( )
  local nFrame = this.nFrames ( )
  this.nFrames ( nFrame + 1 )
  local hScene = application.getCurrentUserScene ( )
  if nFrame == 1 then
    music.play ( hScene, 1, 0.5 )
    music.pause ( hScene, 0 )
    music.resume ( hScene, 0 )
    log.message ( "DJ: switched to the second music" )
  elseif nFrame == 2 then
    music.play ( hScene, -1, 0 )
    music.play ( hScene, 1000000000, 0 )
    music.stop ( hScene, 0 )
    log.message ( "DJ: stopped, progress ", music.getPlaybackProgress ( hScene ), ", spectrum ", music.getSpectrumLevel ( hScene, 440 ) )
    microphone.emptyDiffusionList ( )
    log.message ( "DJ: list emptied, count ", microphone.getDiffusionListUserCount ( ) )
  end
end
