-- The handler of the AI instance frame benchmark (BM_AIInstanceFrame) called from plain Lua, as
-- many times as the benchmark calls it: 10,000 objects, 300 frames. Prints the time per call.
--   lua5.1 bench/lua/ai_handler_loop.lua
--   luajit bench/lua/ai_handler_loop.lua
local folder = string.match(arg[0], "^(.*)/") or "."
Bench = {}
dofile(folder .. "/ai_handler.lua")
local objects, frames = 10000, 300
local start = os.clock()
for frame = 1, frames do
  for object = 1, objects do
    Bench.onEnterFrame()
  end
end
local elapsed = os.clock() - start
print(string.format("%s: %.1f ns per handler call", _VERSION .. (jit and (" " .. jit.version) or ""),
                    elapsed * 1e9 / (objects * frames)))
