function Lobby.onEnterFrame ( )
  local hServer = network.getCurrentServer ( )
  local nStep = this.nStep ( ) + 1
  this.nStep ( nStep )
  if nStep == 1 then
    -- Connected: list the sessions and join one by name.
    log.message ( "Lobby: connected to ", server.getName ( hServer ), ", status ", server.getStatus ( hServer ), ", ping ", server.getCurrentPingDelay ( hServer ), " average ", server.getAveragePingDelay ( hServer ), ", sessions ", server.getSessionCount ( hServer ) )
    for i = 0, server.getSessionCount ( hServer ) - 1 do
      log.message ( "Lobby: session ", i, " ", server.getSessionNameAt ( hServer, i ), ", ", server.getSessionUserCountAt ( hServer, i ), " users" )
    end
    server.setCurrentSession ( hServer, "red" )
    local hSession = server.getCurrentSession ( hServer )
    log.message ( "Lobby: joining ", session.getName ( hSession ), ", status ", session.getStatus ( hSession ) )
  elseif nStep == 2 then
    -- Joined: find the session by name for its user count, then leave it.
    local hSession = server.getCurrentSession ( hServer )
    local sName = session.getName ( hSession )
    local nUsers = 0
    for i = 0, server.getSessionCount ( hServer ) - 1 do
      if server.getSessionNameAt ( hServer, i ) == sName then
        nUsers = server.getSessionUserCountAt ( hServer, i )
      end
    end
    log.message ( "Lobby: in ", sName, ", status ", session.getStatus ( hSession ), ", users ", nUsers )
    server.setCurrentSession ( hServer, "" )
    log.message ( "Lobby: leaving, server status ", server.getStatus ( hServer ), ", in a session ", server.getCurrentSession ( hServer ) ~= nil )
  elseif nStep == 3 then
    log.message ( "Lobby: back in ", server.getName ( hServer ), ", status ", server.getStatus ( hServer ), ", sessions ", server.getSessionCount ( hServer ), ", in a session ", server.getCurrentSession ( hServer ) ~= nil )
  end
end
