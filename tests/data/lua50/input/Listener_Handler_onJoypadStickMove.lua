function Listener.onJoypadStickMove ( nJoypad, nStick, nAxisX, nAxisY )
  log.message ( "Listener: onJoypadStickMove ", nJoypad, " ", nStick, " ", nAxisX, " ", nAxisY )
end
