function Runner.onSensorCollision ( nSensor, hOther, nOtherSensor )
  log.message ( "Runner: sensor " .. nSensor .. " touches " .. object.getAIModelNameAt ( hOther, 0 ) .. "'s sensor " ..
    nOtherSensor )
end
