function Tripwire.onInit ( )
  -- Three decimals, and no negative zero.
  local function r ( n ) return math.roundToNearestInteger ( n * 1000 ) / 1000 + 0 end
  local function v ( x, y, z ) return r ( x ) .. " " .. r ( y ) .. " " .. r ( z ) end
  local function yes ( b ) if b then return "yes" end return "no" end

  local me = this.getObject ( )
  local before = sensor.getCount ( me )
  local added = sensor.add ( me, sensor.kShapeTypeSphere )
  log.message ( "Tripwire: sensors " .. before .. ", added " .. yes ( added ) .. ", sensors " .. sensor.getCount ( me ) )
  sensor.setIDAt ( me, 0, 263 )
  sensor.setSphereRadiusAt ( me, 0, 1 )
  sensor.setSphereCenterAt ( me, 0, 0, 30, 0, object.kGlobalSpace )
  log.message ( "Tripwire: shape " .. sensor.getShapeTypeAt ( me, 0 ) .. ", ID " .. sensor.getIDAt ( me, 0 ) ..
    ", radius " .. r ( sensor.getSphereRadiusAt ( me, 0 ) ) ..
    ", centre " .. v ( sensor.getSphereCenterAt ( me, 0, object.kLocalSpace ) ) ..
    ", in the world " .. v ( sensor.getSphereCenterAt ( me, 0, object.kGlobalSpace ) ) )
  sensor.setCategoryBitAt ( me, 0, 3, true )
  sensor.setCategoryBitAt ( me, 0, 19, true )
  log.message ( "Tripwire: category 0 " .. yes ( sensor.getCategoryBitAt ( me, 0, 0 ) ) ..
    ", 3 " .. yes ( sensor.getCategoryBitAt ( me, 0, 3 ) ) ..
    ", 19 " .. yes ( sensor.getCategoryBitAt ( me, 0, 19 ) ) ..
    ", mask 0 " .. yes ( sensor.getMaskBitAt ( me, 0, 0 ) ) ..
    ", active " .. yes ( sensor.isActiveAt ( me, 0 ) ) )
end
