function Keeper.onEnterFrame ( )
  local n = this.nFrame ( ) + 1
  this.nFrame ( n )
  if n == 1 then
    -- each handler called with a number and with a text before it is replaced or removed
    this.sendEvent ( "onNum", 1 )
    this.sendEvent ( "onNum", "one" )
    this.sendEvent ( "onText", 1 )
    this.sendEvent ( "onText", "one" )
  elseif n == 2 then
    Keeper.onNum = function ( x ) log.message ( "Keeper: onNum replaced ", x ) end
    Keeper.onText = nil
    this.sendEvent ( "onNum", 2 )
    this.sendEvent ( "onNum", "two" )
    this.sendEvent ( "onText", 2 )
    this.sendEvent ( "onText", "two" )
  elseif n == 3 then
    Keeper.onNum = function ( x ) error ( "no number " .. x ) end
    this.sendEvent ( "onNum", 3 )
    -- guard has no onLeave in the pack
    this.rest ( )
  elseif n == 4 then
    Keeper.onEnterFrame = function ( ) log.message ( "Keeper: frame replaced" ) end
  end
  log.message ( "Keeper: frame ", n )
end
