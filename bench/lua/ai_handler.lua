function Bench.onEnterFrame ( )
  local p = { x = 1, y = 2, z = 3 }
  local s = 0
  for i = 1, 10 do
    s = s + p.x * i + p.y / i - p.z
  end
  p.x = s
  Bench.nTotal = ( Bench.nTotal or 0 ) + p.x * 0.001
end
