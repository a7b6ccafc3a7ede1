-- What the Lua module adds to the library's functions, against the real
-- Linux library: the checks on integers and on the table's state, the
-- names as stored, the object API and its collector, the search of
-- load() without a path, and the UTF-16 paths of its Windows loader.
-- Prints "ok", or the failed checks and exits 1.
--
--   luajit lua_module_test.lua <folder of ruvoreviv.lua> <library> <folder>
--
-- <folder> holds beside/ (the module and libruvoreviv.so), alone/ (the
-- module) and cpath/ (libruvoreviv.so).
package.path = arg[1] .. "/?.lua;" .. arg[0]:match("^(.-)[^/]*$") .. "?.lua;" .. package.path
local ruvoreviv = require("ruvoreviv")
local ffi = require("ffi")
local library, folder = arg[2], arg[3]

local checks = require("lua_checks")
local same, fails = checks.same, checks.fails

local scores = ruvoreviv.load(library)
fails(function() scores.score(0, 0) end, "no table: call init first", "before init")
fails(function() scores.add_score(1) end, "no table", "add_score before init")
same(true, scores.init(2, 2, "Nobody"), "init")
fails(function() scores.init(2, 2) end, "a table is open already", "a second init")
fails(function() ruvoreviv.load(library).init(2, 2) end, "a table is open already",
      "init through a second load")
fails(function() scores.add_score(1.5) end, "^[^:]*lua_module_test%.lua:%d+: delta 1.5",
      "an error at the caller's line")

scores.new_game(0)
local notScores = {2 ^ 40, 1.5, 2 ^ 31, -2 ^ 31 - 1, 0 / 0, math.huge, "5", nil}
for i = 1, 8 do
  fails(function() scores.add_score(notScores[i]) end, "lies outside the integers",
        "add_score " .. tostring(notScores[i]))
end
same(0, scores.game_score(), "no refused delta counted")
scores.add_score(2 ^ 31 - 1)
same(2 ^ 31 - 1, scores.game_score(), "the largest delta")
scores.add_score(-2 ^ 31)
same(0, scores.game_score(), "the smallest delta")
fails(function() scores.pointer_event(2 ^ 31, 0, false) end, "lies outside", "x past 32 bits")
fails(function() scores.init(2 ^ 32, 1) end, "a table is open", "init first refuses while open")

-- The library's own answer for each name.
local names = {"Zoé", "Łukasz 中", "a😀b", "", ("0123456789"):rep(4),
               ("0123456789"):rep(3) .. "0€€", "a\0b", "a\128b", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"}
for _, name in ipairs(names) do
  scores.set_name(1, 1, name)
  same(scores.name(1, 1), ruvoreviv.stored_name(name), "stored_name of " .. name)
end
same("", ruvoreviv.stored_name(nil), "stored_name of nil")

scores.finit()
scores.finit()
for what, call in pairs({
  score = function() scores.score(0, 0) end, add_score = function() scores.add_score(1) end,
  last_name = function() scores.last_name() end, key_down = function() scores.key_down(false) end,
}) do
  fails(call, "the table is closed", what .. " after finit")
end
fails(function() scores.init(1.5, 1) end, "entriesPerLevel 1.5 lies outside", "a fraction of entries")
fails(function() scores.init(1, -1) end, "levelCount %-1 lies outside", "negative levels")

-- An object dropped without close is closed by the collector, its table
-- written: the next one opens and reads it.
local object = ruvoreviv.open(2, 2, "Nobody", library)
object:new_game(1)
object:add_score(40)
same(0, object:end_game(), "the object's end_game")
object:set_name(1, 0, "Dropped")
fails(function() ruvoreviv.open(2, 2, nil, library) end, "a table is open", "open while open")
object = nil
collectgarbage()
collectgarbage()
local again = ruvoreviv.open(2, 2, nil, library)
same("Dropped", again:name(1, 0), "the dropped object's table")
same(40, again:score(1, 0), "its score")
again:close()
fails(function() again:score(1, 0) end, "the table is closed", "a closed object")
fails(function() ruvoreviv.open(100000, 100000, nil, library) end, "too large", "open too large")

-- load() without a path: beside the module, then package.cpath.
local beside = dofile(folder .. "/beside/ruvoreviv.lua").load()
same(folder .. "/beside/libruvoreviv.so", beside.path, "the library beside the module")
same(0, beside.library.KVVOvoraComplNumbGet(), "that library, loaded")
local alone = dofile(folder .. "/alone/ruvoreviv.lua")
package.cpath = "/nowhere/?.so"
fails(function() alone.load() end, "no libruvoreviv.so in " .. folder:gsub("%p", "%%%0") ..
      "/alone/libruvoreviv.so;/nowhere/libruvoreviv.so$", "no library anywhere")
package.cpath = folder .. "/cpath/?.so;" .. package.cpath
same(folder .. "/cpath/libruvoreviv.so", alone.load().path, "the library of package.cpath")

-- Windows paths: UTF-8 to UTF-16, surrogate pairs included.
local paths = {
  {"C:\\Zoé Games\\RUvoreViv.dll", {67, 58, 92, 90, 111, 0xE9, 32, 71, 97, 109, 101, 115, 92,
                                    82, 85, 118, 111, 114, 101, 86, 105, 118, 46, 100, 108, 108}},
  {"日本/€", {0x65E5, 0x672C, 47, 0x20AC}}, {"😀", {0xD83D, 0xDE00}}, {"", {}},
}
for _, case in ipairs(paths) do
  local wide, units = ruvoreviv.utf16(case[1]), {}
  while wide[#units] ~= 0 do units[#units + 1] = wide[#units] end
  same(table.concat(case[2], ","), table.concat(units, ","), "utf16 of " .. case[1])
end
fails(function() ruvoreviv.utf16("a\128b") end, "not UTF%-8 at byte 2", "utf16 of no UTF-8")
for _, declaration in ipairs(ruvoreviv.windows_declarations) do
  same(true, pcall(ffi.cdef, declaration), declaration)
end

checks.finish()
