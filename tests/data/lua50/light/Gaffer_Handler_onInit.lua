function Gaffer.onInit ( )
  local function yes ( b ) if b then return "yes" end return "no" end
  -- Thousandths, so that no fraction reaches the log.
  local function k ( n ) return math.roundToNearestInteger ( n * 1000 ) end
  local function rgb ( r, g, b ) return k ( r ) .. " " .. k ( g ) .. " " .. k ( b ) end
  local function rectangle ( a, b, c, d ) return k ( a ) .. " " .. k ( b ) .. " " .. k ( c ) .. " " .. k ( d ) end

  local lamp = this.getObject ( )
  local beam = object.getChildAt ( lamp, 0 )
  log.message ( "Gaffer: lamp type " .. light.getType ( lamp ) .. ", a point light " ..
    yes ( light.getType ( lamp ) == light.kTypePoint ) .. ", the beam is no light: " ..
    tostring ( light.getType ( beam ) ) )

  local dynamic = yes ( light.isDynamic ( lamp ) )
  local active = yes ( light.isActive ( lamp ) )
  light.setDynamic ( lamp, true )
  light.setActive ( lamp, false )
  log.message ( "Gaffer: dynamic " .. dynamic .. " then " .. yes ( light.isDynamic ( lamp ) ) .. ", active " ..
    active .. " then " .. yes ( light.isActive ( lamp ) ) )
  light.setActive ( lamp, true )
  light.setDynamic ( lamp, false )

  log.message ( "Gaffer: lamp colour " .. rgb ( light.getColor ( lamp ) ) )
  light.setColor ( lamp, 1, 0.5, 2 )
  local first = rgb ( light.getColor ( lamp ) )
  light.setColor ( lamp, 200, -0.2, 0.25 )
  log.message ( "Gaffer: 1, 0.5, 2 reads " .. first .. "; 200, -0.2, 0.25 reads " .. rgb ( light.getColor ( lamp ) ) )

  light.setClipMaskBit ( lamp, 33, true )
  light.setClipMaskBit ( lamp, 20, true )
  projector.setClipMaskBit ( beam, 0, false )
  projector.setClipMaskBit ( beam, 47, true )
  log.message ( "Gaffer: lamp bits 0 " .. yes ( light.getClipMaskBit ( lamp, 0 ) ) .. ", 1 " ..
    yes ( light.getClipMaskBit ( lamp, 1 ) ) .. ", 20 " .. yes ( light.getClipMaskBit ( lamp, 20 ) ) ..
    "; beam bits 0 " .. yes ( projector.getClipMaskBit ( beam, 0 ) ) .. ", 15 " ..
    yes ( projector.getClipMaskBit ( beam, 15 ) ) .. ", 47 " .. yes ( projector.getClipMaskBit ( beam, 47 ) ) )

  local before = rectangle ( light.getDynamicShadowsViewSpaceClipRectangle ( lamp ) )
  light.setDynamicShadowsViewSpaceClipRectangle ( lamp, 0.5, -0.25, -2, 3 )
  log.message ( "Gaffer: shadow rectangle " .. before .. ", then " ..
    rectangle ( light.getDynamicShadowsViewSpaceClipRectangle ( lamp ) ) )

  log.message ( "Gaffer: beam colour " .. rgb ( projector.getColor ( beam ) ) .. ", opacity " ..
    k ( projector.getOpacity ( beam ) ) )
  projector.setOpacity ( beam, 0.5 )
  projector.setColor ( beam, 1, 0, 0.5 )
  log.message ( "Gaffer: after opacity 0.5 and colour 1, 0, 0.5: colour " .. rgb ( projector.getColor ( beam ) ) ..
    ", opacity " .. k ( projector.getOpacity ( beam ) ) )

  local angle = math.roundToNearestInteger ( projector.getFieldOfView ( beam ) )
  projector.setFieldOfView ( beam, 720 )
  local widest = math.roundToNearestInteger ( projector.getFieldOfView ( beam ) )
  projector.setFieldOfView ( beam, 0 )
  local narrowest = k ( projector.getFieldOfView ( beam ) )
  projector.setFieldOfView ( beam, 45 )
  log.message ( "Gaffer: angle " .. angle .. ", 720 reads " .. widest .. ", 0 reads " .. narrowest ..
    " thousandths, 45 reads " .. math.roundToNearestInteger ( projector.getFieldOfView ( beam ) ) )

  local near, far = k ( projector.getMinClipDistance ( beam ) ), k ( projector.getMaxClipDistance ( beam ) )
  projector.setMinClipDistance ( beam, 0 )
  projector.setMaxClipDistance ( beam, -2 )
  log.message ( "Gaffer: distances " .. near .. " to " .. far .. ", 0 and -2 read " ..
    k ( projector.getMinClipDistance ( beam ) ) .. " to " .. k ( projector.getMaxClipDistance ( beam ) ) )
  projector.setMinClipDistance ( beam, 0.5 )
  projector.setMaxClipDistance ( beam, 20 )

  -- The block's texture, then a movie that is not there and a kind without a map: the texture
  -- stays. The movie commands find no movie.
  projector.setMap ( beam, "", projector.kMapTypeMovie )
  projector.setMap ( beam, "StageBlock", projector.kMapTypeTexture )
  projector.setMap ( beam, "NoSuchFilm", projector.kMapTypeMovie )
  projector.setMap ( beam, "StageFloor", 0 )
  projector.playMapMovie ( beam )
  projector.stopMapMovie ( beam )
  log.message ( "Gaffer: maps set" )

  log.message ( "Gaffer: no object: type " .. tostring ( light.getType ( nil ) ) .. ", rectangle " ..
    rectangle ( light.getDynamicShadowsViewSpaceClipRectangle ( nil ) ) .. ", beam angle on the lamp " ..
    projector.getFieldOfView ( lamp ) .. ", colour " .. rgb ( projector.getColor ( nil ) ) )
end
