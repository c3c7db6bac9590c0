function Menu.onEnterFrame ( )
  local hUser = application.getCurrentUser ( )
  this.nFrames ( this.nFrames ( ) + 1 )
  if this.nFrames ( ) ~= 1 then
    return
  end
  local hQuit = hud.getComponent ( hUser, "Menu.Quit" )
  log.message ( "Menu: frame, quit ", hud.getComponentTag ( hQuit ), " in ", hud.getComponentTag ( hud.getComponentContainer ( hQuit ) ) )
  hud.newComponent ( hUser, hud.kComponentTypeLabel, "Menus.Note" )
  hud.destroyTemplateInstance ( hUser, "Menu" )
  log.message ( "Menu: destroyed, counts ", hud.getComponentCount ( hUser ), " ", hud.getActionCount ( hUser ), " ", hud.getTimerCount ( hUser ), ", quit ", hud.getComponentTag ( hQuit ), ", note ", hud.getComponentTag ( hud.getComponentAt ( hUser, 0 ) ) )
end
