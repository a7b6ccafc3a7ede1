function love.conf(t)
  t.identity = "ruvoreviv-love-scores"
  t.window.title = "Hit the square"
  t.window.width = 680
  t.window.height = 520
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.video = false
end
