-- The checks the Lua tests share: each failed one is written to standard
-- error and counted; finish() prints "ok", or exits 1 after a failure.
local M = {failures = 0}

function M.same(expected, actual, what)
  if expected ~= actual then
    io.stderr:write(("FAILED: %s: expected [%s], got [%s]\n"):format(
      what, tostring(expected), tostring(actual)))
    M.failures = M.failures + 1
  end
end

-- call raises an error whose message holds pattern.
function M.fails(call, pattern, what)
  local ok, message = pcall(call)
  if ok then
    M.same("an error", "none", what)
  elseif not tostring(message):find(pattern) then
    M.same(pattern, message, what)
  end
end

function M.finish()
  if M.failures > 0 then os.exit(1) end
  print("ok")
end

return M
