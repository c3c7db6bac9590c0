function Runner.onInit ( )
  -- Three decimals, and no negative zero.
  local function r ( n ) return math.roundToNearestInteger ( n * 1000 ) / 1000 + 0 end
  local function v ( x, y, z ) return r ( x ) .. " " .. r ( y ) .. " " .. r ( z ) end
  local function yes ( b ) if b then return "yes" end return "no" end

  local me = this.getObject ( )
  sensor.add ( me, sensor.kShapeTypeSphere )
  sensor.add ( me, sensor.kShapeTypeBox )
  -- A spare sphere, sized as a box with a negative height, then removed.
  sensor.setBoxSizeAt ( me, 0, 2, -4, 6 )
  log.message ( "Runner: spare size " .. v ( sensor.getBoxSizeAt ( me, 0 ) ) ..
    ", centre " .. v ( sensor.getSphereCenterAt ( me, 0, object.kLocalSpace ) ) )
  sensor.removeAt ( me, 0 )
  sensor.setIDAt ( me, 0, 9 )
  sensor.setBoxSizeAt ( me, 0, 1, 1, 1 )
  sensor.setBoxCenterAt ( me, 0, -5.8, 30, 0, object.kGlobalSpace )
  log.message ( "Runner: sensors " .. sensor.getCount ( me ) .. ", shape " .. sensor.getShapeTypeAt ( me, 0 ) ..
    ", ID " .. sensor.getIDAt ( me, 0 ) .. ", size " .. v ( sensor.getBoxSizeAt ( me, 0 ) ) ..
    ", corner " .. v ( sensor.getSphereCenterAt ( me, 0, object.kLocalSpace ) ) ..
    ", centre in the world " .. v ( sensor.getBoxCenterAt ( me, 0, object.kGlobalSpace ) ) )
  log.message ( "Runner: mask 0 " .. yes ( sensor.getMaskBitAt ( me, 0, 0 ) ) ..
    ", 5 " .. yes ( sensor.getMaskBitAt ( me, 0, 5 ) ) .. ", spare gone " .. yes ( sensor.getIDAt ( me, 1 ) == nil ) )
end
