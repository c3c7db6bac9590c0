function Builder.onInit ( )
  -- Three decimals, and no negative zero; nil shown as such.
  local function r ( n ) if n == nil then return "nil" end return math.roundToNearestInteger ( n * 1000 ) / 1000 + 0 end
  local function v ( x, y, z ) return r ( x ) .. " " .. r ( y ) .. " " .. r ( z ) end
  local function yes ( b ) if b then return "yes" end return "no" end

  -- The shape still shows the Stage's block; the walker's mesh is in the pack but not loaded.
  log.message ( "Builder: StageBlock loaded " .. yes ( mesh.getResourceHandle ( "StageBlock" ) ~= nil ) ..
    ", Walker loaded " .. yes ( mesh.getResourceHandle ( "Walker" ) ~= nil ) )

  local m = shape.createRuntimeMesh ( this.getObject ( ), false )
  local before = mesh.getSubsetCount ( m )
  local added = mesh.addSubset ( m )
  log.message ( "Builder: subsets " .. before .. ", added " .. yes ( added ) .. ", subsets " .. mesh.getSubsetCount ( m ) ..
    ", levels " .. mesh.getSubsetLODCount ( m, 0 ) .. ", vertices " .. mesh.getSubsetVertexCount ( m, 0 ) )

  -- A flat square of side 2 at height y, its normals (nx, 1, 0), the texture's far corner on vertex 2.
  local function square ( s, y, nx )
    mesh.createSubsetVertexBuffer ( m, s, 4 )
    local locked = mesh.lockSubsetVertexBuffer ( m, s, mesh.kLockModeWrite )
    mesh.setSubsetVertexPosition ( m, s, 0, -1, y, -1 )
    mesh.setSubsetVertexPosition ( m, s, 1, -1, y, 1 )
    mesh.setSubsetVertexPosition ( m, s, 2, 1, y, 1 )
    mesh.setSubsetVertexPosition ( m, s, 3, 1, y, -1 )
    for i = 0, 3 do mesh.setSubsetVertexNormal ( m, s, i, nx, 1, 0 ) end
    mesh.setSubsetVertexTexCoord ( m, s, 2, 0, 1, 1 )
    mesh.setSubsetVertexTexCoord ( m, s, 2, 2, 5, 5 )
    mesh.setSubsetVertexPosition ( m, s, 4, 9, 9, 9 )
    mesh.unlockSubsetVertexBuffer ( m, s )
    return locked
  end
  local locked = square ( 0, 0, 0 )
  mesh.lockSubsetVertexBuffer ( m, 0, mesh.kLockModeRead )
  local x, y, z = mesh.getSubsetVertexPosition ( m, 0, 2 )
  local u, w = mesh.getSubsetVertexTexCoord ( m, 0, 2, 0 )
  local far = mesh.getSubsetVertexTexCoord ( m, 0, 2, 2 )
  local past = mesh.getSubsetVertexPosition ( m, 0, 4 )
  mesh.unlockSubsetVertexBuffer ( m, 0 )
  log.message ( "Builder: vertices " .. mesh.getSubsetVertexCount ( m, 0 ) .. ", locked " .. yes ( locked ) ..
    ", corner " .. v ( x, y, z ) .. ", uv " .. r ( u ) .. " " .. r ( w ) .. ", set 2 " .. r ( far ) ..
    ", past " .. r ( past ) .. ", dynamic " .. yes ( mesh.isSubsetVertexBufferDynamic ( m, 0 ) ) )

  mesh.createSubsetIndexBuffer ( m, 0, 0, 6 )
  mesh.lockSubsetIndexBuffer ( m, 0, 0, mesh.kLockModeWrite )
  local corners = { 0, 1, 2, 0, 2, 3 }
  for i = 1, 6 do mesh.setSubsetIndexValue ( m, 0, 0, i - 1, corners [ i ] ) end
  local third = mesh.getSubsetIndexValue ( m, 0, 0, 2 )
  local after = mesh.getSubsetIndexValue ( m, 0, 0, 6 )
  mesh.unlockSubsetIndexBuffer ( m, 0, 0 )
  log.message ( "Builder: indices " .. mesh.getSubsetIndexCount ( m, 0, 0 ) .. ", third " .. r ( third ) ..
    ", past " .. r ( after ) .. ", levels " .. mesh.getSubsetLODCount ( m, 0 ) )

  local one = mesh.createSubsetIndexBuffer ( m, 0, 1, 3 )
  local three = mesh.createSubsetIndexBuffer ( m, 0, 3, 3 )
  local again = mesh.createSubsetIndexBuffer ( m, 0, 1, 3, true )
  log.message ( "Builder: level 1 " .. yes ( one ) .. ", level 3 " .. yes ( three ) .. ", level 1 again " .. yes ( again ) ..
    ", levels " .. mesh.getSubsetLODCount ( m, 0 ) .. ", level 1 holds " .. mesh.getSubsetIndexCount ( m, 0, 1 ) )

  mesh.lockSubsetIndexBuffer ( m, 0, 1, mesh.kLockModeReadWrite )
  mesh.setSubsetIndexValue ( m, 0, 1, 0, 70000 )
  local wide = mesh.getSubsetIndexValue ( m, 0, 1, 0 )
  mesh.unlockSubsetIndexBuffer ( m, 0, 1 )
  mesh.lockSubsetIndexBuffer ( m, 0, 0, mesh.kLockModeReadWrite )
  mesh.setSubsetIndexValue ( m, 0, 0, 5, 70000 )
  local narrow = mesh.getSubsetIndexValue ( m, 0, 0, 5 )
  mesh.setSubsetIndexValue ( m, 0, 0, 5, 3 )
  mesh.unlockSubsetIndexBuffer ( m, 0, 0 )
  log.message ( "Builder: 70000 reads " .. r ( wide ) .. " in 4 bytes, " .. r ( narrow ) .. " in 2 bytes" )

  mesh.destroySubsetIndexBuffer ( m, 0, 1 )
  log.message ( "Builder: emptied level 1: levels " .. mesh.getSubsetLODCount ( m, 0 ) .. ", indices " ..
    mesh.getSubsetIndexCount ( m, 0, 1 ) .. ", locked " .. yes ( mesh.lockSubsetIndexBuffer ( m, 0, 1, mesh.kLockModeWrite ) ) )

  -- Subset 1 the square raised by 2 with normals (2, 1, 0); subset 2 the morphs' destination.
  mesh.addSubset ( m )
  square ( 1, 2, 2 )
  mesh.addSubset ( m )
  mesh.createSubsetVertexBuffer ( m, 2, 4 )
  local function corner ( )
    mesh.lockSubsetVertexBuffer ( m, 2, mesh.kLockModeRead )
    local text = v ( mesh.getSubsetVertexPosition ( m, 2, 3 ) )
    mesh.unlockSubsetVertexBuffer ( m, 2 )
    return text
  end
  mesh.morphSubsetVertexPositions ( m, 2, m, 0, m, 1, 0.25 )
  local quarter = corner ( )
  mesh.morphSubsetVertexPositions ( m, 2, m, 0, m, 1, 2 )
  local whole = corner ( )
  mesh.morphSubsetVertexPositionsAbsolute ( m, 2, m, 0, m, 1, 0.5 )
  local half = corner ( )
  mesh.morphSubsetVertexPositions ( m, 2, m, 0, m, 7, 1 )
  local kept = corner ( )
  mesh.morphSubsetVertexNormals ( m, 2, m, 0, m, 1, 0.5 )
  mesh.lockSubsetVertexBuffer ( m, 2, mesh.kLockModeRead )
  local normal = v ( mesh.getSubsetVertexNormal ( m, 2, 3 ) )
  mesh.unlockSubsetVertexBuffer ( m, 2 )
  log.message ( "Builder: morphed " .. quarter .. ", " .. whole .. ", " .. half .. ", kept " .. kept .. ", normal " .. normal )

  mesh.computeSubsetVertexNormals ( m, 0, 0 )
  mesh.lockSubsetVertexBuffer ( m, 0, mesh.kLockModeRead )
  local flat = v ( mesh.getSubsetVertexNormal ( m, 0, 0 ) )
  mesh.unlockSubsetVertexBuffer ( m, 0 )
  log.message ( "Builder: flat normal " .. flat .. ", vertices " .. mesh.getSubsetVertexCount ( m, 0 ) ..
    ", indices " .. mesh.getSubsetIndexCount ( m, 0, 0 ) .. ", levels " .. mesh.getSubsetLODCount ( m, 0 ) )

  mesh.removeSubset ( m, 2 )
  mesh.destroySubsetIndexBuffers ( m, 0, true )
  log.message ( "Builder: subsets " .. mesh.getSubsetCount ( m ) .. ", unindexed vertices " ..
    mesh.getSubsetVertexCount ( m, 0 ) .. ", levels " .. mesh.getSubsetLODCount ( m, 0 ) )
end
