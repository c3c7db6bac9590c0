function Probe.onInit ( )
  local kOS = system.getOSType ( )
  log.message ( "Probe: os ", kOS, ", linux ", kOS == system.kOSTypeLinux )
  local kClient = system.getClientType ( )
  log.message ( "Probe: client ", kClient, ", standalone ", kClient == system.kClientTypeStandalone )
  log.message ( "Probe: capability 21 ", system.getGPUCapability ( 21 ), ", x ", system.getGPUCapability ( "x" ) )

  local nCount, nSum, sText, bAny = system.callClientFunction ( "tally", 1, 2, "a", true, "b", 3.5 )
  log.message ( "Probe: tally ", nCount, " ", nSum, " ", sText, " ", bAny )
  nCount, nSum = system.callClientFunction ( "tally", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                             21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40 )
  log.message ( "Probe: forty ", nCount, " ", nSum )
  nCount, nSum, sText, bAny = system.callClientFunction ( "tally" )
  log.message ( "Probe: none ", nCount, " ", nSum, " [", sText, "] ", bAny )
  nCount = system.callClientFunction ( "missing", 1 )
  log.message ( "Probe: missing ", nCount )
end
