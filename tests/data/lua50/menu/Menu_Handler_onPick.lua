function Menu.onPick ( nItem )
  log.message ( "Menu: onPick ", nItem )
  local hUser = application.getCurrentUser ( )
  local sScene = hud.getListItemTextAt ( hud.getComponent ( hUser, "menu.Choices" ), nItem, 0 )
  user.sendEvent ( hUser, "Director", "onGoTo", sScene )
end
