-- SPDX-License-Identifier: MIT
-- Neovim's built-in LSP client on gvls: opens the script named by GVLS_SCRIPT, waits for
-- diagnostics, asks for hover, completion and the definition of a label, and writes what
-- it got as JSON to GVLS_RESULT. Run by nvim_session_test.py with nvim --headless.
local result = { diagnostics = {}, hover = '', completion = {}, definition = -1 }
local function finish()
  local file = io.open(os.getenv('GVLS_RESULT'), 'w')
  file:write(vim.fn.json_encode(result))
  file:close()
  vim.cmd('qall!')
end

local client_id = vim.lsp.start_client({
  name = 'gvls',
  cmd = { os.getenv('GVLS') },
  root_dir = vim.fn.fnamemodify(os.getenv('GVLS_SCRIPT'), ':h'),
})
vim.cmd('edit ' .. os.getenv('GVLS_SCRIPT'))
local buffer = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(buffer, client_id)

vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
for _, d in ipairs(vim.diagnostic.get(buffer)) do
  table.insert(result.diagnostics, { line = d.lnum, severity = d.severity, message = d.message })
end

local function request(method, line, character)
  local params = { textDocument = vim.lsp.util.make_text_document_params(),
                   position = { line = line, character = character } }
  local answers = vim.lsp.buf_request_sync(buffer, method, params, 5000) or {}
  for _, answer in pairs(answers) do
    if answer.result then return answer.result end
  end
end

local hover = request('textDocument/hover', 1, 1)
if hover then result.hover = hover.contents.value end
-- At a line's start (commands) and after GOTO (labels, elements).
for _, place in ipairs({ { 2, 0 }, { 1, 5 } }) do
  local items = request('textDocument/completion', place[1], place[2]) or {}
  for _, item in ipairs(items.items or items) do table.insert(result.completion, item.label) end
end
local definition = request('textDocument/definition', 1, 6)
if definition and definition[1] then result.definition = definition[1].range.start.line end
finish()
