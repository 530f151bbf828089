-- Run by nvim_test.sh in a headless Neovim (0.7 or later): attaches velk-lsp
-- to a source file with errors through the built-in client, waits for its
-- diagnostics and asks for one hover. Ends with exit code 0 when all is as
-- expected, 1 with the reason on standard error otherwise.
local server = os.getenv("VELK_LSP")
local dir = os.getenv("VELK_DIR")

local function fail(why)
  io.stderr:write("nvim client: " .. why .. "\n")
  vim.cmd("cquit 1")
end

local ok, err = pcall(function()
  local id = vim.lsp.start_client({
    name = "velk",
    cmd = { server },
    root_dir = dir,
    init_options = { arguments = { "-x" } },
  })
  if not id then return fail("velk-lsp did not start") end
  vim.cmd("edit " .. dir .. "/prog.asm")
  local buf = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(buf, id)

  local got = vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20)
  if not got then return fail("no diagnostics arrived") end
  local d = vim.diagnostic.get(buf)
  if #d ~= 1 or d[1].lnum ~= 2 or d[1].message ~= "Invalid mnemonic" or d[1].source ~= "velk"
      or d[1].severity ~= vim.diagnostic.severity.ERROR then
    return fail("unexpected diagnostics: " .. vim.inspect(d))
  end

  local params = { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = 1, character = 2 } }
  local replies = vim.lsp.buf_request_sync(buf, "textDocument/hover", params, 10000)
  local reply = replies and replies[id]
  local value = reply and reply.result and reply.result.contents and reply.result.contents.value
  if not value or not value:find("dd 7e 05", 1, true) or not value:find("[19]", 1, true) then
    return fail("unexpected hover: " .. vim.inspect(replies))
  end

  local client = vim.lsp.get_client_by_id(id)
  client.stop()
  vim.wait(5000, function() return client.is_stopped() end, 20)
end)
if not ok then fail(tostring(err)) end
vim.cmd("qall!")
