-- velk-lsp for VELK buffers, Neovim 0.7 and later: one client for all
-- buffers of a project (the directory holding velk.args, else the current
-- directory), started by the first buffer and attached to every other one.
local velk_clients = {} -- project directory -> client id

local function velk_root(file)
  local dir = vim.fn.fnamemodify(file, ":p:h")
  while true do
    if vim.loop.fs_stat(dir .. "/velk.args") then
      return dir
    end
    local parent = vim.fn.fnamemodify(dir, ":h")
    if parent == dir then
      return vim.fn.getcwd()
    end
    dir = parent
  end
end

vim.api.nvim_create_autocmd("FileType", {
  pattern = "velk",
  callback = function(args)
    local root = velk_root(vim.api.nvim_buf_get_name(args.buf))
    local id = velk_clients[root]
    if not (id and vim.lsp.get_client_by_id(id)) then
      id = vim.lsp.start_client({
        name = "velk",
        cmd = { "velk-lsp" },
        root_dir = root,
        -- init_options = { arguments = { "-x" } }, -- in place of velk.args
      })
      velk_clients[root] = id
    end
    if id then
      vim.lsp.buf_attach_client(args.buf, id)
    end
  end,
})
