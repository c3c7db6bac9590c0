function Listener.onMouseMove ( nPointX, nPointY, nDeltaX, nDeltaY, nRayPntX, nRayPntY, nRayPntZ, nRayDirX, nRayDirY, nRayDirZ )
  log.message ( "Listener: onMouseMove ", nPointX, " ", nPointY, " ", nDeltaX, " ", nDeltaY, " ", nRayPntX, " ", nRayPntY, " ", nRayPntZ, " ", nRayDirX, " ", nRayDirY, " ", nRayDirZ )
end
