-- Run by nvim_test.sh in a headless Neovim (0.7 or later): attaches velk-lsp
-- to a source file with errors through the built-in client, waits for its
-- diagnostics and asks for one hover; renames a label in a second file and
-- applies the edit, and reads that file's semantic tokens. Ends with exit code 0 when all is as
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

  -- Rename through the client: the edit it gets is applied to the buffer.
  vim.cmd("edit " .. dir .. "/nav.asm")
  local nav = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(nav, id)
  local navUri = vim.uri_from_bufnr(nav)
  local at = { textDocument = { uri = navUri }, position = { line = 1, character = 5 } }
  replies = vim.lsp.buf_request_sync(nav, "textDocument/prepareRename", at, 10000)
  reply = replies and replies[id]
  if not reply or not reply.result or reply.result.placeholder ~= "start" then
    return fail("unexpected prepareRename: " .. vim.inspect(replies))
  end
  replies = vim.lsp.buf_request_sync(nav, "textDocument/rename",
    { textDocument = at.textDocument, position = at.position, newName = "begin" }, 10000)
  reply = replies and replies[id]
  if not reply or not reply.result then return fail("unexpected rename: " .. vim.inspect(replies)) end
  vim.lsp.util.apply_workspace_edit(reply.result, "utf-16")
  local lines = vim.api.nvim_buf_get_lines(nav, 0, -1, false)
  if lines[1] ~= "begin:\tld a,5" or lines[2] ~= "\tjp begin" then
    return fail("rename left the buffer as " .. vim.inspect(lines))
  end
  -- A refused rename comes back as an error with its reason.
  replies = vim.lsp.buf_request_sync(nav, "textDocument/rename",
    { textDocument = at.textDocument, position = { line = 0, character = 8 }, newName = "x" }, 10000)
  reply = replies and replies[id]
  local refusal = reply and (reply.error or reply.err)  -- 0.7 says error, later releases err
  if not refusal or not tostring(refusal.message):find("keyword", 1, true) then
    return fail("a rename of a keyword was not refused: " .. vim.inspect(replies))
  end

  -- Semantic tokens of the renamed buffer, decoded with the server's legend.
  local client = vim.lsp.get_client_by_id(id)
  local provider = client.server_capabilities and client.server_capabilities.semanticTokensProvider
  local legend = provider and provider.legend
  replies = vim.lsp.buf_request_sync(nav, "textDocument/semanticTokens/full", { textDocument = at.textDocument }, 10000)
  reply = replies and replies[id]
  local data = reply and reply.result and reply.result.data
  if not data or #data == 0 or #data % 5 ~= 0 then return fail("unexpected semantic tokens: " .. vim.inspect(replies)) end
  local types = legend and legend.tokenTypes
  if not types then return fail("no semantic tokens legend in " .. vim.inspect(client.server_capabilities)) end
  local seen, line, start = {}, 0, 0
  for i = 1, #data, 5 do
    line = line + data[i]
    if data[i] ~= 0 then start = data[i + 1] else start = start + data[i + 1] end
    seen[#seen + 1] = line .. ":" .. start .. ":" .. types[data[i + 3] + 1]
  end
  local want = { "0:0:function", "0:7:keyword", "0:10:register", "0:12:number", "1:1:keyword", "1:4:function" }
  if table.concat(seen, " ") ~= table.concat(want, " ") then
    return fail("semantic tokens " .. table.concat(seen, " ") .. ", expected " .. table.concat(want, " "))
  end

  client.stop()
  vim.wait(5000, function() return client.is_stopped() end, 20)
end)
if not ok then fail(tostring(err)) end
vim.cmd("qall!")
