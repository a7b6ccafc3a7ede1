-- RUvoreViv for LuaJIT (LÖVE 11, Defold, plain LuaJIT): the high-score
-- library's functions through the FFI.
--
--   local ruvoreviv = require("ruvoreviv")
--   local scores = ruvoreviv.load("/full/path/of/libruvoreviv.so")
--   scores.init(10, 3, "Nobody")
--
-- load takes the path of the library (RUvoreViv.dll on Windows), best the
-- full path of the copy beside the game, since the library writes its files
-- into its own folder; a bare name would have the system search its own
-- folders instead. Text is UTF-8 on the Lua side, as in LÖVE and Defold, and
-- windows-1252 on the library's: a character outside windows-1252, or a byte
-- that is not UTF-8, becomes "?", and names are cut at 32 bytes of
-- windows-1252 as the library cuts them. Levels and places count from 0;
-- one that is not an integer within the table raises an error.
--
-- Call every function from one thread, the one that called init (in LÖVE
-- and Defold the main thread, never a love.thread). On Windows the
-- library's input hooks run on that thread.
local ffi = require("ffi")

local M = {}

-- The header's declarations, as the header writes them; the Linux library
-- alone has the two input functions.
M.declarations = [[
void KVVOvoraInit(uint32_t entriesPerLevel, uint32_t levelCount, const char* defaultName);
void KVVOvoraFInit(void);
uint32_t KVVOvoraVOvoraNumbGet(void);
uint32_t KVVOvoraComplNumbGet(void);
int32_t KVVOvoraValGet(uint32_t index, uint32_t level);
const char* KVVOvoraNameGet(uint32_t index, uint32_t level);
bool KVVOvoraNameSet(uint32_t index, const char* name, uint32_t level);
const char* KVVOvoraLastNameGet(void);
bool KVVOvoraClear(const char* defaultName);
void KVVOvoraGameNew(uint32_t level);
void KVVOvoraGameScoreAdd(int32_t delta);
int32_t KVVOvoraGameScoreGet(void);
bool KVVOvoraGameSave(const char* playerName);
bool KVVOvoraGameLoad(uint32_t level, const char* playerName);
int32_t KVVOvoraGameEndOk(void);
void KVVOvoraLook(void);
void KVVOvoraSend(void);
void KVVOvoraMouseEventAdd(int32_t x, int32_t y, bool buttonRelease);
void KVVOvoraKeyDownAdd(bool repeat);
]]
ffi.cdef(M.declarations)

M.NAME_SIZE = 32
M.NOT_PLACED = -1

-- Code points of the bytes 0x80 to 0x9F; every other byte is the code point
-- of its number. The five bytes windows-1252 leaves undefined stand for the
-- control characters of the same number, both ways.
local high = {
  0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
}
local byteOf = {}
for i, codePoint in ipairs(high) do byteOf[codePoint] = 0x7F + i end

local function toByte(codePoint)
  if codePoint < 0x80 or (codePoint >= 0xA0 and codePoint <= 0xFF) then
    return codePoint
  end
  return byteOf[codePoint] or 0x3F
end

local function utf8Char(codePoint)
  if codePoint < 0x80 then return string.char(codePoint) end
  if codePoint < 0x800 then
    return string.char(0xC0 + math.floor(codePoint / 0x40),
                       0x80 + codePoint % 0x40)
  end
  return string.char(0xE0 + math.floor(codePoint / 0x1000),
                     0x80 + math.floor(codePoint / 0x40) % 0x40,
                     0x80 + codePoint % 0x40)
end

-- The code point of the UTF-8 sequence at i of text and the index after it;
-- nil and i + 1 for a byte that starts no well-formed sequence.
local function decodeUtf8(text, i)
  local lead = text:byte(i)
  local length, codePoint, least
  if lead < 0x80 then return lead, i + 1
  elseif lead >= 0xC2 and lead < 0xE0 then length, codePoint, least = 2, lead - 0xC0, 0x80
  elseif lead >= 0xE0 and lead < 0xF0 then length, codePoint, least = 3, lead - 0xE0, 0x800
  elseif lead >= 0xF0 and lead < 0xF5 then length, codePoint, least = 4, lead - 0xF0, 0x10000
  else return nil, i + 1 end
  for k = 1, length - 1 do
    local continuation = text:byte(i + k)
    if not continuation or continuation < 0x80 or continuation >= 0xC0 then
      return nil, i + 1
    end
    codePoint = codePoint * 0x40 + continuation - 0x80
  end
  if codePoint < least or codePoint > 0x10FFFF or
     (codePoint >= 0xD800 and codePoint < 0xE000) then
    return nil, i + 1
  end
  return codePoint, i + length
end

