function Puppeteer.onInit ( )
  -- Thousandths of a unit, so that no fraction reaches the log; a negative zero shows as 0.
  local function k ( n )
    if n == nil then return "nil" end
    local r = math.roundToNearestInteger ( n * 1000 )
    if r == 0 then return "0" end
    return r
  end
  -- Whole degrees.
  local function d ( n )
    local r = math.roundToNearestInteger ( n )
    if r == 0 then return "0" end
    return r
  end
  local function three ( x, y, z ) return k ( x ) .. " " .. k ( y ) .. " " .. k ( z ) end
  local function degrees ( x, y, z ) return d ( x ) .. " " .. d ( y ) .. " " .. d ( z ) end
  -- A getter's three numbers in global, parent and local space, shown by show.
  local function inSpaces ( show, f, o, joint )
    return "global " .. show ( f ( o, joint, object.kGlobalSpace ) ) .. ", parent " ..
      show ( f ( o, joint, object.kParentSpace ) ) .. ", local " .. show ( f ( o, joint, object.kLocalSpace ) )
  end

  local me = this.getObject ( )
  local count = shape.getSkeletonJointCount ( me )
  log.message ( "skeleton " .. shape.getSkeletonName ( me ) .. ": " .. count .. " joints" )
  for i = 0, count - 1 do
    local name = shape.getSkeletonJointNameAt ( me, i )
    log.message ( "joint " .. i .. ": " .. name .. ", parent '" .. shape.getSkeletonJointParentJointName ( me, name ) ..
      "'" )
  end
  log.message ( "index 256 names " .. shape.getSkeletonJointNameAt ( me, 256 ) .. ", index -1 names '" ..
    shape.getSkeletonJointNameAt ( me, -1 ) .. "'" )

  log.message ( "left leg at: " .. inSpaces ( three, shape.getSkeletonJointTranslation, me, "LeftLeg" ) )
  -- The left leg turned a twelfth of a turn about x, wholly.
  shape.overrideSkeletonJointRotation ( me, "LeftLeg", 30, 0, 0, object.kLocalSpace, 1 )
  log.message ( "left leg turned: " .. inSpaces ( degrees, shape.getSkeletonJointRotation, me, "LeftLeg" ) )
  log.message ( "left leg z axis: " .. inSpaces ( three, shape.getSkeletonJointZAxis, me, "LeftLeg" ) )
  -- The right leg pulled halfway to the world's point (0, 0.5, 0).
  shape.overrideSkeletonJointTranslation ( me, "RightLeg", 0, 0.5, 0, object.kGlobalSpace, 0.5 )
  log.message ( "right leg pulled: " .. inSpaces ( three, shape.getSkeletonJointTranslation, me, "RightLeg" ) )
  log.message ( "no tail: " .. three ( shape.getSkeletonJointTranslation ( me, "Tail", object.kGlobalSpace ) ) )
  -- Both overrides let go: the clip poses the legs again.
  shape.overrideSkeletonJointRotation ( me, "LeftLeg", 0, 0, 0, object.kLocalSpace, 0 )
  shape.overrideSkeletonJointTranslation ( me, "RightLeg", 0, 0, 0, object.kLocalSpace, 0 )
  log.message ( "let go: right leg at " ..
    three ( shape.getSkeletonJointTranslation ( me, "RightLeg", object.kLocalSpace ) ) .. ", left leg x axis " ..
    three ( shape.getSkeletonJointXAxis ( me, "LeftLeg", object.kLocalSpace ) ) )
end
