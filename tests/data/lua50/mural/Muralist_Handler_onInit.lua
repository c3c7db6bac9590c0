function Muralist.onInit ( )
  local h = pixelmap.getResourceHandle ( "Canvas" )
  -- The plug-in paints the left half orange and the right half blue, then reads the last pixel.
  local r, g, b, a = ai.callNativePluginFunction ( 0, h, 255, 128, 0, 0, 64, 255 )
  log.message ( "Muralist: plug-in read ", r, " ", g, " ", b, " ", a )
  local function show ( x, y )
    local pr, pg, pb, pa = pixelmap.getPixel ( h, x, y )
    log.message ( "Muralist: (", x, ",", y, ") ", pr, " ", pg, " ", pb, " ", pa )
  end
  show ( 0, 0 )
  show ( 7, 15 )
  show ( 8, 0 )
  show ( 15, 15 )
  -- A number is no pixel map: the plug-in's lock fails and it gives nothing.
  local refused = ai.callNativePluginFunction ( 0, 42, 1, 2, 3, 4, 5, 6 )
  log.message ( "Muralist: refused ", refused, ", locked after ", pixelmap.lock ( h ) )
  pixelmap.unlock ( h )
  log.message ( "Muralist: saved ", pixelmap.saveToTexture ( h, "Mural" ) )
end
