function Menu.onName ( sName )
  log.message ( "Menu: onName ", sName )
end
