function Tripwire.onSensorCollisionBegin ( nSensor, hOther, nOtherSensor )
  log.message ( "Tripwire: sensor " .. nSensor .. " meets " .. object.getAIModelNameAt ( hOther, 0 ) .. "'s sensor " ..
    nOtherSensor )
end
