-- Score writes as the upload sends them, each a new name and score.
local thread_id = 0
function setup(thread)
  thread_id = thread_id + 1
  thread:set("tid", thread_id)
end
local n = 0
function request()
  n = n + 1
  local score = 61000 + (n * 7919) % 700000
  local name = "w" .. tid .. "x" .. n % 100000
  local s = tostring(score)
  local body = "dataCHK=" .. s .. "&dataWrite=" .. s .. "%3D" .. name .. "%2C060"
  return wrk.format("POST", nil, {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
