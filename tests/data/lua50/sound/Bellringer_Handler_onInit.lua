function Bellringer.onInit ( )
  -- Three decimals, and six for the smallest settings.
  local function r ( n ) return math.roundToNearestInteger ( n * 1000 ) / 1000 + 0 end
  local function r6 ( n ) return math.roundToNearestInteger ( n * 1000000 ) / 1000000 + 0 end
  local function say ( text ) log.message ( "Bellringer: " .. text ) end
  local function yes ( b ) if b then return "yes" end return "no" end
  local function state ( h, n )
    return "playing " .. yes ( sound.isPlaying ( h, n ) ) .. ", paused " .. yes ( sound.isPaused ( h, n ) )
  end
  local function settings ( h )
    return "spatialization " .. yes ( sound.isSpatializationEnabled ( h ) ) ..
      ", rolloff " .. r6 ( sound.getSpatializationRolloffFactor ( h ) ) ..
      ", reference " .. r6 ( sound.getSpatializationReferenceDistance ( h ) ) ..
      ", doppler " .. yes ( sound.isDopplerEffectEnabled ( h ) ) ..
      ", gain " .. r ( sound.getSpatializationGain ( h ) )
  end

  local me = this.getObject ( )
  local clapper = object.getChildAt ( me, 0 )
  say ( "bank: 0 is " .. sound.getName ( me, 0 ) .. ", 1 is " .. sound.getName ( me, 1 ) ..
    ", 2 is '" .. sound.getName ( me, 2 ) .. "'" )
  say ( "before: " .. state ( me, 0 ) )
  sound.play ( me, 0, 0.5, true, 1 )
  say ( "rung: " .. state ( me, 0 ) )
  sound.pause ( me, 0 )
  say ( "held: " .. state ( me, 0 ) )
  sound.resume ( me, 0 )
  sound.setVolume ( me, 0, 0.25 )
  sound.setPitch ( me, 0, 2 )
  say ( "let go: " .. state ( me, 0 ) )
  sound.stop ( me, 0 )
  say ( "stopped: " .. state ( me, 0 ) )
  sound.play ( me, 5, 1, false, 1 )
  say ( "past the bank: " .. state ( me, 5 ) )
  sound.playSound ( me, 1 )
  say ( "the old way: " .. state ( me, 1 ) )
  sound.stop ( me, 1 )

  say ( "as saved: " .. settings ( me ) )
  sound.enableSpatialization ( me, true )
  application.setAudioListenerObject ( clapper )
  say ( "heard from the clapper: " .. settings ( me ) )
  sound.setSpatializationReferenceDistance ( me, 2 )
  say ( "reference 2: gain " .. r ( sound.getSpatializationGain ( me ) ) )
  sound.setSpatializationRolloffFactor ( me, 0.5 )
  say ( "rolloff 0.5: gain " .. r ( sound.getSpatializationGain ( me ) ) )
  sound.setSpatializationReferenceDistance ( me, 8 )
  say ( "reference 8: gain " .. r ( sound.getSpatializationGain ( me ) ) )
  sound.setSpatializationRolloffFactor ( me, 0 )
  sound.setSpatializationReferenceDistance ( me, -1 )
  sound.enableDopplerEffect ( me, true )
  say ( "at the floor: " .. settings ( me ) )
  sound.enableSpatialization ( me, false )
  say ( "not spatialized: gain " .. r ( sound.getSpatializationGain ( me ) ) )
  application.setAudioListenerObject ( nil )

  say ( "the clapper has no sounds: " .. state ( clapper, 0 ) .. ", name '" .. sound.getName ( clapper, 0 ) ..
    "', " .. settings ( clapper ) )
  say ( "reverb presets: " .. sound.kReverbPresetNone .. " " .. sound.kReverbPresetCave .. " " ..
    sound.kReverbPresetLargeHall2 )
end
