function Listener.onMouseButtonUp ( nButton, nPointX, nPointY, nRayPntX, nRayPntY, nRayPntZ, nRayDirX, nRayDirY, nRayDirZ )
  log.message ( "Listener: onMouseButtonUp ", nButton, " ", nPointX, " ", nPointY, " ", nRayPntX, " ", nRayPntY, " ", nRayPntZ, " ", nRayDirX, " ", nRayDirY, " ", nRayDirZ )
end
