function Lobby.onInit ( )
  log.message ( "Lobby: network ", network.getStatus ( ), ", servers ", network.getServerCount ( ) )
  for i = 0, network.getServerCount ( ) - 1 do
    log.message ( "Lobby: server ", i, " ", network.getServerNameAt ( i ) )
  end
  network.setCurrentServer ( "arena" )
  local hServer = network.getCurrentServer ( )
  log.message ( "Lobby: chose ", server.getName ( hServer ), ", status ", server.getStatus ( hServer ), ", sessions ", server.getSessionCount ( hServer ) )
end
