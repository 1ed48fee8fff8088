-- Neovim's own language server client, headless, driving velquist-lsp on a
-- language source with two mistakes and a keyboard source with one: the
-- diagnostics must be the lines velquist -nWq --messages=gnu writes for each
-- (same lines, same texts); completion after ST_Imp must offer ST_ImportFile
-- with its default text; hover on a command must show its code; a quick fix
-- must mend a misspelt command. Run by scripts/test-editors.sh with
-- $VELQUIST_TEST_DIR holding MARLIX.LNG, MARLIX.KEY and their gnu lines
-- (LNG.gnu, KEY.gnu); the outcome goes to $VELQUIST_TEST_OUT.
local dir = os.getenv('VELQUIST_TEST_DIR')
local failures = {}
local function expect(what, ok, detail)
  if not ok then table.insert(failures, what .. (detail and (': ' .. detail) or '')) end
end

local function finish()
  local out = io.open(os.getenv('VELQUIST_TEST_OUT'), 'w')
  out:write(#failures == 0 and 'ok\n' or table.concat(failures, '\n') .. '\n')
  out:close()
  vim.cmd(#failures == 0 and 'qall!' or 'cquit!')
end

local ok, err = pcall(function()
  local client = vim.lsp.start_client({
    cmd = { os.getenv('VELQUIST_LSP') },
    root_dir = dir,
  })
  expect('the client starts', client ~= nil)

  local function open(name)
    vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/' .. name))
    local buffer = vim.api.nvim_get_current_buf()
    vim.lsp.buf_attach_client(buffer, client)
    return buffer
  end

  local function read_lines(path)
    local lines = {}
    for line in io.lines(path) do
      local number, message = line:match(':(%d+): (.*)$')
      if number then table.insert(lines, number .. ': ' .. message) end
    end
    return lines
  end

  local function diagnostic_lines(buffer)
    local lines = {}
    local diagnostics = vim.diagnostic.get(buffer)
    table.sort(diagnostics, function(a, b)
      if a.lnum ~= b.lnum then return a.lnum < b.lnum end
      return (a.severity or 0) < (b.severity or 0)
    end)
    for _, d in ipairs(diagnostics) do
      local warning = d.severity == vim.diagnostic.severity.WARN and 'warning: ' or ''
      table.insert(lines, (d.lnum + 1) .. ': ' .. warning .. d.message)
    end
    return lines
  end

  for _, name in ipairs({ 'MARLIX.LNG', 'MARLIX.KEY' }) do
    local buffer = open(name)
    local wanted = read_lines(dir .. '/' .. name:sub(-3) .. '.gnu')
    local arrived = vim.wait(10000, function() return #vim.diagnostic.get(buffer) >= #wanted end, 50)
    expect(name .. ': diagnostics arrive', arrived)
    local got = diagnostic_lines(buffer)
    expect(name .. ': diagnostics are the gnu lines', vim.deep_equal(got, wanted),
      vim.inspect(got) .. ' against ' .. vim.inspect(wanted))
  end

  local lng = vim.fn.bufnr(dir .. '/MARLIX.LNG')
  local lsp = vim.lsp.get_client_by_id(client)
  local function request(buffer, method, params)
    local answer = lsp.request_sync(method, params, 10000, buffer)
    expect(method .. ' is answered', answer and answer.result ~= nil, vim.inspect(answer))
    return answer and answer.result
  end
  local uri = function(buffer) return vim.uri_from_bufnr(buffer) end

  -- Completion at the end of "ST_Imp", typed on a new last line of the
  -- language source (the client sends the change before the request).
  local last = vim.api.nvim_buf_line_count(lng)
  vim.api.nvim_buf_set_lines(lng, last, last, false, { 'ST_Imp' })
  local items = request(lng, 'textDocument/completion',
    { textDocument = { uri = uri(lng) }, position = { line = last, character = 6 } }) or {}
  items = items.items or items
  local offered = nil
  for _, item in ipairs(items) do
    if item.label == 'ST_ImportFile' then offered = item end
  end
  expect('completion offers ST_ImportFile', offered ~= nil)
  expect('with its default text', offered and vim.inspect(offered):find('Import File', 1, true) ~= nil, vim.inspect(offered))

  -- Hover on the command of the first line of the keyboard source (Help).
  local key = vim.fn.bufnr(dir .. '/MARLIX.KEY')
  local hover = request(key, 'textDocument/hover',
    { textDocument = { uri = uri(key) }, position = { line = 0, character = 4 } })
  local shown = hover and hover.contents and (hover.contents.value or vim.inspect(hover.contents)) or ''
  expect('hover shows the command code', shown:find('0xFF01', 1, true) ~= nil, shown)

  -- The quick fix on the misspelt command of line 2, applied as the editor applies it.
  local line = vim.api.nvim_buf_get_lines(key, 1, 2, false)[1]
  local actions = request(key, 'textDocument/codeAction', {
    textDocument = { uri = uri(key) },
    range = { start = { line = 1, character = 0 }, ['end'] = { line = 1, character = #line } },
    context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(key, 1) },
  }) or {}
  expect('a quick fix is offered', #actions > 0, vim.inspect(actions))
  if #actions > 0 then
    vim.lsp.util.apply_workspace_edit(actions[1].edit, 'utf-16')
    local mended = vim.api.nvim_buf_get_lines(key, 1, 2, false)[1]
    expect('the quick fix mends the command', mended == 'F2 ReadAskExit', mended)
  end
  lsp.stop()
end)
expect('the test ran', ok, tostring(err))
finish()
