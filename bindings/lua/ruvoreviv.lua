-- RUvoreViv for LuaJIT (LÖVE 11, Defold, plain LuaJIT): the high-score
-- library's functions through the FFI.
--
--   local ruvoreviv = require("ruvoreviv")
--   local scores = ruvoreviv.load()       -- or load("/full/path/of/the/library")
--   scores.init(10, 3, "Nobody", love.filesystem.getSaveDirectory())
--
-- or, as an object that the garbage collector ends when it is dropped:
--
--   local scores = ruvoreviv.open(10, 3, "Nobody", nil, saveDirectory)
--   scores:new_game(1) ... scores:close()
--
-- load takes the path of the library (RUvoreViv.dll on Windows, in any
-- characters: the path is UTF-8, as LÖVE and Defold give it), best the
-- full path of the copy beside the game. The table file and the saved
-- games go into the data folder given to init, best the engine's save
-- folder for the player; without one, beside the library (or into a
-- per-user folder where the library's folder refuses them). Without a path it looks for the system's file name
-- beside this module, then in the folders of package.cpath. Text is UTF-8
-- on the Lua side and windows-1252 on the library's: a character outside
-- windows-1252, or a byte that is not UTF-8, becomes "?", and names are cut
-- at 32 bytes of windows-1252 as the library cuts them (stored_name shows
-- the result). Levels, places and scores are integers, levels and places
-- from 0 within the table; anything else raises an error, as does every
-- call but init before init and after finit.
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
void KVVOvoraDataFolderSet(const char* folder);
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

-- name as the library keeps it and gives it back: cut at 32 bytes of
-- windows-1252, "?" for each character outside it; "" for nil. Two names
-- with the same stored name are one name to the library.
function M.stored_name(name)
  return M.decode(M.encode(name, M.NAME_SIZE) or ""):match("^[^%z]*")
end

-- UTF-8 text as zero-terminated UTF-16 code units (a uint16_t array), as
-- the system's wide calls take a path; an error for text that is not UTF-8.
function M.utf16(text)
  local units, i = {}, 1
  while i <= #text do
    local codePoint, after = decodeUtf8(text, i)
    if not codePoint then error("not UTF-8 at byte " .. i .. ": " .. text, 2) end
    if codePoint >= 0x10000 then
      codePoint = codePoint - 0x10000
      units[#units + 1] = 0xD800 + math.floor(codePoint / 0x400)
      units[#units + 1] = 0xDC00 + codePoint % 0x400
    else
      units[#units + 1] = codePoint
    end
    i = after
  end
  local wide = ffi.new("uint16_t[?]", #units + 1)
  for k, unit in ipairs(units) do wide[k - 1] = unit end
  return wide
end

local windows = ffi.os == "Windows"
M.FILE_NAME = windows and "RUvoreViv.dll" or "libruvoreviv.so"

-- The wide calls of kernel32, which LuaJIT's C namespace reaches on
-- Windows. Each alone, so that one a game has declared already stays as it is.
M.windows_declarations = {
  "void* __stdcall LoadLibraryExW(const uint16_t* fileName, void* file, uint32_t flags);",
  "uint32_t __stdcall GetFileAttributesW(const uint16_t* fileName);",
  "uint32_t __stdcall GetLastError(void);",
  "uint32_t __stdcall GetACP(void);",
  "int __stdcall WideCharToMultiByte(uint32_t codePage, uint32_t flags, const uint16_t* wide, int wideLength, char* bytes, int size, const char* defaultChar, int* usedDefaultChar);",
  "uint32_t __stdcall GetShortPathNameW(const uint16_t* longPath, uint16_t* shortPath, uint32_t size);",
  "int __stdcall CreateDirectoryW(const uint16_t* path, void* security);",
}
if windows then
  for _, declaration in ipairs(M.windows_declarations) do pcall(ffi.cdef, declaration) end
end

-- Errors point at the game's line: the first caller outside this file.
local moduleSource = debug.getinfo(1, "S").source
local function raise(message)
  local level = 2
  while debug.getinfo(level, "S") and debug.getinfo(level, "S").source == moduleSource do
    level = level + 1
  end
  error(message, level)
end

local function checkInteger(value, low, high, what)
  if type(value) ~= "number" or value % 1 ~= 0 or value < low or value > high then
    raise(("%s %s lies outside the integers %d to %d"):format(what, tostring(value), low, high))
  end
end
local INT32_MIN, INT32_MAX, UINT32_MAX = -2 ^ 31, 2 ^ 31 - 1, 2 ^ 32 - 1

local function exists(path)
  if windows then
    local ok, wide = pcall(M.utf16, path)
    return ok and ffi.C.GetFileAttributesW(wide) ~= 0xFFFFFFFF
  end
  local file = io.open(path, "rb")
  if file then file:close() end
  return file ~= nil
end

-- LuaJIT's loader takes a path as ANSI text on Windows, where LÖVE and
-- Defold give UTF-8: the wide call loads the file from any path, then
-- LuaJIT binds to that module, already loaded, by its file name alone. A
-- path that is not UTF-8 is ANSI text already.
local function loadLibrary(path)
  if not windows then return ffi.load(path) end
  local native = path:gsub("/", "\\")
  local isUtf8, wide = pcall(M.utf16, native)
  if not isUtf8 then return ffi.load(path) end
  if ffi.C.LoadLibraryExW(wide, nil, 0) == nil then
    raise(("cannot load %s: system error %d"):format(path, ffi.C.GetLastError()))
  end
  return ffi.load(native:match("[^\\]*$"))
end

-- Zero-terminated UTF-16 as ANSI text; nil when a character has none in
-- the ANSI code page (without best fit, which would name another file).
local function wideToAnsi(wide)
  local lossy = ffi.new("int[1]")
  local size = ffi.C.WideCharToMultiByte(0, 0x400, wide, -1, nil, 0, nil, lossy)
  if size <= 0 or lossy[0] ~= 0 then return nil end
  local bytes = ffi.new("char[?]", size)
  ffi.C.WideCharToMultiByte(0, 0x400, wide, -1, bytes, size, nil, lossy)
  return ffi.string(bytes, size - 1)
end

-- A folder as the library takes it. On Windows that is ANSI text: UTF-8 is
-- converted, and a folder with a character the ANSI code page lacks is
-- given by its short (8.3) name, which exists only for a folder that
-- exists, so it is made first (the library would make it anyway). Elsewhere
-- the bytes are the file name, as given.
local function folderText(folder)
  if folder == nil or folder == "" or not windows then return folder end
  local isUtf8, wide = pcall(M.utf16, folder)
  if not isUtf8 or ffi.C.GetACP() == 65001 then return folder end
  local ansi = wideToAnsi(wide)
  if ansi then return ansi end
  local native = folder:gsub("/", "\\")
  for stop in (native .. "\\"):gmatch("()\\") do
    if stop > 1 then ffi.C.CreateDirectoryW(M.utf16(native:sub(1, stop - 1)), nil) end
  end
  local short = ffi.new("uint16_t[260]")
  local length = ffi.C.GetShortPathNameW(wide, short, 260)
  ansi = length > 0 and length < 260 and wideToAnsi(short)
  if ansi then return ansi end
  raise("data_folder " .. folder .. " holds characters that this system's ANSI code page " ..
        "lacks, and has no short name without them: pass nil to keep the files in the " ..
        "default place")
end

-- Where load() looks without a path: beside this module, then the folder
-- of each place in package.cpath.
function M.search_paths()
  local paths = {(moduleSource:match("^@(.*)[\\/]") or ".") .. "/" .. M.FILE_NAME}
  for template in package.cpath:gmatch("[^;]+") do
    if template:find("?", 1, true) then
      paths[#paths + 1] = template:gsub("[^\\/]*%?[^\\/]*$", M.FILE_NAME)
    end
  end
  return paths
end

-- The functions bound to the library that holds the open table, if any:
-- the library keeps one table per process.
local openTable

-- Loads the library from path (nil: the first of search_paths() that is
-- there) and returns its functions, bound to it, and the path as .path.
-- The library stays loaded while the returned table is referenced.
function M.load(path)
  if path == nil then
    for _, candidate in ipairs(M.search_paths()) do
      if exists(candidate) then path = candidate break end
    end
    if path == nil then
      raise("no " .. M.FILE_NAME .. " in " .. table.concat(M.search_paths(), ";"))
    end
  end
  local C = loadLibrary(path)
  local S = {library = C, path = path}
  local ended = false

  local function checkOpen()
    if openTable == S then return end
    raise(ended and "the table is closed: finit ended it, init starts another"
                or "no table: call init first")
  end
  local function checkLevel(level)
    checkOpen()
    checkInteger(level, 0, C.KVVOvoraComplNumbGet() - 1, "level")
  end
  local function checkPlace(level, place)
    checkLevel(level)
    checkInteger(place, 0, C.KVVOvoraVOvoraNumbGet() - 1, "place")
  end
  local function name(text) return M.encode(text, M.NAME_SIZE) end

  -- Starts the library with levelCount levels of entriesPerLevel entries
  -- (0 counts as 1), every entry empty and named defaultName (nil: none),
  -- and reads the table file over it. The table file and the saved games
  -- are read from and written to dataFolder (made when missing; nil or "":
  -- the default places); files found only in the default places are read
  -- once and saved into it. A folder too long for the library's paths of
  -- 259 bytes counts as none. Returns false when the dimensions were too
  -- large for the file or for memory, which leaves no table. An error while
  -- a table is open, here or through another load().
  function S.init(entriesPerLevel, levelCount, defaultName, dataFolder)
    if openTable then raise("a table is open already: finit it first (one table per process)") end
    checkInteger(entriesPerLevel, 0, UINT32_MAX, "entriesPerLevel")
    checkInteger(levelCount, 0, UINT32_MAX, "levelCount")
    if dataFolder ~= nil and type(dataFolder) ~= "string" then
      raise("data_folder must be a string or nil, not a " .. type(dataFolder))
    end
    -- Always set: the library keeps the folder of the last table.
    C.KVVOvoraDataFolderSet(folderText(dataFolder))
    C.KVVOvoraInit(entriesPerLevel, levelCount, name(defaultName))
    if C.KVVOvoraVOvoraNumbGet() == 0 then return false end
    openTable = S
    return true
  end
  -- Writes the table file and releases the table; nothing without one.
  function S.finit()
    if openTable ~= S then return end
    C.KVVOvoraFInit()
    openTable, ended = nil, true
  end
  function S.entries_per_level()
    checkOpen()
    return C.KVVOvoraVOvoraNumbGet()
  end
  function S.level_count()
    checkOpen()
    return C.KVVOvoraComplNumbGet()
  end
  function S.last_name()
    checkOpen()
    return copyText(C.KVVOvoraLastNameGet(), M.NAME_SIZE)
  end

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
  function S.clear(defaultName)
    checkOpen()
    return C.KVVOvoraClear(name(defaultName))
  end

  function S.new_game(level)
    checkLevel(level)
    C.KVVOvoraGameNew(level)
  end
  -- delta, an integer of 32 bits, may be negative; the score never drops
  -- below 0.
  function S.add_score(delta)
    checkOpen()
    checkInteger(delta, INT32_MIN, INT32_MAX, "delta")
    C.KVVOvoraGameScoreAdd(delta)
  end
  function S.game_score()
    checkOpen()
    return C.KVVOvoraGameScoreGet()
  end
  -- RUvoreViv_<player>.sav where the table file is; nil or "":
  -- RUvoreViv_null.sav.
  function S.save_game(player)
    checkOpen()
    return C.KVVOvoraGameSave(M.encode(player))
  end
  -- true with the saved game restored; false with a new game of level.
  function S.load_game(level, player)
    checkLevel(level)
    return C.KVVOvoraGameLoad(level, M.encode(player))
  end
  -- The game's place in its level, 0 for the best, or NOT_PLACED (-1).
  function S.end_game()
    checkOpen()
    return C.KVVOvoraGameEndOk()
  end

  function S.open_look_page()
    checkOpen()
    C.KVVOvoraLook()
  end
  function S.open_send_page()
    checkOpen()
    C.KVVOvoraSend()
  end

  -- Linux: every pointer motion and button event (buttonRelease for a
  -- release of the left, right or middle button) and every key press
  -- (repeat for an auto-repeat). On Windows the hooks count input, and
  -- these do nothing.
  function S.pointer_event(x, y, buttonRelease)
    checkOpen()
    checkInteger(x, INT32_MIN, INT32_MAX, "x")
    checkInteger(y, INT32_MIN, INT32_MAX, "y")
    if not windows then C.KVVOvoraMouseEventAdd(x, y, buttonRelease and true or false) end
  end
  function S.key_down(isRepeat)
    checkOpen()
    if not windows then C.KVVOvoraKeyDownAdd(isRepeat and true or false) end
  end

  return S
end

-- Loads the library as load(path) does, starts its table as init does (in
-- dataFolder, as init's) and returns it as an object: the functions as methods (scores:score(0, 0)),
-- close() in place of finit. An object dropped without close is closed by
-- the garbage collector, so that a later open finds no table in the way.
function M.open(entriesPerLevel, levelCount, defaultName, path, dataFolder)
  local S = M.load(path)
  if not S.init(entriesPerLevel, levelCount, defaultName, dataFolder) then
    raise("entriesPerLevel x levelCount is too large for the table file or for memory")
  end
  local object = {library = S.library, path = S.path,
                  guard = ffi.gc(ffi.new("uint8_t[1]"), S.finit)}
  for key, f in pairs(S) do
    if type(f) == "function" and key ~= "init" and key ~= "finit" then
      object[key] = function(_, ...) return f(...) end
    end
  end
  function object.close()
    ffi.gc(object.guard, nil)
    S.finit()
  end
  return object
end

return M
