function Pilot.onJoypadButtonDown ( nButton )
  log.message ( "Pilot: button down ", nButton )
end
