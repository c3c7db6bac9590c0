function Runner.onSensorCollisionBegin ( nSensor, hOther, nOtherSensor )
  log.message ( "Runner: sensor " .. nSensor .. " meets " .. object.getAIModelNameAt ( hOther, 0 ) .. "'s sensor " ..
    nOtherSensor )
end
