function Tripwire.onSensorCollisionEnd ( nSensor, hOther, nOtherSensor )
  log.message ( "Tripwire: sensor " .. nSensor .. " leaves " .. object.getAIModelNameAt ( hOther, 0 ) .. "'s sensor " ..
    nOtherSensor )
end
