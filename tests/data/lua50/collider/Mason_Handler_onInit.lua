function Mason.onInit ( )
  -- Three decimals, and no negative zero.
  local function r ( n ) return math.roundToNearestInteger ( n * 1000 ) / 1000 + 0 end
  local function yes ( b ) if b then return "yes" end return "no" end
  local function switches ( o )
    return "always " .. yes ( collider.isAlwaysDisabled ( o ) ) ..
      ", inactive " .. yes ( collider.isDisabledWhenObjectInactive ( o ) )
  end

  local me = this.getObject ( )
  local n = group.getSubObjectCount ( me )
  log.message ( "Mason: members " .. n )
  for i = 0, n - 1 do
    local m = group.getSubObjectAt ( me, i )
    local x, y, z = object.getTranslation ( m, object.kParentSpace )
    log.message ( "Mason: member " .. i .. " at " .. r ( x ) .. " " .. r ( y ) .. " " .. r ( z ) ..
      ", its members " .. group.getSubObjectCount ( m ) ..
      ", mine " .. yes ( object.isEqualTo ( object.getParent ( m ), me ) ) )
  end
  log.message ( "Mason: member " .. n .. " none " .. yes ( group.getSubObjectAt ( me, n ) == nil ) ..
    ", member -1 none " .. yes ( group.getSubObjectAt ( me, -1 ) == nil ) )

  local made = collider.create ( me )
  local again = collider.create ( me )
  log.message ( "Mason: made " .. yes ( made ) .. ", again " .. yes ( again ) ..
    ", collider " .. yes ( object.isKindOf ( me, object.kTypeCollider ) ) .. ", " .. switches ( me ) )
  collider.setAlwaysDisabled ( me, true )
  log.message ( "Mason: " .. switches ( me ) )
  collider.setDisabledWhenObjectInactive ( me, true )
  log.message ( "Mason: " .. switches ( me ) )
  collider.setAlwaysDisabled ( me, false )
  log.message ( "Mason: " .. switches ( me ) )
  collider.destroy ( me )
  collider.destroy ( me )
  log.message ( "Mason: destroyed, collider " .. yes ( object.isKindOf ( me, object.kTypeCollider ) ) ..
    ", " .. switches ( me ) )
  log.message ( "Mason: made again " .. yes ( collider.create ( me ) ) .. ", " .. switches ( me ) )
  collider.destroy ( me )
end
