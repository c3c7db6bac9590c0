function Menu.onKeyboardKeyDown ( kKeyCode )
  log.message ( "Menu: onKeyboardKeyDown ", kKeyCode )
end