-- UTF-8 text as windows-1252 bytes, at most maxBytes of them; nil for nil.
function M.encode(text, maxBytes)
  if text == nil then return nil end
  assert(type(text) == "string", "text must be a string")
  maxBytes = maxBytes or math.huge
  local bytes = {}
  local i = 1
  while i <= #text and #bytes < maxBytes do
    local codePoint
    codePoint, i = decodeUtf8(text, i)
    bytes[#bytes + 1] = codePoint and toByte(codePoint) or 0x3F
  end
  -- string.char takes a bounded number of arguments: a few at a time.
  local parts = {}
  for first = 1, #bytes, 64 do
    parts[#parts + 1] = string.char(unpack(bytes, first, math.min(first + 63, #bytes)))
  end
  return table.concat(parts)
end

-- Windows-1252 bytes as UTF-8.
function M.decode(bytes)
  return (bytes:gsub("[\128-\255]", function(c)
    local b = c:byte()
    return utf8Char(b < 0xA0 and high[b - 0x7F] or b)
  end))
end

-- The library's text at pointer, up to its terminator or maxBytes.
local function copyText(pointer, maxBytes)
  if pointer == nil then return "" end
  local length = 0
  while length < maxBytes and pointer[length] ~= 0 do length = length + 1 end
  return M.decode(ffi.string(pointer, length))
end

local function checkCount(value, count, what)
  if type(value) ~= "number" or value % 1 ~= 0 or value < 0 or value >= count then
    error(what .. " " .. tostring(value) .. " lies outside 0 to " .. (count - 1), 4)
  end
end

-- Loads the library from path and returns its functions, bound to it. The
-- library stays loaded while the returned table is referenced.
function M.load(path)
  local C = ffi.load(path)
  local S = {library = C}

  local function checkLevel(level)
    checkCount(level, C.KVVOvoraComplNumbGet(), "level")
  end
  local function checkPlace(level, place)
    checkCount(level, C.KVVOvoraComplNumbGet(), "level")
    checkCount(place, C.KVVOvoraVOvoraNumbGet(), "place")
  end
  local function name(text) return M.encode(text, M.NAME_SIZE) end

  -- Starts the library with levelCount levels of entriesPerLevel entries
  -- (0 counts as 1), every entry empty and named defaultName (nil: none),
  -- and reads the table file over it. Returns false when the dimensions
  -- were too large for the file or for memory, which leaves no table.
  function S.init(entriesPerLevel, levelCount, defaultName)
    C.KVVOvoraInit(entriesPerLevel, levelCount, name(defaultName))
    return C.KVVOvoraVOvoraNumbGet() ~= 0
  end
  -- Writes the table file and releases the table.
  function S.finit() C.KVVOvoraFInit() end
  function S.entries_per_level() return C.KVVOvoraVOvoraNumbGet() end
  function S.level_count() return C.KVVOvoraComplNumbGet() end
  function S.last_name() return copyText(C.KVVOvoraLastNameGet(), M.NAME_SIZE) end

  -- The score and name at place of level; the name is a copy.
  function S.score(level, place)
    checkPlace(level, place)
    return C.KVVOvoraValGet(place, level)
  end
  function S.name(level, place)
    checkPlace(level, place)
    return copyText(C.KVVOvoraNameGet(place, level), M.NAME_SIZE)
  end
  -- Renames the entry and the last name, and writes the table file; false
  -- when it could not be written.
  function S.set_name(level, place, newName)
    checkPlace(level, place)
    return C.KVVOvoraNameSet(place, name(newName), level)
  end
  -- Empties every entry, keeps the last name, writes the table file.
  function S.clear(defaultName) return C.KVVOvoraClear(name(defaultName)) end

  function S.new_game(level)
    checkLevel(level)
    C.KVVOvoraGameNew(level)
  end
  -- delta may be negative; the score never drops below 0.
  function S.add_score(delta) C.KVVOvoraGameScoreAdd(delta) end
  function S.game_score() return C.KVVOvoraGameScoreGet() end
  -- RUvoreViv_<player>.sav beside the library; nil or "": RUvoreViv_null.sav.
  function S.save_game(player) return C.KVVOvoraGameSave(M.encode(player)) end
  -- true with the saved game restored; false with a new game of level.
  function S.load_game(level, player)
    checkLevel(level)
    return C.KVVOvoraGameLoad(level, M.encode(player))
  end
  -- The game's place in its level, 0 for the best, or NOT_PLACED (-1).
  function S.end_game() return C.KVVOvoraGameEndOk() end

  function S.open_look_page() C.KVVOvoraLook() end
  function S.open_send_page() C.KVVOvoraSend() end

  -- Linux: every pointer motion and button event (buttonRelease for a
  -- release of the left, right or middle button) and every key press
  -- (repeat for an auto-repeat). On Windows the hooks count input, and
  -- these do nothing.
  local windows = ffi.os == "Windows"
  function S.pointer_event(x, y, buttonRelease)
    if not windows then C.KVVOvoraMouseEventAdd(x, y, buttonRelease and true or false) end
  end
  function S.key_down(isRepeat)
    if not windows then C.KVVOvoraKeyDownAdd(isRepeat and true or false) end
  end

  return S
end

return M
