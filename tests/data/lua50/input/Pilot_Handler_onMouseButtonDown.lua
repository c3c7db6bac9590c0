function Pilot.onMouseButtonDown ( nPointX, nPointY )
  log.message ( "Pilot: mouse button down at ", nPointX, " ", nPointY )
end
