function Pilot.onKeyboardKeyDown ( kKeyCode )
  log.message ( "Pilot: key down ", kKeyCode )
  local hUser = application.getCurrentUser ( )
  if input.enableVirtualMouse ( hUser, true ) then
    input.setVirtualMousePosition ( hUser, 0.5, -0.25 )
    input.setVirtualMouseButtonDown ( hUser, 0, true )
  end
end
