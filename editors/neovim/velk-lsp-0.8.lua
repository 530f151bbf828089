-- velk-lsp for VELK buffers, Neovim 0.8 and later: vim.lsp.start reuses
-- the running client of the same name and root directory, so all buffers
-- of a project (the directory holding velk.args, else .git) share one.
vim.api.nvim_create_autocmd("FileType", {
  pattern = "velk",
  callback = function(args)
    local found = vim.fs.find({ "velk.args", ".git" }, {
      upward = true,
      path = vim.fs.dirname(vim.api.nvim_buf_get_name(args.buf)),
    })[1]
    vim.lsp.start({
      name = "velk",
      cmd = { "velk-lsp" },
      root_dir = found and vim.fs.dirname(found) or vim.fn.getcwd(),
      -- init_options = { arguments = { "-x" } }, -- in place of velk.args
    })
  end,
})
