-- Compiles, without running, every Lua file named in a list file (one path
-- per line), all in this one process: the Lua peer of halvane's list mode.
local list = assert(arg[1], "usage: lua5.4 lua_loadfiles.lua LISTFILE")
local count = 0
for path in io.lines(list) do
  if path ~= "" then
    assert(loadfile(path))
    count = count + 1
  end
end
print(count .. " files compiled")
