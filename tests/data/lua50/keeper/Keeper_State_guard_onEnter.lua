function Keeper.guard_onEnter ( )
  local t = table.newInstance ( )
  table.add ( t, "b" )
  table.add ( kept, "c" )
  log.message ( "Keeper: guard, kept ", table.getSize ( kept ), ", new ", table.getSize ( t ) )
  table.add ( t, t )
  log.message ( "Keeper: added to itself ", table.getSize ( t ), ", copy ", table.getSize ( table.getAt ( t, 1 ) ) )
end
