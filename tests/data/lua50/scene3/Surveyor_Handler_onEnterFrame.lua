function Surveyor.onEnterFrame ( )
  local n = this.nFrames ( ) + 1
  this.nFrames ( n )
  if n ~= 2 then
    return
  end
  local hScene = application.getCurrentUserScene ( )
  local Tag = function ( hObject )
    if hObject then
      return scene.getObjectTag ( hScene, hObject )
    end
    return "nil"
  end

  local h, d, s = scene.getFirstHitCollider ( hScene, 8.5, 20, 7.75, 0, -10, 0, 10 )
  local hl, dl, sl = scene.getFirstHitCollider ( hScene, 8.5, 20, 7.75, 0, -1, 0, 7 )
  local hb, db, sb = scene.getFirstHitCollider ( hScene, 8.5, 4, 7.75, 0, -1, 0, -10 )
  log.message ( "Surveyor: collider ", Tag ( h ), " ", d, " ", s, ", at the length ", Tag ( hl ), " ", dl, " ", sl, ", backwards ", Tag ( hb ), " ", db, " ", sb )
  local x, y, z, i, j, k
  h, d, s, x, y, z, i, j, k = scene.getFirstHitColliderEx ( hScene, 3.5, 17, 8.25, 1, -1, 0, 10 )
  log.message ( "Surveyor: slanted ", Tag ( h ), " ", d, " ", s, " at ", x, " ", y, " ", z, " normal ", i + 0, " ", j + 0, " ", k + 0 )
  local bHit
  bHit, x, y, z, i, j, k, d = scene.launchRay ( hScene, 0, 12, 8.25, 2, 0, 0, 20 )
  log.message ( "Surveyor: launched ", bHit, " ", x, " ", y, " ", z, " ", i + 0, " ", j + 0, " ", k + 0, " ", d )
  bHit, x, y, z, i, j, k, d = scene.launchRay ( hScene, 0, 12, 8.25, 0, 0, 0, 20 )
  log.message ( "Surveyor: no direction ", bHit, " ", x, " ", y, " ", z, " ", i, " ", j, " ", k, " ", d )
  local h7, d7 = scene.getFirstHitColliderWithID ( hScene, 8.5, 20, 7.75, 0, -1, 0, 10, 7 )
  local h263, d263 = scene.getFirstHitColliderWithID ( hScene, 8.5, 20, 7.75, 0, -1, 0, 10, 263 )
  local h3, d3 = scene.getFirstHitColliderWithID ( hScene, 8.5, 20, 7.75, 0, -1, 0, 10, 3 )
  log.message ( "Surveyor: surface 7 ", Tag ( h7 ), " ", d7, ", 263 ", Tag ( h263 ), " ", d263, ", 3 ", Tag ( h3 ), " ", d3 )
  h, d, x, y, z, i, j, k = scene.getFirstHitColliderWithIDEx ( hScene, 0, 12, 8.25, 1, 0, 0, 20, 7 )
  log.message ( "Surveyor: side ", Tag ( h ), " ", d, " at ", x, " ", y, " ", z, " normal ", i + 0, " ", j + 0, " ", k + 0 )
  h, d, s = scene.getFirstHitCollider ( hScene, 20, 20, 8, 0, -1, 0, 30 )
  log.message ( "Surveyor: over the ground ", Tag ( h ), " ", d, " ", s )

  h, d, s = scene.getFirstHitSensor ( hScene, 30, 20, 24, 1, 0, 0, 20 )
  hl, dl, sl = scene.getFirstHitSensor ( hScene, 30, 20, 24, 1, 0, 0, 5 )
  local he, de, se = scene.getFirstHitSensor ( hScene, 30, 20, 24, 1, 0, 0, 8 )
  hb, db, sb = scene.getFirstHitSensor ( hScene, 30, 20, 24, 1, 0, 0, -20 )
  log.message ( "Surveyor: sensor ", Tag ( h ), " ", d, " ", s, ", short ", Tag ( hl ), " ", dl, " ", sl, ", at the length ", Tag ( he ), " ", de, " ", se, ", backwards ", Tag ( hb ), " ", db, " ", sb )
  h, d, s = scene.getFirstHitSensor ( hScene, 40.5, 20, 24, 0, 0, 0, 0 )
  log.message ( "Surveyor: inside ", Tag ( h ), " ", d, " ", s )
  local h256, d256 = scene.getFirstHitSensorWithID ( hScene, 30, 20, 30, 1, 0, 0, 20, 256 )
  h3, d3 = scene.getFirstHitSensorWithID ( hScene, 30, 20, 30, 1, 0, 0, 20, 3 )
  log.message ( "Surveyor: sensor 256 ", Tag ( h256 ), " ", d256, ", 3 ", Tag ( h3 ), " ", d3 )
  local h53, d53, s53 = scene.getFirstHitSensorWithIDInRange ( hScene, 30, 20, 24, 1, 0, 0, 20, 5, 3 )
  local h33, d33, s33 = scene.getFirstHitSensorWithIDInRange ( hScene, 30, 20, 24, 1, 0, 0, 20, 3, 3 )
  local h02, d02, s02 = scene.getFirstHitSensorWithIDInRange ( hScene, 30, 20, 24, 1, 0, 0, 20, 0, 2 )
  local hf, df, sf = scene.getFirstHitSensorWithIDInRange ( hScene, 30, 20, 30, 1, 0, 0, 20, 0, 2 )
  log.message ( "Surveyor: range 5..3 ", Tag ( h53 ), " ", d53, " ", s53, ", 3..3 ", Tag ( h33 ), " ", d33, " ", s33, ", 0..2 ", Tag ( h02 ), " ", d02, " ", s02, ", 0..2 further on ", Tag ( hf ), " ", df, " ", sf )

  local c, dc, sc = scene.getFirstHitTerrainChunk ( hScene, 36.25, 20, 10.5, 0, -1, 0, 30 )
  local cs, ds, ss = scene.getFirstHitTerrainChunk ( hScene, 24, 20, 16.5, 1, -1, 0, 30 )
  log.message ( "Surveyor: terrain ", c, " ", dc, " ", sc, ", slanted ", cs, " ", ds, " ", ss )
  local cl, dl2, sl2 = scene.getFirstHitTerrainChunk ( hScene, 36.25, 20, 10.5, 0, -1, 0, 5 )
  local cb, db2, sb2 = scene.getFirstHitTerrainChunk ( hScene, 36.25, 20, 10.5, 0, 1, 0, -30 )
  local co, do2, so = scene.getFirstHitTerrainChunk ( hScene, 70, 20, 10, 0, -1, 0, 30 )
  log.message ( "Surveyor: terrain short ", cl, " ", dl2, " ", sl2, ", backwards ", cb, " ", db2, " ", sb2, ", outside ", co, " ", do2, " ", so )

  local nan = 0 / 0
  local inf = 1 / 0
  local hn, dn, sn = scene.getFirstHitCollider ( hScene, nan, 20, 7.75, 0, -1, 0, 10 )
  local hi, di, si = scene.getFirstHitSensor ( hScene, 30, 20, 24, inf, 0, 0, 20 )
  local cn, dcn, scn = scene.getFirstHitTerrainChunk ( hScene, 36.25, nan, 10.5, 0, -1, 0, 30 )
  log.message ( "Surveyor: not a number ", Tag ( hn ), " ", dn, " ", sn, ", infinite ", Tag ( hi ), " ", di, " ", si, ", terrain ", cn, " ", dcn, " ", scn )
  h, d = scene.getFirstHitCollider ( hScene, 8.5, 20, 7.75, 0, -1, 0, 1e30 )
  c, dc = scene.getFirstHitTerrainChunk ( hScene, 36.25, 20, 10.5, 0, -1, 0, 1e30 )
  log.message ( "Surveyor: far ", Tag ( h ), " ", d, ", terrain ", c, " ", dc )
end
