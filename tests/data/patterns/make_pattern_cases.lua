-- Writes pattern_cases.txt: string.find results of the Lua 5.1 interpreter over generated subjects
-- and patterns, for the String pattern search tests. Run with: lua5.1 make_pattern_cases.lua
--
-- Each line holds four tab-separated fields: subject, pattern, the 0-based start of the search,
-- and the result: "nil", "<start> <end>" (0-based start, end just after the match) or
-- "error:<message>". Bytes outside 0x20-0x7E and the backslash are written as \xHH.
-- Left out: empty subjects and patterns (the engine finds nothing there), "%f(" (a look-behind
-- that Lua does not have) and patterns that leave a capture open (Lua raises "unfinished capture"
-- only when it returns the captures, which the engine does not).

math.randomseed(20261214)
local random = math.random

local function pick(list) return list[random(#list)] end

local subjectBytes = { "a", "a", "b", "b", "c", "x", "y", "z", "A", "B", "0", "1", "9", " ", " ", ".", "-", "(",
                       ")", "[", "]", "%", "$", "^", "\t", "\n", "\0", "\200", "\233", "_", "=", ";" }
local fixedSubjects = { "hello world", "THE (quick) fox", "x = (a(b)c) y", "key=value; k2 = v2", "192.168.0.1",
                        "update.a01", "aaa", "abcabc", "a]b", "h-llo", "  spaced  out  ", "f(a(b)c)[d]" }

local function subject()
    if random() < 0.15 then return pick(fixedSubjects) end
    local parts = {}
    for i = 1, random(1, 14) do parts[i] = pick(subjectBytes) end
    return table.concat(parts)
end

local literals = { "a", "b", "c", "x", "y", "A", "0", "1", " ", "-", "=", ";", "_", "\233" }
local classes = { "%a", "%d", "%l", "%s", "%u", "%w", "%x", "%p", "%c", "%z", "%A", "%D", "%S", "%W", "%P", "%Z",
                  "%.", "%%", "%(", "%)", "%[", "%]", "%-", "%$", "%^", "%q" }
local setMembers = { "a", "b", "x", "0", ".", "(", ")", "a-c", "0-9", "x-z", "A-Z", "%d", "%a", "%s", "%p", "%W",
                     "%]", "%-", "%%", "^", " " }

local function set()
    local parts = { "[" }
    if random() < 0.3 then parts[#parts + 1] = "^" end
    if random() < 0.1 then parts[#parts + 1] = "]" end
    if random() < 0.1 then parts[#parts + 1] = "-" end
    for _ = 1, random(1, 3) do parts[#parts + 1] = pick(setMembers) end
    if random() < 0.1 then parts[#parts + 1] = "-" end
    parts[#parts + 1] = "]"
    return table.concat(parts)
end

local function single()
    local r = random()
    if r < 0.35 then return pick(literals) end
    if r < 0.5 then return "." end
    if r < 0.8 then return pick(classes) end
    return set()
end

local quantifiers = { "", "", "", "*", "+", "-", "?" }

local items
local function item(state, depth)
    local r = random()
    if r < 0.08 then return "%b" .. pick({ "()", "[]", "ab", "xy" }) end
    if r < 0.14 then return "%f" .. set() end
    if r < 0.2 and depth < 3 then
        local inner = items(state, depth + 1, random(1, 3))
        state.closed = state.closed + 1
        return "(" .. inner .. ")"
    end
    if r < 0.23 then
        state.closed = state.closed + 1
        return "()"
    end
    if r < 0.28 and state.closed > 0 then return "%" .. random(1, state.closed) end
    return single() .. pick(quantifiers)
end

items = function(state, depth, count)
    local parts = {}
    for i = 1, count do parts[i] = item(state, depth) end
    return table.concat(parts)
end

local function pattern()
    local text = items({ closed = 0 }, 0, random(1, 5))
    if random() < 0.15 then text = "^" .. text end
    if random() < 0.15 then text = text .. "$" end
    return text
end

-- Malformed or unusual patterns, each tried on a few subjects.
local fixedPatterns = { "%", "a%", "[a", "[^", "[]", "[^]", "[%", "[a-", "%b", "%bx", "a%b(", "%fx", "%f", "%f[a",
                        "a)", ")", "%1", "%0", "(a%1)", "(a)%2", "()%1", "(a)%1", "$", "^", "^$", "a$b", "$a", "^^a",
                        "a^", "%b()", "%f[%w]%w+", "[]]", "[^]]", "[a-]", "[-a]", "[%a-z]", "[z-a]", "%w+%s*=%s*%w+",
                        "(%d+)%.(%d+)%.(%d+)%.(%d+)$", "%.%a%d%d$", "1\\.2", "(((((((((((((((((((((((((((((((((a)))"
                            .. ")))))))))))))))))))))))))))))",
                        "((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))" }


local function escapeField(text)
    local out = {}
    for i = 1, #text do
        local b = text:byte(i)
        if b < 0x20 or b > 0x7E or b == 0x5C then
            out[#out + 1] = string.format("\\x%02X", b)
        else
            out[#out + 1] = string.char(b)
        end
    end
    return table.concat(out)
end

local lines = {}
local function add(s, p, init)
    if #s == 0 or #p == 0 then return end
    local ok, a, b
    if p:find(")", 1, true) and not p:find("[%^%$%*%+%?%.%(%[%%%-]") then
        -- Without one of "^$*+?.([%-", find searches the plain text; match reports the stray ')'.
        ok, a = pcall(string.match, s, p, init + 1)
        assert(not ok or a == nil)
    else
        ok, a, b = pcall(string.find, s, p, init + 1)
    end
    local result
    if not ok then
        if tostring(a):find("unfinished capture", 1, true) then return end
        result = "error:" .. tostring(a)
    elseif a == nil then
        result = "nil"
    else
        result = (a - 1) .. " " .. b
    end
    lines[#lines + 1] = table.concat({ escapeField(s), escapeField(p), tostring(init), result }, "\t")
end

for _, p in ipairs(fixedPatterns) do
    for _ = 1, 4 do add(subject(), p, 0) end
end
for _ = 1, 4000 do
    local s = subject()
    local init = random() < 0.2 and random(0, #s - 1) or 0
    add(s, pattern(), init)
end

local file = assert(io.open("pattern_cases.txt", "wb"))
file:write(table.concat(lines, "\n"), "\n")
file:close()
print(#lines .. " cases")
