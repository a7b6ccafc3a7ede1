-- Hit the square: a LÖVE 11 game that keeps its high scores with RUvoreViv.
-- Click the square for 10 points a hit (a miss costs 5), Return ends the
-- game and enters it into the list; a placed game asks for a name. Keys 1
-- to 3 start a game of that level, L and S open the score pages, Escape
-- quits. The window's title shows what happened last.
--
-- ruvoreviv.lua and the library (libruvoreviv.so, or RUvoreViv.dll on
-- Windows) lie beside this file: LuaJIT loads a library from a real file,
-- never from inside a .love archive. Its folder may have any name. The
-- table and the saved games go into the player's save folder for this game
-- (love.filesystem.getSaveDirectory(), named by conf.lua's identity).
local ruvoreviv = require("ruvoreviv")

local CELLS, CELL, TOP = 3, 160, 40
local scores
local level, hits, misses, target = 0, 0, 0, 1
local naming, place, typed = false, nil, ""
local message = "Click the square"

-- The folder the library lies in: beside main.lua while the game is a
-- folder, beside the .love file or the fused program once shipped.
local function gameFolder()
  local source = love.filesystem.getSource()
  if love.filesystem.isFused() or source:match("%.love$") then
    return love.filesystem.getSourceBaseDirectory()
  end
  return source
end

local function showStatus()
  local text = ("Hit the square - level %d, score %d, %d hit - %s"):format(
    level + 1, scores.game_score(), hits, message)
  if naming then text = text .. " - name: " .. ruvoreviv.stored_name(typed) .. "_" end
  love.window.setTitle(text)
end

local function newGame(newLevel)
  level, hits, misses = newLevel, 0, 0
  scores.new_game(level)
  target = love.math.random(CELLS * CELLS)
  message = "Level " .. (level + 1) .. ": click the square"
end

function love.load()
  local name = love.system.getOS() == "Windows" and "RUvoreViv.dll" or "libruvoreviv.so"
  scores = ruvoreviv.load(gameFolder() .. "/" .. name)
  -- On Windows a save folder the library cannot be told in the ANSI code
  -- page (a user name in another script) is an error: the scores then
  -- stay in the library's default places.
  local named, problem = pcall(scores.init, 5, 3, "Nobody", love.filesystem.getSaveDirectory())
  if not named then
    print(problem)
    scores.init(5, 3, "Nobody")
  end
  love.keyboard.setKeyRepeat(true)
  newGame(0)
  showStatus()
end

function love.quit()
  scores.finit()
end

-- Every pointer event goes to the library, which counts clicks and the
-- mouse path on Linux (the hooks count them on Windows).
function love.mousemoved(x, y)
  scores.pointer_event(x, y, false)
end

function love.mousereleased(x, y, button)
  scores.pointer_event(x, y, button <= 3)
  if naming or button ~= 1 or y < TOP then return end
  local cell = math.floor((y - TOP) / CELL) * CELLS + math.floor(x / CELL) + 1
  if cell == target then
    hits = hits + 1
    scores.add_score(10)
    target = love.math.random(CELLS * CELLS)
    message = "Hit"
  else
    misses = misses + 1
    scores.add_score(-5)
    message = "Missed " .. misses
  end
  showStatus()
end

function love.textinput(text)
  if naming and #typed < 40 then typed = typed .. text end
  showStatus()
end

function love.keypressed(key, scancode, isrepeat)
  scores.key_down(isrepeat)
  if naming then
    if key == "backspace" then
      typed = typed:gsub("[%z\1-\127\194-\244][\128-\191]*$", "")
    elseif key == "return" then
      scores.set_name(level, place, typed)
      naming = false
      message = "Place " .. (place + 1) .. ": " .. scores.name(level, place)
    end
  elseif key == "escape" then
    love.event.quit()
  elseif key == "return" then
    place = scores.end_game()
    if place == ruvoreviv.NOT_PLACED then
      message = "Not placed"
    else
      naming, typed = true, ""
      message = "Place " .. (place + 1) .. " with " .. scores.game_score()
    end
  elseif key == "1" or key == "2" or key == "3" then
    newGame(tonumber(key) - 1)
  elseif key == "l" then
    scores.open_look_page()
  elseif key == "s" then
    scores.open_send_page()
  else
    message = "Key " .. key
  end
  showStatus()
end

function love.draw()
  love.graphics.clear(0.12, 0.12, 0.16)
  love.graphics.setColor(1, 1, 1)
  love.graphics.print(("Level %d   score %d"):format(level + 1, scores.game_score()), 10, 12)
  local row, column = math.floor((target - 1) / CELLS), (target - 1) % CELLS
  love.graphics.setColor(0.9, 0.35, 0.2)
  love.graphics.rectangle("fill", column * CELL + 30, TOP + row * CELL + 30, CELL - 60, CELL - 60)
  if naming then
    love.graphics.setColor(1, 1, 1)
    -- As the library will keep it: what it cannot store shows as "?".
    love.graphics.print("Your name: " .. ruvoreviv.stored_name(typed) .. "_", 10, TOP + 3 * CELL - 24)
  end
  -- The level's list, read from the library.
  love.graphics.setColor(0.8, 0.8, 0.8)
  for p = 0, scores.entries_per_level() - 1 do
    local points = scores.score(level, p)
    if points > 0 then
      love.graphics.print(("%d. %s %d"):format(p + 1, scores.name(level, p), points),
                          500, TOP + p * 16)
    end
  end
end
