function Twin.onPing ( sKind, nValue )
  log.message ( "Twin: ping ", sKind, " ", nValue )
  local hFirst = application.getUser ( 0 )
  if sKind == "queued" then
    user.sendEvent ( hFirst, "Twin", "onPing", "queued reply", nValue + 10 )
  elseif sKind == "immediate" then
    user.sendEventImmediate ( hFirst, "Games/Twin", "onPing", "immediate reply", nValue + 10 )
  end
end
