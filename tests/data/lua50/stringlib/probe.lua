-- Calls of the nine functions of Lua 5.0's string library that scripts reach as members of the
-- "string" package (len, sub, char, rep, byte, dump, find, gfind, gsub), each reported on one line
-- as its name, then what pcall gave: true and the results, or false and the error message (its
-- "chunk:line: " place left out, quotes written ').
-- Lua 5.0 prints the lines; a host that defines report first receives them instead.
report = report or print

local function quote(s)
  local out = "'"
  for i = 1, string.len(s) do
    local b = string.byte(s, i)
    if b < 32 or b > 126 or b == 92 then
      out = out .. "\\" .. tostring(b)
    else
      out = out .. string.sub(s, i, i)
    end
  end
  return out .. "'"
end

local function message(m)
  if type(m) ~= "string" then return tostring(m) end
  local _, e = string.find(m, "^[^:]*:%d+: ")
  if e then m = string.sub(m, e + 1) end
  local out = ""
  for i = 1, string.len(m) do
    local c = string.sub(m, i, i)
    if c == "`" then c = "'" end
    out = out .. c
  end
  return out
end

local function show(...)
  local s = tostring(arg[1])
  for i = 2, arg.n do
    local v = arg[i]
    if not arg[1] then
      v = message(v)
    elseif type(v) == "string" then
      v = quote(v)
    else
      v = tostring(v)
    end
    s = s .. "," .. v
  end
  return s
end

local function case(name, f)
  report(name .. " => " .. show(pcall(f)))
end

-- byte: the byte at i alone.
case("byte", function() return string.byte("abc") end)
case("byte i", function() return string.byte("abc", 2) end)
case("byte i j", function() return string.byte("abc", 1, 3) end)
case("byte j before i", function() return string.byte("abc", 2, 1) end)
case("byte 0", function() return string.byte("abc", 0) end)
case("byte 0 j", function() return string.byte("abc", 0, 2) end)
case("byte -1", function() return string.byte("abc", -1) end)
case("byte -3", function() return string.byte("abc", -3) end)
case("byte -4", function() return string.byte("abc", -4) end)
case("byte past", function() return string.byte("abc", 4) end)
case("byte empty", function() return string.byte("") end)
case("byte fraction", function() return string.byte("abc", 2.7) end)
case("byte nil i", function() return string.byte("abc", nil) end)
case("byte number", function() return string.byte(123, 2) end)
case("byte high", function() return string.byte("\233\255", 1, 2) end)
case("byte zero byte", function() return string.byte("a\0b", 2) end)
case("byte no text", function() return string.byte() end)
case("byte table", function() return string.byte({}) end)
case("byte bad i", function() return string.byte("abc", "x") end)

-- len, sub, char, rep.
case("len", function() return string.len("abc\0d") end)
case("len number", function() return string.len(123) end)
case("len none", function() return string.len() end)
case("sub", function() return string.sub("hello", 2, 3) end)
case("sub from", function() return string.sub("hello", 2) end)
case("sub negative", function() return string.sub("hello", -3) end)
case("sub wide", function() return string.sub("hello", -100, 100) end)
case("sub 0", function() return string.sub("hello", 0) end)
case("sub reversed", function() return string.sub("hello", 4, 2) end)
case("sub to -4", function() return string.sub("hello", 1, -4) end)
case("sub none", function() return string.sub("hello") end)
case("char", function() return string.char(72, 105) end)
case("char none", function() return string.char() end)
case("char fraction", function() return string.char(65.7) end)
case("char 256", function() return string.char(256) end)
case("char -1", function() return string.char(-1) end)
case("rep", function() return string.rep("ab", 3) end)
case("rep 0", function() return string.rep("x", 0) end)
case("rep -1", function() return string.rep("x", -1) end)
case("rep fraction", function() return string.rep("ab", 2.9) end)
case("rep sep", function() return string.rep("ab", 2, ",") end)
case("rep none", function() return string.rep() end)
case("dump", function() return type(string.dump(function() end)) end)
case("dump C", function() return string.dump(print) end)

-- find.
case("find", function() return string.find("hello world", "o w") end)
case("find plain", function() return string.find("a.b", ".", 1, 1) end)
case("find captures", function() return string.find("key=42", "(%w+)=(%d+)") end)
case("find position captures", function() return string.find("abc", "()b()") end)
case("find none", function() return string.find("abc", "x") end)
case("find from -2", function() return string.find("abcabc", "c", -2) end)
case("find from -10", function() return string.find("abc", "a", -10) end)
case("find past", function() return string.find("abc", "a", 10) end)
case("find empty at end", function() return string.find("abc", "", 4) end)
case("find empty past end", function() return string.find("abc", "", 5) end)
case("find anchored", function() return string.find("abc", "^b") end)
case("find anchored from", function() return string.find("abc", "^b", 2) end)
case("find end anchor", function() return string.find("abc", "c$") end)
case("find balance", function() return string.find("x(a(b)c)y", "%b()") end)
case("find frontier", function() return string.find("THE (quick) fox", "%f[%a]%a+", 5) end)
case("find back reference", function() return string.find("abab", "(ab)%1") end)
case("find lazy", function() return string.find("aaa", "a-$") end)
case("find classes", function() return string.find("a1 B_", "%u%p") end)
case("find set", function() return string.find("hello", "[^%l]") end)
case("find number", function() return string.find(12345, 34) end)
case("find zero byte", function() return string.find("a\0b", "\0") end)
case("find unclosed set", function() return string.find("abc", "[a") end)
case("find unfinished capture", function() return string.find("abc", "(()") end)
case("find invalid close", function() return string.find("abc", "a)") end)
case("find back reference 0", function() return string.find("abab", "(ab)%0") end)
case("find too many captures", function() return string.find(string.rep("a", 40), string.rep("(a)", 33)) end)

-- gfind.
local function gathered(s, p)
  local out = ""
  for a, b in string.gfind(s, p) do out = out .. "[" .. tostring(a) .. "|" .. tostring(b) .. "]" end
  return out
end
case("gfind pairs", function() return gathered("a=1, b=2", "(%w+)=(%w+)") end)
case("gfind words", function() return gathered("one two  three", "%a+") end)
case("gfind empty", function() return gathered("abc", "") end)
case("gfind positions", function() return gathered("abc", "()") end)
case("gfind caret", function() return gathered("^a^a", "^a") end)
case("gfind optional", function() return gathered("ab", "a?") end)

-- gsub with a string.
case("gsub", function() return string.gsub("hello world", "o", "0") end)
case("gsub limit", function() return string.gsub("aaaa", "a", "b", 2) end)
case("gsub limit 0", function() return string.gsub("abc", "b", "x", 0) end)
case("gsub limit -1", function() return string.gsub("abc", "b", "x", -1) end)
case("gsub captures", function() return string.gsub("x = 1, y = 2", "(%w+) = (%w+)", "%2 = %1") end)
case("gsub empty pattern", function() return string.gsub("abc", "", "-") end)
case("gsub empty subject", function() return string.gsub("", "", "-") end)
case("gsub optional", function() return string.gsub("abc", "b*", "-") end)
case("gsub anchored", function() return string.gsub("aaa", "^a", "-") end)
case("gsub anchored miss", function() return string.gsub("baa", "^a", "-") end)
case("gsub anchored empty", function() return string.gsub("abc", "^", "-") end)
case("gsub end anchor", function() return string.gsub("abc", "$", "!") end)
case("gsub position capture", function() return string.gsub("abc", "()", "%1") end)
case("gsub percent letter", function() return string.gsub("abc", "b", "%x%%") end)
case("gsub percent at end", function() return string.gsub("abc", "b", "x%") end)
case("gsub whole match", function() return string.gsub("abc", "%w", "%0%0") end)
case("gsub no capture", function() return string.gsub("abc", "b", "<%1>") end)
case("gsub capture past", function() return string.gsub("abc", "(b)", "%2") end)
case("gsub number", function() return string.gsub("abc", "b", 7) end)
case("gsub subject number", function() return string.gsub(1234, "2", "x") end)
case("gsub zero byte", function() return string.gsub("a\0b\0", "\0", "-") end)
case("gsub plain text", function() return string.gsub("a.b.c", "%.", "/") end)
case("gsub frontier", function() return string.gsub("THE (quick) fox", "%f[%a]%a+", "W") end)
case("gsub table", function() return string.gsub("abc", "b", {b = "B"}) end)
case("gsub no replacement", function() return string.gsub("abc", "b") end)
case("gsub bad pattern", function() return string.gsub("abc", "[b", "x") end)
case("gsub bad limit", function() return string.gsub("abc", "b", {}, "x") end)

-- gsub with a function.
case("gsub function", function() return string.gsub("abc", ".", function(c) return "[" .. c .. "]" end) end)
case("gsub function captures", function() return string.gsub("abc", "(b)(c)", function(x, y) return y .. x end) end)
case("gsub function position", function() return string.gsub("abc", "()b", function(p) return p end) end)
case("gsub function nil", function() return string.gsub("abc", "b", function() return nil end) end)
case("gsub function false", function() return string.gsub("abc", "b", function() return false end) end)
case("gsub function table", function() return string.gsub("abc", "b", function() return {} end) end)
case("gsub function nothing", function() return string.gsub("abc", "%w", function(c) if c ~= "b" then return c .. c end end) end)
case("gsub function number", function() return string.gsub("1 2 3", "%d", function(d) return d * 2 end) end)
case("gsub function error", function() return string.gsub("abc", "b", function() error("stop") end) end)
case("gsub function limit", function() return string.gsub("abc", "%w", function(c) return "-" end, 2) end)
case("gsub function empty", function() return string.gsub("ab", "", function() return "." end) end)
