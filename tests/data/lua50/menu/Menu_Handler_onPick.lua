function Menu.onPick ( nItem )
  log.message ( "Menu: onPick ", nItem )
end
