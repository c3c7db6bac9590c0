function Menu.onOk ( )
  log.message ( "Menu: onOk" )
end
