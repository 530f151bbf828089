-- Checks a Neovim recipe of editors/neovim in real Neovim (nvim --headless
-- -u NONE): the VELK buffers of one project share one velk-lsp client, a
-- buffer of another project gets its own, and the server reads the
-- project's velk.args (a Z80 instruction is no error). Environment:
-- VELK_SNIPPET (the recipe), VELK_WORK (the projects), VELK_RESULT (the
-- report written here). velk-lsp is found on PATH, as the recipe says.
local failures, passed = {}, 0
local function check(ok, what)
  if ok then
    passed = passed + 1
  else
    table.insert(failures, what)
  end
end

local work = os.getenv("VELK_WORK")
local function edit(name)
  vim.cmd("edit " .. vim.fn.fnameescape(work .. "/" .. name))
  return vim.api.nvim_get_current_buf()
end

-- The ids of the clients attached to `buf`.
local function clients_of(buf)
  local ids = {}
  for id in pairs(vim.lsp.buf_get_clients(buf)) do
    table.insert(ids, id)
  end
  table.sort(ids)
  return ids
end

local function run()
  dofile(os.getenv("VELK_SNIPPET"))
  vim.o.hidden = true
  local main = edit("project/main.asm")
  local defs = edit("project/lib/defs.inc")
  local other = edit("other/prog.asm")
  for buf, name in pairs({ [main] = "main.asm", [defs] = "defs.inc", [other] = "prog.asm" }) do
    check(vim.bo[buf].filetype == "velk", name .. " has filetype " .. vim.bo[buf].filetype)
  end
  local attached = vim.wait(10000, function()
    return #clients_of(main) == 1 and #clients_of(defs) == 1 and #clients_of(other) == 1
  end, 20)
  check(attached, "every buffer has one client: " .. vim.inspect({ clients_of(main), clients_of(defs), clients_of(other) }))
  if not attached then
    return
  end
  local shared, own = clients_of(main)[1], clients_of(other)[1]
  check(clients_of(defs)[1] == shared, "main.asm and defs.inc share a client")
  check(own ~= shared, "the other project has a client of its own")
  check(#vim.lsp.get_active_clients() == 2, "clients running: " .. #vim.lsp.get_active_clients())
  check(vim.lsp.get_client_by_id(shared).config.root_dir == work .. "/project",
    "root of the project's client: " .. tostring(vim.lsp.get_client_by_id(shared).config.root_dir))

  -- main.asm holds one error (line 5); ldir is a Z80 instruction, which
  -- velk.args (-x) allows, and the names of defs.inc are defined.
  local got = vim.wait(10000, function()
    return #vim.diagnostic.get(main) > 0
  end, 20)
  check(got, "main.asm got no diagnostics")
  vim.wait(300)
  local lines = {}
  for _, d in ipairs(vim.diagnostic.get(main)) do
    table.insert(lines, (d.lnum + 1) .. ": " .. d.message)
  end
  check(#lines == 1 and lines[1]:match("^5: Value not within allowed range") ~= nil,
    "diagnostics of main.asm: " .. vim.inspect(lines))
end

local ok, err = pcall(run)
check(ok, "error: " .. tostring(err))
for _, client in ipairs(vim.lsp.get_active_clients()) do
  client.stop()
end
table.insert(failures, string.format("nvim: %d passed, %d failed", passed, #failures))
vim.fn.writefile(failures, os.getenv("VELK_RESULT"))
vim.cmd(#failures == 1 and "qall!" or "cquit!")
