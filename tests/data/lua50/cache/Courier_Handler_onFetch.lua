function Courier.onFetch ( sBase )
  Courier.tFiles = { "letter.txt", "notes.txt" }
  Courier.nLogged = 0
  for i = 1, table.getn ( Courier.tFiles ) do
    cache.addFile ( Courier.tFiles[i], sBase .. Courier.tFiles[i] )
  end
  cache.addFile ( "readme", sBase .. "readme" )
  log.message ( "Courier: asked ", table.getn ( Courier.tFiles ), " files, readme status ", cache.getFileStatus ( "readme" ) )
end
