-- The Lua module's FFI declarations against the public header, so that
-- neither can change without the other: the same functions, each with the
-- same result, parameter types and names, compared as text with the
-- spacing made uniform. Prints "ok", or every difference and exits 1.
--
--   luajit lua_declarations.lua <folder of ruvoreviv.lua> <include/ruvoreviv.h>
package.path = arg[1] .. "/?.lua;" .. package.path
local ruvoreviv = require("ruvoreviv")

local function normal(text)
  return (text:gsub("%s+", " "):gsub("%s*%*%s*", "* "):gsub("%s*([(),;])%s*", "%1")
              :gsub(",", ", "):gsub("^ ", ""):gsub(" $", ""))
end

-- name -> normalised declaration
local function parse(text, pattern)
  local found, order = {}, {}
  for result, name, parameters in text:gmatch(pattern) do
    found[name] = normal(result .. " " .. name .. "(" .. parameters .. ");")
    order[#order + 1] = name
  end
  return found, order
end

local file = assert(io.open(arg[2], "rb"))
local header = file:read("*a")
file:close()
local fromHeader, order = parse(header,
  "RUVOREVIV_API%s+([^;]-)%s*RUVOREVIV_CALL%s+([%w_]+)%s*%(([^)]*)%)%s*;")
local fromModule = parse(ruvoreviv.declarations,
  "([%w_][^;\n]-)%s*([%w_]+)%s*%(([^)]*)%)%s*;")

local differences = {}
local function differ(what) differences[#differences + 1] = what end

for _, name in ipairs(order) do
  local mine = fromModule[name]
  if not mine then
    differ(name .. ": missing from the module")
  elseif mine ~= fromHeader[name] then
    differ(name .. ":\n  header: " .. fromHeader[name] .. "\n  module: " .. mine)
  end
end
for name in pairs(fromModule) do
  if not fromHeader[name] then differ(name .. ": not in the header") end
end
if #order ~= 20 then
  differ("the header declares " .. #order .. " functions, this test expects 20")
end

for _, difference in ipairs(differences) do
  io.stderr:write("DIFFERS: " .. difference .. "\n")
end
if #differences > 0 then os.exit(1) end
print("ok")
