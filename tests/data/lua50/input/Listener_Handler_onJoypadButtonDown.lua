function Listener.onJoypadButtonDown ( nJoypad, nButton )
  log.message ( "Listener: onJoypadButtonDown ", nJoypad, " ", nButton )
end
