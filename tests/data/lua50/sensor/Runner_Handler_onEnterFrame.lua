function Runner.onEnterFrame ( )
  local function yes ( b ) if b then return "yes" end return "no" end

  local me = this.getObject ( )
  local x = object.getTranslation ( me, object.kGlobalSpace )
  if x < 4 then
    object.translate ( me, 0.5, 0, 0, object.kGlobalSpace )
  elseif sensor.getMaskBitAt ( me, 0, 0 ) then
    -- Once across: back to the start, looking for category 5 only.
    object.setTranslation ( me, -5.8, 30, 0, object.kGlobalSpace )
    sensor.setMaskBitAt ( me, 0, 0, false )
    sensor.setMaskBitAt ( me, 0, 5, true )
    log.message ( "Runner: back to the start, mask 0 " .. yes ( sensor.getMaskBitAt ( me, 0, 0 ) ) ..
      ", 5 " .. yes ( sensor.getMaskBitAt ( me, 0, 5 ) ) )
  end
end
