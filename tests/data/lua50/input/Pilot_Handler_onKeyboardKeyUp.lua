function Pilot.onKeyboardKeyUp ( kKeyCode )
  log.message ( "Pilot: key up ", kKeyCode )
end
