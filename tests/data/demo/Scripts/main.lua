-- Greets the player.
function onInit ( )
    log.message ( "Hello from the demo pack" )
end
