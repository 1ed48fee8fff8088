" Settings of Velquist .CHS sources (a comment line begins with a semicolon):
" comments, and :compiler velquist.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1
setlocal comments=:; commentstring=;\ %s
compiler velquist
let b:undo_ftplugin = 'setlocal comments< commentstring< makeprg< errorformat<'
