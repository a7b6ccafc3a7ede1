-- The Lua module against the real Linux library, run by LuaJIT in a folder
-- of its own: first every export through the FFI declarations, then the
-- same session through the module's functions over the table the first
-- part left. Prints "ok", or the failed checks and exits 1.
-- bindings_session.cmake then reads the table this leaves with
-- `ruvoreviv show --json`.
--
--   luajit lua_test.lua <folder of ruvoreviv.lua> <full path of the library>
package.path = arg[1] .. "/?.lua;" .. arg[0]:match("^(.-)[^/]*$") .. "?.lua;" .. package.path
local ruvoreviv = require("ruvoreviv")
local ffi = require("ffi")

local checks = require("lua_checks")
local same, fails = checks.same, checks.fails

local scores = ruvoreviv.load(arg[2])
local C = scores.library
local function text(pointer) return ffi.string(pointer) end

-- Every export as declared, results as the header gives them.
same(false, C.KVVOvoraClear(nil), "Clear before Init")
same("", text(C.KVVOvoraLastNameGet()), "last name before Init")
C.KVVOvoraInit(0, 0, nil)
same(1, C.KVVOvoraVOvoraNumbGet(), "0 entries count as 1")
same(1, C.KVVOvoraComplNumbGet(), "0 levels count as 1")
C.KVVOvoraInit(4, 3, "Nobody")
same(4, C.KVVOvoraVOvoraNumbGet(), "VOvoraNumbGet")
same(3, C.KVVOvoraComplNumbGet(), "ComplNumbGet")
same("Nobody", text(C.KVVOvoraNameGet(3, 2)), "last entry")
same("", text(C.KVVOvoraNameGet(4, 0)), "index past the level")
same(0, C.KVVOvoraValGet(0, 3), "level past the table")
same(false, C.KVVOvoraNameSet(4, "X", 0), "NameSet out of range")
same(true, C.KVVOvoraNameSet(0, "Ann", 2), "NameSet")
same(true, C.KVVOvoraClear("Nobody"), "Clear")
same("Nobody", text(C.KVVOvoraNameGet(0, 2)), "name cleared")
same("Ann", text(C.KVVOvoraLastNameGet()), "Clear keeps the last name")
C.KVVOvoraGameNew(2)
C.KVVOvoraGameScoreAdd(40)
C.KVVOvoraGameScoreAdd(-50)
same(0, C.KVVOvoraGameScoreGet(), "score clamped at 0")
C.KVVOvoraGameScoreAdd(70)
C.KVVOvoraMouseEventAdd(0, 0, false)
C.KVVOvoraMouseEventAdd(5, 0, true)
C.KVVOvoraKeyDownAdd(false)
C.KVVOvoraKeyDownAdd(true)
same(true, C.KVVOvoraGameSave("Ann"), "GameSave")
C.KVVOvoraGameNew(0)
same(false, C.KVVOvoraGameLoad(1, "Nobody here"), "GameLoad of no game")
same(true, C.KVVOvoraGameLoad(0, "Ann"), "GameLoad")
same(70, C.KVVOvoraGameScoreGet(), "the loaded game")
same(0, C.KVVOvoraGameEndOk(), "GameEndOk")
same(70, C.KVVOvoraValGet(0, 2), "the placed game")
-- Without RUvoreViv.ini both say so on standard error and open nothing.
C.KVVOvoraLook()
C.KVVOvoraSend()
C.KVVOvoraFInit()
same(0, C.KVVOvoraComplNumbGet(), "levels after FInit")

-- The module's functions over the table left above.
same(true, scores.init(4, 3, "Nobody"), "init")
same(70, scores.score(2, 0), "the first part's game, read back")
same("Ann", scores.name(2, 0), "its name")
same("Ann", scores.last_name(), "the last name, read back")

local names = {
  {"Zoé", "Zoé"}, {"Straße", "Straße"}, {"€ 5", "€ 5"},
  {"Łukasz 中", "?ukasz ?"}, {"a😀b", "a?b"}, {"", ""},
  -- Bytes that are not UTF-8: a lone continuation, a cut sequence, an
  -- overlong form, an encoded surrogate.
  {"a\128b\226\130", "a?b??"}, {"\192\175\237\160\128", "?????"},
  {("0123456789"):rep(4), ("0123456789"):rep(3) .. "01"},
  {("0123456789"):rep(3) .. "0€€", ("0123456789"):rep(3) .. "0€"},
  {"\194\129\194\141\194\143\194\144\194\157", "\194\129\194\141\194\143\194\144\194\157"},
  {"\194\128\194\159", "??"},
}
for i, case in ipairs(names) do
  same(true, scores.set_name(0, 0, case[1]), "set_name " .. i)
  same(case[2], scores.name(0, 0), "name " .. i)
  same(case[2], scores.last_name(), "last_name " .. i)
