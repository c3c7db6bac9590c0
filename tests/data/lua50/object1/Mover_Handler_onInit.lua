function Mover.onInit ( )
  -- Three decimals, and no negative zero.
  local function r ( n ) return math.roundToNearestInteger ( n * 1000 ) / 1000 + 0 end
  local function v ( x, y, z ) return r ( x ) .. " " .. r ( y ) .. " " .. r ( z ) end
  local function yes ( b ) if b then return "yes" end return "no" end

  local me = this.getObject ( )
  local base = object.getParent ( me )
  local crate = object.getChildAt ( base, 1 )
  log.message ( "walk: base has " .. object.getChildCount ( base ) .. " children, first is me " ..
    yes ( object.isEqualTo ( object.getChildAt ( base, 0 ), me ) ) .. ", base is a group " ..
    yes ( object.isKindOf ( base, object.kTypeGroup ) ) .. ", no child at -1 " ..
    yes ( object.getChildAt ( base, -1 ) == nil ) )
  log.message ( "mover at " .. v ( object.getTranslation ( me, object.kGlobalSpace ) ) ..
    ", crate at " .. v ( object.getTranslation ( crate, object.kGlobalSpace ) ) ..
    ", mover looks " .. v ( object.getDirection ( me, object.kGlobalSpace ) ) )

  object.translate ( me, 1, 0, 0, object.kLocalSpace )
  log.message ( "moved along my x: " .. v ( object.getTranslation ( me, object.kParentSpace ) ) ..
    " in the base, " .. v ( object.getTranslation ( me, object.kGlobalSpace ) ) .. " in the world" )
  object.translate ( me, 0, 0, 5, object.kGlobalSpace )
  log.message ( "moved along the world's z: " .. v ( object.getTranslation ( me, object.kParentSpace ) ) ..
    " in the base, " .. v ( object.getTranslation ( me, object.kGlobalSpace ) ) .. " in the world" )
  object.translateTo ( me, 0, 0, 0, object.kParentSpace, 0.5 )
  log.message ( "half-way to the base: " .. v ( object.getTranslation ( me, object.kParentSpace ) ) )

  object.setRotation ( me, 0, 90, 0, object.kParentSpace )
  log.message ( "turned: angles " .. v ( object.getRotation ( me, object.kParentSpace ) ) ..
    ", looks " .. v ( object.getDirection ( me, object.kGlobalSpace ) ) )
  object.rotate ( me, 0, 0, 90, object.kLocalSpace )
  log.message ( "rolled on my z: x axis " .. v ( object.getXAxis ( me, object.kParentSpace ) ) .. " in the base" )
  object.rotateAround ( me, 0, 0, 0, 0, 90, 0, object.kParentSpace )
  log.message ( "around the base: " .. v ( object.getTranslation ( me, object.kParentSpace ) ) ..
    ", x axis still " .. v ( object.getXAxis ( me, object.kParentSpace ) ) )

  object.setUniformScale ( me, 2 )
  log.message ( "scaled " .. v ( object.getScale ( me ) ) .. ": my point 1 0 0 is " ..
    v ( object.transformPoint ( me, 1, 0, 0, object.kLocalSpace, object.kParentSpace ) ) ..
    " in the base, my vector 1 0 0 is " ..
    v ( object.transformVector ( me, 1, 0, 0, object.kLocalSpace, object.kGlobalSpace ) ) ..
    " in the world, the world's point 10 0 0 is " ..
    v ( object.transformPoint ( me, 10, 0, 0, object.kGlobalSpace, object.kParentSpace ) ) .. " in the base" )

  object.setParent ( crate, me, true )
  log.message ( "crate under me: base has " .. object.getChildCount ( base ) .. " child, I have " ..
    object.getChildCount ( me ) .. ", crate at " .. v ( object.getTranslation ( crate, object.kGlobalSpace ) ) ..
    " scaled " .. v ( object.getScale ( crate ) ) )
  object.setParent ( crate, nil, true )
  log.message ( "crate alone: I am a group " .. yes ( object.isKindOf ( me, object.kTypeGroup ) ) ..
    ", crate has a parent " .. yes ( object.getParent ( crate ) ~= nil ) ..
    ", crate at " .. v ( object.getTranslation ( crate, object.kGlobalSpace ) ) )
  object.setParent ( base, me, false )
  log.message ( "base under me refused: base has a parent " .. yes ( object.getParent ( base ) ~= nil ) ..
    ", my parent is the base " .. yes ( object.isEqualTo ( object.getParent ( me ), base ) ) )
end
