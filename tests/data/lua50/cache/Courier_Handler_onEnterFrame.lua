function Courier.onEnterFrame ( )
  -- In the order asked: a file is reported once it and every file before it have arrived.
  while Courier.nLogged < Courier.nFiles do
    local sName = Courier.tFiles[Courier.nLogged + 1]
    if cache.getFileStatus ( sName ) ~= 1 then
      break
    end
    local sText = cache.getFileContentAsString ( sName )
    local nEnd = string.find ( sText, "\n", 1, true )
    log.message ( "Courier: ", sName, " ", cache.getFileProperty ( sName, cache.kPropertySize ), " bytes, first line '", string.sub ( sText, 1, nEnd - 1 ), "'" )
    Courier.nLogged = Courier.nLogged + 1
    if Courier.nLogged == Courier.nFiles then
      log.message ( "Courier: all ", Courier.nLogged, " delivered" )
    end
  end
end
