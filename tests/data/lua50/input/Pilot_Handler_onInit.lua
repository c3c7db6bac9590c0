function Pilot.onInit ( )
  local hUser = application.getCurrentUser ( )
  log.message ( "Pilot: pad 0 type ", input.getJoypadType ( hUser, 0 ) )
  log.message ( "Pilot: pad 256 type ", input.getJoypadType ( hUser, 256 ) )
  log.message ( "Pilot: pad 8 type ", input.getJoypadType ( hUser, 8 ) )
  log.message ( "Pilot: pad 0 battery ", input.getJoypadBatteryLevel ( hUser, 0 ) )
  if input.enableMultiTouch ( hUser, true ) then
    log.message ( "Pilot: multi-touch on" )
  else
    log.message ( "Pilot: multi-touch off" )
  end
  input.bindEvent ( nil, input.kEventTypeOnKeyboardKeyDown, input.kKeySpace, input.kCurrentUser, "Pilot" )
  input.bindEvent ( hUser, input.kEventTypeOnKeyboardKeyUp, input.kKeyA, input.kCurrentUser, "Pilot" )
  input.bindEvent ( nil, input.kEventTypeOnJoypadButtonDown, input.kJoypadButtonXbox360B, input.kCurrentUser, "Pilot" )
  input.bindEvent ( nil, input.kEventTypeOnMouseButtonDown, 0, input.kCurrentUser, "Pilot" )
end
