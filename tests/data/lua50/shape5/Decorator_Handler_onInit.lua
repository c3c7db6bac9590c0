function Decorator.onInit ( )
  local function yes ( b ) if b then return "yes" end return "no" end
  -- Thousandths, so that no fraction reaches the log.
  local function k ( n ) return math.roundToNearestInteger ( n * 1000 ) end
  -- Each value as text (numbers in thousandths when asked), separated by spaces.
  local function list ( thousandths, ... )
    local s = ""
    for i = 1, arg.n do
      local v = arg[i]
      if thousandths and type ( v ) == "number" then v = k ( v ) end
      if i > 1 then s = s .. " " end
      s = s .. tostring ( v )
    end
    return s
  end

  local function say ( text ) log.message ( "Decorator: " .. text ) end

  local me = this.getObject ( )

  -- Vertex colours of the block's one subset.
  local made = shape.createMeshSubsetVertexColorBuffer ( me, 0 )
  say ( "colours: made " .. yes ( made ) .. ", at the subset count " ..
    yes ( shape.createMeshSubsetVertexColorBuffer ( me, 1 ) ) .. ", " ..
    shape.getMeshSubsetVertexColorCount ( me, 0 ) .. " vertices, dynamic " ..
    yes ( shape.isMeshSubsetVertexColorBufferDynamic ( me, 0 ) ) )
  local locked = shape.lockMeshSubsetVertexColorBuffer ( me, 0, shape.kLockModeRead )
  say ( "new: locked " .. yes ( locked ) .. ", vertex 5 reads " ..
    list ( false, shape.getMeshSubsetVertexColor ( me, 0, 5 ) ) )
  shape.unlockMeshSubsetVertexColorBuffer ( me, 0 )

  shape.lockMeshSubsetVertexColorBuffer ( me, 0, shape.kLockModeWrite )
  shape.setMeshSubsetVertexColor ( me, 0, 2, 255, 128, 0, 255 )
  shape.setMeshSubsetVertexColor ( me, 0, 3, 300, -1, 12.9, 1 )
  shape.unlockMeshSubsetVertexColorBuffer ( me, 0 )
  shape.lockMeshSubsetVertexColorBuffer ( me, 0, shape.kLockModeRead )
  say ( "painted: vertex 2 reads " .. list ( false, shape.getMeshSubsetVertexColor ( me, 0, 2 ) ) ..
    ", vertex 3 reads " .. list ( false, shape.getMeshSubsetVertexColor ( me, 0, 3 ) ) ..
    ", vertex 24 reads " .. list ( false, shape.getMeshSubsetVertexColor ( me, 0, 24 ) ) )
  shape.unlockMeshSubsetVertexColorBuffer ( me, 0 )
  say ( "unlocked: vertex 2 reads " .. list ( false, shape.getMeshSubsetVertexColor ( me, 0, 2 ) ) )

  shape.setMeshSubsetVertexColorBufferDynamic ( me, 0, true )
  local dynamic = shape.isMeshSubsetVertexColorBufferDynamic ( me, 0 )
  shape.setMeshSubsetVertexColorBufferDynamic ( me, 0, false )
  say ( "dynamic " .. yes ( dynamic ) .. ", then " .. yes ( shape.isMeshSubsetVertexColorBufferDynamic ( me, 0 ) ) ..
    "; baked " .. yes ( shape.computeMeshSubsetVertexColors ( me, 0 ) ) .. ", without an object " ..
    yes ( shape.computeMeshSubsetVertexColors ( nil, 0 ) ) )
  shape.destroyMeshSubsetVertexColorBuffer ( me, 0 )
  say ( "destroyed: " .. shape.getMeshSubsetVertexColorCount ( me, 0 ) .. " vertices, reads " ..
    list ( false, shape.getMeshSubsetVertexColor ( me, 0, 2 ) ) )

  -- A polyline from red to blue.
  local added = shape.addCurve ( me, shape.kCurveTypePolyLine )
  shape.addCurvePoint ( me, 0, 0, 3, 0 )
  shape.addCurvePoint ( me, 0, 3, 3, 0 )
  shape.addCurvePoint ( me, 0, 3, 7, 0 )
  shape.setCurveStartColor ( me, 0, 1, 0, 0 )
  shape.setCurveEndColor ( me, 0, 0, 0, 1 )
  say ( "polyline: added " .. yes ( added ) .. ", " .. shape.getCurveCount ( me ) .. " curves, " ..
    shape.getCurvePointCount ( me, 0 ) .. " points, length " .. k ( shape.getCurveLength ( me, 0 ) ) )
  say ( "half way: " .. list ( true, shape.evaluateCurve ( me, 0, 0.5 ) ) )
  say ( "at 2: " .. list ( true, shape.evaluateCurve ( me, 0, 2 ) ) .. "; at -1: " ..
    list ( true, shape.evaluateCurve ( me, 0, -1 ) ) )

  -- A Catmull-Rom curve through three points in a row.
  shape.addCurve ( me, shape.kCurveTypeCatmullRom )
  shape.addCurvePoint ( me, 1, 0, 0, 0 )
  shape.addCurvePoint ( me, 1, 1, 0, 0 )
  shape.addCurvePoint ( me, 1, 2, 0, 0 )
  say ( "spline: length " .. k ( shape.getCurveLength ( me, 1 ) ) .. ", end " ..
    list ( true, shape.getCurvePoint ( me, 1, 2 ) ) .. ", at 1 " .. list ( true, shape.evaluateCurve ( me, 1, 1 ) ) )

  shape.removeCurve ( me, 5 )
  local kept = shape.getCurveCount ( me )
  shape.removeCurve ( me, 0 )
  say ( "removed: curve 5 leaves " .. kept .. ", curve 0 leaves " .. shape.getCurveCount ( me ) ..
    " with " .. shape.getCurvePointCount ( me, 0 ) .. " points" )

  shape.removeCurvePoint ( me, 0, 0 )
  shape.removeCurvePoint ( me, 0, 7 )
  shape.setCurvePoint ( me, 0, 9, 5, 5, 5 )
  say ( "points: " .. shape.getCurvePointCount ( me, 0 ) .. ", first " ..
    list ( true, shape.getCurvePoint ( me, 0, 0 ) ) .. ", past the end " .. list ( true, shape.getCurvePoint ( me, 0, 5 ) ) ..
    ", length " .. k ( shape.getCurveLength ( me, 0 ) ) .. ", half way " ..
    list ( true, shape.evaluateCurve ( me, 0, 0.5 ) ) )

  shape.setCurveStartOpacity ( me, 0, 0.5 )
  shape.setCurveStartColor ( me, 0, 0, 1, 0 )
  local x, y, z, r, g, b, a = shape.evaluateCurve ( me, 0, 0 )
  say ( "start colour " .. list ( true, shape.getCurveStartColor ( me, 0 ) ) .. ", opacity " .. k ( a ) ..
    ", end colour " .. list ( true, shape.getCurveEndColor ( me, 0 ) ) )
  say ( "no object: " .. shape.getCurveCount ( nil ) .. " curves, added " .. yes ( shape.addCurve ( nil, 0 ) ) ..
    ", sample " .. list ( true, shape.evaluateCurve ( nil, 0, 0.5 ) ) )
end
