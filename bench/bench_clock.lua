-- The clock of the Lua benchmarks (require "bench_clock"): on LuaJIT the
-- monotonic wall clock through its FFI, a wall clock as Orvik's hsec is, so
-- that on a loaded machine both count the time the process waits for a
-- processor alike; Lua 5.4 has no finer wall clock than whole seconds, and
-- takes the process's processor time (os.clock).
local clock = os.clock
local ok, ffi = pcall(require, "ffi")
if ok then
  ffi.cdef [[
    typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
    int clock_gettime(int clock, bench_timespec *t);
  ]]
  local t = ffi.new("bench_timespec")
  clock = function()
    ffi.C.clock_gettime(1, t) -- CLOCK_MONOTONIC
    return tonumber(t.tv_sec) + tonumber(t.tv_nsec) * 1e-9
  end
end
return clock
