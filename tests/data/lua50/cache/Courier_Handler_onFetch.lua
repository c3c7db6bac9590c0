function Courier.onFetch ( sBase )
  Courier.tFiles = { "letter.txt", "notes.txt" }
  Courier.nFiles = 2
  Courier.nLogged = 0
  for i = 1, Courier.nFiles do
    cache.addFile ( Courier.tFiles[i], sBase .. Courier.tFiles[i] )
  end
  cache.addFile ( "readme", sBase .. "readme" )
  log.message ( "Courier: asked ", Courier.nFiles, " files, readme status ", cache.getFileStatus ( "readme" ) )
end
