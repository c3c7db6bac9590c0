function Listener.onKeyboardKeyDown ( kKeyCode )
  log.message ( "Listener: onKeyboardKeyDown ", kKeyCode )
end
