function Tripwire.onSensorCollision ( nSensor, hOther, nOtherSensor )
  log.message ( "Tripwire: sensor " .. nSensor .. " touches " .. object.getAIModelNameAt ( hOther, 0 ) .. "'s sensor " ..
    nOtherSensor )
end
