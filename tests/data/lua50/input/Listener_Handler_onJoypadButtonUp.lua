function Listener.onJoypadButtonUp ( nJoypad, nButton )
  log.message ( "Listener: onJoypadButtonUp ", nJoypad, " ", nButton )
end
