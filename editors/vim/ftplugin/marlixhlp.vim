" Settings of Velquist help sources: no comment syntax (every line outside
" a block is commentary), and :compiler velquist.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1
compiler velquist
let b:undo_ftplugin = 'setlocal makeprg< errorformat<'
