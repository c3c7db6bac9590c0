function Listener.onKeyboardKeyUp ( kKeyCode )
  log.message ( "Listener: onKeyboardKeyUp ", kKeyCode )
end