end
scores.set_name(0, 1, "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ")
scores.set_name(1, 3, nil)
same("", scores.name(1, 3), "a nil name")

-- A name read is a copy: it stays while the entry moves down.
local before = scores.name(2, 0)
scores.new_game(2)
scores.add_score(250)
scores.add_score(50)
scores.pointer_event(10, 10, false)
scores.pointer_event(20, 10, true)
scores.pointer_event(20, 30, true)
scores.key_down(false)
scores.key_down(true)
same(300, scores.game_score(), "game_score")
same(0, scores.end_game(), "end_game at the top")
same("Ann", before, "a name read before")
same("Ann", scores.name(2, 1), "the entry moved down")
same(true, scores.set_name(2, 0, "Zoé ß €"), "set_name")

for _ = 1, 4 do
  scores.new_game(1)
  scores.add_score(10)
  same(0, scores.end_game(), "a game of 10, ties to the newcomer")
end
scores.new_game(1)
scores.add_score(5)
same(ruvoreviv.NOT_PLACED, scores.end_game(), "a full level beats it")
scores.set_name(1, 0, ("0123456789"):rep(4))

scores.new_game(0)
scores.add_score(9)
same(true, scores.save_game("Zoé"), "save_game")
same(true, io.open("RUvoreViv_Zo_.sav") ~= nil, "the saved game's file")
scores.new_game(0)
same(true, scores.load_game(1, "Zoé"), "load_game")
same(9, scores.game_score(), "the loaded score")
same(false, scores.load_game(1, "nobody"), "load_game of no game")
same(0, scores.game_score(), "the new game instead")

local outOfRange = {
  function() scores.score(-1, 0) end, function() scores.score(3, 0) end,
  function() scores.score(0, -1) end, function() scores.score(0, 4) end,
  function() scores.score(0, 0.5) end, function() scores.name(0, 4) end,
  function() scores.set_name(0, 4, "x") end, function() scores.new_game(3) end,
  function() scores.load_game(-1, "x") end, function() scores.score("0", 0) end,
}
for i, call in ipairs(outOfRange) do
  fails(call, "lies outside", "out of range " .. i)
end
same("Nobody", scores.name(0, 3), "no change by a refused call")

scores.open_look_page()
scores.open_send_page()
scores.finit()
same(0, C.KVVOvoraVOvoraNumbGet(), "finit ends the table")

same(false, scores.init(100000, 100000), "a table too large")
same(true, scores.init(4, 3), "the table again, after a refused one")
same("Zoé ß €", scores.name(2, 0), "its entry")
scores.finit()

-- The folder the game names, outside ASCII and not there yet: the table
-- beside the library is taken into it, the next table (the object API's)
-- reads it back from there with the saved game, and a table without a
-- folder is the one beside the library again. bindings_session.cmake reads
-- the named folder's table too.
local folder = arg[2]:match("^(.*)/") .. "/saves/Zoé"
same(true, scores.init(4, 3, "Nobody", folder), "init with a data folder")
same("Zoé ß €", scores.name(2, 0), "the table beside the library, taken into the folder")
scores.set_name(1, 0, "Folder")
scores.new_game(1)
scores.add_score(12)
same(true, scores.save_game("Bea"), "save_game into the folder")
scores.finit()
local function exists(path)
  local file = io.open(path, "rb")
  if file then file:close() end
  return file ~= nil
end
same(true, exists(folder .. "/RUvoreViv.sav"), "the table in the folder")
same(true, exists(folder .. "/RUvoreViv_Bea.sav"), "the saved game in the folder")
same(false, exists("RUvoreViv_Bea.sav"), "no saved game beside the library")
local object = ruvoreviv.open(4, 3, nil, arg[2], folder)
same("Folder", object:name(1, 0), "the folder's table")
same(true, object:load_game(0, "Bea"), "the folder's saved game")
same(12, object:game_score(), "its score")
object:close()
for _, none in ipairs({false, ""}) do
  same(true, scores.init(4, 3, nil, none or nil), "init without a folder")
  same(("0123456789"):rep(3) .. "01", scores.name(1, 0),
       "the table beside the library, folder " .. tostring(none))
  scores.finit()
end
fails(function() scores.init(4, 3, nil, 5) end, "data_folder must be a string", "a number as the folder")

checks.finish()
