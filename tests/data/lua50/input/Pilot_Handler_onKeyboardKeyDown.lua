function Pilot.onKeyboardKeyDown ( kKeyCode )
  log.message ( "Pilot: key down ", kKeyCode )
end
