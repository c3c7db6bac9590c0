function Listener.onMouseWheel ( nDelta )
  log.message ( "Listener: onMouseWheel ", nDelta )
end
