function Keeper.onText ( x )
  log.message ( "Keeper: onText original ", x )
end
