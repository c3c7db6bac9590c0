function Listener.onMouseButtonDown ( nButton, nPointX, nPointY, nRayPntX, nRayPntY, nRayPntZ, nRayDirX, nRayDirY, nRayDirZ )
  log.message ( "Listener: onMouseButtonDown ", nButton, " ", nPointX, " ", nPointY, " ", nRayPntX, " ", nRayPntY, " ", nRayPntZ, " ", nRayDirX, " ", nRayDirY, " ", nRayDirZ )
end
