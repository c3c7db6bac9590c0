function Runner.onSensorCollisionEnd ( nSensor, hOther, nOtherSensor )
  log.message ( "Runner: sensor " .. nSensor .. " leaves " .. object.getAIModelNameAt ( hOther, 0 ) .. "'s sensor " ..
    nOtherSensor )
end
