function Keeper.onInit ( )
  -- kept past the end of this call: its value names nothing in a later call
  kept = table.newInstance ( )
  table.add ( kept, "a" )
  log.message ( "Keeper: init, kept ", table.getSize ( kept ) )
end
