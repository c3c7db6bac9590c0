function Keeper.onNum ( x )
  log.message ( "Keeper: onNum original ", x )
end
