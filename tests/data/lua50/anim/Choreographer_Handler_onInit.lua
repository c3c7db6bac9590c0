function Choreographer.onInit ( )
  local function s ( v ) return tostring ( v ) end
  local me = this.getObject ( )

  -- The bank: clip 0 and the channels of its clip, by position.
  local n = animation.getClipChannelCount ( me, 0 )
  local line = "Choreographer: clip 0 '" .. animation.getClipName ( me, 0 ) .. "' key frames " ..
    animation.getClipKeyFrameRangeMin ( me, 0 ) .. " to " .. animation.getClipKeyFrameRangeMax ( me, 0 ) ..
    ", " .. n .. " channels"
  for i = 0, n - 1 do
    line = line .. ", " .. animation.getClipChannelName ( me, 0, i ) .. " tracks " ..
      s ( animation.getClipChannelHasTrack ( me, 0, i, animation.kTrackTypeTranslation ) ) .. " " ..
      s ( animation.getClipChannelHasTrack ( me, 0, i, animation.kTrackTypeRotation ) ) .. " " ..
      s ( animation.getClipChannelHasTrack ( me, 0, i, animation.kTrackTypeScale ) ) .. " " ..
      s ( animation.getClipChannelHasTrack ( me, 0, i, 0 ) )
  end
  log.message ( line )
  log.message ( "Choreographer: clip 256 '" .. animation.getClipName ( me, 256 ) .. "', clip 1 '" ..
    animation.getClipName ( me, 1 ) .. "' " .. animation.getClipChannelCount ( me, 1 ) .. " channels, channel 2 '" ..
    animation.getClipChannelName ( me, 0, 2 ) .. "'" )

  -- Layer 0 as the bank left it, layer 1 as a new controller has it.
  log.message ( "Choreographer: layer 0 clip " .. animation.getCurrentClip ( me, 0 ) .. " from " ..
    animation.getPlaybackKeyFrameBegin ( me, 0 ) .. " to " .. animation.getPlaybackKeyFrameEnd ( me, 0 ) ..
    ", mode " .. animation.getPlaybackMode ( me, 0 ) .. ", speed " .. animation.getPlaybackSpeed ( me, 0 ) ..
    ", level " .. animation.getPlaybackLevel ( me, 0 ) .. "; layer 1 level " .. animation.getPlaybackLevel ( me, 1 ) ..
    " from " .. animation.getPlaybackKeyFrameBegin ( me, 1 ) .. " to " .. animation.getPlaybackKeyFrameEnd ( me, 1 ) )

  -- Clips on layer 1: one the bank lacks, then clip 0.
  animation.setCurrentClip ( me, 1, 5 )
  local missing = animation.getCurrentClip ( me, 1 ) .. " from " .. animation.getPlaybackKeyFrameBegin ( me, 1 ) ..
    " to " .. animation.getPlaybackKeyFrameEnd ( me, 1 )
  animation.setCurrentClip ( me, 1, 0 )
  log.message ( "Choreographer: layer 1 clip " .. missing .. ", then clip " .. animation.getCurrentClip ( me, 1 ) ..
    " from " .. animation.getPlaybackKeyFrameBegin ( me, 1 ) .. " to " .. animation.getPlaybackKeyFrameEnd ( me, 1 ) ..
    " at " .. animation.getPlaybackCursor ( me, 1 ) )

  -- The range moves the cursor; the cursor is shared with layer 3.
  animation.setPlaybackKeyFrameBegin ( me, 1, 10 )
  local raised = animation.getPlaybackCursor ( me, 1 )
  animation.setPlaybackKeyFrameEnd ( me, 1, 8 )
  animation.matchPlaybackCursor ( me, 3, 1 )
  log.message ( "Choreographer: begin 10 puts the cursor at " .. raised .. ", end 8 at " ..
    animation.getPlaybackCursor ( me, 1 ) .. ", layer 3 matched at " .. animation.getPlaybackCursor ( me, 3 ) )

  -- Levels clamp; a fade starts where the level stands, and a level set at once ends it, so that
  -- no layer but the walk clip's plays on.
  animation.setPlaybackLevel ( me, 1, 3 )
  local high = animation.getPlaybackLevel ( me, 1 )
  animation.setPlaybackLevel ( me, 1, -1 )
  local low = animation.getPlaybackLevel ( me, 1 )
  animation.setPlaybackLevel ( me, 2, 0.5, 2 )
  local fading = animation.getPlaybackLevel ( me, 2 )
  animation.setPlaybackLevel ( me, 2, 0 )
  log.message ( "Choreographer: levels " .. high .. " " .. low .. ", fading " .. fading )

  -- Modes, speed and scale are stored as given (modes by their low 8 bits).
  animation.setPlaybackMode ( me, 1, animation.kPlaybackModeLoopMirrored )
  local mirrored = animation.getPlaybackMode ( me, 1 )
  animation.setPlaybackMode ( me, 1, 260 )
  animation.setPlaybackBlendMode ( me, 1, animation.kPlaybackBlendModeAdditive )
  animation.setPlaybackSpeed ( me, 1, -12.5 )
  animation.setSkeletonScale ( me, 1, 2 )
  animation.setPlaybackIgnoreNotAnimatedChannels ( me, 1, false )
  log.message ( "Choreographer: modes " .. mirrored .. " " .. animation.getPlaybackMode ( me, 1 ) .. ", blend " ..
    animation.getPlaybackBlendMode ( me, 1 ) .. ", speed " .. animation.getPlaybackSpeed ( me, 1 ) .. ", scale " ..
    animation.getSkeletonScale ( me, 1 ) .. ", ignores " ..
    s ( animation.getPlaybackIgnoreNotAnimatedChannels ( me, 1 ) ) .. " " ..
    s ( animation.getPlaybackIgnoreIfCursorOutOfRange ( me, 1 ) ) )

  -- No ninth layer; the older name of setCurrentClip.
  animation.setPlaybackSpeed ( me, 8, 99 )
  animation.changeClip ( me, 4, 7 )
  log.message ( "Choreographer: layer 8 speed " .. animation.getPlaybackSpeed ( me, 8 ) .. " scale " ..
    animation.getSkeletonScale ( me, 8 ) .. ", layer 7 speed " .. animation.getPlaybackSpeed ( me, 7 ) ..
    ", layer 4 clip " .. animation.getCurrentClip ( me, 4 ) )

  -- The object channel's tracks.
  animation.setObjectChannel ( me, "Hips" )
  animation.setObjectChannelUseTrack ( me, animation.kTrackTypeRotation, false )
  animation.setObjectChannelUseTrack ( me, 4, false )
  animation.setObjectChannelUseTrackIncrementalUpdates ( me, animation.kTrackTypeRotation, true )
  animation.setObjectChannelUseTrackFullPlaybackLevels ( me, animation.kTrackTypeTranslation, true )
  animation.setPlaybackIgnoreJointsScaleTracks ( me, true )
  log.message ( "Choreographer: tracks used " ..
    s ( animation.getObjectChannelUseTrack ( me, animation.kTrackTypeTranslation ) ) .. " " ..
    s ( animation.getObjectChannelUseTrack ( me, animation.kTrackTypeRotation ) ) .. " " ..
    s ( animation.getObjectChannelUseTrack ( me, animation.kTrackTypeScale ) ) .. " " ..
    s ( animation.getObjectChannelUseTrack ( me, 4 ) ) .. ", incremental " ..
    s ( animation.getObjectChannelUseTrackIncrementalUpdates ( me, animation.kTrackTypeRotation ) ) .. " " ..
    s ( animation.getObjectChannelUseTrackIncrementalUpdates ( me, animation.kTrackTypeTranslation ) ) ..
    ", full levels " ..
    s ( animation.getObjectChannelUseTrackFullPlaybackLevels ( me, animation.kTrackTypeTranslation ) ) ..
    ", joints' scale ignored " .. s ( animation.getPlaybackIgnoreJointsScaleTracks ( me ) ) )

  -- No object: the defaults.
  log.message ( "Choreographer: no object: clip " .. animation.getCurrentClip ( nil, 0 ) .. ", speed " ..
    animation.getPlaybackSpeed ( nil, 0 ) .. ", scale " .. animation.getSkeletonScale ( nil, 0 ) .. ", name '" ..
    animation.getClipName ( nil, 0 ) .. "', track " .. s ( animation.getObjectChannelUseTrack ( nil, 1 ) ) )
end
