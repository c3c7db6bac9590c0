function Keeper.rest_onEnter ( )
  log.message ( "Keeper: rest entered" )
end
